// kr_sys.log: the request line as it stands for ordinary text, escaped control bytes, the cap
// on one line's text, rotation at a size, and the notices when writing fails and recovers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "kr/net/sys_channel.h"

namespace kr {
namespace {

// One case: a description for the trace, the bytes received, and the exact log line expected for
// them.
struct LineCase {
    const char* name;
    QByteArray payload;
    QByteArray line;
};

// The rules these cases fix: CR, LF, other bytes below 0x20 and 0x7F become \xHH with upper-case
// hex. Backslashes and bytes from 0x80 stay as they are. At most 200 characters of text are kept,
// each escape counting as one character. A longer payload is followed by " ... (N bytes)" with its
// raw size, so 201 newlines give 200 escapes and "(201 bytes)".
TEST(SysLogTest, RequestLinesAreEscapedAndCapped) {
    const QByteArray a200(200, 'a');
    const std::vector<LineCase> cases = {
        {"an ordinary request as it stands", "SYS", "Data:::: SYS"},
        {"an empty one", "", "Data:::: "},
        {"printable text with a backslash and Cyrillic bytes", "a\\b \xC0\xFF",
         "Data:::: a\\b \xC0\xFF"},
        {"line ends cannot start lines of their own", "x\r\n~~~~CSysSocket\r\nOnAccept",
         "Data:::: x\\x0D\\x0A~~~~CSysSocket\\x0D\\x0AOnAccept"},
        {"other control bytes", QByteArray("\x01\x1F\x7F\t", 4), "Data:::: \\x01\\x1F\\x7F\\x09"},
        {"exactly 200 characters: no cut", a200, "Data:::: " + a200},
        {"4 KiB: 200 characters and the byte count", QByteArray(4096, 'b'),
         "Data:::: " + QByteArray(200, 'b') + " ... (4096 bytes)"},
        {"an escape counts as one character", QByteArray(201, '\n'),
         "Data:::: " + QByteArray("\\x0A").repeated(200) + " ... (201 bytes)"},
    };
    for (const LineCase& c : cases) {
        // SCOPED_TRACE names the case in any failure, since the loop itself runs the same line for
        // every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SysLogDataLine(c.payload), c.line);
    }
}

// Reads a log file as lines split at '\n', dropping the empty piece after the final newline. A
// file that cannot be opened gives an empty list. Lines keep their '\r' because the log ends lines
// with CR LF.
QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

// A size limit of 100 bytes and 20 appended lines of about 30 bytes force several rotations. After
// them only one old file, kr_sys.log.1, may remain.
TEST(SysLogTest, RotatesAtItsSizeKeepingOneOldFile) {
    QTemporaryDir dir;
    // The empty second argument gives no notice callback; the third is the size in bytes at which
    // the file rotates.
    SysLog log(dir.path(), {}, 100);
    for (int i = 0; i < 20; ++i)
        log.append("line " + QByteArray::number(i).rightJustified(2, '0') + QByteArray(20, '.'));
    const QString current = dir.filePath(QStringLiteral("kr_sys.log"));
    const QString old = dir.filePath(QStringLiteral("kr_sys.log.1"));
    EXPECT_LE(QFile(current).size(), 100);
    EXPECT_LE(QFile(old).size(), 100);
    const QList<QByteArray> newest = Lines(current);
    const QList<QByteArray> older = Lines(old);
    ASSERT_FALSE(newest.isEmpty());
    ASSERT_FALSE(older.isEmpty());
    EXPECT_TRUE(newest.back().startsWith("line 19"));
    EXPECT_TRUE(newest.back().endsWith("\r"));  // CR LF ended
    // The old file ends where the current one begins.
    const int lastOld = older.back().mid(5, 2).toInt();
    EXPECT_EQ(newest.front().mid(5, 2).toInt(), lastOld + 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("kr_sys.log.2"))));
}

// A folder named kr_sys.log makes the file impossible to write. The log must report only the first
// failure and the first success after it, counting the lines lost in between.
TEST(SysLogTest, SaysOnceWhenWritingFailsAndOnceWhenItWorksAgain) {
    QTemporaryDir dir;
    std::vector<std::pair<bool, QString>> notices;
    SysLog log(dir.path(),
               [&](bool error, const QString& text) { notices.emplace_back(error, text); });
    const QString path = dir.filePath(QStringLiteral("kr_sys.log"));
    // Each step: whether the file is in the way (a folder of that name), lines appended, the
    // notices expected by then.
    struct Step {
        bool broken;
        int lines;
        size_t notices;
    };
    // Tracing the counts: the 3 and 5 lines appended while broken are lost, giving "8 lines were
    // lost" in the second notice. The later single broken line gives "1 lines were lost" in the
    // fourth.
    const Step steps[] = {{false, 2, 0}, {true, 3, 1}, {true, 5, 1}, {false, 4, 2},
                          {false, 3, 2}, {true, 1, 3}, {false, 1, 4}};
    for (const Step& step : steps) {
        if (step.broken) {
            // The file is removed first, because mkpath cannot make a folder where a file of that
            // name stands.
            QFile::remove(path);
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("kr_sys.log")));
        } else {
            // Removing the folder, if there is one, lets the log create its file again on the next
            // append.
            QDir(path).removeRecursively();
        }
        for (int i = 0; i < step.lines; ++i) log.append("OnReceive");
        ASSERT_EQ(notices.size(), step.notices);
    }
    EXPECT_TRUE(notices[0].first);
    EXPECT_TRUE(notices[0].second.contains(QStringLiteral("kr_sys.log cannot be written")))
        << qPrintable(notices[0].second);
    EXPECT_FALSE(notices[1].first);
    EXPECT_TRUE(notices[1].second.contains(QStringLiteral("is written again; 8 lines were lost")))
        << qPrintable(notices[1].second);
    EXPECT_TRUE(notices[3].second.contains(QStringLiteral("1 lines were lost")));
    EXPECT_EQ(Lines(path).size(), 1);  // the folder took the place of the file before the last
}

}  // namespace
}  // namespace kr
