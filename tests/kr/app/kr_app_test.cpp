// KR's start-up and exit with its dialogs: the connection dialog, the files loaded into the
// lists, and what the log shows.
#include "kr/app/kr_app.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>

#include "app_test_util.h"
#include "kr/app/server_dlg.h"
#include "kr/model/server_state.h"
#include "recording_sink.h"

namespace kr {
namespace {

// Collects the item texts of the list named list, reading the whole list in order.
QStringList LogLines(CServerDlg* dlg, const QString& list) {
    QStringList lines;
    auto* log = dlg->findChild<QListWidget*>(list);
    for (int i = 0; i < log->count(); ++i) lines << log->item(i)->text();
    return lines;
}

TEST(KrApp, CancelInTheConnectionDialogEndsWithNoListener) {
    test::TempWorkDir dir;
    test::RecordingSink sink;
    CKRApp app({}, sink);
    bool sawConnect = false;
    // Set up before Run, which opens the connection dialog modally when no port is given.
    test::WhenModal(QStringLiteral("CConnectDlg"), [&](QWidget* dlg) {
        sawConnect = dlg->windowTitle() == QStringLiteral("Enter connection attributes") &&
                     dlg->findChild<QLineEdit*>(QStringLiteral("port"))->text() == "2049";
        dlg->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    // Cancel ends Run with 0, before any listener or main dialog is created, and with no warning.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(sawConnect);
    EXPECT_FALSE(app.listening());
    EXPECT_EQ(app.mainDialog(), nullptr);
    EXPECT_TRUE(sink.warnings.isEmpty());
}

TEST(KrApp, BusyPortShowsTheReasonAndAsksAgain) {
    test::TempWorkDir dir;  // the server writes kr_sys.log here
    const int port = test::FreePortPair();
    ASSERT_GT(port, 0);
    QTcpServer busy;
    // Only the SYS port is busy, so setup fails even though the RM port itself is free.
    ASSERT_TRUE(busy.listen(QHostAddress::Any, quint16(port + 1)));  // the SYS port is taken
    test::RecordingSink sink;
    CKRApp app({.port = port}, sink);
    QString offered;
    test::WhenModal(QStringLiteral("CConnectDlg"), [&](QWidget* dlg) {
        offered = dlg->findChild<QLineEdit*>(QStringLiteral("port"))->text();
        dlg->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    // The failure adds a warning that names port + 1 and opens the connection dialog again;
    // cancelling it makes InitInstance return false.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.listening());
    ASSERT_EQ(sink.warnings.size(), 1);
    EXPECT_TRUE(sink.warnings[0].contains(QString::number(port + 1)))
        << sink.warnings[0].toStdString();
    // The dialog offers the port that was requested.
    EXPECT_EQ(offered, QString::number(port));
}

TEST(KrApp, StartUpLoadsTheFilesAndLogsTheirFaults) {
    test::TempWorkDir dir;
    const QByteArray word = "1111 0000 1111 0000 1111 0000\r\n";
    test::WriteFile(QStringLiteral("map.dat"), word + word + word + word + "111\r\n" + word);
    const QByteArray bits = "111100001111000011110000\r\n";
    // A leading "pattern" line, four 24-bit lines and an empty line give one test record, whose
    // fourth word is checked below.
    test::WriteFile(QStringLiteral("biv_test.dat"),
                    "pattern\r\n" + bits + bits + bits + bits + "\r\n");
    test::RecordingSink sink;
    CKRApp app({.port = test::FreePortPair()}, sink);  // a port given: no connection dialog
    ASSERT_TRUE(app.InitInstance());
    // Starts at -1, the same value RmWithMap reports before any station is set.
    EXPECT_EQ(app.state().mapRm.load(), -1);
    {
        // Each list is read while its own mutex is held.
        std::lock_guard lock(app.state().map.mutex);
        EXPECT_EQ(app.state().map.items.size(), 2u);  // the short line ends the second early
    }
    {
        std::lock_guard lock(app.state().test.mutex);
        ASSERT_EQ(app.state().test.items.size(), 1u);
        EXPECT_EQ(app.state().test.items[0].bits(3), "111100001111000011110000");
    }
    // Server events (the listeners, the files) have their own list; "LOG:" starts empty.
    EXPECT_TRUE(LogLines(app.mainDialog(), QStringLiteral("log")).isEmpty());
    const QStringList log = LogLines(app.mainDialog(), QStringLiteral("server_events"));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "map.dat:5: data line of 3 characters, 24 expected; record 2 ends here with 0 of its 4 "
        "words (the rest stay 0)")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("map.dat: records loaded: 2")));
    EXPECT_TRUE(log.contains(QStringLiteral("biv_test.dat: records loaded: 1")));
    // Exiting stops the listeners.
    app.ExitInstance();
    EXPECT_FALSE(app.listening());
}

TEST(KrApp, MissingFilesLeaveTheListsEmpty) {
    test::TempWorkDir dir;
    test::RecordingSink sink;
    CKRApp app({.port = test::FreePortPair()}, sink);
    ASSERT_TRUE(app.InitInstance());
    // With no files present, both lists stay empty, and the server events record that map.dat was
    // not found.
    EXPECT_TRUE(app.state().map.items.empty());
    EXPECT_TRUE(app.state().test.items.empty());
    EXPECT_TRUE(LogLines(app.mainDialog(), QStringLiteral("server_events"))
                    .contains(QStringLiteral("map.dat: not found; its list stays empty")));
}

}  // namespace
}  // namespace kr
