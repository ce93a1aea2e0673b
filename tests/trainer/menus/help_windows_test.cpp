// The help window (file loading, placement, drag, close) and the hidden message window.
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "common/cp1251.h"
#include "tests/trainer/menus/menu_test_support.h"
#include "trainer/ui/error_reporter.h"

namespace trainer::test {
namespace {

class HelpWindow : public MenuWindows {
protected:
    QWidget* panel() { return help()->findChild<QWidget*>(QStringLiteral("Panel1")); }
    QWidget* memoViewport() {
        return help()->findChild<TextArea*>(QStringLiteral("Memo1"))->viewport();
    }
    // Mouse events with an explicit screen position, as a drag produces them.
    static void mouseAt(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint screen) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(w->mapFromGlobal(screen)), QPointF(screen), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
};

TEST_F(HelpWindow, StartsHiddenWithItsPlaceholderText) {
    EXPECT_FALSE(help()->isVisible());
    EXPECT_EQ(help()->size(), QSize(727, 326));
    EXPECT_EQ(help()->colourKey(), QColor(0, 128, 0));
    EXPECT_FALSE(help()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(helpText(), QStringList({"      NO HELP FILE EXISTS!"}));
    auto* memo = help()->findChild<TextArea*>(QStringLiteral("Memo1"));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->geometry(), QRect(16, 8, 673, 305));
    EXPECT_EQ(memo->parentWidget(), panel());
    EXPECT_EQ(help()->findChild<PictureControl*>(QStringLiteral("Image1"))->geometry(),
              QRect(704, 0, 20, 20));
}

TEST_F(HelpWindow, ReadsWindows1251WithAnyLineEnd) {
    QByteArray bytes = common::EncodeCp1251(QStringLiteral("Перший"));
    bytes += "\r\n" + common::EncodeCp1251(QStringLiteral("другий")) + "\r";
    bytes += common::EncodeCp1251(QStringLiteral("третій")) + "\n\r\n";
    bytes += common::EncodeCp1251(QStringLiteral("ЇЄҐ ї є ґ"));
    writeFile("help/T.txt", bytes);
    help()->ShowHelp("../help/T.txt");
    EXPECT_TRUE(help()->isVisible());
    EXPECT_EQ(helpText(), QStringList({"Перший", "другий", "третій", "", "ЇЄҐ ї є ґ"}));

    writeFile("help/EMPTY.txt", {});
    help()->ShowHelp("..\\HELP\\empty.txt");
    EXPECT_TRUE(help()->isVisible());
    EXPECT_EQ(help()->findChild<TextArea*>(QStringLiteral("Memo1"))->toPlainText(), QString());
}

TEST_F(HelpWindow, DragByFrameOrTextAndReopenAtItsPlace) {
    writeFile("help/A.txt", "first");
    writeFile("help/B.txt", "second");
    help()->ShowHelp("../help/A.txt");
    ASSERT_EQ(help()->pos(), QPoint(250, 400));

    // The right button drags the frame too; moves after the release do nothing.
    mouseAt(panel(), QEvent::MouseButtonPress, Qt::RightButton, {300, 410});
    mouseAt(panel(), QEvent::MouseMove, Qt::RightButton, {310, 430});
    mouseAt(panel(), QEvent::MouseMove, Qt::RightButton, {320, 420});
    EXPECT_EQ(help()->pos(), QPoint(270, 410));
    mouseAt(panel(), QEvent::MouseButtonRelease, Qt::RightButton, {320, 420});
    EXPECT_EQ(help()->DragAnchor.point(), QPoint(-1, -1));
    mouseAt(panel(), QEvent::MouseMove, Qt::NoButton, {400, 500});
    EXPECT_EQ(help()->pos(), QPoint(270, 410));

    mouseAt(memoViewport(), QEvent::MouseButtonPress, Qt::LeftButton, {400, 500});
    mouseAt(memoViewport(), QEvent::MouseMove, Qt::LeftButton, {390, 505});
    EXPECT_EQ(help()->pos(), QPoint(260, 415));

    // A second choice replaces the text of the open window and puts it back in its place.
    help()->ShowHelp("../help/B.txt");
    EXPECT_EQ(help()->pos(), QPoint(250, 400));
    EXPECT_EQ(help()->DragAnchor.point(), QPoint(-1, -1));
    EXPECT_EQ(helpText(), QStringList({"second"}));
    EXPECT_TRUE(help()->isVisible());
}

TEST_F(HelpWindow, MissingFileMovesButKeepsTextAndVisibility) {
    writeFile("help/A.txt", "kept");
    help()->ShowHelp("../help/A.txt");
    help()->move(10, 10);
    menu("Help_main")->ShowMenu();
    EXPECT_THROW(help()->ShowHelp("../help/NONE.txt"), common::FileError);
    EXPECT_TRUE(visibleMenus().isEmpty());
    EXPECT_TRUE(help()->isVisible());
    EXPECT_EQ(help()->pos(), QPoint(250, 400));
    EXPECT_EQ(helpText(), QStringList({"kept"}));
}

// The text area is read-only but takes the caret: a click shows it where it landed, and the
// caret keys move it, ctrl+End to the end of a text taller than the window (no scroll bar).
TEST_F(HelpWindow, ClickShowsTheCaretAndCaretKeysMoveIt) {
    QStringList lines;
    for (int i = 1; i <= 40; ++i) lines << QStringLiteral("Рядок %1").arg(i);
    writeFile("help/LONG.txt", common::EncodeCp1251(lines.join("\r\n")));
    help()->ShowHelp("../help/LONG.txt");
    help()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help()));
    auto* memo = help()->findChild<TextArea*>(QStringLiteral("Memo1"));
    const auto caretShows = [memo] {
        // The grab has one pixel per screen pixel: the caret's box is scaled to it.
        const QImage shot = memo->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QRectF logical = memo->cursorRect().adjusted(-1, 0, 1, 0);
        const QRect caret =
            QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect() & shot.rect();
        for (int y = caret.top(); y <= caret.bottom(); ++y)
            for (int x = caret.left(); x <= caret.right(); ++x)
                if (qGray(shot.pixel(x, y)) > 128) return true;
        return false;
    };

