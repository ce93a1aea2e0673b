// The check-selection windows: layout from the tables, placement beside the console, and the
// hover and choice rules across the three levels.
#include <QFile>

#include "common/cp1251.h"
#include "tests/trainer/menus/menu_test_support.h"

namespace trainer::test {
namespace {

// Caption colour of the highlighted item; every other caption is kBlack, as checked by
// expectHighlight.
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

class CheckMenus : public MenuWindows {
protected:
    // Help texts are staged as Windows-1251 bytes under help/, so the windows read the same
    // encoding as the shipped files.
    void writeHelp(const QString& file, const QString& text) {
        writeFile("help/" + file, common::EncodeCp1251(text));
    }
    // Checks that only item k carries a highlight picture and a white caption. Passing k = 0
    // matches no item, so it asserts that nothing in the window is highlighted.
    void expectHighlight(const char* window, int k) {
        CheckMenuForm* m = menu(window);
        for (int i = 1; i <= m->itemCount(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1 item %2").arg(window).arg(i).toStdString());
            EXPECT_EQ(strip(window, i)->picturePath().isEmpty(), i != k);
            EXPECT_EQ(caption(window, i)->fontColour(), i == k ? kWhite : kBlack);
        }
    }
};

// Each window is compared with its own table row, then a few fixed positions and texts are
// spot-checked.
TEST_F(CheckMenus, WindowsAreBuiltFromTheTables) {
    for (CheckMenuForm* m : Windows().checkMenus()) {
        SCOPED_TRACE(m->objectName().toStdString());
        const CheckMenuWindowSpec& layout = m->layout();
        EXPECT_FALSE(m->isVisible());
        EXPECT_EQ(m->size(), layout.clientSize);
        EXPECT_TRUE(m->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(m->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(m->colourKey(), QColor(255, 0, 0));
        // Level-1 windows start disabled and the others enabled; ShowMenu enables a window when it
        // shows it.
        EXPECT_EQ(m->isEnabled(), layout.level != 1);
        // Each window is its own class, T followed by the window's name.
        EXPECT_EQ(QString::fromLatin1(m->metaObject()->className()),
                  "trainer::T" + m->objectName());
        auto* background =
            m->findChild<PictureControl*>(QString::fromLatin1(layout.backgroundControl));
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->geometry(), QRect(QPoint(0, 0), layout.backgroundSize));
        // The table gives one strip top per item, so the item count follows the length of that
        // list.
        EXPECT_EQ(m->itemCount(), layout.stripTops.size());
        for (int k = 1; k <= m->itemCount(); ++k) {
            auto* label = m->findChild<CaptionLabel*>(QStringLiteral("item_%1_caption").arg(k));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->x(), 8);
            EXPECT_EQ(label->fontColour(), kBlack);
            EXPECT_TRUE(label->font().bold());
            // No item starts highlighted: every strip's picture path is empty until a hover loads
            // one.
            EXPECT_TRUE(m->findChild<PictureControl*>(QStringLiteral("item_%1_fon").arg(k))
                            ->picturePath()
                            .isEmpty());
        }
    }
    EXPECT_EQ(caption("Help_main", 4)->y(), 78);
    EXPECT_EQ(caption("Help_main", 5)->y(), 104);
    EXPECT_EQ(caption("UAS_CHECK", 2)->y(), 32);
    EXPECT_EQ(caption("AZPU_CHECK_FORM", 2)->y(), 32);
    // Strip heights are not uniform: strip 5 is one pixel taller than strip 4, so each strip is
    // checked against its own table values.
    EXPECT_EQ(strip("UAS_CHECK", 4)->geometry(), QRect(0, 72, 200, 24));
    EXPECT_EQ(strip("UAS_CHECK", 5)->geometry(), QRect(0, 96, 200, 25));
    // The trailing space is part of the caption text and has to survive.
    EXPECT_EQ(caption("by_test_check_form", 4)->text(), QStringLiteral("ТЕСТ ОТ ОЗУ АТ "));
    EXPECT_EQ(caption("Help_main", 6)->text(), QStringLiteral("ЗАПИС В КОМІРКУ ПАМ'ЯТІ"));
    // 32 distinct help files; removeDuplicates returning 0 proves no two leaves share a file.
    EXPECT_EQ(CheckMenuHelpFiles().size(), 32);
    EXPECT_EQ(CheckMenuHelpFiles().removeDuplicates(), 0);
}

TEST_F(CheckMenus, ShowMenuPlacesBesideTheConsoleAndEnables) {
    Windows().Main_form->move(300, 200);
    menu("Help_main")->ShowMenu();
    EXPECT_TRUE(menu("Help_main")->isVisible());
    EXPECT_TRUE(menu("Help_main")->isEnabled());
    EXPECT_EQ(menu("Help_main")->pos(), QPoint(275, 240));
    menu("memory_read_form")->ShowMenu();
    menu("by_test_check_form")->ShowMenu();
    // Both level-3 windows share the same place, the console position plus (260, 165).
    EXPECT_EQ(menu("memory_read_form")->pos(), QPoint(560, 365));
    EXPECT_EQ(menu("by_test_check_form")->pos(), QPoint(560, 365));
    // A visible window is only moved back; a window shown again follows the console.
    menu("Help_main")->move(10, 10);
    menu("Help_main")->ShowMenu();
    EXPECT_EQ(menu("Help_main")->pos(), QPoint(275, 240));
    Windows().Main_form->move(0, 0);
    // Moving the console does not drag an open window along. Only a later ShowMenu recomputes the
    // place, and a visible window keeps the place it was first given.
    EXPECT_EQ(menu("Help_main")->pos(), QPoint(275, 240));
    menu("Help_main")->hide();
    menu("Help_main")->ShowMenu();
    EXPECT_EQ(menu("Help_main")->pos(), QPoint(-25, 40));
}

TEST_F(CheckMenus, HoverWalksTheLevelsAndKeepsOneSubMenuPerLevel) {
    menu("Help_main")->ShowMenu();
    hover(strip("Help_main", 3));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK"}));
    // Hovering an item that owns a sub-menu shows that sub-menu at its fixed place and highlights
    // the item with the sub-item picture.
    EXPECT_EQ(menu("UAS_CHECK")->pos(), QPoint(360, 90));
    EXPECT_EQ(strip("Help_main", 3)->picturePath(),
              QStringLiteral("..\\img\\Item_selected_VS_subitem.bmp"));
    expectHighlight("Help_main", 3);

    hover(strip("UAS_CHECK", 1));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK", "CHECK_RM_FORM"}));
    EXPECT_EQ(strip("UAS_CHECK", 1)->picturePath(),
              QStringLiteral("..\\img\\Item_selected_UAS_VS_subitem.bmp"));

    // A leaf item leaves the open sub-menus open.
    hover(strip("UAS_CHECK", 2));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK", "CHECK_RM_FORM"}));
    EXPECT_EQ(strip("UAS_CHECK", 2)->picturePath(),
              QStringLiteral("..\\img\\Item_selected_UAS.bmp"));
    expectHighlight("UAS_CHECK", 2);
    // Hovering a leaf of level 1 highlights it but closes none of the deeper windows.
    hover(strip("Help_main", 1));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK", "CHECK_RM_FORM"}));
    expectHighlight("Help_main", 1);

    // Back over item 3 from a level-3 window: the level-3 window closes, UAS_CHECK stays.
    hover(strip("Help_main", 3));
    // Re-hovering a sub-menu item closes only the windows below the level it opens.
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK"}));

    hover(strip("UAS_CHECK", 4));
    hover(strip("Help_main", 4));
    // Hovering a sibling on level 1 replaces UAS_CHECK with AZPU_CHECK_FORM, so each level keeps
    // at most one open sub-menu.
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "AZPU_CHECK_FORM"}));
    // Each hover reruns the whole sequence.
    menu("AZPU_CHECK_FORM")->move(0, 0);
    hover(strip("Help_main", 4));
    EXPECT_EQ(menu("AZPU_CHECK_FORM")->pos(), QPoint(360, 145));
}

