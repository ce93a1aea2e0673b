/*
 * Holds the check menus as two static tables, windows and items, and answers questions about them.
 * An item's target is looked up among the window names. A match makes it a sub-menu item that
 * opens that window; anything else is a help-file path, and CheckMenuHelpFiles collects those
 * paths. The item table refers to windows only by name, so a window renamed in one table must be
 * renamed in the other, or its opening item turns into a help-file leaf. Both tables are built
 * once, on first call, and returned by reference.
 */
#include "trainer/checks/check_menus.h"

namespace trainer {
namespace {

// The four highlight pictures used by the item table. In the rows shown, the two subitem pictures
// go only with items whose target is a window, and the other two only with help-file leaves. The
// UAS pair serves UAS_CHECK, its sub-windows and the memory and by-test windows.
constexpr const char* kLeaf = "..\\img\\Item_selected.bmp";
constexpr const char* kSub = "..\\img\\Item_selected_VS_subitem.bmp";
constexpr const char* kLeafUas = "..\\img\\Item_selected_UAS.bmp";
constexpr const char* kSubUas = "..\\img\\Item_selected_UAS_VS_subitem.bmp";

}  // namespace

// A linear, case-sensitive search of the eleven window names. "UAS_CHECK" matches, but "uas_check"
// or a path such as "../help/UPO_CHECK.txt" returns false, and callers read that as a help-file
// leaf.
bool IsCheckMenuWindow(const char* target) {
    for (const CheckMenuWindowSpec& layout : CheckMenuWindows()) {
        if (qstrcmp(target, layout.name) == 0) return true;
    }
    return false;
}

// A static local, so the list is built once on first call and shared by later calls. For every
// window, stripTops has one entry per item of that window in the item table, in k order (Help_main
// has 8 items and 8 tops). Except for Help_main, openedBy names a window that has an item
// targeting this one. Level-2 windows sit at x 260 and level-3 windows at x 440.
const QList<CheckMenuWindowSpec>& CheckMenuWindows() {
    // name, level, opened by, offset, client size, background control and its size,
    // item strip size and tops.
    static const QList<CheckMenuWindowSpec> windows = {
        {"Help_main",
         1,
         "Main_form",
         {-25, 40},
         {442, 289},
         "Main_img",
         {345, 209},
         {320, 24},
         {0, 24, 48, 72, 96, 120, 144, 168}},
        {"UAS_CHECK",
         2,
         "Help_main",
         {260, 40},
         {380, 446},
         "Main_fon",
         {185, 177},
         {200, 25},
         {1, 24, 48, 72, 96, 120, 144},
         4},
        {"AZPU_CHECK_FORM",
         2,
         "Help_main",
         {260, 95},
         {310, 150},
         "main_fon",
         {305, 73},
         {289, 25},
         {1, 26}},
        {"USDK_form",
         2,
         "Help_main",
         {260, 85},
         {351, 210},
         "Image1",
         {313, 169},
         {329, 25},
         {0, 24, 48, 72, 96, 120}},
        {"Memory_write_form",
         2,
         "Help_main",
         {260, 145},
         {236, 150},
         "main_fon",
         {193, 81},
         {201, 25},
         {0, 24}},
        {"memory_read_form",
         2,
         "Help_main",
         {260, 165},
         {412, 107},
         "main_fon",
         {337, 73},
         {297, 25},
         {0, 24}},
        {"by_test_check_form",
         2,
         "Help_main",
         {260, 165},
         {445, 299},
         "Image1",
         {217, 129},
         {193, 25},
         {0, 24, 48, 72}},
        {"CHECK_RM_FORM",
         3,
         "UAS_CHECK",
         {440, 40},
         {300, 253},
         "main_fon",
         {209, 145},
         {193, 25},
         {0, 24, 48, 72, 96}},
        {"UOI_CHECK_form",
         3,
         "UAS_CHECK",
         {440, 75},
         {375, 243},
         "main_fon",
         {185, 57},
         {193, 25},
         {0, 24}},
        {"uuv_check_form",
         3,
         "UAS_CHECK",
         {440, 100},
         {267, 109},
         "main_fon",
         {193, 65},
         {185, 25},
         {0, 24}},
        {"usdk_check_form",
         3,
         "UAS_CHECK",
         {440, 120},
         {428, 220},
         "main_fon",
         {185, 57},
         {185, 25},
         {0, 24}},
    };
    return windows;
}

// Items of one window are listed together, with k counting from 1. captionTop overrides the usual
// 24·(k−1) + 6 only where it is given. Help_main item 5 would be at 102 and is at 104; UAS_CHECK
// item 2 and AZPU_CHECK_FORM item 2 would be at 30 and are at 32.
const QList<CheckMenuItemSpec>& CheckMenuItems() {
    static const QList<CheckMenuItemSpec> items = {
        {"Help_main", 1, "ПЕРЕВІРКА КР-1 ПО ПОВНОМУ ТЕСТУ", "../help/KR_1_FULL_CHECK.txt", kLeaf},
        {"Help_main", 2, "ПЕРЕВІРКА КР-1 ПО СКОРОЧЕНОМУ ТЕСТУ", "../help/KR_1_SHORT_CHECK.txt",
         kLeaf},
        {"Help_main", 3, "ПЕРЕВІРКА УАС, ОБЛАДНАННЯ", "UAS_CHECK", kSub},
        {"Help_main", 4, "ПЕРЕВІРКА АЦПУ", "AZPU_CHECK_FORM", kSub},
        {"Help_main", 5, "ПЕРЕВІРКА УСДК", "USDK_form", kSub, 104},
        {"Help_main", 6, "ЗАПИС В КОМІРКУ ПАМ'ЯТІ", "Memory_write_form", kSub},
        {"Help_main", 7, "ЗЧИТУВАННЯ КОМІРКИ ПАМ'ЯТІ", "memory_read_form", kSub},
        {"Help_main", 8, "ПЕРЕВІРКА ЗА ТЕСТОМ", "by_test_check_form", kSub},
        {"UAS_CHECK", 1, "ПЕРЕВІРКА РМ", "CHECK_RM_FORM", kSubUas},
        {"UAS_CHECK", 2, "ПЕРЕВІРКА УПО", "../help/UPO_CHECK.txt", kLeafUas, 32},
        {"UAS_CHECK", 3, "ПЕРЕВІРКА УОИ", "UOI_CHECK_form", kSubUas},
        {"UAS_CHECK", 4, "ПЕРЕВІРКА УУВ", "uuv_check_form", kSubUas},
        {"UAS_CHECK", 5, "ПЕРЕВІРКА УСДК", "usdk_check_form", kSubUas},
        {"UAS_CHECK", 6, "ПЕРЕВІРКА УСП", "../help/UAS_USP_CHECK.txt", kLeafUas},
        {"UAS_CHECK", 7, "ПЕРЕВІРКА АЦПУ", "../help/AZPU_CHECK.txt", kLeafUas},
        {"AZPU_CHECK_FORM", 1, "ДІАГОНАЛЬНЕ РОЗДРУКУВАННЯ", "../help/DIAGONAL_PRINT.txt", kLeaf},
        {"AZPU_CHECK_FORM", 2, "ПРОГОН ПАПЕРУ", "../help/PAPER_TRAFFIC.txt", kLeaf, 32},
        {"USDK_form", 1, "ПЕРЕВІРКА БО", "../help/USDK_BO_CHECK.txt", kLeaf},
        {"USDK_form", 2, "ПЕРЕВІРКА БСКП + УПР", "../help/USDK_BSKP_UPR_CHECK.txt", kLeaf},
        {"USDK_form", 3, "ПЕРЕВІРКА БНФ (НЕПЕРЕРВНА)", "../help/USDK_BNF_CHECK.txt", kLeaf},
        {"USDK_form", 4, "ПЕРЕВІРКА БСКП НА СЕБЕ", "../help/USDK_BSKP_ITSELF_CHECK.txt", kLeaf},
        {"USDK_form", 5, "ПЕРЕВІРКА СТЛК З АМЗ", "../help/USDK_STLK_AMZ_CHECK.txt", kLeaf},
        {"USDK_form", 6, "ПЕРЕВІРКА ПЕРШОГО КАНАЛУ БСКП", "../help/USDK_BSKP_1ST_CHANNEL.txt",
         kLeaf},
        {"Memory_write_form", 1, "ЗАПИС В ОР", "../help/OR_WRITE.txt", kLeafUas},
        {"Memory_write_form", 2, "ЗАПИС В ОЗУ", "../help/OZU_WRITE.txt", kLeafUas},
        {"memory_read_form", 1, "ЗЧИТУВАННЯ ОР", "../help/OR_READ.txt", kLeafUas},
        {"memory_read_form", 2, "ЗЧИТУВАННЯ ОЗУ, ДЗУ, ПЗУ", "../help/OZU_DZU_PZU_READ.txt",
         kLeafUas},
        {"by_test_check_form", 1, "ТЕСТ ОТ ДЗУ-У", "../help/DZU_U_TEST.txt", kLeafUas},
        {"by_test_check_form", 2, "ТЕСТ ОТ ДЗУ-С", "../help/DZU_S_TEST.txt", kLeafUas},
        {"by_test_check_form", 3, "ТЕСТ ОТ ОЗУ ШП", "../help/OZU_SHP_TEST.txt", kLeafUas},
        {"by_test_check_form", 4, "ТЕСТ ОТ ОЗУ АТ ", "../help/OZU_AP_TEST.txt", kLeafUas},
        {"CHECK_RM_FORM", 1, "ПЕРЕВІРКА РМ1", "../help/RM_1_CHECK.txt", kLeafUas},
        {"CHECK_RM_FORM", 2, "ПЕРЕВІРКА РМ2", "../help/RM_2_CHECK.txt", kLeafUas},
        {"CHECK_RM_FORM", 3, "ПЕРЕВІРКА РМ3", "../help/RM_3_CHECK.txt", kLeafUas},
        {"CHECK_RM_FORM", 4, "ПЕРЕВІРКА РМ4", "../help/RM_4_CHECK.txt", kLeafUas},
        {"CHECK_RM_FORM", 5, "ПЕРЕВІРКА РМ5", "../help/RM_5_CHECK.txt", kLeafUas},
        {"UOI_CHECK_form", 1, "ПЕРЕВІРКА УАС", "../help/UAS_CHECK.txt", kLeafUas},
        {"UOI_CHECK_form", 2, "ПЕРЕВІРКА ОБЛАДНАННЯ", "../help/TOOLS_CHECK.txt", kLeafUas},
        {"uuv_check_form", 1, "ПЕРЕВІРКА УУВ1", "../help/UUV_1_CHECK.txt", kLeafUas},
        {"uuv_check_form", 2, "ПЕРЕВІРКА УУВ2", "../help/UUV_2_CHECK.txt", kLeafUas},
        {"usdk_check_form", 1, "ПЕРЕВІРКА УАС БО", "../help/UAS_BO_CHECK.txt", kLeafUas},
        {"usdk_check_form", 2, "ПЕРЕВІРКА УАС БСКП", "../help/UAS_BSKP_CHECK.txt", kLeafUas},
    };
    return items;
}

// Keeps each item whose target is not a window name and converts its path from UTF-8. With the
// tables as shown, that gives 32 of the 42 items, in table order.
QStringList CheckMenuHelpFiles() {
    QStringList files;
    for (const CheckMenuItemSpec& item : CheckMenuItems()) {
        if (!IsCheckMenuWindow(item.target)) files << QString::fromUtf8(item.target);
    }
    return files;
}

}  // namespace trainer
