// The console window Main_form: the console as pictures on a panel texture (36 lamps, the
// bit, address and mode switches, the keys, the ПОУ/ОТКЛ tumbler, the lamp-row selector, the
// legends) above the four power shelves, with a see-through top strip holding "?" (check
// menu) and "X" (end the program). Its mouse events go to the handlers of console_panel.h;
// it implements ConsoleView for them and for the lamp engine, whose tick lamps_timer runs.
// The window is dragged by its background and panel textures. UI thread only.
#pragma once

#include <QHash>
#include <QTimer>

#include "trainer/console/console.h"
#include "trainer/ui/drag_anchor.h"
#include "trainer/ui/error_reporter.h"
#include "trainer/ui/widgets.h"

namespace trainer {

class TMain_form : public Form, public ConsoleView {
    Q_OBJECT
public:
    // Builds the window and runs its start-up (cursors, console state and resting pictures,
    // print pattern). Start-up errors are reported; the window is still made.
    explicit TMain_form(Console& console);

    void loadPicture(std::string_view control, const QString& path) override;
    void setControlVisible(std::string_view control, bool visible) override;
    void setLampTimerInterval(int ms) override;

    // Hides the check-selection windows in their closing order.
    void CloseCheckWindows();

    // A picture control by name (b17, lamp0, Image6, imp_tumb, ...), or nullptr.
    PictureControl* picture(const QString& name) const { return pictures_.value(name); }
    const QTimer& lampsTimer() const { return lamps_timer_; }
    const DragAnchor& dragAnchor() const { return anchor_; }

protected:
    // Closing the console ends the program.
    void closeEvent(QCloseEvent* event) override;
    // Shapes the window: every pixel but the fuchsia colour key is shown.

private:
    void FormCreate();
    void buildTopStrip();
    void buildProcessPanel(QWidget* panel);
    void buildControls(QWidget* panel);
    void buildShelves(QWidget* panel);
    PictureControl* addPicture(QWidget* parent, const QString& name, QRect rect);
    PictureControl* addLegend(QWidget* parent, const QString& name, QRect rect);
    // A clickable control and its caption labels: the widgets that share its handlers.
    QList<QWidget*> addControl(QWidget* parent, const QString& name, QRect rect,
                               const QStringList& captions, bool darkFace, bool captionAtTop);
    void MakeDragHandle(QWidget* widget);
    void lamps_timerTimer();

    Console& console_;
    QHash<QString, PictureControl*> pictures_;
    QTimer lamps_timer_;
    TickGuard tickGuard_;
    DragAnchor anchor_;
};

}  // namespace trainer