TEST_F(CheckMenus, ChoosingALeafHidesEveryMenuAndOpensItsHelp) {
    writeHelp("UPO_CHECK.txt", QStringLiteral("ПЕРЕВІРКА УПО\r\nрядок 2\r\n"));
    menu("Help_main")->ShowMenu();
    hover(strip("Help_main", 3));
    hover(strip("UAS_CHECK", 1));
    hover(strip("UAS_CHECK", 2));
    click(strip("UAS_CHECK", 2));
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_TRUE(help()->isVisible());
    // The CR LF pairs split the text into lines, and the final CR LF adds no empty line.
    EXPECT_EQ(helpText(), QStringList({"ПЕРЕВІРКА УПО", "рядок 2"}));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(CheckMenus, TheTwoAzpuItemsDiffer) {
    writeHelp("AZPU_CHECK.txt", QStringLiteral("АЦПУ"));
    menu("Help_main")->ShowMenu();
    // The two items share a caption. Help_main item 4 opens a sub-menu, while UAS_CHECK item 7 is
    // a leaf that shows AZPU_CHECK.txt.
    ASSERT_EQ(caption("Help_main", 4)->text(), caption("UAS_CHECK", 7)->text());
    click(strip("Help_main", 4));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "AZPU_CHECK_FORM"}));
    EXPECT_FALSE(help()->isVisible());
    // A choice does not move the highlight.
    EXPECT_TRUE(strip("Help_main", 4)->picturePath().isEmpty());

    click(strip("Help_main", 3));
    // Clicking the caption chooses the same thing as clicking its strip.
    click(caption("UAS_CHECK", 7));
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_TRUE(help()->isVisible());
    EXPECT_EQ(helpText(), QStringList({"АЦПУ"}));
}

