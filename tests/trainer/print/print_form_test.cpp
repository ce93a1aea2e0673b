// The print window on the offscreen platform: StartPrint's layout, printing then paper feed,
// a missing page, the UP/DOWN buttons and their held-button timer, the drag and the close.
#include "trainer/windows/print_form.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include "common/cp1251.h"
#include "tests/trainer/trainer_fixture.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/windows/main_form.h"
#include "trainer/console/print_pattern.h"

namespace trainer {
namespace {

// Each test gets a fresh, hidden TPrint_form and a copied tree in which Print/64.txt is replaced
// by a short CP1251 page of three CRLF lines, the first of them empty.
class PrintWindow : public test::TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        writeFile("Print/64.txt", common::EncodeCp1251("\r\n    АБВ 012 \r\n     АБВ 012\r\n"));
    }
    // Looks up a child by object name and records a non-fatal failure naming it when it is absent,
    // but still returns the null pointer to the caller.
    template <typename T = QWidget>
    T* control(const char* name) const {
        T* widget = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The paper's top edge within its parent. StartPrint sets it to 714, the height of the printer
    // slot, and raising the paper makes it smaller.
    int paperTop() const { return control("Print_memo")->y(); }
    QString endText() const { return control<QLabel>("End_Printing")->text(); }
    QString paper() const { return control<TextArea>("Print_memo")->toPlainText(); }
    // Takes a global point and maps it into the target's own coordinates. The button is always the
    // right one; press and move report it as held, while release reports none held.
    void sendMouse(QWidget* target, QEvent::Type type, QPoint global) {
        const QPoint local = target->mapFromGlobal(global);
        QMouseEvent event(type, QPointF(local), QPointF(global), Qt::RightButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    TPrint_form form;
};

// StartPrint(true) shows the hidden window and places every control at fixed coordinates. It loads
// the page into the paper and leaves the end label, the buttons and both held flags off.
TEST_F(PrintWindow, StartPrintLaysOutTheWindow) {
    ASSERT_FALSE(form.isVisible());
    form.StartPrint(true);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(300, 2, 545, 760));
    EXPECT_EQ(control("Print_panel")->geometry(), QRect(8, 18, 529, 714));
    EXPECT_EQ(control("PanelGray")->geometry(), QRect(2, 2, 541, 756));
    // The paper starts at y 714, equal to the slot's height, so none of it shows before printing
    // raises it.
    EXPECT_EQ(control("Print_memo")->geometry(), QRect(5, 714, 519, 1173));
    EXPECT_EQ(control("Image1")->geometry(), QRect(526, 0, 15, 15));
    EXPECT_EQ(control("printUP")->geometry(), QRect(8, 739, 49, 17));
    EXPECT_EQ(control("printDOWN")->geometry(), QRect(72, 739, 49, 17));
    EXPECT_FALSE(control("Print_panel")->isEnabled());

    auto* end = control<QLabel>("End_Printing");
    EXPECT_EQ(end->text(), QStringLiteral("ДРУК ЗАКІНЧЕНО!"));
    EXPECT_FALSE(end->isVisible());
    // The end label sits 5 px above the bottom of the 756-high gray frame.
    EXPECT_EQ(end->y(), 756 - end->height() - 5);
    // It is centred on the frame's 541 px width, give or take one pixel for the integer halving of
    // odd widths.
    EXPECT_LE(std::abs(end->x() + end->width() / 2 - 541 / 2), 1);
    // The CRLF endings load as \n, and the page's final line break adds no empty last line.
    EXPECT_EQ(paper(), QStringLiteral("\n    АБВ 012 \n     АБВ 012"));
    EXPECT_FALSE(control("printUP")->isVisible());
    EXPECT_FALSE(form.upHeld());
    EXPECT_FALSE(form.downHeld());
}

// The whole test pattern fits the sheet, its lines 15 px apart, and when the 190 ticks of a
// diagonal print have raised the paper its last line lies inside the printer slot.
TEST_F(PrintWindow, TheWholePrintoutIsOnTheSheetAndItsEndInSightAfterThePrint) {
    WritePrintPattern();  // the staged ReadFrom.txt, as at start-up
    form.StartPrint(true);
    auto* memo = control<TextArea>("Print_memo");
    QTextDocument* doc = memo->document();
    ASSERT_EQ(doc->blockCount(), 74);
    EXPECT_EQ(memo->lineHeight(), 15);
    // Checks that the block lays out as exactly one line, then returns its rectangle in document
    // coordinates.
    const auto lineRect = [&](int block) {
        const QTextBlock b = doc->findBlockByNumber(block);
        EXPECT_EQ(b.layout()->lineCount(), 1) << "line " << block + 1 << " wraps";
        return doc->documentLayout()->blockBoundingRect(b);
    };
    for (int i = 1; i < 74; ++i) {
        ASSERT_DOUBLE_EQ(lineRect(i).top() - lineRect(i - 1).top(), 15.0) << "line " << i + 1;
    }
    EXPECT_LE(doc->size().height(), 1173.0);
    EXPECT_LE(doc->size().height(), memo->height());

    // 190 ticks of 6 px raise the paper by 1140 px, so its top moves from 714 to 714 − 1140 =
    // −426.
    for (int tick = 0; tick < 190; ++tick) form.raisePaper(6);
    form.showEndControls();
    EXPECT_EQ(paperTop(), 714 - 1140);
    // The last line on screen, in the slot's coordinates: inside the visible part.
    auto* slot = control("Print_panel");
    // Shifts the last line's rectangle by the viewport's offset within the slot, putting it in the
    // slot's coordinates before the containment check.
    const QRect last = lineRect(73).toAlignedRect().translated(
        memo->viewport()->mapTo(slot, QPoint(0, 0)));
    EXPECT_TRUE(slot->rect().contains(last)) << last.top() << ".." << last.bottom();
}

// A paper feed (StartPrint(false)) after a print clears the paper and switches the end text. It
// resets the paper to 714 and the window to (300, 2), even after a drag, and hides the end
// controls.
TEST_F(PrintWindow, PrintingThenPaperFeedEmptiesThePaper) {
    form.StartPrint(true);
    form.raisePaper(60);
    form.showEndControls();
    EXPECT_TRUE(control("End_Printing")->isVisible());
    EXPECT_TRUE(control("printDOWN")->isVisible());
    form.move(10, 400);  // dragged away

    form.StartPrint(false);
    EXPECT_EQ(paper(), QString());
    EXPECT_EQ(endText(), QStringLiteral("ПРОГОН ПАПЕРУ ЗАКІНЧЕНО!"));
    EXPECT_EQ(paperTop(), 714);
    EXPECT_EQ(form.pos(), QPoint(300, 2));
    EXPECT_FALSE(control("End_Printing")->isVisible());
    EXPECT_FALSE(control("printUP")->isVisible());
    EXPECT_FALSE(control("printDOWN")->isVisible());
}

// With the page file gone, StartPrint(true) throws common::FileError. Before that it has already
// shown the window, restored its geometry and reset the paper top, but it has not replaced the
// text or hidden the end controls.
TEST_F(PrintWindow, MissingPageLeavesTheWindowLaidOutWithTheOldPaper) {
    form.StartPrint(true);
    form.raisePaper(120);
    form.showEndControls();
    form.move(50, 300);
    const QString oldPaper = paper();
    QFile::remove(path("Print/64.txt"));
    try {
        form.StartPrint(true);
        FAIL() << "no error";
    } catch (const common::FileError& e) {
        // The message quotes the cleaned full path of the missing page.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"%1\". No such file or directory")
                                   .arg(QDir::cleanPath(path("Print/64.txt"))));
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), QRect(300, 2, 545, 760));
    EXPECT_EQ(paperTop(), 714);
    EXPECT_EQ(paper(), oldPaper);
    EXPECT_TRUE(control("End_Printing")->isVisible());  // steps after the load did not happen
    EXPECT_TRUE(control("printUP")->isVisible());
}

