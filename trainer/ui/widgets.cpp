#include "trainer/ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <array>
#include <cerrno>
#include <vector>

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

void onClick(QWidget* widget, Handler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::clicked, widget,
                     [h = std::move(handler)] { runGuarded(h); });
}

void onMouseDown(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::pressed, widget,
                     [h = std::move(handler)](QPoint p) { runGuarded([&] { h(p); }); });
}

void onMouseMove(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::moved, widget,
                     [h = std::move(handler)](QPoint p) { runGuarded([&] { h(p); }); });
}

void onMouseUp(QWidget* widget, PointHandler handler) {
    QObject::connect(MouseRelay::of(widget), &MouseRelay::released, widget,
                     [h = std::move(handler)](QPoint p) { runGuarded([&] { h(p); }); });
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

// What a window shows, one pixel per logical pixel: a logical pixel takes the key colour
// when any screen pixel it covers has it.
QImage keyedAtLogicalSize(const QImage& shown, QSize size, QRgb key) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    if (rgb.size() == size) return rgb;
    QImage logical = rgb.scaled(size);
    const int width = rgb.width(), height = rgb.height();
    // The logical column and row of every screen column and row.
    std::vector<int> columns(width);
    for (int x = 0; x < width; ++x) columns[x] = std::min(x * size.width() / width, size.width() - 1);
    const QRgb opaqueKey = key | 0xff000000u;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* target = reinterpret_cast<QRgb*>(
            logical.scanLine(std::min(y * size.height() / height, size.height() - 1)));
        for (int x = 0; x < width; ++x) {
            if ((row[x] | 0xff000000u) == opaqueKey) target[columns[x]] = opaqueKey;
        }
    }
    return logical;
}

}  // namespace

void Form::updateShape() {
    if (!key_.isValid()) return;
    setMask(regionWithout(keyedAtLogicalSize(grab().toImage(), size(), key_.rgb()), key_.rgb()));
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

struct CachedPicture {
    QString resolved;
    QByteArray nativePath;
    qint64 size = -1;
    qint64 modified = -1;
    QPixmap pixmap;
};

// Size and modification time of a file, or false when it is not a regular file (errno then
// holds the reason).
bool statFile(const QByteArray& nativePath, qint64& size, qint64& modified) {
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    size = st.st_size;
    modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

QPixmap loadBitmap(const QString& path) {
    // Keyed by the path as the program writes it; the resolved name is remembered, and the
    // file is stat()ed on every load so that a missing or changed file is noticed at once.
    static QHash<QString, CachedPicture> cache;
    CachedPicture& entry = cache[path];
    qint64 size = 0, modified = 0;
    if (entry.resolved.isEmpty() || !statFile(entry.nativePath, size, modified)) {
        entry.resolved = common::resolvePath(path);
        entry.nativePath = QFile::encodeName(entry.resolved);
        entry.size = -1;
        if (!statFile(entry.nativePath, size, modified)) {
            const int error = errno;
            entry.resolved.clear();
            throw common::cannotOpen(path, error);
        }
    }
    if (entry.size == size && entry.modified == modified) return entry.pixmap;
    QPixmap pixmap;
    if (!pixmap.load(entry.resolved)) {
        common::readFileBytes(entry.resolved, false);  // a file that cannot be read says why
        throw common::FileError(common::cannotOpenMessage(path, QStringLiteral("Not a readable picture")));
    }
    entry.size = size;
    entry.modified = modified;
    entry.pixmap = pixmap;
    return pixmap;
}

namespace {

// Folder listings of picture folders, to tell whether a sharp variant is installed without a
// case-insensitive search on every load: a listing is read again when its folder changes.
struct FolderListing {
    QByteArray nativePath;
    qint64 modified = -1;
    QSet<QString> lowerCaseNames;
};

// Modification time of a file or folder, -1 when it cannot be stat()ed.
qint64 modifiedTime(const QByteArray& nativePath) {
    struct stat st;
    if (::stat(nativePath.constData(), &st) != 0) return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool folderHolds(const QString& folder, const QString& lowerCaseName) {
    static QHash<QString, FolderListing> listings;
    FolderListing& listing = listings[folder];
    if (listing.nativePath.isEmpty() || modifiedTime(listing.nativePath) != listing.modified) {
        const QString resolved =
            common::resolvePath(folder.isEmpty() ? QStringLiteral(".") : folder);
        listing.nativePath = QFile::encodeName(resolved);
        listing.modified = modifiedTime(listing.nativePath);
        listing.lowerCaseNames.clear();
        for (const QString& entry :
             QDir(resolved).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            listing.lowerCaseNames.insert(entry.toLower());
        }
    }
    return listing.lowerCaseNames.contains(lowerCaseName);
}

// One sharp variant of a picture path: its file, and the decoded picture with its device
// pixel ratio set, kept while the file's decoded picture stays the same.
struct SharpVariant {
    QString path;
    QString folder;
    QString lowerCaseName;
    qint64 sourceKey = 0;
    QPixmap pixmap;
};

SharpVariant& sharpVariant(const QString& path, int scale) {
    static QHash<QString, std::array<SharpVariant, artwork::kMaxScale + 1>> variants;
    SharpVariant& variant = variants[path][scale];
    if (variant.path.isEmpty()) {
        variant.path = artwork::scaledFileName(path, scale);
        variant.folder = QString(variant.path).replace(u'\\', u'/');
        variant.lowerCaseName = variant.folder.section(u'/', -1).toLower();
        variant.folder.chop(variant.lowerCaseName.size());
    }
    return variant;
}

}  // namespace

QPixmap loadBitmap(const QString& path, qreal devicePixelRatio) {
    const QPixmap plain = loadBitmap(path);
    for (int scale = artwork::pictureScale(devicePixelRatio); scale > 1; --scale) {
        SharpVariant& variant = sharpVariant(path, scale);
        if (!folderHolds(variant.folder, variant.lowerCaseName)) continue;
        try {
            const QPixmap source = loadBitmap(variant.path);
            if (source.cacheKey() != variant.sourceKey) {
                variant.sourceKey = source.cacheKey();
                variant.pixmap = source;
                variant.pixmap.setDevicePixelRatio(scale);
            }
            if (variant.pixmap.size() == plain.size() * scale) return variant.pixmap;
        } catch (const common::FileError&) {
            // An unreadable variant leaves the plain picture, which did load.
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
    setPixmap(loadBitmap(path, devicePixelRatioF()));
    path_ = path;
}

bool PictureControl::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal && !path_.isEmpty()) {
        try {
            setPixmap(loadBitmap(path_, devicePixelRatioF()));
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

void loadCursor(int slot, const QString& resourceName) {
    if (slot < 1 || slot > 3) return;
    if (resourceName == u"FLOWERCURSOR") {
        slots()[slot] = flowerCursor();
    } else if (resourceName == u"CURSORWAIT") {
        slots()[slot] = QCursor(Qt::WaitCursor);
    } else {
        slots()[slot] = QCursor(Qt::ArrowCursor);
    }
}

QCursor cursorInSlot(int slot) { return (slot >= 1 && slot <= 3) ? slots()[slot] : QCursor(); }

void setScreenCursor(int slot) {
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(cursorInSlot(slot));
    } else {
        QGuiApplication::setOverrideCursor(cursorInSlot(slot));
    }
}

}  // namespace trainer
