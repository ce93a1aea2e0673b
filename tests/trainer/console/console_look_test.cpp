// How the console and its windows look, on the real widgets: the panel textures, the shelf
// photographs stored with the window, the bit switch numbers on the key faces, the shape of
// the top check menu; and on a high-density screen (ctest runs the HighDpi tests again with
// QT_SCALE_FACTOR=2; at ratio 1 they skip) the sharp pictures shown pixel for pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

#include "tests/trainer/menus/menu_test_support.h"
#include "trainer/panel/console_panel.h"
#include "trainer/data/artwork/artwork.h"

namespace trainer::test {
namespace {

QImage rgb(const QImage& image) {
    QImage converted = image.convertToFormat(QImage::Format_RGB32);
    converted.setDevicePixelRatio(1);
    return converted;
}

QImage shownImage(const QLabel* label) {
    return rgb(label->pixmap().toImage());
}

// Relative luminance of a colour and the contrast ratio of two colours (1 to 21).
double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Key-coloured pixels that the window's shape lets through, as the window draws them now.
int keyPixelsShown(Form* form) {
    const QImage shown = rgb(form->grab().toImage());
    const qreal ratio = qreal(shown.width()) / form->width();
    const QRegion shape = form->mask();
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == form->colourKey().rgb() &&
                shape.contains(QPoint(int(x / ratio), int(y / ratio)))) {
                ++count;
            }
        }
    }
    return count;
}

class ConsoleLook : public MenuWindows {
protected:
    TMain_form* form() const { return Windows().Main_form; }
    PictureControl* picture(const char* name) const { return form()->picture(name); }
    QImage file(const QString& relative) const { return rgb(QImage(path(relative))); }
};

TEST_F(ConsoleLook, ShelvesPanelShowsTheSamePaintedMetalAsTheConsolePanel) {
    const auto meanColour = [](const QImage& image) {
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                r += qRed(image.pixel(x, y));
                g += qGreen(image.pixel(x, y));
                b += qBlue(image.pixel(x, y));
            }
        }
        const double n = double(image.width()) * image.height();
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    const auto console = meanColour(shownImage(picture("Image1")));
    const auto shelves = meanColour(shownImage(picture("Image2")));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shelves[i], console[i], 3.0) << "channel " << i;
}

TEST_F(ConsoleLook, ShelfPhotographsNeedNoFilesAtStartUp) {
    DestroyWindows();
    QStringList offFiles;
    for (const ShelfSpec& shelf : kShelves) {
        offFiles << QString::fromLatin1(shelf.offFile);
        for (const char* file : {shelf.offFile, shelf.onFile}) {
            ASSERT_TRUE(QFile::remove(path("Img/Photo/") + file)) << file;
        }
    }
    errors.messages.clear();
    CreateWindows(console);
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
    for (std::size_t i = 0; i < kShelves.size(); ++i) {
        SCOPED_TRACE(kShelves[i].picture);
        const PictureControl* photo = picture(kShelves[i].picture);
        ASSERT_FALSE(photo->pixmap().isNull());
        EXPECT_EQ(photo->pixmap().deviceIndependentSize().toSize(), QSize(217, 81));
        // The stored photograph is the picture the "off" file holds.
        const QString staged = qEnvironmentVariable("KR1_STAGE_DIR") + "/trainer/Img/Photo/";
        EXPECT_EQ(rgb(artwork::Design(kShelves[i].picture, 1)), rgb(QImage(staged + offFiles[i])));
    }
}

TEST_F(ConsoleLook, ShelfClickStillLoadsItsPictureFile) {
    click(form()->findChild<QWidget*>("zu_1_tumb_on"));
    EXPECT_EQ(picture("Image4")->picturePath(), "../Img/Photo/Shelf_zu_1_small_on.bmp");
    QFile::remove(path("Img/Photo/Shelf_zu_1_small.bmp"));
    click(form()->findChild<QWidget*>("zu_1_tumb_off"));
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains("Shelf_zu_1_small.bmp"));
}

