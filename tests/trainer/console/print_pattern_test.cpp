/*
 * Checks BuildPrintPattern, which turns one line into 74 lines: three empty lines, then 64 lines
 * in which everything after a four-space prefix (the text plus one trailing space) is rotated one
 * place right per line. Three more empty lines follow, then four lines starting from the state
 * after 64 rotations, the last of them blanked from column 32 on. WritePrintPattern is checked on
 * TrainerTree's files: it reads only the first line of Print/ReadFrom.txt and writes Print/64.txt
 * with CR LF endings in Windows-1251. When reading or writing fails, the old output is left in
 * place.
 */
#include "trainer/console/print_pattern.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "trainer/trainer_fixture.h"

namespace trainer {
namespace {

// 1-based line numbers as the pattern is described.
QString lineNo(const QStringList& lines, int n) {
    // The lines are numbered from 1, so line n is index n − 1.
    return lines.at(n - 1);
}

TEST(PrintPattern, ShortLineRotatesBehindTheFourSpaces) {
    const QStringList lines = BuildPrintPattern(QStringLiteral("ABC"));
    ASSERT_EQ(lines.size(), 74);
    EXPECT_EQ(lineNo(lines, 4), QStringLiteral("    ABC "));
    EXPECT_EQ(lineNo(lines, 5), QStringLiteral("     ABC"));
    EXPECT_EQ(lineNo(lines, 6), QStringLiteral("    C AB"));
    EXPECT_EQ(lineNo(lines, 7), QStringLiteral("    BC A"));
    EXPECT_EQ(lineNo(lines, 8), QStringLiteral("    ABC "));  // period 4
    for (int n : {1, 2, 3, 68, 69, 70}) EXPECT_TRUE(lineNo(lines, n).isEmpty()) << n;
    for (int n = 4; n <= 67; ++n) EXPECT_EQ(lineNo(lines, n).size(), 8) << n;
    // 64 rotations of a 4-character cycle: back to the start; short text, last line unchanged.
    for (int n = 71; n <= 74; ++n) EXPECT_EQ(lineNo(lines, n), QStringLiteral("    ABC ")) << n;
}

// An empty text still gets the prefix and the trailing space: five spaces on every text line.
TEST(PrintPattern, EmptyLineGivesFiveSpaces) {
    const QStringList lines = BuildPrintPattern(QString());
    ASSERT_EQ(lines.size(), 74);
    for (int n = 1; n <= 74; ++n) {
        const bool text = (n >= 4 && n <= 67) || n >= 71;
        EXPECT_EQ(lineNo(lines, n), text ? QStringLiteral("     ") : QString()) << n;
    }
}

// A 27-character line makes 4 + 27 + 1 = 32 characters, so only index 31 is blanked. At 40
// characters, indices 31–44 become spaces, and at 26 the total is 31, leaving nothing to blank.
TEST(PrintPattern, LastLineBlanksFromColumn32) {
    const QString line27 = QStringLiteral("abcdefghijklmnopqrstuvwxyz0");  // n = 32
    QStringList lines = BuildPrintPattern(line27);
    QString last = lineNo(lines, 74);
    ASSERT_EQ(last.size(), 32);
    EXPECT_EQ(last.left(31), lineNo(lines, 73).left(31));
    EXPECT_EQ(last.at(31), u' ');
    EXPECT_NE(lineNo(lines, 73).at(31), u' ');

    const QString line40 = line27 + QStringLiteral("ABCDEFGHIJKLM");
    lines = BuildPrintPattern(line40);
    last = lineNo(lines, 74);
    EXPECT_EQ(last.left(31), lineNo(lines, 73).left(31));
    EXPECT_EQ(last.mid(31), QString(last.size() - 31, u' '));

    lines = BuildPrintPattern(line27.left(26));  // n = 31: nothing to blank
    EXPECT_EQ(lineNo(lines, 74), lineNo(lines, 73));
}

TEST(PrintPattern, SixtyFourRotationsBeforeTheTail) {
    const QString text = QStringLiteral("0123456");  // cycle of 8 after the prefix
    const QStringList lines = BuildPrintPattern(text);
    QString s = QStringLiteral("    ") + text + u' ';
    for (int i = 0; i < 64; ++i) s = s.left(4) + s.right(1) + s.mid(4, s.size() - 5);
    EXPECT_EQ(lineNo(lines, 71), s);
    // 63 rotations for the last of the 64 printed lines.
    EXPECT_EQ(lineNo(lines, 67), QStringLiteral("    ") + s.mid(5) + s.at(4));
}

using PrintPatternFile = test::TrainerTree;

// Splitting on '\n' gives 75 pieces for 74 CR LF lines, the last piece empty; the first output
// line is empty, so it is a lone "\r".
TEST_F(PrintPatternFile, WritesCrLfWindows1251AndReadsOnlyTheFirstLine) {
    // "ПРИВЕТ" in Windows-1251, a CR LF, and a second line that must be ignored.
    writeFile("Print/ReadFrom.txt", QByteArray("\xcf\xd0\xc8\xc2\xc5\xd2\r\nsecond\r\n"));
    WritePrintPattern();
    const QByteArray out = readFile("Print/64.txt");
    const QList<QByteArray> rows = out.split('\n');
    ASSERT_EQ(rows.size(), 75);  // 74 lines each ending in CR LF
    EXPECT_TRUE(rows.last().isEmpty());
    for (int i = 0; i < 74; ++i) EXPECT_TRUE(rows[i].endsWith('\r')) << i;
    EXPECT_EQ(rows[3], QByteArray("    \xcf\xd0\xc8\xc2\xc5\xd2 \r"));
    EXPECT_EQ(rows[4], QByteArray("     \xcf\xd0\xc8\xc2\xc5\xd2\r"));
    EXPECT_EQ(rows[0], QByteArray("\r"));
}

// A lone CR also ends the first line, and an empty file behaves like an empty text, giving five
// spaces on the last line.
TEST_F(PrintPatternFile, LoneCrAndEmptyFile) {
    writeFile("Print/ReadFrom.txt", QByteArray("XY\rrest"));
    WritePrintPattern();
    EXPECT_TRUE(readFile("Print/64.txt").contains("    XY \r\n"));

    writeFile("Print/ReadFrom.txt", QByteArray());
    WritePrintPattern();
    const QStringList lines = common::ReadTextLines(QStringLiteral("..\\Print\\64.txt"));
    ASSERT_EQ(lines.size(), 74);
    EXPECT_EQ(lines.at(73), QStringLiteral("     "));
}

// Without a source file the error says "File not found", and the earlier 64.txt is kept byte for
// byte.
TEST_F(PrintPatternFile, MissingSourceLeavesOldFileAndSaysSo) {
    writeFile("Print/64.txt", "old");
    QFile::remove(path("Print/ReadFrom.txt"));
    try {
        WritePrintPattern();
        FAIL() << "no error";
    } catch (const common::FileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File not found"));
    }
    EXPECT_EQ(readFile("Print/64.txt"), QByteArray("old"));
}

// A first line one character over kMaxPrintLineLength is refused before anything is written.
TEST_F(PrintPatternFile, HugeFirstLineIsRefused) {
    writeFile("Print/64.txt", "old");
    writeFile("Print/ReadFrom.txt", QByteArray(kMaxPrintLineLength + 1, 'x'));
    EXPECT_THROW(WritePrintPattern(), common::FileError);
    EXPECT_EQ(readFile("Print/64.txt"), QByteArray("old"));
}

TEST_F(PrintPatternFile, FailedWriteLeavesNoPartialFile) {
    // A folder in the way of 64.txt: the replacement cannot be put in place.
    QFile::remove(path("Print/64.txt"));
    // Only files are listed, so the folder itself does not appear; a list holding just
    // ReadFrom.txt shows no temporary or partial file was left behind.
    ASSERT_TRUE(QDir().mkpath(path("Print/64.txt")));
    EXPECT_THROW(WritePrintPattern(), common::FileError);
    const QStringList left = QDir(path("Print")).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("ReadFrom.txt")});
}

}  // namespace
}  // namespace trainer
