#include "trainer/ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <sys/stat.h>

#include "common/files.h"
#include "trainer/data/artwork/artwork.h"
#include "trainer/ui/error_reporter.h"

namespace trainer {

// ---- mouse events ------------------------------------------------------------------------

MouseRelay::MouseRelay(QWidget* widget) : QObject(widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

MouseRelay* MouseRelay::of(QWidget* widget) {
    if (auto* existing = widget->findChild<MouseRelay*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new MouseRelay(widget);
}

bool MouseRelay::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {  // a fast second click is another press
            auto* e = static_cast<QMouseEvent*>(event);
            pressedInside_ = true;
            Q_EMIT pressed(e->globalPosition().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            Q_EMIT moved(e->globalPosition().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            const bool click = pressedInside_ && widget->rect().contains(e->position().toPoint());
            pressedInside_ = false;
            if (click) Q_EMIT clicked();
            Q_EMIT released(e->globalPosition().toPoint());
            break;
        }
        default:
            break;
    }
    return false;
}

void OnClick(QWidget* widget, Handler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::clicked, widget,
                     [h = std::move(handler)] { RunGuarded(h); });
}

void OnMouseDown(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::pressed, widget,
                     [h = std::move(handler)](QPoint p) { RunGuarded([&] { h(p); }); });
}

void OnMouseMove(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::moved, widget,
                     [h = std::move(handler)](QPoint p) { RunGuarded([&] { h(p); }); });
}

void OnMouseUp(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::released, widget,
                     [h = std::move(handler)](QPoint p) { RunGuarded([&] { h(p); }); });
}

// ---- forms -------------------------------------------------------------------------------

Form::Form(const QString& name, QSize clientSize, QColor colour, bool stayOnTop)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint |
                           (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())) {
    setObjectName(name);
    setWindowTitle(name);
    resize(clientSize);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void Form::setColourKey(QColor key) {
    key_ = key;
    if (isVisible()) updateShape();
}

namespace {

// The region of the image whose pixels are not the key colour, as runs along each row.
QRegion regionWithout(const QImage& image, QRgb key) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb opaqueKey = key | 0xff000000u;
    QList<QRect> runs;
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] | 0xff000000u) == opaqueKey) ++x;
            const int start = x;
            while (x < width && (row[x] | 0xff000000u) != opaqueKey) ++x;
            if (x > start) runs.append(QRect(start, y, x - start, 1));
        }
    }
    QRegion region;
    region.setRects(runs.constData(), int(runs.size()));
    return region;
}

// Calls visit(screen pixel, logical pixel it falls in) for every pixel of `rgb` (RGB32) mapped
// onto `logical`, a picture of `size`.
template <typename Visit>
void ForEachScreenPixel(const QImage& rgb, QImage& logical, QSize size, Visit visit) {
    const int width = rgb.width(), height = rgb.height();
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = std::min(x * size.width() / width, size.width() - 1);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(
            logical.scanLine(std::min(y * size.height() / height, size.height() - 1)));
        for (int x = 0; x < width; ++x) visit(row[x], target[columns[x]]);
    }
}

// What a window shows, one pixel per logical pixel: a logical pixel takes the key colour
// when any screen pixel it covers has it.
QImage keyedAtLogicalSize(const QImage& shown, QSize size, QRgb key) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    if (rgb.size() == size) return rgb;
    QImage logical = rgb.scaled(size);
    const QRgb opaqueKey = key | 0xff000000u;
    ForEachScreenPixel(rgb, logical, size, [opaqueKey](QRgb pixel, QRgb& target) {
        if ((pixel | 0xff000000u) == opaqueKey) target = opaqueKey;
    });
    return logical;
}

// What a window shows, one pixel per logical pixel, where a logical pixel keeps what it shows
// when any screen pixel it covers is not the key colour: the least logical shape that holds
// every screen pixel that must show.
QImage shownAtLogicalSize(const QImage& shown, QSize size, QRgb key) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    QImage logical(size, QImage::Format_RGB32);
    const QRgb opaqueKey = key | 0xff000000u;
    logical.fill(opaqueKey);
    ForEachScreenPixel(rgb, logical, size, [opaqueKey](QRgb pixel, QRgb& target) {
        if ((pixel | 0xff000000u) != opaqueKey) target = pixel;
    });
    return logical;
}