// Each click on UP lowers the paper by 5 px (714 → 719), and each click on DOWN raises it by 5 px
// (719 → 714 → 709). A click leaves no held flag behind.
TEST_F(PrintWindow, ButtonsMoveThePaperByClickAndWhileHeld) {
    form.StartPrint(true);
    form.showEndControls();
    auto* up = control("printUP");
    auto* down = control("printDOWN");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(paperTop(), 719);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(paperTop(), 709);
    EXPECT_FALSE(form.downHeld());

    // StartPrint leaves the 30 ms Timer1 running. While DOWN is pressed, its ticks keep raising
    // the paper.
    auto* timer = form.findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30);
    EXPECT_TRUE(timer->isActive());

    QTest::mousePress(down, Qt::LeftButton);
    EXPECT_TRUE(form.downHeld());
    // Waits up to 3 s for at least two 5 px steps from the timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paperTop() <= 709 - 10; }, 3000));
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_FALSE(form.downHeld());
    const int released = paperTop();
    // Held movement also goes in whole 5 px steps.
    EXPECT_EQ((709 - released) % 5, 0);
    QTest::qWait(100);
    EXPECT_EQ(paperTop(), released);  // nothing moves once released

    // Far above the slot: nothing stops it.
    for (int i = 0; i < 400; ++i) QTest::mouseClick(down, Qt::LeftButton);
    // 400 clicks × 5 px = 2000 px. No limit is applied, even far past the slot.
    EXPECT_EQ(paperTop(), released - 2000);
}

