// The generated artwork: every file the console loads exists at the size its control expects,
// every design picture has its listed size, colour keys and transparency are where the windows
// need them, and the states a trainee must tell apart really look different.
#include "trainer/data/artwork/artwork.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

// Sizes the controls are laid out with.
QSize expectedPhotoSize(const QString& name) {
    // Prefixes are checked in order and are case-sensitive, and any name that matches none gets
    // the 33x33 key size. For example, "Shelf_p_small_on.bmp" gives 217x81,
    // "lamp_A_soft_light.bmp" gives 17x17, "pou_otkl_up.bmp" gives 41x33, and "autom_base.bmp"
    // falls through to 33x33.
    if (name.startsWith("Shelf_")) return {217, 81};
    if (name.startsWith("lamp_")) return {17, 17};
    if (name.startsWith("tumbler_")) return {41, 41};
    if (name.startsWith("nu_") || name.startsWith("pou_")) return {41, 33};
    return {33, 33};
}

// Builds the map once, on the first call, and always returns the same object by reference. The
// loop at 417 depends on this, because it calls this function separately for begin() and end() and
// compares the two iterators.
const QMap<QString, QSize>& expectedDesignSizes() {
    static const QMap<QString, QSize> sizes = {
        {"main_texture", {900, 220}},
        {"shelves_texture", {898, 98}},
        {"indication", {209, 41}},
        {"ind_row_1", {193, 33}},
        {"ind_row_2", {193, 33}},
        {"ind_row_3", {193, 33}},
        {"ind_row_4", {190, 33}},
        {"inf_field", {281, 33}},
        {"inf_field_row_1", {279, 18}},
        {"inf_field_row_2", {279, 18}},
        {"ind_field_row_3", {279, 18}},
        {"ind_field_raw_4", {279, 18}},
        {"or_adress", {145, 25}},
        {"ostanov", {105, 33}},
        {"scale", {73, 41}},
        {"Image9", {200, 20}},
        {"Image10", {200, 20}},
        {"Image11", {200, 20}},
        {"Image12", {200, 20}},
        {"poy", {41, 20}},
        {"otkl", {49, 25}},
        {"Image7", {33, 33}},
        {"Image8", {33, 33}},
        {"shelf_indicator", {15, 15}},
        {"Image3", {217, 81}},
        {"Image4", {217, 81}},
        {"Image5", {217, 81}},
        {"Image6", {217, 81}},
        {"menu_Help_main", {299, 206}},
        {"menu_UAS_CHECK", {191, 184}},
        {"menu_AZPU_CHECK_FORM", {299, 61}},
        {"menu_USDK_form", {299, 152}},
        {"menu_Memory_write_form", {191, 69}},
        {"menu_memory_read_form", {191, 69}},
        {"menu_by_test_check_form", {191, 104}},
        {"menu_CHECK_RM_FORM", {191, 140}},
        {"menu_UOI_CHECK_form", {191, 69}},
        {"menu_uuv_check_form", {191, 69}},
        {"menu_usdk_check_form", {191, 69}},
        {"help_close", {20, 20}},
        {"print_close", {15, 15}},
        {"mes_picture", {77, 60}},
    };
    return sizes;
}

// The design names that must be black lettering on a transparent ground. Every entry is also a key
// of expectedDesignSizes(), so each legend also has its size checked.
const QStringList kLegends = {"indication",
                              "ind_row_1",
                              "ind_row_2",
                              "ind_row_3",
                              "ind_row_4",
                              "inf_field",
                              "inf_field_row_1",
                              "inf_field_row_2",
                              "ind_field_row_3",
                              "ind_field_raw_4",
                              "or_adress",
                              "ostanov",
                              "scale",
                              "Image9",
                              "Image10",
                              "Image11",
                              "Image12",
                              "poy",
                              "otkl"};

// qRgb sets alpha to 0xff. A plain == against pixel() therefore matches only opaque pure red,
// which is why the menu test converts to RGB32 before comparing.
const QRgb kRed = qRgb(255, 0, 0);

