// The map and test file readers: line cleaning, record boundaries, and the warnings for
// lines that do not fit the format.
#include "kr/server/codogram_files.h"

#include <gtest/gtest.h>

#include "common/files.h"
#include "kr/app/app_test_util.h"

namespace kr {
namespace {

// Four different 24-character words, used to tell which input word landed in which slot of a
// record.
const QString kW0 = QStringLiteral("101100000000000000000001");
const QString kW1 = QStringLiteral("010000000000000000000010");
const QString kW2 = QStringLiteral("001000000000000000000100");
const QString kW3 = QStringLiteral("000100000000000000001000");

// Cleaning cuts at the first of "//", ";" or "-" and then removes spaces. In the second case the
// cut at ";" leaves "0000 1111 ", which becomes "00001111". A line holding only a comment becomes
// empty.
TEST(MapFile, CleaningCutsCommentsSeparatorsAndSpaces) {
    EXPECT_EQ(CleanDataLine(QStringLiteral("0101 1100 0011 1111 0000 1010 // first word")),
              QStringLiteral("010111000011111100001010"));
    EXPECT_EQ(CleanDataLine(QStringLiteral("0000 1111 ; note // more")),
              QStringLiteral("00001111"));
    EXPECT_EQ(CleanDataLine(QStringLiteral("11 - 00 // x")), QStringLiteral("11"));
    EXPECT_EQ(CleanDataLine(QStringLiteral("   // only a comment")), QString());
}

// A word in six groups of four plus a trailing comment cleans to exactly kW0, and the record that
// results is expected to carry rm 2.
TEST(MapFile, SixGroupsOfFourWithCommentFillOneWord) {
    const CodogramFile f =
        ParseMapLines({QStringLiteral("1011 0000 0000 0000 0000 0001 // word 0"), kW1, kW2, kW3},
                      QStringLiteral("map.dat"));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].bits(0), kW0.toStdString());
    EXPECT_EQ(f.records[0].bits(3), kW3.toStdString());
    EXPECT_EQ(f.records[0].rm, 2);
    EXPECT_TRUE(IsWellFormed(f.records[0]));
    EXPECT_TRUE(f.warnings.isEmpty()) << f.warnings.join(u'\n').toStdString();
}

TEST(MapFile, NineDataLinesGiveTwoRecordsAndReportTheDroppedOne) {
    QStringList lines{QStringLiteral("// a map"), QString()};
    for (int i = 0; i < 9; ++i) {
        lines << (i % 2 ? kW1 : kW0) << QStringLiteral("   ; spacer");
    }
    const CodogramFile f = ParseMapLines(lines, QStringLiteral("map.dat"));
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[1].bits(0), kW0.toStdString());
    ASSERT_EQ(f.warnings.size(), 1);
    EXPECT_TRUE(
        f.warnings[0].startsWith(QStringLiteral("map.dat:19: the file ends inside record 3")))
        << f.warnings[0].toStdString();
}

TEST(MapFile, ShortLineEndsItsRecordEarlyAndIsReported) {
    const CodogramFile f =
        ParseMapLines({kW0, QStringLiteral("10110000000000000000000"), kW0, kW1, kW2, kW3},
                      QStringLiteral("map.dat"));
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].bits(0), kW0.toStdString());
    EXPECT_EQ(f.records[0].bits(1), std::string(24, '0'));
    EXPECT_EQ(f.records[1].bits(2), kW2.toStdString());
    ASSERT_EQ(f.warnings.size(), 1);
    EXPECT_TRUE(f.warnings[0].startsWith(QStringLiteral("map.dat:2: data line of 23 characters")))
        << f.warnings[0].toStdString();
}

TEST(MapFile, UntrustedBytesAreCutAndReported) {
    QString withNul = kW0 + QChar(0) + QStringLiteral("1111");
    QString longLine = kW1 + QString(2000, u' ') + QStringLiteral("1");
    QString notBits = QStringLiteral("0000x0000000000000000000");
    const CodogramFile f =
        ParseMapLines({withNul, longLine, notBits, kW3}, QStringLiteral("m.dat"));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].bits(0), kW0.toStdString());
    EXPECT_EQ(f.records[0].bits(1), kW1.toStdString());
    EXPECT_EQ(f.records[0].bits(2), notBits.toStdString());  // loaded as it stands
    ASSERT_EQ(f.warnings.size(), 3);
    EXPECT_TRUE(f.warnings[0].contains(QStringLiteral("m.dat:1: NUL byte")));
    EXPECT_TRUE(f.warnings[1].contains(QStringLiteral("m.dat:2: line longer than 999")));
    EXPECT_TRUE(f.warnings[2].contains(QStringLiteral("m.dat:3: word 2 holds characters")));
}

