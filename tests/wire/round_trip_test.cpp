// One codogram of every kind, written by the side that sends it (KR for kinds 3-13, an RM
// for settings and commands), carried as a block through the framer in two pieces, and read
// back with the other side's readers.
#include <gtest/gtest.h>

#include <functional>

#include "wire/block_framer.h"
#include "wire/fields.h"
#include "wire/point_texts.h"
#include "wire/protocol.h"
#include "wire/rm_codograms.h"
#include "wire/tick_texts.h"

namespace kr {
namespace {

// One row of the table: a name for the failure trace, the kind expected after decoding, the
// direction string given to both the encoder and the decoder, a builder for the codogram and a
// checker for the decoded fields.
struct RoundTrip {
    const char* name;
    int kind;
    const char* direction;
    std::function<Codogram()> write;
    std::function<void(const Codogram&)> read;
};

// Through the block and the framer, split in the middle of the payload.
Codogram Carry(const Codogram& c, const char* direction) {
    // The block is split after 60 bytes, inside the payload. The first piece alone must not yield
    // a payload, and the second must complete it.
    const QByteArray block = EncodeCodogramBlock(c, direction);
    BlockFramer framer;
    EXPECT_TRUE(framer.feed(block.left(60)));
    EXPECT_FALSE(framer.hasPayload());
    EXPECT_TRUE(framer.feed(block.mid(60)));
    EXPECT_TRUE(framer.hasPayload());
    // Decodes with the same direction that encoded the block. If decoding fails, a fresh codogram
    // is returned, so the row fails its checks instead of throwing.
    const std::optional<Codogram> got = DecodeCodogramPayload(framer.takePayload(), direction);
    EXPECT_TRUE(got.has_value());
    return got.value_or(Codogram());
}

// Shared target values. The deletion row replaces only the position with the deletion sentinels.
TargetFields SomeTarget() {
    TargetFields t;
    t.azimuth = 120.5;
    t.distance = 812.4;
    t.speedClass = 3.2;
    t.marked = true;
    t.number = 11;
    t.kindCode = 6;
    return t;
}

TEST(WireRoundTrip, EveryKindReadsBackWhatWasWritten) {
    const RoundTrip trips[] = {
        {"settings", kSettings, kRmDirection,
         [] {
             SettingsFields s;
             s.mode = 3;
             s.optionA = 2;
             s.optionB = 1;
             s.optionC = 0;
             s.targetGroup = 4;
             s.station = 2;
             s.rangeScale = 400;
             s.sectorWidth = 90;
             // flag2c23 is set, while flag0c16 keeps its default and must still read back false.
             s.flag2c23 = true;
             return EncodeSettings(s);
         },
         [](const Codogram& c) {
             const SettingsFields s = DecodeSettings(c);
             EXPECT_EQ(s.mode, 3);
             EXPECT_EQ(s.optionA, 2);
             EXPECT_EQ(s.optionB, 1);
             EXPECT_EQ(s.optionC, 0);
             EXPECT_EQ(s.targetGroup, 4);
             EXPECT_EQ(s.station, 2);
             EXPECT_EQ(s.rangeScale, 400);
             EXPECT_EQ(s.sectorWidth, 90);
             EXPECT_TRUE(s.flag2c23);
             EXPECT_FALSE(s.flag0c16);
         }},
        {"command", kCommand, kRmDirection,
         [] {
             CommandFields f;
             f.azimuth = 350;
             f.distance = 100;
             f.code = 9;
             f.rmField = 3;
             f.mode = 1;
             f.setFlag(0, 18);
             // The flag set by position (2, 22) reads back through the named member flag2c22.
             f.setFlag(2, 22);
             f.setNumber(40213);
             return EncodeCommand(f);
         },
         [](const Codogram& c) {
             const CommandFields f = DecodeCommand(c);
             // Positions are compared to within one step, because encoding rounds them to whole
             // steps.
             EXPECT_NEAR(f.azimuth, 350, kAzimuthStep);
             EXPECT_NEAR(f.distance, 100, kDistanceStep);
             EXPECT_EQ(f.code, 9);
             EXPECT_EQ(f.rmField, 3);
             EXPECT_EQ(f.mode, 1);
             EXPECT_TRUE(f.flag(0, 18));
             EXPECT_TRUE(f.flag2c22);
             EXPECT_FALSE(f.flag(0, 17));
             EXPECT_EQ(f.number(), 40213);
         }},
        {"point, answer", kPoint, kKrDirection,
         [] { return MakeAnswerCodogram(45, 300, false, 2); },
         [](const Codogram& c) {
             // On an answer point, AnswerOf gives a value and EchoAgeOf gives none. The echo row
             // checks the reverse, so each reader recognises only its own kind of point.
             EXPECT_EQ(AnswerOf(c), std::optional<bool>(false));
             EXPECT_FALSE(EchoAgeOf(c).has_value());
             EXPECT_NEAR(ReadPolar(c).distance, 300, kDistanceStep);
         }},
        {"point, echo", kPoint, kKrDirection,
         [] {
             return MakePointCodogram(200, 700, EchoText(EchoAge::FiveSix), 1, 0, false, false,
                                      kPolarForm);
         },
         [](const Codogram& c) {
             EXPECT_EQ(EchoAgeOf(c), std::optional<EchoAge>(EchoAge::FiveSix));
             EXPECT_FALSE(AnswerOf(c).has_value());
         }},
        {"point, Cartesian with text", kPoint, kKrDirection,
         [] {
             // The negative x of −40 is written as 0, and the rotation of 67.5 is compared for
             // exact equality after the round trip.
             return MakePointCodogram(-40, 125.6, {'M', 'A', 'P', 0, 0}, 4, 67.5, true, false, 1);
         },
         [](const Codogram& c) {
             EXPECT_FALSE(IsPolarForm(c));
             const CartesianPosition xy = ReadCartesian(c);
             EXPECT_NEAR(xy.x, 0, kDistanceStep);  // negative values write 0
             EXPECT_NEAR(xy.y, 125.6, kDistanceStep);
             const PointFlags flags = ReadPointFlags(c);
             EXPECT_EQ(flags.rotation, 67.5);
             EXPECT_TRUE(flags.large);
             EXPECT_FALSE(flags.second);
             EXPECT_EQ(ReadPointChars(c), (std::array<uint8_t, 5>{'M', 'A', 'P', 0, 0}));
         }},
        {"text, uptime", kText, kKrDirection,
         [] { return MakeTickTexts(3, 3 * 3600 + 25 * 60 + 7, {})[4]; },
         [](const Codogram& c) {
             EXPECT_EQ(ReadTextType(c), kUptimeTextType);
             EXPECT_TRUE(IsAddressedTo(c, 3));
             EXPECT_FALSE(IsAddressedTo(c, 2));
             EXPECT_EQ(ReadUptimeText(ReadTextChars(c)), 3 * 3600 + 25 * 60 + 7);
         }},
        {"text, stations", kText, kKrDirection,
         [] {
             // Element 3 of the tick texts carries the station states.
             return MakeTickTexts(1, 0, {true, false, false, true, false})[3];
         },
         [](const Codogram& c) {
             EXPECT_EQ(ReadTextType(c), kStationsTextType);
             EXPECT_EQ(ReadStationsText(ReadTextChars(c)),
                       (std::array<bool, 5>{true, false, false, true, false}));
         }},
        {"line", kLine, kKrDirection,
         [] { return MakeLineCodogram(30, 400, 150, 77.7, 2, 5, true, kPolarForm); },
         [](const Codogram& c) {
             const LineFields line = ReadLineFields(c);
             EXPECT_NEAR(line.cosine, -0.8660254, 1.0 / 2048);
             EXPECT_NEAR(line.sine, 0.5, 1.0 / 2048);
             EXPECT_NEAR(line.length, 77.7, 0.1);
             EXPECT_EQ(line.lineType, 5);
             EXPECT_TRUE(line.lighting);
             EXPECT_NEAR(ReadPolar(c).azimuth, 30, kAzimuthStep);
         }},
        {"target, new position", kTargetNew, kKrDirection,
         [] { return MakeTargetCodogram(SomeTarget(), 1, true); },
         [](const Codogram& c) {
             const TargetReport t = ReadTarget(c);
             EXPECT_EQ(t.number, 11);
             EXPECT_NEAR(t.at.azimuth, 120.5, kAzimuthStep);
             EXPECT_NEAR(t.at.distance, 812.4, kDistanceStep);
             EXPECT_TRUE(t.marked);
             EXPECT_FALSE(t.deleted);
             EXPECT_EQ(t.speedCode, 2);
             EXPECT_EQ(t.kindCode, 6);
         }},
        {"target, deletion marker", kTargetOther, kKrDirection,
         [] {
             TargetFields t = SomeTarget();
             // With the deletion sentinels as position, ReadTarget reports deleted while keeping
             // the target number 11.
             t.azimuth = kDeletedAzimuth;
             t.distance = kDeletedDistance;
             return MakeTargetCodogram(t, 1, false);
         },
         [](const Codogram& c) {
             EXPECT_TRUE(ReadTarget(c).deleted);
             EXPECT_EQ(ReadTarget(c).number, 11);
         }},
        {"end-of-cycle marker", kEndOfCycle, kKrDirection,
         [] { return MakeMarkerCodogram(kEndOfCycle, 1); }, [](const Codogram&) {}},
        {"mode-4 marker", kMode4Marker, kKrDirection,
         [] { return MakeMarkerCodogram(kMode4Marker, 1); }, [](const Codogram&) {}},
        {"mode-3 marker", kMode3Marker, kKrDirection,
         [] { return MakeMarkerCodogram(kMode3Marker, 1); }, [](const Codogram&) {}},
        {"zone display marker", kZoneDisplay, kKrDirection,
         [] { return MakeMarkerCodogram(kZoneDisplay, 1); }, [](const Codogram&) {}},
        {"zone outline start", kZoneStart, kKrDirection,
         [] {
             // The zone start marker also carries a position written after the marker itself,
             // which must read back as well.
             Codogram c = MakeMarkerCodogram(kZoneStart, 1);
             WritePosition(c, 10, 250, kPolarForm);
             return c;
         },
         [](const Codogram& c) { EXPECT_NEAR(ReadPolar(c).distance, 250, kDistanceStep); }},
        {"zone outline end", kZoneEnd, kKrDirection,
         [] {
             Codogram c = MakeMarkerCodogram(kZoneEnd, 1);
             WritePosition(c, 359, 2, kPolarForm);
             return c;
         },
         [](const Codogram& c) { EXPECT_NEAR(ReadPolar(c).azimuth, 359, kAzimuthStep); }},
    };
    // Indexed directly by kind 0–13. Each row marks its kind, and afterwards every kind from 1 to
    // 13 must have been covered at least once.
    std::array<bool, 14> seen{};
    for (const RoundTrip& trip : trips) {
        SCOPED_TRACE(trip.name);
        const Codogram written = trip.write();
        const Codogram read = Carry(written, trip.direction);
        EXPECT_TRUE(IsWellFormed(read));
        EXPECT_EQ(GetKind(read), trip.kind);
        // All four words must match bit for bit, not just the fields that the row's checker reads.
        for (int w = 0; w < 4; ++w) EXPECT_EQ(read.bits(w), written.bits(w)) << "word " << w;
        trip.read(read);
        seen[trip.kind] = true;
    }
    for (int kind = 1; kind <= 13; ++kind) EXPECT_TRUE(seen[kind]) << "kind " << kind;
}

}  // namespace
}  // namespace kr