// Mean luminance (0..255) of a box of a picture.
double meanLuma(const QImage& image, const QRect& box) {
    // Both bounds are inclusive and the sum is divided by width times height, which is the pixel
    // count. For example, QRect(8, 6, 150, 14) covers x 8..157 and y 6..19, which is 2100 pixels.
    // qGray weights green most, so the result lies between 0 and 255.
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) sum += qGray(image.pixel(x, y));
    }
    return sum / (box.width() * box.height());
}

// Mean of (red - blue) over a box: how warm (yellow, amber) a face looks.
double meanWarmth(const QImage& image, const QRect& box) {
    // Each pixel contributes red minus blue, so the mean lies between -255 and 255. Pure yellow
    // (255, 255, 0) scores 255, white or grey scores 0, and pure blue scores -255.
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            sum += qRed(image.pixel(x, y)) - qBlue(image.pixel(x, y));
        }
    }
    return sum / (box.width() * box.height());
}

// Alpha is masked off on both sides, so a fully transparent pixel carrying the key's RGB still
// counts as a hit. The scan stops at the first match, and an empty or null image gives false.
bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) return true;
        }
    }
    return false;
}

// WriteAll runs once per suite into a temporary tree. Every TEST_F here then reads the same files:
// photos under Img/Photo and highlights directly under Img.
class ArtworkFiles : public ::testing::Test {
protected:
    // The directory is held on the heap so that it outlives the individual tests. QTemporaryDir
    // deletes its tree when it is destroyed at 251.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(artwork::WriteAll(dir_->path() + "/Img", &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { delete dir_; }
    // A missing or unreadable file gives a null QImage. Null images fail the later size checks,
    // and they compare unequal to any real picture.
    static QImage photo(const QString& name) { return QImage(dir_->path() + "/Img/Photo/" + name); }
    static QImage highlight(const QString& name) { return QImage(dir_->path() + "/Img/" + name); }
    static QTemporaryDir* dir_;
};
QTemporaryDir* ArtworkFiles::dir_ = nullptr;

TEST_F(ArtworkFiles, EveryConsoleFileIsA24BitBitmapOfItsControlSize) {
    // Exactly 32 base names are expected. This loop checks only the 1x files; the scaled copies
    // are checked by the later tests.
    ASSERT_EQ(artwork::PhotoFileNames().size(), 32);
    for (const QString& name : artwork::PhotoFileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir_->path() + "/Img/Photo/" + name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // In a BMP, the 14-byte file header is followed by the info header. The 16-bit
        // bits-per-pixel field therefore starts at byte 28, and its low byte is enough to see 24.
        const QByteArray header = file.read(30);
        ASSERT_EQ(header.left(2), "BM");
        EXPECT_EQ(quint8(header[28]), 24);  // bits per pixel
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), expectedPhotoSize(name));
    }
}

TEST_F(ArtworkFiles, HighlightsAreDarkBarsForWhiteCaptions) {
    const QMap<QString, int> widths = {{"Item_selected.bmp", 299},
                                       {"Item_selected_VS_subitem.bmp", 299},
                                       {"Item_selected_UAS.bmp", 191},
                                       {"Item_selected_UAS_VS_subitem.bmp", 191}};
    // The sizes must match so that every listed highlight has a width here. For a name absent from
    // the map, value() returns 0, and the size check at 283 then fails.
    ASSERT_EQ(artwork::HighlightFileNames().size(), widths.size());
    for (const QString& name : artwork::HighlightFileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = highlight(name);
        ASSERT_EQ(image.size(), QSize(widths.value(name), 24));
        // Where the caption stands (x 8.., y 6..20) white text must read well.
        EXPECT_LT(meanLuma(image, QRect(8, 6, 150, 14)), 90);
        EXPECT_FALSE(image.pixel(100, 12) == kRed);
    }
    // The sub-menu variants add an arrow; otherwise the pictures match.
    EXPECT_NE(highlight("Item_selected.bmp"), highlight("Item_selected_VS_subitem.bmp"));
    // Only the first 150 columns are compared, so the sub-menu arrow must lie at x of 150 or more.
    // Everything to its left must be pixel-identical.
    EXPECT_EQ(highlight("Item_selected.bmp").copy(0, 0, 150, 24),
              highlight("Item_selected_VS_subitem.bmp").copy(0, 0, 150, 24));
}

