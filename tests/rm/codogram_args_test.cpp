// The RM library's codogram builders and decoder: what an operator types is what goes on the wire,
// and what KR's own builders make reads back as the operator expects.
#include <gtest/gtest.h>

#include "kr/model/zones.h"
#include "rm/codogram_args.h"
#include "rm/command_builder.h"
#include "rm/decoder.h"
#include "wire/fields.h"
#include "wire/fields.h"
#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace rm {
namespace {

// Arguments here are separated by spaces, and empty parts are skipped so repeated spaces add no
// empty argument. A comma stays inside one argument, as in "digits=1,2,3,4,5,2".
QStringList Words(const char* text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// The same point (azimuth 350, distance 100, RM 1, polar form) each time, so the decoder tests
// differ only in the five characters.
kr::Codogram Point(std::array<uint8_t, 5> chars) {
    return kr::MakePointCodogram(350, 100, chars, 1, 0, false, false, kr::kPolarForm);
}

// Every value is read back through DecodeSettings rather than by bit positions. This shows that
// the short keys a, b and c fill optionA, optionB and optionC, and that the raw bit w3c23, the
// last column of the last word, survives beside them.
TEST(CodogramArgsTest, SettingsKeysAndRawBitsLandInTheirPlaces) {
    QString error;
    const kr::Codogram c = BuildSettings(
        Words("mode=3 a=2 b=2 c=1 group=5 station=3 scale=400 sector=45 w0c16=1 w3c23=1"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const kr::SettingsFields s = kr::DecodeSettings(c);
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.optionA, 2);
    EXPECT_EQ(s.optionB, 2);
    EXPECT_EQ(s.optionC, 1);
    EXPECT_EQ(s.targetGroup, 5);
    EXPECT_EQ(s.station, 3);
    EXPECT_EQ(s.rangeScale, 400);
    EXPECT_EQ(s.sectorWidth, 45);
    EXPECT_TRUE(s.flag0c16);
    EXPECT_TRUE(c.isSet(3, 23));
    EXPECT_TRUE(kr::IsWellFormed(c));
}

// Each named command built with no arguments must give the same words as the shared builder
// CommandFromArgs. Words are compared, so the two cannot drift apart.
TEST(CodogramArgsTest, NamedCommandsComeFromTheSharedBuilder) {
    for (const kr::NamedCommandInfo& command : kr::NamedCommands()) {
        QString error;
        const kr::Codogram c = BuildCommand(QLatin1String(command.name), {}, &error);
        EXPECT_TRUE(error.isEmpty()) << command.name << ": " << error.toStdString();
        EXPECT_EQ(c.words, kr::CommandFromArgs(QLatin1String(command.name), {})->words)
            << command.name;
    }
    QString error;
    // Arguments given to a named command also apply, including a raw bit ("w2c22=1") on top of
    // what zone-start sets itself.
    const kr::Codogram zone = BuildCommand("zone-start", Words("az=-10 d=100 w2c22=1"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const kr::CommandFields f = kr::DecodeCommand(zone);
    // -10 degrees is stored as 350, and the tolerance is one azimuth step of the field.
    EXPECT_NEAR(f.azimuth, 350, kr::kAzimuthStep);  // taken modulo a full turn
    EXPECT_TRUE(f.flag(1, 2));
    EXPECT_TRUE(f.flag2c22);
    // The help has one line per named command and one line more.
    EXPECT_EQ(CommandHelp().size(), qsizetype(kr::NamedCommands().size() + 1));
    EXPECT_TRUE(CommandHelp().first().startsWith("station-state kind= n= state="));
}

TEST(CodogramArgsTest, RawCommandWritesItsFieldsAsGiven) {
    QString error;
    const kr::Codogram c =
        BuildCommand("raw", Words("code=8 rm=3 w1c4=1 mode=4 az=90 d=100 number=105"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(kr::GetKind(c), kr::kCommand);
    const kr::CommandFields f = kr::DecodeCommand(c);
    EXPECT_EQ(f.code, 8);
    EXPECT_EQ(f.rmField, 3);
    EXPECT_EQ(f.mode, 4);
    EXPECT_TRUE(f.flag(1, 4));
    // number() reassembles 105 from the digit slots that "number=105" filled.
    EXPECT_EQ(f.number(), 105);
    EXPECT_EQ(kr::ReadField(c, 1, 9, 21), 500u);
    EXPECT_EQ(kr::ReadField(c, 2, 9, 20), 1025u);  // round(90 / 0.0878333...)

    // "digits=" gives the six digit slots directly. A list of three is refused among the bad
    // commands below.
    const kr::Codogram digits = BuildCommand("raw", Words("code=8 digits=1,2,3,4,5,2"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(kr::DecodeCommand(digits).digits, (std::array<int, 6>{1, 2, 3, 4, 5, 2}));
}

// Besides out-of-range values and unknown keys: a scale value the field does not accept (300,
// where 400 is accepted), a fifth word (w4) beyond words 0 to 3, and a non-integer group.
TEST(CodogramArgsTest, BadArgumentsAreReportedAndBuildNothing) {
    for (const char* bad : {"mode=2", "a=7", "colour=red", "station=16", "scale=300", "w0c24=1",
                            "w1c3=2", "w4c0=1", "mode", "group=1.5"}) {
        QString error;
        const kr::Codogram c = BuildSettings(Words(bad), &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_EQ(c, kr::Codogram()) << bad;
    }
    // Named commands refuse values out of range too, not only unknown names. Each refusal must
    // leave an empty codogram.
    const std::pair<const char*, const char*> badCommands[] = {
        {"fly", "x=1"},          {"zone-start", "d=2000"},    {"zone-start", "d=-1"},
        {"target-new", "n=1.5"}, {"target-new", "n=1000000"}, {"target-speed", "speed=5000"},
        {"raw", "code=16"},      {"raw", "digits=1,2,3"},     {"raw", "colour=3"},
    };
    for (const auto& [name, words] : badCommands) {
        QString error;
        const kr::Codogram c = BuildCommand(name, Words(words), &error);
        EXPECT_FALSE(error.isEmpty()) << name << " " << words;
        EXPECT_EQ(c, kr::Codogram()) << name << " " << words;
        // Only the unknown-name error has its exact wording checked.
        if (QLatin1String(name) == "fly") {
            EXPECT_EQ(error, "unknown command \"fly\"");
        }
    }
}

TEST(DecoderTest, TickTextsAreDecoded) {
    QStringList lines;
    // Tick texts for RM 2 after 3725 s of uptime (1 h 2 min 5 s) with stations 1 and 3 connected.
    // They yield the five texts of types 11 to 15 below.
    for (const kr::Codogram& c : kr::MakeTickTexts(2, 3725, {true, false, true, false, false})) {
        lines << DescribeCodogram(c);
        // Every tick text is marked as repeated each tick; the kind-10 marker below is too, and a
        // point is not.
        EXPECT_TRUE(IsRepeatedEveryTick(kr::EncodeCodogramPayload(c)));
    }
    EXPECT_EQ(lines, QStringList({
                         "text (kind 4): type 11 to RM 2: \"          \"",
                         "text (kind 4): type 12 to RM 2: \"ABCDEFGH  \"",
                         "text (kind 4): type 13 to RM 2: \"\\x01\\x02\\x03\\x04\\x05\\x06    \"",
                         "text (kind 4): type 14 to RM 2: connected RMs: 1 3",
                         "text (kind 4): type 15 to RM 2: KR running for 1:02:05",
                     }));
    // Bytes that are no stations text are shown as they are.
    const kr::Codogram other = kr::MakeTextCodogram(14, {'A', 'B'}, 1);
    EXPECT_EQ(DescribeCodogram(other),
              QStringLiteral("text (kind 4): type 14 to RM 1: "
                             "\"AB\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\""));
    EXPECT_TRUE(IsRepeatedEveryTick(kr::EncodeCodogramPayload(kr::MakeMarkerCodogram(10, 1))));
    EXPECT_FALSE(IsRepeatedEveryTick(kr::EncodeCodogramPayload(Point({0x17}))));
}

// The first character byte decides how a point is read: as an answer (0x17, 0x0A), as an echo with
// an age text (0x62), or as plain characters.
TEST(DecoderTest, AnswersEchoesAndTargetsAreRecognised) {
    EXPECT_EQ(DescribeCodogram(Point({0x17})),
              "point (kind 3): answer \"carried out\" (0x17) at az 350.0, d 100.0");
    EXPECT_EQ(DescribeCodogram(Point({0x0A})),
              "point (kind 3): answer \"refused\" (0x0A) at az 350.0, d 100.0");
    EXPECT_EQ(DescribeCodogram(Point({0x62, 0x0B})),
              "point (kind 3): echo at az 350.0, d 100.0, age text 0x62 0x0B (age 4)");
    EXPECT_EQ(DescribeCodogram(Point({0x62, 0x0D})),
              "point (kind 3): echo at az 350.0, d 100.0, age text 0x62 0x0D (no owner)");
    EXPECT_EQ(
        DescribeCodogram(Point({'H', 'i'})),
        "point (kind 3): az 350.0, d 100.0, rotation 0, large 0, flag 0, \"Hi\\x00\\x00\\x00\"");

    // The distance reads back quantised: 1421.3 is shown as 1421.2.
    const kr::Codogram line =
        kr::MakeLineCodogram(219.3, 1421.3, 218.2, 54.3, 1, 2, true, kr::kPolarForm);
    EXPECT_EQ(DescribeCodogram(line).toStdString(),
              "line (kind 5): start az 219.3, d 1421.2, heading 218.2, length 54.3, type 2, "
              "lighting 1");

    kr::TargetFields t;
    t.number = 12;
    t.azimuth = 45;
    t.distance = 250.4;
    t.marked = true;
    t.speedClass = 3.2;
    t.kindCode = 5;
    EXPECT_EQ(DescribeCodogram(kr::MakeTargetCodogram(t, 1, true)),
              "target, new position (kind 6): target 12 at az 45.0, d 250.4, marked, speed "
              "class 3.2, kind code 5");
    // A deleted target is sent with the special deleted azimuth and distance. The decoder names it
    // deleted and still shows those marker values.
    t.marked = false;
    t.azimuth = kr::kDeletedAzimuth;
    t.distance = kr::kDeletedDistance;
    EXPECT_EQ(DescribeCodogram(kr::MakeTargetCodogram(t, 1, false)),
              "target (kind 7): target 12 deleted (marker at az 13.0, d 666.0)");

    // Only mode and group are set, yet a, b and c decode as 5, 3 and 5 while station, scale and
    // sector stay 0.
    kr::SettingsFields s;
    s.mode = 3;
    s.targetGroup = 1;
    EXPECT_EQ(DescribeCodogram(kr::EncodeSettings(s)),
              "settings (kind 1): station 0, mode 3, a 5, b 3, c 5, group 1, scale 0, sector 0");
}

TEST(DecoderTest, ZoneOutlineSegmentsAreJoinedIntoLines) {
    const std::vector<kr::Zone> zones = {kr::MakeZone(350, 100, 10, 200),
                                         kr::MakeZone(100, 300, 120, 400)};
    // The printer holds a segment start (kind 12) until the next block. A start followed by its
    // end (kind 13) prints as one segment line.
    BlockPrinter printer;
    QStringList lines;
    for (const kr::Codogram& c : kr::ZoneDisplayCodograms(zones, 1)) {
        lines << printer.take(kr::EncodeCodogramPayload(c));
    }
    EXPECT_EQ(lines, QStringList({
                         "zone display marker (kind 11): the zone outline follows",
                         "zone segment (kinds 12, 13): from az 80.0, d 100.0 to az 100.0, d 200.0",
                         "zone segment (kinds 12, 13): from az 190.0, d 300.0 to az 210.0, d 400.0",
                     }));
    // A start that is not followed by its end is still shown.
    const kr::Codogram start = kr::ZoneDisplayCodograms(zones, 1)[1];
    // A lone start prints nothing yet. When a block that is not its end arrives, the start is
    // printed on its own before that block.
    EXPECT_TRUE(printer.take(kr::EncodeCodogramPayload(start)).isEmpty());
    // The two bytes include a NUL, shown as \x00.
    EXPECT_EQ(printer.take(QByteArray("x", 2)),
              QStringList({"zone outline point (kind 12): segment start at az 80.0, d 100.0",
                           "text \"x\\x00\" (2 bytes)"}));
    // Nothing is left to flush, because the held start was already printed.
    EXPECT_TRUE(printer.flush().isEmpty());
}

TEST(DecoderTest, SyncTextsAndSysAnswers) {
    // A SYNC text with five numbers is read as the sweep angle and the four RM offsets. With fewer
    // numbers, as below, it is shown as plain text.
    EXPECT_EQ(DescribePayload(QByteArray("SYNC 10 -20 30 400", 19)),
              "SYNC: sweep angle plus the offsets of RMs 1-4: 10 -20 30 400");
    EXPECT_EQ(DescribePayload(QByteArray("SYNC 1 2", 9)), "text \"SYNC 1 2\\x00\" (9 bytes)");
    // mid(4) drops the first four bytes of the encoded block, so only its text payload is
    // described.
    EXPECT_EQ(DescribePayload(kr::EncodeTextBlock(kr::kKrHello).mid(4)),
              "text \"KR protocol 1.2, hello!\\n\\x00\" (25 bytes)");
    const QString raw =
        DescribePayload(kr::EncodeCodogramPayload(kr::MakeMarkerCodogram(8, 1)), true);
    // In raw form, the four 24-bit words follow the description, one per indented line.
    EXPECT_EQ(raw,
              "end-of-cycle marker (kind 8)\n  word 0: 000000000011111000000000\n  word 1: "
              "010000000000000000000000\n  word 2: 000000000000000000000000\n  word 3: "
              "000000000000000000000000");
    EXPECT_EQ(DescribeSysAnswer(QByteArray("\x01\x00\x00\x01\x00", 5)), "connected RMs: 1 4");
    EXPECT_EQ(DescribeSysAnswer(QByteArray(5, '\0')), "connected RMs: none");
}

}  // namespace
}  // namespace rm
