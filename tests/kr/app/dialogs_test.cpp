// The connection and main dialogs, driven through their widgets by objectName.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "app_test_util.h"
#include "common/cp1251.h"
#include "kr/app/connect_dlg.h"
#include "kr/app/server_dlg.h"
#include "kr/model/server_state.h"
#include "recording_sink.h"

namespace kr {
namespace {

// Looks a child up by objectName and records a non-fatal failure that names the missing widget;
// the null pointer is still returned, so the failure is reported before a caller uses it.
template <class W>
W* Find(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Clears the box through editing and then types each character as a key event, so the edit's own
// input handling (the digit filter and lower-casing tested below) acts on the text as it would on
// a user's typing.
void SetText(QWidget* dlg, const char* name, const QString& text) {
    QLineEdit* edit = Find<QLineEdit>(dlg, name);
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Clicks near the left end, where check boxes and radio buttons have their indicator.
void Click(QWidget* dlg, const char* name) {
    // For a check box or radio button, x = 8 at half height lands on the indicator; a push button
    // takes the click anywhere inside it.
    QAbstractButton* b = Find<QAbstractButton>(dlg, name);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Returns a copy made while the outgoing queue's mutex is held, so later assertions look at a
// snapshot rather than the live deque.
std::deque<Codogram> Queued(ServerState& state) {
    std::lock_guard lock(state.outgoing.mutex);
    return state.outgoing.items;
}

// The lines of the "LOG:" list, or of the server events list.
QStringList LogLines(QWidget* dlg, const char* list = "log") {
    // Defaults to the operator's "LOG:" list; pass "server_events" for the server's list.
    QStringList lines;
    QListWidget* log = Find<QListWidget>(dlg, list);
    for (int i = 0; i < log->count(); ++i) lines << log->item(i)->text();
    return lines;
}

TEST(ConnectDlg, HiddenHostDefaultPortAndRangeCheck) {
    test::RecordingSink sink;
    CConnectDlg dlg(sink);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Enter connection attributes"));
    QLineEdit* host = Find<QLineEdit>(&dlg, "host");
    EXPECT_FALSE(host->isVisible());
    EXPECT_FALSE(Find<QLabel>(&dlg, "host_label")->isVisible());
    EXPECT_EQ(host->text(), LocalHostName());
    EXPECT_FALSE(LocalHostName().isEmpty());
    EXPECT_EQ(Find<QLineEdit>(&dlg, "port")->text(), QStringLiteral("2049"));

    // Each bad value keeps the dialog open and adds one warning, which gives the count of 5 below;
    // 65535 fails because the range ends at 65534, leaving room for the SYS listener on port + 1
    // that the other tests query.
    for (const char* bad : {"70000", "65535", "0", "-1", "port"}) {
        SetText(&dlg, "port", QString::fromLatin1(bad));
        Click(&dlg, "OK");
        EXPECT_TRUE(dlg.isVisible()) << bad;
    }
    ASSERT_EQ(sink.warnings.size(), 5);
    EXPECT_TRUE(sink.warnings[0].contains(QStringLiteral("between 1 and 65534")));

    // With a valid port, OK closes the dialog as Accepted and port() returns the number entered.
    SetText(&dlg, "port", QStringLiteral("5000"));
    Click(&dlg, "OK");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.port(), 5000);
}

// Members are built in declaration order, so the dialog's state and sink exist before it is
// constructed and are destroyed after it.
class ServerDlgTest : public ::testing::Test {
protected:
    ServerState state;
    test::RecordingSink sink;
    CServerDlg dlg{state, sink};
    void SetUp() override { dlg.show(); }
};

TEST_F(ServerDlgTest, ControlsShowTheirDefaults) {
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("KR"));
    const std::pair<const char*, const char*> defaults[] = {
        {"rm", "2"},        {"angle", "0"},          {"len", "50"},
        {"rotation", "0"},  {"map_file", "map.dat"}, {"start_ax", "0"},
        {"start_dy", "0"},  {"line_angle", "0"},     {"line_len", "0"},
        {"line_type", "0"},
    };
    for (auto [name, text] : defaults) {
        EXPECT_EQ(Find<QLineEdit>(&dlg, name)->text(), QString::fromLatin1(text)) << name;
    }
    // Every check box and radio button starts unchecked, so a single Click in a later test turns
    // one on.
    for (const char* name : {"large", "Lighting", "Polar", "Decart"}) {
        EXPECT_FALSE(Find<QAbstractButton>(&dlg, name)->isChecked()) << name;
    }
    for (const char* name :
         {"Generate", "SendMap", "GenerateLine", "ActiveRMs", "RmWithMap", "JustExit", "About"}) {
        EXPECT_TRUE(Find<QPushButton>(&dlg, name)->isVisible()) << name;
    }
    EXPECT_EQ(Find<QListWidget>(&dlg, "log")->count(), 0);
    EXPECT_FALSE(dlg.windowIcon().isNull());
}

TEST_F(ServerDlgTest, LineEditsTakeDigitsAndMapNameTurnsLowerCase) {
    // Letters, the point, the minus and the space are all dropped as they are typed, leaving only
    // "123".
    SetText(&dlg, "line_angle", QStringLiteral("1a2.-3 "));
    EXPECT_EQ(Find<QLineEdit>(&dlg, "line_angle")->text(), QStringLiteral("123"));
    SetText(&dlg, "map_file", QStringLiteral("Maps/COAST.DAT"));
    EXPECT_EQ(Find<QLineEdit>(&dlg, "map_file")->text(), QStringLiteral("maps/coast.dat"));
}

TEST_F(ServerDlgTest, GenerateOutOfRangeQueuesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"rm", "6"}, {"angle", "360.5"}, {"len", "1638.3"}, {"rotation", "-1"}, {"len", "x"}};
    // Each case puts one field out of range, checks that Generate queues nothing, then restores a
    // valid value ("2" for rm, "1" otherwise), so the next case has only its own field out of
    // range and adds exactly one warning.
    for (auto [name, text] : cases) {
        SetText(&dlg, name, QString::fromLatin1(text));
        Click(&dlg, "Generate");
        EXPECT_TRUE(Queued(state).empty()) << name;
        SetText(&dlg, name, qstrcmp(name, "rm") == 0 ? QStringLiteral("2") : QStringLiteral("1"));
    }
    ASSERT_EQ(sink.warnings.size(), 5);
    EXPECT_EQ(sink.warnings[0],
              QStringLiteral("RM number: please enter an integer between 1 and 5."));
    EXPECT_EQ(sink.warnings[1], QStringLiteral("Angle: please enter a number between 0 and 360."));
    EXPECT_EQ(sink.warnings[2], QStringLiteral("Len: please enter a number between 0 and 1638.2."));
    EXPECT_EQ(sink.warnings[4], QStringLiteral("Len: please enter a number between 0 and 1638.2."));