TEST_F(ArtworkFiles, KeyStatesAreTellApartAtAGlance) {
    // The box covers x and y 10..22. Both key families fall to the 33x33 default size, so the box
    // sits in the middle of each key face.
    const QRect face(10, 10, 13, 13);
    for (const QString family : {"autom_base", "or_adress_base"}) {
        SCOPED_TRACE(family.toStdString());
        const QImage base = photo(family + ".bmp");
        const QImage lit = photo(family + "_pressed.bmp");
        const QImage off = photo(family + "_pressed_off.bmp");
        // Lit keys glow warm; unlit pushed-in keys sink into shadow.
        EXPECT_GT(meanWarmth(lit, face), meanWarmth(base, face) + 40);
        EXPECT_LT(meanLuma(off, face), meanLuma(base, face) - 10);
    }
    EXPECT_GT(meanLuma(photo("autom_base_pressed.bmp"), face),
              meanLuma(photo("autom_base.bmp"), face) + 30);
    // White captions go on dark faces, black ones on light faces.
    EXPECT_LT(meanLuma(photo("autom_base.bmp"), face), 100);
    EXPECT_LT(meanLuma(photo("autom_base_pressed.bmp"), face), 160);
    EXPECT_GT(meanLuma(photo("or_adress_base.bmp"), face), 170);
    // QImage equality compares size, format and every pixel. Any visible difference between the
    // two states therefore passes.
    EXPECT_NE(photo("nu_base.bmp"), photo("nu_base_pressed.bmp"));
    EXPECT_NE(photo("ost_base.bmp"), photo("ost_base_pressed.bmp"));
    EXPECT_NE(photo("pou_otkl_up.bmp"), photo("pou_otkl_off.bmp"));
}

TEST_F(ArtworkFiles, LampLevelsGrowBrighterAndSelectorPositionsDiffer) {
    // The box covers x and y 5..11 of the 17x17 lamp. For both colours the comparison starts again
    // from the unlit lamp_A.bmp, so sharp must exceed unlit by more than 45.
    const QRect lens(5, 5, 7, 7);
    for (const QString suffix : {"", "_green"}) {
        double previous = meanLuma(photo("lamp_A.bmp"), lens);
        for (const QString level : {"soft", "middle", "sharp"}) {
            const double luma =
                meanLuma(photo("lamp_A_" + level + "_light" + suffix + ".bmp"), lens);
            EXPECT_GT(luma, previous + 15) << level.toStdString() << suffix.toStdString();
            previous = luma;
        }
    }
    const QStringList selector = {"tumbler_off.bmp", "tumbler_or.bmp", "tumbler_vr.bmp",
                                  "tumbler_rr.bmp", "tumbler_right_pos.bmp"};
    // Each of the 5 positions is compared with every later one, which makes 10 pairs. No two
    // selector positions may share a picture.
    for (int i = 0; i < selector.size(); ++i) {
        for (int j = i + 1; j < selector.size(); ++j) {
            EXPECT_NE(photo(selector[i]), photo(selector[j])) << i << " " << j;
        }
    }
}

TEST_F(ArtworkFiles, ShelvesOnShowTheToggleUpInTheClickArea) {
    for (const QString stem :
         {"Shelf_dzu_small", "Shelf_zu_1_small", "Shelf_zu_2_small", "Shelf_p_small"}) {
        SCOPED_TRACE(stem.toStdString());
        const QImage off = photo(stem + ".bmp");
        const QImage on = photo(stem + "_on.bmp");
        // The "on" click area (180, 26, 15 x 12) holds the lever only when the shelf is on,
        // the "off" area (180, 50) only when it is off.
        EXPECT_NE(off.copy(180, 26, 15, 11), on.copy(180, 26, 15, 11));
        EXPECT_NE(off.copy(180, 53, 15, 11), on.copy(180, 53, 15, 11));
        // The legend plate and handles are the same photograph.
        EXPECT_EQ(off.copy(0, 0, 70, 25), on.copy(0, 0, 70, 25));
    }
}