// Every bit switch number lies on the key face in each of the family's pictures: every pixel
// under its lettering contrasts with the caption colour (white on dark, black on light).
TEST_F(ConsoleLook, BitSwitchNumbersAreLegibleOnTheirKeyFaces) {
    const QWidget* panel = picture("b0")->parentWidget();
    for (int bit = 0; bit < kBitSwitches; ++bit) {
        const std::string name = BitSwitchName(bit);
        SCOPED_TRACE(name);
        const auto* label = panel->findChild<CaptionLabel*>(QString::fromStdString(name + "_caption"));
        ASSERT_NE(label, nullptr);
        const QRect key = picture(name.c_str())->geometry();
        EXPECT_EQ(label->y(), key.y());  // near the top edge, as before
        EXPECT_LE(std::abs(label->geometry().center().x() - key.center().x()), 1);
        QImage ink(label->size(), QImage::Format_ARGB32);
        ink.fill(Qt::transparent);
        const_cast<CaptionLabel*>(label)->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
        const PictureFamily& family = BitSwitchFamily(bit);
        for (const char* look : {family.base, family.pressed, family.pressedOff}) {
            const QImage face = file(QStringLiteral("Img/Photo/") + look);
            double worst = 21;
            for (int y = 0; y < ink.height(); ++y) {
                for (int x = 0; x < ink.width(); ++x) {
                    if (qAlpha(ink.pixel(x, y)) < 128) continue;
                    const QPoint at = label->pos() - key.topLeft() + QPoint(x, y);
                    worst = std::min(worst, contrast(face.pixel(at), label->fontColour().rgb()));
                }
            }
            EXPECT_GE(worst, 3.0) << look;
        }
    }
}

TEST_F(ConsoleLook, TopMenuShowsNoKeyColourWhenFirstOpened) {
    click(picture("Image7"));
    CheckMenuForm* top = menu("Help_main");
    ASSERT_TRUE(top->isVisible());
    ASSERT_TRUE(top->isEnabled());
    EXPECT_EQ(keyPixelsShown(top), 0);
    hover(strip("Help_main", 3));  // a highlight and a sub-menu change what is shown
    EXPECT_EQ(keyPixelsShown(top), 0);
    EXPECT_EQ(keyPixelsShown(menu("UAS_CHECK")), 0);
}

// ---- high-density screens --------------------------------------------------------------

class HighDpi : public ConsoleLook {
protected:
    void SetUp() override {
        if (qApp->devicePixelRatio() != 2) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
        ConsoleLook::SetUp();
    }
    // The control drawn at full resolution, against the 2x file (of the control's size or,
    // for pictures drawn at natural size, of the picture's).
    void expectShowsSharpFile(QWidget* control, const QString& file1x) {
        SCOPED_TRACE(file1x.toStdString());
        const QImage sharp = file(artwork::ScaledFileName(file1x, 2));
        ASSERT_FALSE(sharp.isNull());
        ASSERT_EQ(sharp.size(), file(file1x).size() * 2);
        const QImage drawn = rgb(control->grab().toImage()).copy(QRect(QPoint(), sharp.size()));
        EXPECT_EQ(drawn, sharp);
    }
};

TEST_F(HighDpi, PictureControlsShowTheTwoTimesFilesPixelForPixel) {
    expectShowsSharpFile(picture("b0"), "Img/Photo/autom_base.bmp");
    expectShowsSharpFile(picture("start"), "Img/Photo/or_adress_base.bmp");
    expectShowsSharpFile(picture("lamp5"), "Img/Photo/lamp_A.bmp");
    expectShowsSharpFile(picture("tumbler"), "Img/Photo/tumbler_off.bmp");
    click(form()->findChild<QWidget*>("vr_tumbler_area"));
    expectShowsSharpFile(picture("tumbler"), "Img/Photo/tumbler_vr.bmp");
    click(form()->findChild<QWidget*>("p_tumb_on"));
    expectShowsSharpFile(picture("Image6"), "Img/Photo/Shelf_p_small_on.bmp");
    click(picture("Image7"));
    hover(strip("Help_main", 1));
    expectShowsSharpFile(strip("Help_main", 1), "Img/Item_selected.bmp");
    hover(strip("Help_main", 3));
    expectShowsSharpFile(strip("Help_main", 3), "Img/Item_selected_VS_subitem.bmp");
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
}

TEST_F(HighDpi, StoredPicturesAreDrawnAtTwiceTheirSize) {
    for (const char* name : {"Image1", "Image2", "Image3", "Image7", "indication", "scale"}) {
        SCOPED_TRACE(name);
        const QPixmap shown = picture(name)->pixmap();
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
        EXPECT_EQ(shown.size(), picture(name)->size() * 2);
    }
}

