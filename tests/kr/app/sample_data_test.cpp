// The sample files staged with KR: "map.dat" (a coastline, an island, a river and a border
// around the station) and "biv_test.dat" (spokes and a range ring) are made here from
// outline tables with the real line builder, and the files in kr/data must match. Run with
// KR1_WRITE_SAMPLES=1 to write them again after changing a table.
#include <gtest/gtest.h>

#include <QFile>
#include <QPointF>
#include <QtMath>
#include <vector>

#include "common/cp1251.h"
#include "kr/app/operator_codograms.h"
#include "kr/server/codogram_files.h"

namespace kr {
namespace {

// One named outline from the tables below; its lineType is copied unchanged into the OperatorLine
// of every segment cut from it.
struct Polyline {
    const char* name;
    int lineType;
    std::vector<QPointF> points;  // x, y in distance units; azimuth runs from x toward y
};

const Polyline kMap[] = {
    {"Coastline",
     0,
     {{-1100, -900},
      {-820, -680},
      {-680, -750},
      {-450, -520},
      {-490, -300},
      {-300, -190},
      {-340, 0},
      {-150, 110},
      {-220, 300},
      {-80, 450},
      {80, 410},
      {190, 600},
      {380, 560},
      {520, 750},
      {750, 710},
      {980, 900}}},
    {"Island", 0, {{450, -220}, {600, -150}, {680, -300}, {560, -450}, {410, -380}, {450, -220}}},
    {"River", 1, {{-150, 110}, {-450, 220}, {-680, 190}, {-980, 380}}},
    {"Border", 2, {{380, 560}, {230, 830}, {300, 1150}}},
};

std::vector<Polyline> TestPattern() {
    std::vector<Polyline> pattern;
    for (int az : {0, 90, 180, 270}) {
        pattern.push_back({"Spoke",
                           0,
                           {{0, 0},
                            {1600 * std::cos(qDegreesToRadians(double(az))),
                             1600 * std::sin(qDegreesToRadians(double(az)))}}});
    }
    Polyline ring{"Range ring 800", 1, {}};
    // The bound is inclusive, so azimuth 360 adds a 13th point equal to the first and closes the
    // ring.
    for (int az = 0; az <= 360; az += 30) {
        ring.points.push_back({800 * std::cos(qDegreesToRadians(double(az))),
                               800 * std::sin(qDegreesToRadians(double(az)))});
    }
    pattern.push_back(ring);
    return pattern;
}

// Maps atan2 into [0, 360), measured from x toward y. For example, (0, -1) gives -90, which
// becomes 270. The origin gives 0, so every spoke starts at azimuth 0 and distance 0.
double Azimuth(QPointF p) {
    const double a = qRadiansToDegrees(std::atan2(p.y(), p.x()));
    return a < 0 ? a + 360 : a;
}

// Pairs the readable text written above a record with the codogram built for it.
struct Segment {
    QString comment;
    Codogram record;
};

// Each pair of neighbouring points becomes one polar OperatorLine. The start is the azimuth and
// distance of the first point from the origin, and the heading and length come from the step
// vector. For the first coastline segment, from (-1100, -900) to (-820, -680), this gives start
// 219.3 and 1421.3, with step (280, 220), heading 38.2 and length 356.1.
std::vector<Segment> Segments(const std::vector<Polyline>& lines) {
    std::vector<Segment> out;
    for (const Polyline& line : lines) {
        const size_t count = line.points.size() - 1;
        for (size_t i = 0; i < count; ++i) {
            const QPointF from = line.points[i], to = line.points[i + 1];
            const QPointF step = to - from;
            OperatorLine l;
            l.startAx = Azimuth(from);
            l.startDy = std::hypot(from.x(), from.y());
            l.angle = Azimuth(step);
            l.length = std::hypot(step.x(), step.y());
            l.lineType = line.lineType;
            l.form = LineForm::kPolar;
            // Segments are numbered from 1 in the text, and every number is printed with one
            // decimal, as in the example above.
            out.push_back(
                {QStringLiteral("%1, segment %2 of %3: from azimuth %4, distance %5; heading %6, "
                                "length %7, line type %8")
                     .arg(QString::fromLatin1(line.name))
                     .arg(i + 1)
                     .arg(count)
                     .arg(l.startAx, 0, 'f', 1)
                     .arg(l.startDy, 0, 'f', 1)
                     .arg(l.angle, 0, 'f', 1)
                     .arg(l.length, 0, 'f', 1)
                     .arg(l.lineType),
                 MakeOperatorLine(l)});
        }
    }
    return out;
}

// Splits a word's bits into groups of four joined by spaces. This is safe for the map file because
// its reader removes spaces before it checks a line's length.
QString Grouped(const Codogram& c, int word) {
    const QString bits = QString::fromLatin1(c.bits(word).data(), kWordBits);
    QStringList groups;
    for (int i = 0; i < kWordBits; i += 4) groups << bits.mid(i, 4);
    return groups.join(u' ');
}

// These notes follow "//" on each map word line, so the map reader cuts them off before parsing
// the word.
const char* const kWordNotes[] = {
    "word 0: line type (0-4), polar start (5), lighting (7), kind 5 (10-14)",
    "word 1: length in 6.4 steps (0-7), start distance in 0.2 steps (9-21)",
    "word 2: rest of the length in 0.1 steps (0-5), start azimuth (9-20)",
    "word 3: cos sign (0), |cos| coarse (1-7), sin sign (8), |sin| (9-19), |cos| fine (20-23)",
};

// After the header, each segment adds a blank line, a comment line and four word lines. Only the
// word lines survive cleaning, so each segment yields exactly one record.
QStringList MapFileLines() {
    QStringList lines{
        QStringLiteral("// map.dat: the map KR sends to the RM chosen for it. This sample draws a"),
        QStringLiteral("// coastline, an island, a river and a border around the station."),
        QStringLiteral("//"),
        QStringLiteral("// One record is one codogram: four words of 24 bits, one word a line,"),
        QStringLiteral("// most significant bit first. Before a line is read, everything from"),
        QStringLiteral(
            "// \"//\", \";\" or \"-\" on is cut and the spaces are removed; empty lines are"),
        QStringLiteral("// skipped. A line that leaves other than 24 characters ends its record."),
        QStringLiteral(
            "// Every record here is a line codogram (kind 5) with a polar start point."),
    };
    for (const Segment& s : Segments({std::begin(kMap), std::end(kMap)})) {
        lines << QString() << QStringLiteral("// ") + s.comment;
        for (int w = 0; w < 4; ++w) {
            lines << Grouped(s.record, w) + QStringLiteral("  // ") +
                         QString::fromLatin1(kWordNotes[w]);
        }
    }
    return lines;
}

// The test file has no comment syntax, so every header and segment text line starts with a letter
// and is ignored. Each record's four words are followed by "(end of record)", which fills the one
// line the reader skips after a record.
QStringList TestFileLines() {
    QStringList lines{
        QStringLiteral("biv_test.dat: the test pattern KR sends on every tick to an RM in test"),
        QStringLiteral("mode: four spokes from the centre and a range ring at distance 800."),
        QStringLiteral("A record starts at the first line that begins with 0 or 1; it and the"),
        QStringLiteral("next three lines are its four words (24 characters '0'/'1' each, no"),
        QStringLiteral("spaces or comments); the line after them is skipped. Other lines are"),
        QStringLiteral("ignored. Every record here is a line codogram (kind 5)."),
    };
    for (const Segment& s : Segments(TestPattern())) {
        lines << QString() << s.comment;
        for (int w = 0; w < 4; ++w) lines << QString::fromLatin1(s.record.bits(w).data(), 24);
        lines << QStringLiteral("(end of record)");
    }
    return lines;
}

// Every line, the last included, ends in CRLF after its CP1251 encoding.
QByteArray Encode(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& l : lines) bytes += common::EncodeCp1251(l) + "\r\n";
    return bytes;
}

// In write mode the file is written before it is compared, so that run also passes the byte check.
void CheckSample(const char* name, const QStringList& lines, size_t records,
                 CodogramFile (*parse)(const QStringList&, const QString&)) {
    const QString path = qEnvironmentVariable("KR1_SOURCE_DIR") + QStringLiteral("/kr/data/") +
                         QString::fromLatin1(name);
    const QByteArray expected = Encode(lines);
    if (qEnvironmentVariableIsSet("KR1_WRITE_SAMPLES")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(expected);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(in.readAll(), expected) << name << " is out of date: run with KR1_WRITE_SAMPLES=1";

    // The in-memory lines are parsed, not the file, so this part holds even when the staged file
    // is stale.
    const CodogramFile file = parse(lines, QString::fromLatin1(name));
    EXPECT_TRUE(file.warnings.isEmpty()) << file.warnings.join(u'\n').toStdString();
    ASSERT_EQ(file.records.size(), records);
    for (const Codogram& c : file.records) {
        EXPECT_EQ(GetKind(c), kLine);
        EXPECT_TRUE(IsWellFormed(c));
    }
}

TEST(SampleData, MapFileIsTheOutlineTable) {
    CheckSample("map.dat", MapFileLines(), 15 + 5 + 3 + 2, ParseMapLines);
}

TEST(SampleData, TestFileIsTheSpokesAndRing) {
    CheckSample("biv_test.dat", TestFileLines(), 4 + 12, ParseTestLines);
}

}  // namespace
}  // namespace kr