    SetText(&dlg, "rm", QStringLiteral("4"));
    SetText(&dlg, "angle", QStringLiteral("90"));
    SetText(&dlg, "len", QStringLiteral("100"));
    SetText(&dlg, "rotation", QStringLiteral("45"));
    // Turns "large" on, since it starts unchecked.
    Click(&dlg, "large");
    Click(&dlg, "Generate");
    // With every field valid, one point record goes out tagged with RM 4; the bit and field values
    // checked below are what Generate encodes from these inputs.
    const auto queued = Queued(state);
    ASSERT_EQ(queued.size(), 1u);
    const Codogram& c = queued[0];
    EXPECT_EQ(GetKind(c), kPoint);
    EXPECT_EQ(c.rm, 4);
    EXPECT_EQ(c.bits(0).substr(0, 8), "00010111");  // rotation 2, polar, large, second flag
    EXPECT_EQ(ReadField(c, 1, 9, 21), 500u);
    EXPECT_EQ(ReadField(c, 2, 9, 20), 1025u);
    EXPECT_EQ(ReadField(c, 1, 0, 7), uint32_t('0'));
    EXPECT_EQ(ReadField(c, 3, 8, 15), uint32_t('3'));
    EXPECT_EQ(ReadField(c, 3, 16, 23), 0u);
}

TEST_F(ServerDlgTest, GenerateLineWithoutFormQueuesAFreshRecord) {
    // The rejected 9 produces the single warning checked below, and the line goes out under the
    // kept RM 2.
    SetText(&dlg, "rm", QStringLiteral("9"));  // fails its check; the line still goes out
    SetText(&dlg, "line_len", QStringLiteral("100"));
    Click(&dlg, "GenerateLine");
    const auto queued = Queued(state);
    ASSERT_EQ(queued.size(), 1u);
    // Neither Decart nor Polar has been checked yet, and the record queued compares equal to a
    // default Codogram.
    EXPECT_EQ(queued[0], Codogram());
    EXPECT_EQ(queued[0].rm, 2);
    EXPECT_EQ(sink.warnings.size(), 1);
    // The members are written back: the rejected RM number shows its kept value again.
    EXPECT_EQ(Find<QLineEdit>(&dlg, "rm")->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.values().lineLen, 100.0);

    // Type 5, lighting on and a Cartesian start are then sent; after Polar is clicked the same
    // line is sent again, so records 1 and 2 differ only in the start-form bit.
    SetText(&dlg, "line_angle", QStringLiteral("180"));
    SetText(&dlg, "line_type", QStringLiteral("5"));
    Click(&dlg, "Lighting");
    Click(&dlg, "Decart");
    Click(&dlg, "GenerateLine");
    Click(&dlg, "Polar");
    Click(&dlg, "GenerateLine");
    const auto three = Queued(state);
    ASSERT_EQ(three.size(), 3u);
    // Record 1 was sent with Decart and record 2 with Polar; every other checked bit is the same
    // for both.
    for (int i : {1, 2}) {
        const Codogram& line = three[i];
        EXPECT_EQ(GetKind(line), kLine);
        EXPECT_EQ(line.bits(0).substr(0, 5), "00101");  // line type 5
        EXPECT_EQ(line.at(0, 5), i == 1 ? '0' : '1');   // Cartesian, then polar start
        EXPECT_EQ(line.at(0, 7), '1');                  // lighting
        EXPECT_EQ(line.at(3, 0), '1');                  // cos 180 < 0
        EXPECT_EQ(ReadField(line, 1, 0, 7), 15u);       // 100 = 15 x 6.4 + 4.0
    }

    // 8 is outside 0..7, so the warning appears, yet GenerateLine still sends the last accepted
    // type.
    SetText(&dlg, "line_type", QStringLiteral("8"));
    Click(&dlg, "GenerateLine");  // the kept line type 5 goes out
    EXPECT_EQ(Queued(state).back().bits(0).substr(0, 5), "00101");
    EXPECT_EQ(sink.warnings.last(),
              QStringLiteral("LineType: please enter an integer between 0 and 7."));
}

TEST_F(ServerDlgTest, ActiveRmsAndRmWithMap) {
    Click(&dlg, "ActiveRMs");
    // No stations are registered, so ActiveRMs logs nothing, while RmWithMap logs the default
    // mapRm of -1.
    EXPECT_TRUE(LogLines(&dlg).isEmpty());
    Click(&dlg, "RmWithMap");
    ASSERT_EQ(LogLines(&dlg), QStringList{QStringLiteral("rm \u2116 for map: -1")});
    // The numero sign is one CP1251 byte, so the line round-trips through that encoding.
    EXPECT_EQ(common::EncodeCp1251(LogLines(&dlg)[0]), QByteArray("rm \xB9 for map: -1"));

    auto three = std::make_shared<RmPresence>();
    three->setState(1);
    // Station 5 keeps its initial state and is not listed; only station 3, set to state 1,
    // appears.
    auto five = std::make_shared<RmPresence>();  // present but not active: not connected
    state.stations.registerStation(kRmKind, 3, three);
    state.stations.registerStation(kRmKind, 5, five);
    state.mapRm = 3;
    Click(&dlg, "ActiveRMs");
    Click(&dlg, "RmWithMap");
    // mid(1) skips the "-1" line from the first RmWithMap click.
    EXPECT_EQ(LogLines(&dlg).mid(1),
              (QStringList{QStringLiteral("rm: 3"), QStringLiteral("rm \u2116 for map: 3")}));
}

TEST_F(ServerDlgTest, BothListsKeepTheirNewest5000Lines) {
    // The loop runs from 0 to kMaxLogLines inclusive, so one more event is added than the list
    // keeps and "0" is the one dropped; the even values alone (0, 2, …, 5000 is 2501, which is
    // 5000/2 + 1) fit, so all of them stay.
    for (int i = 0; i <= CServerDlg::kMaxLogLines; ++i) {
        dlg.AddEvent(QString::number(i));
        if (i % 2 == 0) dlg.AddLog(QString::number(i));
    }
    const QStringList events = LogLines(&dlg, "server_events");
    ASSERT_EQ(events.size(), CServerDlg::kMaxLogLines);
    EXPECT_EQ(events.first(), QStringLiteral("1"));
    EXPECT_EQ(LogLines(&dlg).size(), CServerDlg::kMaxLogLines / 2 + 1);
}

// 1366x768 at 200 % leaves about 340 logical pixels below a title bar: the input boxes
// scroll there, and the logs and both buttons stay in view.
TEST_F(ServerDlgTest, OpensWithRoomyLogsYetFitsAHighScaleLaptopScreen) {
    QListWidget* events = Find<QListWidget>(&dlg, "server_events");
    EXPECT_GE(events->height(), 120);  // the offscreen screen has room
    EXPECT_LE(dlg.minimumSizeHint().height(), 340);
    EXPECT_LE(dlg.height(), dlg.screen()->availableGeometry().height());
    // Both buttons are direct children of the dialog and not inside the scrolling input area, so
    // they stay in view.
    for (const char* button : {"About", "JustExit"})
        EXPECT_EQ(Find<QPushButton>(&dlg, button)->parentWidget(), &dlg) << button;

    // A long line is elided with its tooltip; no scroll bar comes to cover the newest line.
    dlg.show();
    const QString longLine =
        QStringLiteral("listening for RMs on port 2049 and SYS on 2050 ").repeated(3);
    // Items 0, 3, 6 and 9 are the long line and the rest are numbers; "newest" becomes item 12.
    for (int i = 0; i < 12; ++i) dlg.AddEvent(i % 3 ? QString::number(i) : longLine);
    dlg.AddEvent(QStringLiteral("newest"));
    // Lets the list lay out and elide its items before the tooltip and the geometry are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(events->item(0)->toolTip(), longLine);
    EXPECT_FALSE(events->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(events->viewport()->rect().contains(events->visualItemRect(events->item(12))));
}

TEST_F(ServerDlgTest, SendMapQueuesTheFileTaggedWithTheRm) {
    test::TempWorkDir dir;
    // Each data line holds one 24-bit word; a record takes four of them.
    const QByteArray word = "0000 0000 0000 0000 0000 0001 // w\r\n";
    test::WriteFile(QStringLiteral("coast.dat"), word + word + word + word + word + word +
                                                     "0000\r\n" + word + word + word + word);
    SetText(&dlg, "rm", QStringLiteral("3"));
    // Typed in mixed case but stored as "coast.dat", which matches the file written above.
    SetText(&dlg, "map_file", QStringLiteral("COAST.dat"));
    Click(&dlg, "SendMap");
    const auto queued = Queued(state);
    ASSERT_EQ(queued.size(), 3u);
    for (const Codogram& c : queued) EXPECT_EQ(c.rm, 3);
    EXPECT_EQ(queued[1].bits(2), std::string(24, '0'));  // ended early by the short line
    // File warnings and what was queued are server events; "LOG:" keeps the operator's lines.
    EXPECT_TRUE(LogLines(&dlg).isEmpty());
    const QStringList log = LogLines(&dlg, "server_events");
    // The short-line warning and one line about what was queued.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("coast.dat:7: data line of 4 characters")));

    SetText(&dlg, "map_file", QStringLiteral("missing.dat"));
    Click(&dlg, "SendMap");
    // Neither a missing file nor an empty name queues anything or touches the three earlier
    // records.
    SetText(&dlg, "map_file", QString());
    Click(&dlg, "SendMap");
    EXPECT_EQ(Queued(state).size(), 3u);
}

TEST_F(ServerDlgTest, AboutOpensAndJustExitEnds) {
    bool sawAbout = false;
    // Set up before the click, because About runs a modal loop inside Click, and the timer fires
    // within that loop.
    test::WhenModal(QStringLiteral("CAboutDlg"), [&](QWidget* about) {
        sawAbout = about->windowTitle() == QStringLiteral("About KR");
        about->close();
    });
    Click(&dlg, "About");
    EXPECT_TRUE(sawAbout);
    EXPECT_TRUE(dlg.isVisible());
    // JustExit hides the dialog and leaves its result as Accepted.
    Click(&dlg, "JustExit");
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kr
