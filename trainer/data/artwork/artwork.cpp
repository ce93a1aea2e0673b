// The picture tables: every run-time file and every design picture by name, with its size and
// the drawing that makes it.
#include "trainer/data/artwork/artwork.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "trainer/data/artwork/artwork_paint.h"
#include "trainer/data/artwork/artwork_parts.h"

namespace artwork {
namespace {

using namespace artwork::parts;

// One picture: its file or design name, its size at scale 1, and a drawing that is called anew
// each time the picture is written or asked for.
struct Picture {
    QString name;
    QSize size;
    std::function<QImage()> draw;
};

// The four power shelves: their photographs (the off one is also stored with the window as
// its shelf control's picture) and the on/off files a shelf click loads.
struct Shelf {
    // File stem of the photograph: the off picture is stem.bmp and the on picture stem_on.bmp.
    const char* stem;
    const char* legend;
    // Name of the window control that also stores the off picture, as a design picture.
    const char* control;
    // Passed to DrawShelf along with the legend; the two ЗУ shelves differ only in their stem,
    // control and this value.
    quint32 seed;
    QImage draw(bool on) const { return DrawShelf(QString::fromUtf8(legend), on, seed); }
};
constexpr QSize kShelfSize{217, 81};
constexpr Shelf kShelves[] = {{"Shelf_dzu_small", "ДЗУ", "Image3", 0x5e20},
                              {"Shelf_zu_1_small", "ЗУ", "Image4", 0x5e21},
                              {"Shelf_zu_2_small", "ЗУ", "Image5", 0x5e22},
                              {"Shelf_p_small", "П", "Image6", 0x5e23}};

// Builds the 32 console pictures for Photo/: three states for each of the two lettered key
// families, two each for the reset key, stop key and lever, five selector positions, four shelves
// off and on, and seven lamps.
std::vector<Picture> photoPictures() {
    const QSize key(33, 33);
    const QSize wideKey(41, 33);
    std::vector<Picture> list;
    // Adds stem.bmp, stem_pressed.bmp and stem_pressed_off.bmp; each drawing copies the family and
    // the key size.
    const auto keyFamily = [&](const QString& stem, KeyFamily family) {
        list.push_back(
            {stem + ".bmp", key, [=] { return DrawKey(family, KeyState::Raised, key); }});
        list.push_back({stem + "_pressed.bmp", key,
                        [=] { return DrawKey(family, KeyState::PressedLit, key); }});
        list.push_back({stem + "_pressed_off.bmp", key,
                        [=] { return DrawKey(family, KeyState::PressedOff, key); }});
    };
    keyFamily("autom_base", KeyFamily::Dark);
    keyFamily("or_adress_base", KeyFamily::Light);
    // The reset and stop keys have no lit state, so their pressed file is drawn as PressedOff.
    list.push_back({"nu_base.bmp", wideKey,
                    [=] { return DrawKey(KeyFamily::Reset, KeyState::Raised, wideKey); }});
    list.push_back({"nu_base_pressed.bmp", wideKey,
                    [=] { return DrawKey(KeyFamily::Reset, KeyState::PressedOff, wideKey); }});
    list.push_back(
        {"ost_base.bmp", key, [=] { return DrawKey(KeyFamily::Stop, KeyState::Raised, key); }});
    list.push_back({"ost_base_pressed.bmp", key,
                    [=] { return DrawKey(KeyFamily::Stop, KeyState::PressedOff, key); }});
    list.push_back({"pou_otkl_up.bmp", wideKey, [] { return DrawLeverToggle(true); }});
    list.push_back({"pou_otkl_off.bmp", wideKey, [] { return DrawLeverToggle(false); }});
    const char* const selector[] = {"tumbler_off.bmp", "tumbler_or.bmp", "tumbler_vr.bmp",
                                    "tumbler_rr.bmp", "tumbler_right_pos.bmp"};
    // The file at index i shows the knob at position i.
    for (int position = 0; position < 5; ++position) {
        list.push_back({selector[position], {41, 41}, [=] { return DrawSelector(position); }});
    }
    for (const Shelf& shelf : kShelves) {
        list.push_back(
            {QString(shelf.stem) + ".bmp", kShelfSize, [&] { return shelf.draw(false); }});
        list.push_back(
            {QString(shelf.stem) + "_on.bmp", kShelfSize, [&] { return shelf.draw(true); }});
    }
    list.push_back({"lamp_A.bmp", {17, 17}, [] { return DrawLamp(LampColour::White, 0); }});
    const char* const levels[] = {"soft", "middle", "sharp"};
    // Three brightness levels for each colour: level 2 in green, for instance, becomes
    // lamp_A_middle_light_green.bmp, and white takes no suffix.
    for (const auto& [colour, suffix] :
         {std::pair{LampColour::White, ""}, std::pair{LampColour::Green, "_green"}}) {
        for (int level = 1; level <= 3; ++level) {
            list.push_back({QString("lamp_A_%1_light%2.bmp").arg(levels[level - 1], suffix),
                            {17, 17},
                            [colour = colour, level] { return DrawLamp(colour, level); }});
        }
    }
    return list;
}

// The menu highlight files: two widths, 299 and 191, each drawn with the flag off and on, the on
// files carrying _VS_subitem in their name.
std::vector<Picture> highlightPictures() {
    return {
        {"Item_selected.bmp", {299, 24}, [] { return DrawMenuHighlight(299, false); }},
        {"Item_selected_VS_subitem.bmp", {299, 24}, [] { return DrawMenuHighlight(299, true); }},
        {"Item_selected_UAS.bmp", {191, 24}, [] { return DrawMenuHighlight(191, false); }},
        {"Item_selected_UAS_VS_subitem.bmp",
         {191, 24},
         [] { return DrawMenuHighlight(191, true); }},
    };
}

const std::vector<Picture>& designPictures() {
    // Built once on first use and kept for the program's life; Design and DesignSize search it by
    // name on every call.
    static const std::vector<Picture> list = [] {
        std::vector<Picture> d = {
            {"main_texture",
             {900, 220},
             [] {
                 return DrawPanelTexture({900, 220}, paint::kPanelPaint, 0xc0501e);
             }},
            // Image2 behind the shelves shows the same painted metal as Image1.
            {"shelves_texture",
             {898, 98},
             [] {
                 return DrawPanelTexture({898, 98}, paint::kPanelPaint, 0xc0501e);
             }},
            {"indication",
             {209, 41},
             [] {
                 return DrawTitleLegend({209, 41}, "ИНДИКАЦИЯ", 12, 21.5, 89.5);
             }},
            {"inf_field",
             {281, 33},
             [] {
                 return DrawTitleLegend({281, 33}, "ИНФОРМАЦИОННОЕ ПОЛЕ", 12, 21, 144);
             }},
            {"or_adress", {145, 25}, [] { return DrawAddressLegend(); }},
            {"ostanov", {105, 33}, [] { return DrawStopLegend(); }},
            {"scale", {73, 41}, [] { return DrawSelectorScale(); }},
            {"poy",
             {41, 20},
             [] {
                 return DrawTitleLegend({41, 20}, "ПОУ", 10, 12, 20.5);
             }},
            {"otkl",
             {49, 25},
             [] {
                 return DrawTitleLegend({49, 25}, "ОТКЛ", 10, 20, 24.5);
             }},
            {"Image7", {33, 33}, [] { return DrawSignButton("?"); }},
            {"Image8", {33, 33}, [] { return DrawSignButton("X"); }},
            {"shelf_indicator", {15, 15}, [] { return DrawShelfIndicator(); }},
            {"help_close", {20, 20}, [] { return DrawCloseButton(20); }},
            {"print_close", {15, 15}, [] { return DrawCloseButton(15); }},
            {"mes_picture", {77, 60}, [] { return DrawRadarEmblem(); }},
        };
        // The fourth lamp row is three pixels narrower than the others.
        const QSize lampRowSizes[] = {{193, 33}, {193, 33}, {193, 33}, {190, 33}};
        const char* const switchRows[] = {"inf_field_row_1", "inf_field_row_2", "ind_field_row_3",
                                          "ind_field_raw_4"};
        // Each of the four rows adds its lamp row, its switch row and its numbers picture, Image9
        // to Image12 for rows 0 to 3.
        for (int row = 0; row < 4; ++row) {
            d.push_back({QString("ind_row_%1").arg(row + 1), lampRowSizes[row],
                         [=] { return DrawLampFieldRow(row); }});
            d.push_back({switchRows[row], {279, 18}, [=] { return DrawSwitchFieldRow(row); }});
            d.push_back(
                {QString("Image%1").arg(9 + row), {200, 20}, [=] { return DrawLampNumbers(row); }});
        }
        // Image3 to Image6 reuse the off photograph's drawing, so the stored control picture and
        // Photo/stem.bmp come out alike.
        for (const Shelf& shelf : kShelves) {
            d.push_back({shelf.control, kShelfSize, [&] { return shelf.draw(false); }});
        }
        // One background per menu window, named menu_ plus the window's name; window is copied by
        // init-capture for the same reason as colour above.
        for (const auto& [window, size] : MenuBackgrounds()) {
            d.push_back(
                {"menu_" + window, size, [window = window] { return DrawMenuBackground(window); }});
        }
        return d;
    }();
    return list;
}

QStringList namesOf(const std::vector<Picture>& pictures) {
    QStringList names;
    for (const Picture& picture : pictures) names << picture.name;
    return names;
}

// draw() takes no scale; the ScaledDrawing built from it stays in scope across the call, where a
// temporary would already be gone before draw() runs.
QImage drawAt(const Picture& picture, int scale) {
    const paint::ScaledDrawing drawing(scale);
    return picture.draw();
}

bool writeBitmap(const Picture& picture, int scale, const QString& folder, QString* error) {
    // At scale 1 the path is the plain name; at 2 or 3 it gains @2x or @3x before the extension.
    const QString path = folder + ScaledFileName(picture.name, scale);
    // Converted to 24-bit RGB, so no alpha channel reaches the bitmap.
    const QImage image = drawAt(picture, scale).convertToFormat(QImage::Format_RGB888);
    // The drawing must come out exactly scale times the listed size, 66 x 66 for a 33 x 33 key at
    // 2; otherwise nothing is written.
    if (image.size() != picture.size * scale) {
        if (error) *error = QStringLiteral("%1 drawn at the wrong size").arg(picture.name);
        return false;
    }
    // Written beside and renamed over, so an interrupted build never leaves half a picture.
    // (No sync to disk: the files are rebuilt on every build.)
    const QString part = path + ".part";
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.save(&file, "BMP")) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(part, file.errorString());
        // Removes the partial .part file, so a failed save leaves nothing beside the old picture.
        file.remove();
        return false;
    }
    // Closing first flushes QFile's buffer, so the renamed file holds the whole bitmap.
    file.close();
    std::error_code failure;
    // std::filesystem::rename replaces an existing target; both paths go through QFile::encodeName
    // into the local 8-bit form.
    std::filesystem::rename(QFile::encodeName(part).toStdString(),
                            QFile::encodeName(path).toStdString(), failure);
    if (failure) {
        if (error) {
            *error = QStringLiteral("cannot replace %1: %2")
                         .arg(path, QString::fromLocal8Bit(failure.message().c_str()));
        }
        QFile::remove(part);
        return false;
    }
    return true;
}

}  // namespace