// One more record than kMaxFileRecords is supplied, so the last one is dropped with a single
// warning. In the second case, each one-character line ends an empty record, giving 500 records.
// Its warnings stop at 101, the last of which says the rest are not shown.
TEST(MapFile, RecordsAndWarningsAreCapped) {
    QStringList lines;
    for (int i = 0; i < (kMaxFileRecords + 1) * 4; ++i) lines << kW0;
    const CodogramFile many = ParseMapLines(lines, QStringLiteral("map.dat"));
    EXPECT_EQ(many.records.size(), size_t(kMaxFileRecords));
    ASSERT_EQ(many.warnings.size(), 1);
    EXPECT_TRUE(many.warnings[0].contains(QStringLiteral("more than 10000 records")));

    const CodogramFile bad = ParseMapLines(QStringList(500, QStringLiteral("1")), "map.dat");
    EXPECT_EQ(bad.records.size(), 500u);  // every short line ends an empty record
    EXPECT_EQ(bad.warnings.size(), 101);
    EXPECT_TRUE(bad.warnings.last().contains(QStringLiteral("further warnings are not shown")));
}

// A record starts at a line beginning with 0 or 1, takes four words, and then skips one line
// unread, even if that line starts with 0. The other junk lines are ignored, and the closing
// record is kept even with no line after it.
TEST(TestFile, RecordsBetweenJunkLines) {
    const QStringList lines{QStringLiteral("test pattern"),
                            QStringLiteral("// ring"),
                            QString(),
                            kW0,
                            kW1,
                            kW2,
                            kW3,
                            QStringLiteral("0111 discarded even though it starts with 0"),
                            QStringLiteral("  junk"),
                            QStringLiteral("abc"),
                            kW3,
                            kW2,
                            kW1,
                            kW0};  // no discarded line at the end: still kept
    const CodogramFile f = ParseTestLines(lines, QStringLiteral("biv_test.dat"));
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].bits(0), kW0.toStdString());
    EXPECT_EQ(f.records[0].bits(3), kW3.toStdString());
    EXPECT_EQ(f.records[1].bits(0), kW3.toStdString());
    EXPECT_EQ(f.records[1].bits(3), kW0.toStdString());
    EXPECT_TRUE(f.warnings.isEmpty()) << f.warnings.join(u'\n').toStdString();
}

TEST(TestFile, ShortWordsAndEndInsideARecordAreReported) {
    const CodogramFile f = ParseTestLines(
        {kW0, QStringLiteral("0101"), kW2, kW3 + QStringLiteral("11"), QString(), kW0, kW1},
        QStringLiteral("biv_test.dat"));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].bits(1), "010100000000000000000000");
    EXPECT_EQ(f.records[0].bits(3), kW3.toStdString());
    ASSERT_EQ(f.warnings.size(), 3);
    EXPECT_TRUE(
        f.warnings[0].startsWith(QStringLiteral("biv_test.dat:2: word 1 has 4 characters")));
    EXPECT_TRUE(f.warnings[1].startsWith(QStringLiteral("biv_test.dat:4: word 3 has 26")));
    EXPECT_TRUE(f.warnings[2].startsWith(
        QStringLiteral("biv_test.dat:6: the file ends inside record 2, which starts here; its 2 "
                       "words are dropped")));
}

// The name is looked up as "map.dat" but written as "MAP.DAT". The comment line holds non-ASCII
// CP1251 bytes.
TEST(CodogramFiles, LoadReadsWindowsTextAndReportsMissingFiles) {
    test::TempWorkDir dir;
    test::WriteFile(QStringLiteral("MAP.DAT"),
                    "// \xCA\xE0\xF0\xF2\xE0\r\n" + kW0.toLatin1() + "\r\n" + kW1.toLatin1() +
                        "\r\n" + kW2.toLatin1() + "\r\n" + kW3.toLatin1() + "\r\n");
    const CodogramFile map = LoadMapFile(QStringLiteral("map.dat"));  // found case-insensitively
    EXPECT_TRUE(map.found);
    EXPECT_EQ(map.records.size(), 1u);

    // A file one byte over the read limit is refused as a whole, with no records and one "too
    // large" warning.
    QFile huge(QStringLiteral("huge.dat"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(common::kMaxReadBytes + 1));  // NUL bytes, sparse on disk
    huge.close();
    const CodogramFile tooBig = LoadMapFile(QStringLiteral("huge.dat"));
    EXPECT_TRUE(tooBig.records.empty());
    ASSERT_EQ(tooBig.warnings.size(), 1);
    EXPECT_TRUE(tooBig.warnings[0].contains(QStringLiteral("too large")))
        << tooBig.warnings[0].toStdString();

    // A missing file is not an error: found is false and no warning is given.
    const CodogramFile missing = LoadTestFile(QStringLiteral("biv_test.dat"));
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.records.empty());
    EXPECT_TRUE(missing.warnings.isEmpty());
}

}  // namespace
}  // namespace kr
