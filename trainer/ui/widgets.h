// The trainer's window services on Qt Widgets: borderless forms shaped by a transparent colour
// key, picture controls that load bitmap files by the program's relative paths, transparent
// caption labels, panels, read-only text areas, mouse events with the cursor's screen
// position, and cursor slots. Every handler connected through OnClick()/OnMouseDown()/...
// runs guarded: an error ends that handler and is reported (see error_reporter.h).
// UI thread only.
#pragma once

#include <QColor>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QTextEdit>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace trainer {

// Raises click, down, move and up for any widget, with the cursor's screen position. Any
// mouse button counts. Moves are reported without a button held too (hover).
class MouseRelay : public QObject {
    Q_OBJECT
public:
    // The relay of a widget, made and installed on first use.
    static MouseRelay* of(QWidget* widget);

Q_SIGNALS:
    void clicked();
    void pressed(QPoint screenPos);
    void moved(QPoint screenPos);
    void released(QPoint screenPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MouseRelay(QWidget* widget);
    bool pressedInside_ = false;
};

using Handler = std::function<void()>;
using PointHandler = std::function<void(QPoint screenPos)>;

// Connects a guarded handler to a widget's mouse event.
void OnClick(QWidget* widget, Handler handler);
void OnMouseDown(QWidget* widget, PointHandler handler);
void OnMouseMove(QWidget* widget, PointHandler handler);
void OnMouseUp(QWidget* widget, PointHandler handler);

// A top-level window: borderless, optionally kept on top, a background colour and an
// optional transparent colour key (every pixel of that colour is see-through). The window
// takes its objectName from `name`.
class Form : public QWidget {
    Q_OBJECT
public:
    Form(const QString& name, QSize clientSize, QColor colour, bool stayOnTop);

    void setColourKey(QColor key);
    QColor colourKey() const { return key_; }
    // Recomputes the window's shape from what it shows now (done on every show and when the
    // window is enabled or disabled, which changes how its pictures are drawn). On X11 at a
    // scale the shape is cut per screen pixel. Elsewhere it is in logical pixels: on a
    // high-density screen a pixel is shown only when none of the screen pixels it covers has
    // the key colour, so no key colour ever shows.
    void updateShape();
    // Shows the window and brings it to the front.
    void showOnTop();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor key_;
};

// A picture control. Pictures are either bitmap files loaded by the program's relative path
// (they replace the shown picture at once) or images stored with the window's definition.
class PictureControl : public QLabel {
    Q_OBJECT
public:
    PictureControl(QWidget* parent, const QString& name, QRect geometry, bool stretch = true);

    // Loads a bitmap file, on a high-density screen its sharp variant (see loadBitmap below);
    // throws common::FileError "Cannot open file ..." when the file cannot be opened or is not
    // a picture. The shown picture is unchanged on failure.
    void loadPicture(const QString& path);
    // Shows an image; one with a device pixel ratio above 1 is shown at its logical size.
    void setImage(const QImage& image);
    void clearPicture();
    // The path given to the last successful loadPicture(), empty when none or cleared.
    QString picturePath() const { return path_; }

protected:
    // Moved to a screen of another device pixel ratio, a loaded picture is read again at the
    // new screen's scale; if that fails the shown picture stays (the next load reports it).
    bool event(QEvent* event) override;

private:
    QString path_;
};

// A caption: transparent background, bold face, settable font colour, width fitted to text.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    CaptionLabel(QWidget* parent, const QString& name, const QString& text, QPoint pos,
                 QColor colour, int pixelSize, const QString& family = QString());
    void setFontColour(QColor colour);
    QColor fontColour() const;
};

// A plain coloured panel (optionally with a lowered bevel).
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(QWidget* parent, const QString& name, QRect geometry, QColor colour, bool lowered = false);
};

// A multi-line read-only text area without scroll bars, word wrap on, that takes the caret.
// Its lines are laid out exactly `lineHeight` pixels apart (the cell height of the window
// definition), not at the font's rounded height.
class TextArea : public QTextEdit {
    Q_OBJECT
public:
    TextArea(QWidget* parent, const QString& name, QRect geometry, int lineHeight);
    void setLines(const QStringList& lines);
    QStringList lines() const;
    int lineHeight() const { return lineHeight_; }

private:
    int lineHeight_;
};

// The picture of a bitmap file, read from the file at every call (no cache).
QPixmap LoadBitmap(const QString& path);
// The picture of a bitmap file for a screen of the given device pixel ratio: above 1 the
// variant drawn at the matching scale ("lamp_A@2x.bmp" beside "lamp_A.bmp", found by the same
// path rules), with that scale as its device pixel ratio, so it shows at the 1x size. The 1x
// file must exist as at every scale (its errors are the errors); a variant that is missing,
// unreadable or not exactly scale times the 1x size gives the 1x picture.
QPixmap LoadBitmap(const QString& path, qreal devicePixelRatio);

// Custom cursors 1 to 3, loaded by resource name; a name the program does not hold gives the
// standard arrow.
void LoadCursor(int slot, const QString& resourceName);
QCursor CursorInSlot(int slot);
// Makes the cursor of a slot the application's current cursor.
void SetScreenCursor(int slot);

}  // namespace trainer
