// rm-sim's codogram builders and decoder: what an operator types is what goes on the wire.
#include <gtest/gtest.h>

#include "kr/net/protocol.h"
#include "tools/rm_sim/codogram_args.h"
#include "tools/rm_sim/decoder.h"

namespace rmsim {
namespace {

QStringList Split(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

// BuildSettings must put every key at a fixed place in words 0 to 3; bits(w) gives word w as a
// 24-character bit string, so each substring check pins one field's exact columns.
TEST(CodogramArgsTest, SettingsFieldsLandInTheirPlaces) {
    QString error;
    const kr::Codogram c =
        BuildSettings(Split("mode=3,optionA=2,optionB=2,optionC=1,group=5,station=3,range=400,"
                            "sector=45,w0c16=1"),
                      &error);
    // ASSERT rather than EXPECT: on a parse error the builder returns an empty codogram, and the
    // bit checks below would fail only as noise.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(kr::GetKind(c), kr::kSettings);
    EXPECT_EQ(c.bits(1).substr(22, 2), "01");
    EXPECT_EQ(c.bits(0).substr(19, 5), "00100");
    EXPECT_EQ(c.bits(2).substr(0, 2), "10");
    EXPECT_EQ(c.bits(3).substr(4, 4), "0100");
    EXPECT_EQ(c.bits(3).substr(8, 4), "1100");
    EXPECT_EQ(kr::ReadField(c, 0, 5, 8), 3u);
    EXPECT_EQ(c.bits(1).substr(3, 5), "00100");
    EXPECT_EQ(c.bits(2).substr(3, 5), "00010");
    // "w0c16=1" sets a single raw bit, word 0 column 16, next to the named fields without
    // disturbing them.
    EXPECT_TRUE(c.isSet(0, 16));
    // The finished codogram must also pass the protocol's own well-formedness check, not just hold
    // the right bits.
    EXPECT_TRUE(kr::IsWellFormed(c));
}

// Each input is refused for a different reason: a value out of range, an unknown key, column 24
// (words hold columns 0 to 23), a raw bit value other than 0 or 1, and a key with no "=". Every
// refusal must leave an error and an empty codogram.
TEST(CodogramArgsTest, BadArgumentsAreReportedAndBuildNothing) {
    for (const char* bad :
         {"mode=2", "optionA=7", "colour=red", "station=16", "w0c24=1", "w1c3=2", "mode"}) {
        QString error;
        const kr::Codogram c = BuildSettings(Split(bad), &error);
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_EQ(c, kr::Codogram()) << bad;
    }
    QString error;
    // An unknown command name must appear in the error text so the operator can see which word was
    // wrong.
    BuildCommand(QStringLiteral("fly"), {}, &error);
    EXPECT_TRUE(error.contains(QLatin1String("fly")));
}

TEST(CodogramArgsTest, RawCommandFieldsAndPositionRoundTrip) {
    QString error;
    const kr::Codogram c = BuildCommand(
        QStringLiteral("raw"), Split("code=8,rm=3,w1c4=1,mode=4,az=90,d=100,number=105"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(kr::GetKind(c), kr::kCommand);
    EXPECT_EQ(kr::ReadField(c, 0, 1, 4), 8u);
    EXPECT_EQ(kr::ReadField(c, 0, 5, 8), 3u);
    EXPECT_TRUE(c.isSet(1, 4));
    EXPECT_EQ(c.bits(1).substr(22, 2), "11");
    // The distance is stored in 0.2 steps in the 13 bits 9 to 21 of word 1: 100 / 0.2 = 500.
    EXPECT_EQ(kr::ReadField(c, 1, 9, 21), 500u);
    EXPECT_EQ(kr::ReadField(c, 2, 9, 20), 1025u);  // round(90 / 0.0878333...)
    // 105: digits 5, 0 (sent as 10), 1, then zeros, least significant first.
    EXPECT_EQ(kr::ReadField(c, 3, 4, 7), 5u);
    EXPECT_EQ(kr::ReadField(c, 3, 0, 3), 10u);
    EXPECT_EQ(kr::ReadField(c, 3, 8, 11), 1u);
    EXPECT_EQ(kr::ReadField(c, 3, 20, 23), 10u);
    const Polar p = ReadPolar(c);
    // 1025 steps × 0.0878333 is about 90.03 degrees, within the 0.05 tolerance. The distance comes
    // back exactly because 100 is a whole number of 0.2 steps.
    EXPECT_NEAR(p.azimuth, 90.0, 0.05);
    EXPECT_NEAR(p.distance, 100.0, 1e-9);

    // Only the polar fields are written into an empty codogram, to see what happens past the
    // fields' limits.
    kr::Codogram far;
    WritePolar(far, 359.99, 2000);
    // 2000 / 0.2 = 10000 does not fit 13 bits, so the field holds its maximum of 8191. Likewise
    // 359.99 / 0.0878333 ≈ 4099 is held at the 12-bit maximum of 4095, not wrapped to 3.
    EXPECT_EQ(kr::ReadField(far, 1, 9, 21), 8191u);
    EXPECT_EQ(kr::ReadField(far, 2, 9, 20), 4095u);
}

TEST(DecoderTest, DescribesKindsTextsPositionsAndSysAnswers) {
    // The last byte, 1, is not printable and must be shown escaped as \x01.
    const std::array<uint8_t, 10> chars = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', ' ', 1};
    const QString text = DescribeCodogram(kr::MakeTextCodogram(12, chars, 3));
    EXPECT_TRUE(text.contains(QLatin1String("text"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("type 12, to RM 3, \"ABCDEFGH \\x01\"")))
        << text.toStdString();

    kr::Codogram point;
    kr::SetKind(point, kr::kPoint);
    point.set(0, 5);
    // 45 / 0.0878333 ≈ 512.3 rounds to 512 steps, and 512 × 0.0878333 reads back as 44.97. That is
    // why the expected text says 44.97 rather than 45.
    WritePolar(point, 45, 50);
    // With `true` the description also lists the raw words. Word 3 is all zeros because nothing
    // was written there.
    const QString described = DescribePayload(kr::EncodeCodogramPayload(point), true);
    EXPECT_TRUE(described.contains(QLatin1String("polar az 44.97 deg, d 50.0")))
        << described.toStdString();
    EXPECT_TRUE(described.contains(QLatin1String("word 3: 000000000000000000000000")));

    EXPECT_EQ(DescribeCodogram(kr::MakeMarkerCodogram(kr::kEndOfCycle, 1)),
              QStringLiteral("codogram end-of-cycle marker (kind 8)"));
    // The 13 bytes include the string's terminating NUL, which the text form shows as \x00.
    EXPECT_EQ(DescribePayload(QByteArray("SYNC 1 2 3 4", 13)),
              QStringLiteral("text \"SYNC 1 2 3 4\\x00\" (13 bytes)"));
    // One byte per RM: the first and fourth bytes are nonzero, so RMs 1 and 4 are listed. All zero
    // bytes give "none".
    EXPECT_EQ(DescribeSysAnswer(QByteArray("\x01\x00\x00\x01\x00", 5)),
              QStringLiteral("connected RMs: 1 4"));
    EXPECT_EQ(DescribeSysAnswer(QByteArray(5, '\0')), QStringLiteral("connected RMs: none"));
}

}  // namespace
}  // namespace rmsim