TEST_F(CheckMenus, HighlightSurvivesHidingAndSubMenuStaysClosed) {
    menu("Help_main")->ShowMenu();
    hover(strip("Help_main", 6));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "Memory_write_form"}));
    hover(strip("Memory_write_form", 2));
    // Hiding every window clears the open sub-menus but not the highlight state of any window.
    for (CheckMenuForm* m : Windows().checkMenus()) m->hide();
    menu("Help_main")->ShowMenu();
    // Item 6 is still highlighted, yet showing Help_main opens no sub-menu; only a hover does.
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main"}));
    expectHighlight("Help_main", 6);
    expectHighlight("Memory_write_form", 2);
}

TEST_F(CheckMenus, CaptionTextTakesNoHoverButChoosesLikeItsStrip) {
    menu("Help_main")->ShowMenu();
    hover(caption("Help_main", 3));
    // A caption takes no hover, so no strip is highlighted and no sub-menu opens.
    expectHighlight("Help_main", 0);
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main"}));
    click(caption("Help_main", 3));
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK"}));
    // Clicking a sub-menu item whose window is visible moves it back to its place.
    menu("UAS_CHECK")->move(5, 5);
    click(caption("Help_main", 3));
    // Choosing an item whose sub-menu is already visible moves that window back to its table
    // place.
    EXPECT_EQ(menu("UAS_CHECK")->pos(), QPoint(360, 90));
}

TEST_F(CheckMenus, MissingHighlightPictureLeavesTheRestOfTheHoverUndone) {
    ASSERT_TRUE(QFile::remove(path("Img/Item_selected_VS_subitem.bmp")));
    menu("Help_main")->ShowMenu();
    // Item 1 uses a different picture, which is still present, so the hover reports nothing.
    hover(strip("Help_main", 1));
    ASSERT_TRUE(errors.messages.isEmpty());
    hover(strip("Help_main", 3));
    ASSERT_EQ(errors.messages.size(), 1);
    // "..\img\..." found the folder Img; the file is named as it would be there.
    const QString picture = QDir::cleanPath(path("Img/Item_selected_VS_subitem.bmp"));
    EXPECT_EQ(errors.messages[0].toStdString(),
              ("Cannot open file \"" + picture + "\". No such file or directory").toStdString());
    // The sub-menu opened before the load stays open; the old highlight stays.
    EXPECT_EQ(visibleMenus(), QStringList({"Help_main", "UAS_CHECK"}));
    expectHighlight("Help_main", 1);
    hover(strip("Help_main", 3));
    // Each failing hover retries the load and reports again.
    EXPECT_EQ(errors.messages.size(), 2);
    // A folder in the picture's place says so.
    ASSERT_TRUE(QDir().mkpath(picture));
    hover(strip("Help_main", 3));
    ASSERT_EQ(errors.messages.size(), 3);
    EXPECT_EQ(errors.messages[2].toStdString(),
              ("Cannot open file \"" + picture + "\". Is a directory").toStdString());
}

TEST_F(CheckMenus, MissingHelpFileHidesTheMenusAndShowsNoHelp) {
    QFile::remove(path("help/OR_READ.txt"));
    menu("Help_main")->ShowMenu();
    // Help_main item 7 opens memory_read_form, whose item 1 reads OR_READ.txt.
    hover(strip("Help_main", 7));
    click(strip("memory_read_form", 1));
    // The menus are hidden before the help file is opened, so a failed read still leaves them
    // closed.
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_FALSE(help()->isVisible());
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_EQ(errors.messages[0].toStdString(),
              ("Cannot open file \"" + QDir::cleanPath(path("help/OR_READ.txt")) +
               "\". No such file or directory")
                  .toStdString());
}

}  // namespace
}  // namespace trainer::test

namespace trainer::test {
namespace {

// The window's shape: red is see-through, the pictures are not. Disabled until the colour
// key of Form::updateShape keeps the non-key pixels (it currently keeps the key colour).
TEST_F(CheckMenus, RedPartsOfTheMenuAreSeeThrough) {
    menu("Help_main")->ShowMenu();
    // Hovering item 2 puts its highlight picture into the window, so the shape must include that
    // picture as well as the background.
    hover(strip("Help_main", 2));
    const QRegion shape = menu("Help_main")->mask();
    EXPECT_TRUE(shape.contains(QPoint(150, 190)));   // background picture (299 × 206)
    EXPECT_FALSE(shape.contains(QPoint(400, 250)));  // red window colour beyond it
    EXPECT_TRUE(shape.contains(QPoint(5, 30)));      // the highlight of item 2
}

}  // namespace
}  // namespace trainer::test