TEST_F(HighDpi, MissingOrBrokenTwoTimesFilesFallBackAndMissingOneTimesFilesFail) {
    DestroyWindows();
    ASSERT_TRUE(QFile::remove(path("Img/Photo/lamp_A@2x.bmp")));
    ASSERT_TRUE(QFile::remove(path("Img/Photo/tumbler_off@2x.bmp")));
    ASSERT_TRUE(QFile::copy(path("Img/Photo/tumbler_off.bmp"), path("Img/Photo/TUMBLER_OFF@2x.BMP")));
    writeFile("Img/Photo/nu_base@2x.bmp", "not a picture");
    CreateWindows(console);
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
    for (const char* name : {"lamp5", "tumbler", "nu"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(picture(name)->pixmap().devicePixelRatio(), 1.0);
        EXPECT_FALSE(picture(name)->pixmap().isNull());
    }
    EXPECT_EQ(picture("b0")->pixmap().devicePixelRatio(), 2.0);
    // A sharp file installed while the program runs is found at the next load.
    const QString staged = qEnvironmentVariable("KR1_STAGE_DIR") + "/trainer/";
    ASSERT_TRUE(QFile::copy(staged + "Img/Photo/lamp_A@2x.bmp", path("Img/Photo/lamp_A@2x.bmp")));
    form()->loadPicture("lamp5", PhotoPath("lamp_A.bmp"));
    EXPECT_EQ(picture("lamp5")->pixmap().devicePixelRatio(), 2.0);

    // Moved to another screen, a picture is read again at that screen's scale; when that
    // fails the picture stays as it was, with no error.
    ASSERT_TRUE(QFile::remove(path("Img/Photo/lamp_A@2x.bmp")));
    QEvent screenChange(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(picture("lamp5"), &screenChange);
    EXPECT_EQ(picture("lamp5")->pixmap().devicePixelRatio(), 1.0);
    ASSERT_TRUE(QFile::remove(path("Img/Photo/lamp_A.bmp")));
    QApplication::sendEvent(picture("lamp5"), &screenChange);
    EXPECT_FALSE(picture("lamp5")->pixmap().isNull());
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));

    // The 1x file decides, as on any screen: without it the sharp file is not used.
    DestroyWindows();
    ASSERT_TRUE(QFile::remove(path("Img/Photo/autom_base.bmp")));
    CreateWindows(console);
    ASSERT_FALSE(errors.messages.isEmpty());
    EXPECT_TRUE(errors.messages[0].contains("autom_base.bmp"));
    EXPECT_FALSE(errors.messages[0].contains("@2x"));
}

// Pictures are read from their files at every load: a file rewritten with another picture of
// the same size, its modification time put back to the nanosecond, shows at the next load
// (at ratio 2 through its 2x file).
TEST_F(ConsoleLook, APictureRewrittenAtTheSameSizeAndTimeShowsAtOnce) {
    form()->loadPicture("lamp5", PhotoPath("lamp_A.bmp"));
    const QColor fresh(10, 200, 30);
    for (const char* name : {"Img/Photo/lamp_A.bmp", "Img/Photo/lamp_A@2x.bmp"}) {
        SCOPED_TRACE(name);
        const QByteArray file = QFile::encodeName(path(name));
        struct stat before;
        ASSERT_EQ(::stat(file.constData(), &before), 0);
        QImage picture(QImage(path(name)).size(), QImage::Format_RGB888);
        picture.fill(fresh);
        ASSERT_TRUE(picture.save(path(name), "BMP"));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
        struct stat after;
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    form()->loadPicture("lamp5", PhotoPath("lamp_A.bmp"));
    const QImage shown = shownImage(picture("lamp5"));
    EXPECT_EQ(QColor(shown.pixel(shown.rect().center())), fresh);
    EXPECT_TRUE(errors.messages.isEmpty()) << qPrintable(errors.messages.join('\n'));
}

// The console's colour-key shape is the window less its fuchsia top strip, where only the
// "?" and "X" pictures show: exactly at ratio 1, and at ratio 2 (where the window is drawn
// from the 2x pictures) the same shape within a pixel.
TEST_F(ConsoleLook, ConsoleShapeIsTheWindowLessItsKeyedStrip) {
    TMain_form* console = form();
    const QWidget* strip = console->findChild<QWidget*>("Panel1");
    QRegion expected = QRegion(console->rect()) - QRegion(strip->geometry());
    for (const char* icon : {"Image7", "Image8"}) {
        const QRect onStrip = picture(icon)->geometry().intersected(strip->rect());
        expected += onStrip.translated(strip->pos());
    }
    const QRegion shape = console->mask();
    ASSERT_FALSE(shape.isEmpty());
    int differing = 0;
    for (int y = 0; y < console->height(); ++y) {
        for (int x = 0; x < console->width(); ++x) {
            const bool inside = expected.contains(QPoint(x, y));
            if (shape.contains(QPoint(x, y)) == inside) continue;
            ++differing;
            bool nearEdge = false;  // a neighbour lies on the other side of the expected edge
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    nearEdge |= expected.contains(QPoint(x + dx, y + dy)) != inside;
                }
            }
            EXPECT_TRUE(nearEdge) << x << "," << y;
        }
    }
    if (console->devicePixelRatio() == 1) {
        EXPECT_EQ(differing, 0);
    }
    EXPECT_EQ(keyPixelsShown(console), 0);
}

}  // namespace
}  // namespace trainer::test
