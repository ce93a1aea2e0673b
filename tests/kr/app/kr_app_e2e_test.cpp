// KR with its main dialog against an rm-sim client: the operator's buttons reach the RM.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app_test_util.h"
#include "kr/app/kr_app.h"
#include "kr/app/server_dlg.h"
#include "kr/model/server_state.h"
#include "recording_sink.h"
#include "rm/rm_client.h"

namespace kr {
namespace {

// Collects up to count records, passing 5000 to each read; it stops at the first empty read, so a
// short vector reports a missing record instead of blocking.
std::vector<Codogram> ReadCodograms(rm::RmClient& rm, int count) {
    std::vector<Codogram> out;
    while (int(out.size()) < count) {
        auto c = rm.readCodogram(5000);
        if (!c) break;
        out.push_back(*c);
    }
    return out;
}

TEST(KrAppEndToEnd, GenerateAndSendMapReachTheRm) {
    test::TempWorkDir dir;
    const QByteArray word = "0000 0000 0011 0000 0000 0000 // kind 5\r\n";
    test::WriteFile(QStringLiteral("coast.dat"),
                    word + word + word + word + word + word + word + word);
    // The server listens on port and also answers SYS on port + 1, so both must be free.
    const int port = test::FreePortPair();
    ASSERT_GT(port, 0);
    test::RecordingSink sink;
    CKRApp app({.port = port}, sink);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.listening());
    CServerDlg* dlg = app.mainDialog();
    dlg->show();

    rm::RmClient rm;
    QString error;
    // Registers as RM 2, which is the default value of the dialog's "rm" field, so Generate with
    // the defaults below is addressed to this client.
    ASSERT_TRUE(rm.connectAndRegister(QStringLiteral("127.0.0.1"), quint16(port), 2, 3000, &error))
        << error.toStdString();
    auto sys = rm::QuerySys(QStringLiteral("127.0.0.1"), quint16(port + 1), 3000, &error);
    ASSERT_TRUE(sys) << error.toStdString();
    EXPECT_EQ(*sys, QByteArray("\0\1\0\0\0", 5));

    dlg->findChild<QPushButton*>(QStringLiteral("ActiveRMs"))->click();
    auto* log = dlg->findChild<QListWidget*>(QStringLiteral("log"));
    EXPECT_EQ(log->item(log->count() - 1)->text(), QStringLiteral("rm: 2"));

    dlg->findChild<QPushButton*>(QStringLiteral("Generate"))->click();
    const auto point = ReadCodograms(rm, 1);
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(GetKind(point[0]), kPoint);

    dlg->findChild<QLineEdit*>(QStringLiteral("map_file"))->setText(QStringLiteral("coast.dat"));
    dlg->findChild<QPushButton*>(QStringLiteral("SendMap"))->click();
    // The file holds eight words, which make two four-word records, and both are lines.
    const auto map = ReadCodograms(rm, 2);
    ASSERT_EQ(map.size(), 2u);
    for (const Codogram& c : map) EXPECT_EQ(GetKind(c), kLine);

    rm.disconnect();
    app.ExitInstance();
    EXPECT_FALSE(app.listening());
}

}  // namespace
}  // namespace kr