QStringList PhotoFileNames() {
    return namesOf(photoPictures());
}

QStringList HighlightFileNames() {
    return namesOf(highlightPictures());
}

QStringList DesignNames() {
    return namesOf(designPictures());
}

// Creates imgDir and Photo/ in one step, then for scale 1, 2 and 3 in turn writes every photograph
// and then every highlight. The first failure stops everything and leaves the files already
// written.
bool WriteAll(const QString& imgDir, QString* error) {
    QDir dir(imgDir);
    if (!dir.mkpath("Photo")) {
        if (error) *error = "cannot create " + dir.filePath("Photo");
        return false;
    }
    for (int scale = 1; scale <= kMaxScale; ++scale) {
        for (const Picture& picture : photoPictures()) {
            if (!writeBitmap(picture, scale, dir.path() + "/Photo/", error)) return false;
        }
        for (const Picture& picture : highlightPictures()) {
            if (!writeBitmap(picture, scale, dir.path() + "/", error)) return false;
        }
    }
    return true;
}

QString ScaledFileName(const QString& fileName, int scale) {
    if (scale <= 1) return fileName;
    const qsizetype folderEnd = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= folderEnd) dot = fileName.size();
    return fileName.left(dot) + QStringLiteral("@%1x").arg(scale) + fileName.mid(dot);
}

int PictureScale(qreal devicePixelRatio) {
    // A fractional ratio takes the next sharper pictures: scaling down keeps them crisp.
    return std::clamp(int(std::ceil(devicePixelRatio - 0.01)), 1, kMaxScale);
}

int ScreenPictureScale() {
    // Without an application object qApp is null, and the scale is 1.
    return qApp ? PictureScale(qApp->devicePixelRatio()) : 1;
}

// A linear search over the design list; the first matching name wins, and no match gives a
// default-constructed, null QImage.
QImage Design(const QString& name, int scale) {
    for (const Picture& picture : designPictures()) {
        if (picture.name == name) return drawAt(picture, scale);
    }
    return {};
}

// Same search, returning the size at scale 1; no match gives a default QSize, which is invalid.
QSize DesignSize(const QString& name) {
    for (const Picture& picture : designPictures()) {
        if (picture.name == name) return picture.size;
    }
    return {};
}

}  // namespace artwork