    // Right of the short third line: the caret goes to that line's end, on black.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(400, 4 + 2 * 16 + 8));
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->textCursor().blockNumber(), 2);
    EXPECT_TRUE(caretShows());

    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(memo->textCursor().atEnd());
    EXPECT_GT(memo->verticalScrollBar()->value(), 0) << "the end was not brought into view";
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));
    EXPECT_FALSE(memo->verticalScrollBar()->isVisible());
    QTest::keyClick(memo, Qt::Key_Up);
    EXPECT_EQ(memo->textCursor().blockNumber(), 38);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(memo->textCursor().atStart());
    EXPECT_EQ(memo->cursorForPosition(QPoint(0, 0)).blockNumber(), 0) << "the start is not in view";
    EXPECT_TRUE(memo->viewport()->rect().contains(memo->cursorRect()));

    QTest::keyClicks(memo, "x");
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(helpText(), lines) << "the text changed";
}

TEST_F(HelpWindow, CloseEnablesTheConsoleAndHides) {
    writeFile("help/A.txt", "text");
    help()->ShowHelp("../help/A.txt");
    Windows().Main_form->setEnabled(false);
    click(help()->findChild<PictureControl*>(QStringLiteral("Image1")));
    EXPECT_FALSE(help()->isVisible());
    EXPECT_TRUE(Windows().Main_form->isEnabled());
    EXPECT_EQ(helpText(), QStringList({"text"}));
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The error box shows a file error on one line, its reason never wrapped away from the file
// name: messages from short to wider than half the screen (where a plain box starts wrapping).
TEST_F(HelpWindow, TheErrorBoxKeepsTheMessageOnOneLine) {
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    int checked = 0;
    for (const double share : {0.2, 0.6, 0.75}) {
        QString message;
        for (QString folder = "/usr"; message.isEmpty(); folder += "/trainer_data") {
            const QString candidate = "Cannot open file \"" + folder + "/Item_selected.bmp\". Is a directory";
            if (QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(candidate) >
                share * screenWidth)
                message = candidate;
        }
        SCOPED_TRACE(message.toStdString());
        // Beside the box's icon and margins no box can hold more (the offscreen screen at
        // scale 2 is 400 pixels wide).
        if (QFontMetrics(QApplication::font("QMessageBox")).horizontalAdvance(message) >
            screenWidth - 120)
            continue;
        ++checked;
        const std::unique_ptr<QMessageBox> box = ErrorBox(message);
        box->show();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_LT(label->height(), 2 * metrics.lineSpacing()) << "the message wraps";
        EXPECT_GE(label->width(), metrics.horizontalAdvance(message)) << "the message is cut";
        box->hide();
    }
    if (checked == 0) GTEST_SKIP() << "the screen is too narrow for any of the messages";
}

TEST_F(HelpWindow, MessageWindowRingCountsFromCreation) {
    TMesForm* mes = Windows().MesForm;
    EXPECT_FALSE(mes->isVisible());
    EXPECT_TRUE(mes->Timer1->isActive());
    EXPECT_EQ(mes->Timer1->interval(), 100);
    mes->Timer1->stop();  // the ticks below are driven by hand
    EXPECT_EQ(mes->RingRadius, 0);
    QList<int> rings;
    for (int tick = 0; tick < 35; ++tick) {
        mes->Timer1Timer();
        rings << mes->RingRadius;
        EXPECT_EQ(mes->MirrorRadius, -mes->RingRadius);
    }
    QList<int> expected;
    for (int r = 1; r <= 23; ++r) expected << r;
    expected << 22 << 21 << 20 << 21 << 22 << 23 << 22 << 21 << 20 << 21 << 22 << 23;
    EXPECT_EQ(rings, expected);
    EXPECT_TRUE(mes->RingShrinking);
    // The painting follows the counters and never shows the window.
    // The grab has one pixel per screen pixel; the places below are in window pixels.
    const QImage frame = mes->grab().toImage();
    const qreal ratio = frame.devicePixelRatio();
    const auto at = [&](int x, int y) { return frame.pixelColor(QPointF(x, y).toPoint() * ratio); };
    EXPECT_EQ(at(46, 30), QColor(255, 0, 0));  // inside the ring, beside Image1
    bool outline = false;
    for (int x = qRound(51 * ratio); x < qRound(55 * ratio); ++x)
        outline = outline || frame.pixelColor(x, qRound(30 * ratio)) == QColor(0, 0, 0);
    EXPECT_TRUE(outline);
    EXPECT_FALSE(mes->isVisible());

    // A move over the window shows cursor 1 (the arrow), a move over Image1 cursor 2 (the
    // flower), and a move back over the window cursor 1 again.
    auto* image = mes->findChild<PictureControl*>(QStringLiteral("Image1"));
    const struct {
        QWidget* over;
        Qt::CursorShape shape;
    } moves[] = {{mes, Qt::ArrowCursor}, {image, Qt::BitmapCursor}, {mes, Qt::ArrowCursor}};
    for (const auto& move : moves) {
        hover(move.over);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), move.shape) << move.over->objectName().toStdString();
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();

    Windows().Main_form->setEnabled(false);
    mes->show();
    click(mes->findChild<PictureControl*>(QStringLiteral("Image1")));
    EXPECT_FALSE(mes->isVisible());
    EXPECT_TRUE(Windows().Main_form->isEnabled());
}

}  // namespace
}  // namespace trainer::test