TEST_F(ArtworkFiles, RewritingReplacesTheFilesAndLeavesNothingElse) {
    QString error;
    // The files are written a second time over the suite's tree, so this run must overwrite the
    // earlier files rather than add new ones.
    ASSERT_TRUE(artwork::WriteAll(dir_->path() + "/Img", &error)) << error.toStdString();
    // The expected list covers every name at scales 1..kMaxScale. At scale 1 ScaledFileName
    // returns the name unchanged (see 397), and the list is sorted so that directory order does
    // not matter.
    const auto atEveryScale = [](const QStringList& names) {
        QStringList all;
        for (int scale = 1; scale <= artwork::kMaxScale; ++scale) {
            for (const QString& name : names) all << artwork::ScaledFileName(name, scale);
        }
        all.sort();
        return all;
    };
    QStringList photos = QDir(dir_->path() + "/Img/Photo").entryList(QDir::Files);
    photos.sort();
    EXPECT_EQ(photos, atEveryScale(artwork::PhotoFileNames()));
    // QDir::Files leaves out the Photo subdirectory. The listing must therefore equal the
    // highlight names exactly, with nothing stale or extra.
    QStringList highlights = QDir(dir_->path() + "/Img").entryList(QDir::Files);
    highlights.sort();
    EXPECT_EQ(highlights, atEveryScale(artwork::HighlightFileNames()));
}

// The sharp variants are the same pictures: scale times the size, and scaled down they look
// like the 1x picture (nothing shifted, missing or drawn at the wrong size).
TEST_F(ArtworkFiles, SharpVariantsAreTheSamePicturesAtTwoAndThreeTimesTheSize) {
    QStringList files;
    // Photos carry their subfolder in the name, while highlights sit at the root of Img. Both are
    // joined to the same base path at 377 and 380.
    for (const QString& name : artwork::PhotoFileNames()) files << "Photo/" + name;
    files << artwork::HighlightFileNames();
    for (const QString& name : files) {
        const QImage plain = QImage(dir_->path() + "/Img/" + name).convertToFormat(QImage::Format_RGB32);
        for (int scale = 2; scale <= artwork::kMaxScale; ++scale) {
            SCOPED_TRACE(artwork::ScaledFileName(name, scale).toStdString());
            const QImage sharp(dir_->path() + "/Img/" + artwork::ScaledFileName(name, scale));
            // A sharp copy must be exactly scale times the 1x size. For example, a 33x33 key must
            // be 99x99 at scale 3.
            ASSERT_EQ(sharp.size(), plain.size() * scale);
            const QImage down = sharp.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
            double difference = 0;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < plain.width(); ++x) {
                    const QRgb a = plain.pixel(x, y), b = down.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                  std::abs(qBlue(a) - qBlue(b));
                }
            }
            // The summed per-channel differences are divided by three times the pixel count. This
            // gives a mean error per channel, which must stay below 8 on the 0..255 scale.
            EXPECT_LT(difference / (3.0 * plain.width() * plain.height()), 8.0);
        }
    }
    // The marker goes before the extension. Dots in folder names such as "img.d" are not treated
    // as an extension, and a name without one simply gets the suffix appended.
    EXPECT_EQ(artwork::ScaledFileName("../Img/Photo/lamp_A.bmp", 2), "../Img/Photo/lamp_A@2x.bmp");
    EXPECT_EQ(artwork::ScaledFileName("..\\img.d\\Item", 3), "..\\img.d\\Item@3x");
    EXPECT_EQ(artwork::ScaledFileName("lamp_A.bmp", 1), "lamp_A.bmp");
    EXPECT_EQ(artwork::PictureScale(1.0), 1);
    // Any ratio above 1 already gives 2, and 4.0 gives 3 rather than 4.
    EXPECT_EQ(artwork::PictureScale(1.25), 2);
    EXPECT_EQ(artwork::PictureScale(2.0), 2);
    EXPECT_EQ(artwork::PictureScale(4.0), 3);
}

TEST(ArtworkWrite, FailsWithAMessageWhereTheFolderCannotBeMade) {
    QTemporaryDir dir;
    // A plain file named Img stands where WriteAll must create its folder.
    QFile blocker(dir.path() + "/Img");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(artwork::WriteAll(dir.path() + "/Img", &error));
    EXPECT_FALSE(error.isEmpty());
    // A null error pointer is accepted, and the call still reports failure.
    EXPECT_FALSE(artwork::WriteAll(dir.path() + "/Img", nullptr));  // no message wanted
}

