/*
 * Checks how log messages are formatted and when the journal form is used. On a terminal each line
 * gets a clock time and a level word. For the systemd journal each line instead begins with a
 * syslog priority such as <6> info, <4> warning or <3> error, and has no time. The journal form is
 * chosen only when JOURNAL_STREAM holds the device and inode of this process's own stderr.
 */
#include "kr/server/stderr_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr {
namespace {

TEST(StderrLog, JournalLinesCarryThePriorityAndNoTime) {
    // A fixed time keeps the expected text exact: 42 ms is printed as ".042".
    const QTime time(9, 5, 7, 42);
    struct Case {
        LogLevel level;
        const char* text;
        bool journal;
        const char* expected;
    };
    // Without the journal, a multi-line message is written as it is: only the first line carries
    // the time and level.
    const Case cases[] = {
        {LogLevel::Info, "listening on 2049", false, "09:05:07.042 listening on 2049\n"},
        {LogLevel::Error, "cannot listen", false, "09:05:07.042 error: cannot listen\n"},
        {LogLevel::Warning, "slow", false, "09:05:07.042 warning: slow\n"},
        {LogLevel::Error, "two\nlines", false, "09:05:07.042 error: two\nlines\n"},
        {LogLevel::Info, "listening on 2049", true, "<6>listening on 2049\n"},
        {LogLevel::Warning, "slow", true, "<4>warning: slow\n"},
        {LogLevel::Error, "cannot listen", true, "<3>error: cannot listen\n"},
        // Each line is an entry of the journal's: the second keeps the error's priority.
        {LogLevel::Error, "cannot open map.dat\nPermission denied", true,
         "<3>error: cannot open map.dat\n<3>Permission denied\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatLogMessage(c.level, QString::fromUtf8(c.text), c.journal, time),
                  QByteArray(c.expected))
            << c.text << (c.journal ? " (journal)" : "");
    }
}

TEST(StderrLog, JournalOnlyWhenTheStreamIsStderr) {
    struct stat st {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &st), 0);
    // Built as "device:inode" of the real stderr, the form that JOURNAL_STREAM takes when it names
    // this very stream.
    const QByteArray own =
        QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
    // The environment is process-wide, so the original value is kept and put back at the end for
    // later tests.
    const QByteArray saved = qgetenv("JOURNAL_STREAM");
    const std::pair<QByteArray, bool> cases[] = {
        {own, true},
        {QByteArray::number(qulonglong(st.st_dev)) + ":1", false},  // another stream (a child's)
        {"", false},
        {"garbage", false},
        {":" + QByteArray::number(qulonglong(st.st_ino)), false},
    };
    for (const auto& [value, expected] : cases) {
        qputenv("JOURNAL_STREAM", value);
        EXPECT_EQ(StderrIsJournal(), expected) << value.constData();
    }
    // With the variable unset the journal form must be off too.
    qunsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(StderrIsJournal());
    if (!saved.isNull()) qputenv("JOURNAL_STREAM", saved);
}

}  // namespace
}  // namespace kr