// Cuts an X11 window's shape to a region of screen pixels. Qt takes a window's shape in
// logical pixels only, which at a scale of 2 cuts round corners in 2-pixel stairs. The shape
// call is looked up in the X shape library that Qt's own X11 support loads (no link against
// it). False where the window is not an X11 window or the call is not there.
bool setScreenPixelShape(QWidget* window, const QRegion& region) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window->windowHandle() || !window->windowHandle()->handle())
        return false;
    using ShapeRectangles = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, uint8_t, uint8_t,
                                                  xcb_window_t, int16_t, int16_t, uint32_t,
                                                  const xcb_rectangle_t*);
    using Flush = int (*)(xcb_connection_t*);
    static const auto calls = [] {
        void* shape = ::dlopen("libxcb-shape.so.0", RTLD_LAZY);
        void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY);
        return std::pair(
            shape ? reinterpret_cast<ShapeRectangles>(::dlsym(shape, "xcb_shape_rectangles")) : nullptr,
            xcb ? reinterpret_cast<Flush>(::dlsym(xcb, "xcb_flush")) : nullptr);
    }();
    if (!calls.first || !calls.second) return false;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect& r : region) {
        rects.push_back({int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height())});
    }
    constexpr uint8_t kSet = 0, kBounding = 0;  // XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING
    calls.first(x11->connection(), kSet, kBounding, XCB_CLIP_ORDERING_UNSORTED,
                xcb_window_t(window->winId()), 0, 0, uint32_t(rects.size()), rects.data());
    calls.second(x11->connection());
    return true;
}

}  // namespace

void Form::updateShape() {
    if (!key_.isValid()) return;
    const QImage shown = grab().toImage();
    const QRgb key = key_.rgb();
    if (shown.size() != size() && windowHandle() && windowHandle()->handle() &&
        qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // On X11 at a scale: the window's own shape holds every screen pixel that shows (so
        // all of them are drawn), then the screen's shape is cut from the screen pixels.
        setMask(regionWithout(shownAtLogicalSize(shown, size(), key), key));
        if (setScreenPixelShape(this, regionWithout(shown, key))) return;
    }
    setMask(regionWithout(keyedAtLogicalSize(shown, size(), key), key));
}

void Form::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isVisible()) updateShape();
}

void Form::showOnTop() {
    show();
    raise();
    activateWindow();
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateShape();
}

// ---- pictures ----------------------------------------------------------------------------