TEST(ArtworkDesign, EveryNameHasItsListedSizeAndUnknownNamesNone) {
    // The two counts must agree, and each listed name must then give a picture of its size.
    EXPECT_EQ(artwork::DesignNames().size(), expectedDesignSizes().size());
    for (auto it = expectedDesignSizes().begin(); it != expectedDesignSizes().end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QImage image = artwork::Design(it.key(), 1);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), it.value());
        EXPECT_EQ(artwork::DesignSize(it.key()), it.value());
        const QImage sharp = artwork::Design(it.key(), 2);
        EXPECT_EQ(sharp.size(), it.value() * 2);
        // The 2x picture carries a device pixel ratio of 2, so it is drawn at the listed logical
        // size.
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    }
    EXPECT_TRUE(artwork::Design("no_such_picture").isNull());
    EXPECT_TRUE(artwork::Design("").isNull());
    // "menu_" is only a prefix and not a design name, so its size is invalid.
    EXPECT_FALSE(artwork::DesignSize("menu_").isValid());
}

TEST(ArtworkDesign, LegendsAreBlackLetteringOnTransparency) {
    for (const QString& name : kLegends) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = artwork::Design(name);
        ASSERT_TRUE(image.hasAlphaChannel());
        // Both bottom corners must be fully transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        int inked = 0;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qAlpha(c) == 0) ++transparent;
                if (qAlpha(c) > 200) {
                    ++inked;
                    EXPECT_LT(qGray(c), 60) << x << "," << y;
                }
            }
        }
        EXPECT_GT(inked, 10);
        // More than half the pixels must be fully transparent, using integer division. For
        // example, indication is 209x41, which is 8569 pixels, so at least 4285 of them need alpha
        // 0.
        EXPECT_GT(transparent, image.width() * image.height() / 2);
    }
}

TEST(ArtworkDesign, MenuBackgroundsAreRedOnlyOutsideThePanel) {
    for (const QString& name : artwork::DesignNames()) {
        if (!name.startsWith("menu_")) continue;
        SCOPED_TRACE(name.toStdString());
        // Converting to RGB32 makes pixel() carry alpha 0xff, so == against kRed works.
        const QImage image = artwork::Design(name).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image.pixel(0, 0), kRed);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), kRed);
        EXPECT_NE(image.pixel(image.width() / 3, image.height() / 3), kRed);
        // Along every row red only lies at the ends: no see-through hole inside the panel.
        for (int y = 0; y < image.height(); ++y) {
            // first and last are the outermost non-red columns in the row. A row that is all red
            // leaves first at -1, and the check loop is then skipped.
            int first = -1, last = -1;
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != kRed) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            for (int x = first; first >= 0 && x <= last; ++x) {
                ASSERT_NE(image.pixel(x, y), kRed) << x << "," << y;
                // The rim is drawn hard: nothing blends toward the key colour.
                const QRgb c = image.pixel(x, y);
                // Strong red with weak green and blue, inside the panel, would be a blend toward
                // the key. Such pixels are rejected.
                ASSERT_FALSE(qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120) << x << "," << y;
            }
        }
    }
}

TEST(ArtworkDesign, WindowPicturesAvoidTheirWindowsColourKeys) {
    // Each picture must avoid the colour its window treats as see-through: magenta for Image7 and
    // Image8, dark green for help_close, and red for mes_picture.
    EXPECT_FALSE(contains(artwork::Design("Image7"), qRgb(255, 0, 255)));
    EXPECT_FALSE(contains(artwork::Design("Image8"), qRgb(255, 0, 255)));
    EXPECT_FALSE(contains(artwork::Design("help_close"), qRgb(0, 128, 0)));
    EXPECT_FALSE(contains(artwork::Design("mes_picture"), kRed));
    // The same name always gives the same picture (the build output is reproducible).
    EXPECT_EQ(artwork::Design("main_texture"), artwork::Design("main_texture"));
}

}  // namespace
