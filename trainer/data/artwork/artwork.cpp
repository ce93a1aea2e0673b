// Placeholder artwork: plain pictures of the right sizes until the real drawings land.
#include "trainer/data/artwork/artwork.h"

#include <QDir>
#include <QMap>
#include <QSize>

namespace artwork {
namespace {

const QMap<QString, QSize>& designSizes() {
    static const QMap<QString, QSize> sizes = {
        {"main_texture", {900, 220}},      {"shelves_texture", {898, 98}},
        {"indication", {209, 41}},         {"ind_row_1", {193, 33}},
        {"ind_row_2", {193, 33}},          {"ind_row_3", {193, 33}},
        {"ind_row_4", {190, 33}},          {"inf_field", {281, 33}},
        {"inf_field_row_1", {279, 18}},    {"inf_field_row_2", {279, 18}},
        {"ind_field_row_3", {279, 18}},    {"ind_field_raw_4", {279, 18}},
        {"or_adress", {145, 25}},          {"ostanov", {105, 33}},
        {"scale", {73, 41}},               {"Image9", {200, 20}},
        {"Image10", {200, 20}},            {"Image11", {200, 20}},
        {"Image12", {200, 20}},            {"poy", {41, 20}},
        {"otkl", {49, 25}},                {"Image7", {33, 33}},
        {"Image8", {33, 33}},              {"shelf_indicator", {15, 15}},
        {"menu_Help_main", {299, 206}},    {"menu_UAS_CHECK", {191, 184}},
        {"menu_AZPU_CHECK_FORM", {299, 61}}, {"menu_USDK_form", {299, 152}},
        {"menu_Memory_write_form", {191, 69}}, {"menu_memory_read_form", {191, 69}},
        {"menu_by_test_check_form", {191, 104}}, {"menu_CHECK_RM_FORM", {191, 140}},
        {"menu_UOI_CHECK_form", {191, 69}}, {"menu_uuv_check_form", {191, 69}},
        {"menu_usdk_check_form", {191, 69}}, {"help_close", {20, 20}},
        {"print_close", {15, 15}},         {"mes_picture", {77, 60}},
    };
    return sizes;
}

QImage plain(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

QStringList photoFileNames() {
    return {"autom_base.bmp", "autom_base_pressed.bmp", "autom_base_pressed_off.bmp",
            "or_adress_base.bmp", "or_adress_base_pressed.bmp", "or_adress_base_pressed_off.bmp",
            "nu_base.bmp", "nu_base_pressed.bmp", "ost_base.bmp", "ost_base_pressed.bmp",
            "pou_otkl_up.bmp", "pou_otkl_off.bmp", "tumbler_off.bmp", "tumbler_or.bmp",
            "tumbler_vr.bmp", "tumbler_rr.bmp", "tumbler_right_pos.bmp", "Shelf_dzu_small.bmp",
            "Shelf_dzu_small_on.bmp", "Shelf_zu_1_small.bmp", "Shelf_zu_1_small_on.bmp",
            "Shelf_zu_2_small.bmp", "Shelf_zu_2_small_on.bmp", "Shelf_p_small.bmp",
            "Shelf_p_small_on.bmp", "lamp_A.bmp", "lamp_A_soft_light.bmp",
            "lamp_A_middle_light.bmp", "lamp_A_sharp_light.bmp", "lamp_A_soft_light_green.bmp",
            "lamp_A_middle_light_green.bmp", "lamp_A_sharp_light_green.bmp"};
}

QStringList highlightFileNames() {
    return {"Item_selected.bmp", "Item_selected_VS_subitem.bmp", "Item_selected_UAS.bmp",
            "Item_selected_UAS_VS_subitem.bmp"};
}

bool writeAll(const QString& imgDir, QString* error) {
    QDir dir(imgDir);
    if (!dir.mkpath("Photo")) {
        if (error) *error = "cannot create " + dir.filePath("Photo");
        return false;
    }
    for (const QString& name : photoFileNames()) {
        if (!plain({33, 33}, Qt::gray).save(dir.filePath("Photo/" + name), "BMP")) {
            if (error) *error = "cannot write " + name;
            return false;
        }
    }
    for (const QString& name : highlightFileNames()) {
        if (!plain({191, 24}, Qt::blue).save(dir.filePath(name), "BMP")) {
            if (error) *error = "cannot write " + name;
            return false;
        }
    }
    return true;
}

QImage design(const QString& name) {
    const auto it = designSizes().find(name);
    if (it == designSizes().end()) return {};
    return plain(*it, name.startsWith("menu_") ? QColor(0, 0, 128) : QColor(90, 90, 90));
}

}  // namespace artwork