namespace {

// The resolved name of a picture file, or throws "Cannot open file ..." with the reason why it
// cannot be opened (missing, a folder, ...).
QString pictureFile(const QString& path) {
    const QString resolved = common::ResolvePath(path);
    struct stat st;
    if (::stat(QFile::encodeName(resolved).constData(), &st) != 0) {
        throw common::CannotOpen(path, errno);
    }
    if (!S_ISREG(st.st_mode)) throw common::CannotOpen(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return resolved;
}

// The picture in a file, read and decoded now.
QPixmap decodePicture(const QString& path, const QString& resolved, int scale = 1) {
    QPixmap pixmap;
    if (!pixmap.loadFromData(common::ReadFileBytes(resolved, false))) {
        throw common::FileError(common::CannotOpenMessage(path, QStringLiteral("Not a readable picture")));
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

}  // namespace

// No cache: every load reads and decodes the file as it is now, so a file rewritten in any
// way (even at the same size within the same second) shows at the next load. The benchmarks
// put a lamp tick with it at a small share of its period (README, "Benchmarks").
QPixmap LoadBitmap(const QString& path) {
    const QString resolved = pictureFile(path);
    return decodePicture(path, resolved);
}

QPixmap LoadBitmap(const QString& path, qreal devicePixelRatio) {
    const int wanted = artwork::PictureScale(devicePixelRatio);
    const QString resolved = pictureFile(path);
    const QPixmap plain = decodePicture(path, resolved);
    for (int scale = wanted; scale > 1; --scale) {
        const QString variantPath = artwork::ScaledFileName(path, scale);
        try {
            const QPixmap variant = decodePicture(variantPath, pictureFile(variantPath), scale);
            if (variant.size() == plain.size() * scale) return variant;
        } catch (const common::FileError&) {
            // A missing or unreadable variant leaves the plain picture.
        }
    }
    return plain;
}

PictureControl::PictureControl(QWidget* parent, const QString& name, QRect geometry, bool stretch)
    : QLabel(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setScaledContents(stretch);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PictureControl::loadPicture(const QString& path) {
    setPixmap(LoadBitmap(path, devicePixelRatioF()));
    path_ = path;
}

bool PictureControl::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal && !path_.isEmpty()) {
        try {
            setPixmap(LoadBitmap(path_, devicePixelRatioF()));
        } catch (const common::FileError&) {
            // Not a load the user asked for: the picture shown stays.
        }
    }
    return QLabel::event(event);
}

void PictureControl::setImage(const QImage& image) {
    setPixmap(QPixmap::fromImage(image));
    path_.clear();
}

void PictureControl::clearPicture() {
    clear();
    path_.clear();
}

// ---- labels, panels, text ----------------------------------------------------------------

CaptionLabel::CaptionLabel(QWidget* parent, const QString& name, const QString& text, QPoint pos,
                           QColor colour, int pixelSize, const QString& family)
    : QLabel(text, parent) {
    setObjectName(name);
    QFont f = font();
    if (!family.isEmpty()) f.setFamily(family);
    f.setBold(true);
    f.setPixelSize(pixelSize);
    setFont(f);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFontColour(colour);
    move(pos);
    adjustSize();
}

void CaptionLabel::setFontColour(QColor colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

QColor CaptionLabel::fontColour() const { return palette().color(QPalette::WindowText); }

Panel::Panel(QWidget* parent, const QString& name, QRect geometry, QColor colour, bool lowered)
    : QFrame(parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    if (lowered) setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

TextArea::TextArea(QWidget* parent, const QString& name, QRect geometry, int lineHeight)
    : QTextEdit(parent), lineHeight_(lineHeight) {
    setObjectName(name);
    setGeometry(geometry);
    setReadOnly(true);
    // Read-only, but the caret shows where a click put it and the caret keys move it: with no
    // scroll bar that is how the rest of a long text is reached.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

void TextArea::setLines(const QStringList& lines) {
    // Every line, wrapped parts included, takes exactly lineHeight_ pixels whatever the font's
    // own (fractional) height: the new blocks take the first block's format.
    QTextBlockFormat format;
    format.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
    document()->clear();
    QTextCursor cursor(document());
    cursor.setBlockFormat(format);
    cursor.insertText(lines.join(u'\n'));
    setTextCursor(QTextCursor(document()));
}

QStringList TextArea::lines() const { return toPlainText().split(u'\n'); }

// ---- cursors -----------------------------------------------------------------------------

namespace {

QCursor flowerCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 60, 120));
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.translate(16, 16);
        p.rotate(72.0 * i);
        p.drawEllipse(QRectF(-4, -13, 8, 10));
        p.restore();
    }
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QRectF(12, 12, 8, 8));
    p.end();
    return QCursor(pixmap, 16, 16);
}

std::array<QCursor, 4>& slots() {
    static std::array<QCursor, 4> cursors;
    return cursors;
}

}  // namespace

void LoadCursor(int slot, const QString& resourceName) {
    if (slot < 1 || slot > 3) return;
    if (resourceName == u"FLOWERCURSOR") {
        slots()[slot] = flowerCursor();
    } else if (resourceName == u"CURSORWAIT") {
        slots()[slot] = QCursor(Qt::WaitCursor);
    } else {
        slots()[slot] = QCursor(Qt::ArrowCursor);
    }
}

QCursor CursorInSlot(int slot) { return (slot >= 1 && slot <= 3) ? slots()[slot] : QCursor(); }

void SetScreenCursor(int slot) {
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(CursorInSlot(slot));
    } else {
        QGuiApplication::setOverrideCursor(CursorInSlot(slot));
    }
}

}  // namespace trainer