// A right-button press on the gray frame stores its global point as the drag anchor. Each later
// move shifts the window by the distance from the previous point, so moves to (420, 40) and then
// (425, 45) add up to (25, 35). Release sets the anchor to (−1, −1), and the next StartPrint puts
// the window back at (300, 2).
TEST_F(PrintWindow, FrameDragsTheWindow) {
    form.StartPrint(false);
    auto* frame = control("PanelGray");
    const QPoint start = form.pos();
    // The frame ignores this move because no press has set an anchor yet.
    sendMouse(frame, QEvent::MouseMove, QPoint(400, 10));  // no anchor: nothing moves
    EXPECT_EQ(form.pos(), start);
    sendMouse(frame, QEvent::MouseButtonPress, QPoint(400, 10));
    EXPECT_EQ(form.dragAnchor(), QPoint(400, 10));
    sendMouse(frame, QEvent::MouseMove, QPoint(420, 40));
    sendMouse(frame, QEvent::MouseMove, QPoint(425, 45));
    EXPECT_EQ(form.pos(), start + QPoint(25, 35));
    sendMouse(frame, QEvent::MouseButtonRelease, QPoint(425, 45));
    EXPECT_EQ(form.dragAnchor(), QPoint(-1, -1));
    sendMouse(frame, QEvent::MouseMove, QPoint(500, 100));
    EXPECT_EQ(form.pos(), start + QPoint(25, 35));
    form.StartPrint(false);
    EXPECT_EQ(form.pos(), QPoint(300, 2));
}

TEST_F(PrintWindow, CloseEnablesTheConsoleAndHides) {
    form.StartPrint(false);
    QTest::mouseClick(control("Image1"), Qt::LeftButton);  // no console window: just hides
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(form.dragAnchor(), QPoint(-1, -1));

    Console console;
    TMain_form main(console);
    Windows().Main_form = &main;
    main.setEnabled(false);
    form.StartPrint(false);
    QTest::mouseClick(control("Image1"), Qt::LeftButton);
    // The table entry is cleared before main goes out of scope, so the shared table never points
    // at a destroyed form.
    Windows().Main_form = nullptr;
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace trainer
