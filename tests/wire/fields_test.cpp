/*
 * Tests the builders that turn physical values into codogram fields: rounding half away from zero,
 * points in polar and Cartesian form, lines and targets. Values become whole field units, are
 * capped at the field's maximum and are written as 0 when negative. The test then reads them back
 * through ReadField and the Read helpers.
 */
#include "wire/fields.h"

#include <gtest/gtest.h>

namespace kr {
namespace {

// Gives value as width binary digits, most significant first, which is the order fields appear in
// within bits(); for example code(5, 4) is "0101".
std::string code(uint32_t value, int width) {
    std::string s(width, '0');
    for (int i = width - 1; i >= 0; --i, value >>= 1) s[i] = (value & 1) ? '1' : '0';
    return s;
}

TEST(Fields, RoundingIsHalfAwayFromZero) {
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(2.49), 2);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(-2.49), -2);
    EXPECT_EQ(RoundHalfAway(0.0), 0);
    // Huge inputs are clamped before conversion, so 1e300 gives the same result as 1e19.
    EXPECT_EQ(RoundHalfAway(1e300), RoundHalfAway(1e19));  // clamped, no overflow
}

TEST(Fields, GeneratePointExample) {
    const Codogram c = MakePointCodogram(90, 100, {}, 1, 45, false, false, kPolarForm);
    EXPECT_EQ(GetKind(c), kPoint);
    EXPECT_EQ(c.bits(0).substr(0, 5), "00010");
    EXPECT_EQ(c.at(0, 5), '1');
    EXPECT_EQ(c.bits(1).substr(9, 13), code(500, 13));
    EXPECT_EQ(c.bits(2).substr(9, 12), code(1025, 12));
    EXPECT_EQ(c.rm, 1);
    // Only the address bit for RM 1, which is word 0 bit 5, is set among the five address bits.
    for (int rm = 1; rm <= 5; ++rm) EXPECT_EQ(c.at(0, 4 + rm), rm == 1 ? '1' : '0') << rm;
}

TEST(Fields, PolarValuesAreCappedAndReadBack) {
    const Codogram c = MakePointCodogram(359.99, 2000, {}, 2, 0, false, false, kPolarForm);
    // 359.99 and 2000 exceed the 13-bit and 12-bit fields, so they are capped at 8191 and 4095.
    EXPECT_EQ(ReadField(c, 1, 9, 21), 8191u);
    EXPECT_EQ(ReadField(c, 2, 9, 20), 4095u);

    const Codogram p = MakePointCodogram(123.4, 567.8, {}, 2, 0, false, false, kPolarForm);
    // Reading back gives the written value to within half a step, which is the largest error
    // rounding can cause.
    EXPECT_NEAR(ReadPolar(p).azimuth, 123.4, kAzimuthStep / 2);
    EXPECT_NEAR(ReadPolar(p).distance, 567.8, kDistanceStep / 2);

    const Codogram n = MakePointCodogram(-5, -1, {}, 2, -30, false, false, kPolarForm);
    EXPECT_EQ(ReadField(n, 1, 9, 21), 0u);  // negative values are outside every field
    EXPECT_EQ(ReadField(n, 0, 0, 4), 0u);
}

TEST(Fields, CartesianPointFlagsAndCharacters) {
    // Form 1 is not polar, so word 0 bit 5 stays '0'. An x of 3276.6 is capped at 16383 in the
    // 14-bit field at word 2 bits 8–21. The two flags go to word 0 bits 6 and 7, and the five
    // characters read back unchanged.
    const Codogram c =
        MakePointCodogram(3276.6, 10.2, {'A', 'B', 'C', 'D', 'E'}, 4, 360, true, true, 1);
    EXPECT_EQ(c.at(0, 5), '0');
    EXPECT_EQ(ReadField(c, 2, 8, 21), 16383u);
    EXPECT_EQ(ReadField(c, 1, 8, 21), 51u);
    EXPECT_EQ(c.at(0, 6), '1');
    EXPECT_EQ(c.at(0, 7), '1');
    EXPECT_EQ(ReadField(c, 0, 0, 4), 16u);
    const std::array<uint8_t, 5> chars{'A', 'B', 'C', 'D', 'E'};
    EXPECT_EQ(ReadPointChars(c), chars);
    EXPECT_NEAR(ReadCartesian(c).y, 10.2, 1e-9);
}

TEST(Fields, LineAt180HasNegativeCosine) {
    // The 180° line has its cosine sign bit, word 3 bit 0, set, while its sine magnitude rounds to
    // 0. Its length of 100 is split into a coarse part in 6.4 units and a fine remainder in 0.1
    // units.
    const Codogram c = MakeLineCodogram(0, 0, 180, 100, 3, 5, true, kPolarForm);
    EXPECT_EQ(GetKind(c), kLine);
    EXPECT_EQ(ReadField(c, 3, 1, 7), 127u);   // k
    EXPECT_EQ(ReadField(c, 3, 20, 23), 15u);  // f, capped
    EXPECT_EQ(c.at(3, 0), '1');
    EXPECT_EQ(ReadField(c, 3, 9, 19), 0u);  // |sin| ~ 0
    EXPECT_EQ(ReadField(c, 1, 0, 7), 15u);  // L1 = 100 / 6.4
    EXPECT_EQ(ReadField(c, 2, 0, 5), 40u);  // L2 = (100 - 96) / 0.1
    EXPECT_EQ(ReadField(c, 0, 0, 4), 5u);
    EXPECT_EQ(c.at(0, 7), '1');
}

TEST(Fields, LineAt270HasNegativeSine) {
    // At 270° the sine sign bit, word 3 bit 8, is set. A length of 6.4 is exactly one coarse unit,
    // which leaves a fine remainder of 0.
    const Codogram c = MakeLineCodogram(0, 0, 270, 6.4, 3, 0, false, kPolarForm);
    EXPECT_EQ(c.at(3, 8), '1');
    EXPECT_EQ(ReadField(c, 3, 9, 19), 2047u);  // 2048 capped
    EXPECT_EQ(ReadField(c, 1, 0, 7), 1u);
    EXPECT_EQ(ReadField(c, 2, 0, 5), 0u);
}

TEST(Fields, TargetCodogram) {
    // A new-position target sets word 0 bit 0 to '1' and bit 1 to '0', keeps its number 13 in word
    // 0 bits 20–23 and its kind code 5 in word 2 bits 0–2. The same fields built with fresh =
    // false give kTargetOther instead.
    TargetFields t;
    t.azimuth = 45;
    t.distance = 300;
    t.marked = true;
    t.number = 13;
    t.speedClass = 6.4;
    t.kindCode = 5;
    const Codogram fresh = MakeTargetCodogram(t, 2, true);
    EXPECT_EQ(GetKind(fresh), kTargetNew);
    EXPECT_EQ(fresh.at(0, 0), '1');
    EXPECT_EQ(fresh.at(0, 1), '0');
    EXPECT_EQ(ReadField(fresh, 0, 20, 23), 13u);
    EXPECT_EQ(ReadField(fresh, 3, 8, 10), 4u);
    EXPECT_EQ(ReadField(fresh, 2, 0, 2), 5u);
    EXPECT_NEAR(ReadPolar(fresh).distance, 300, 1e-9);
    EXPECT_EQ(GetKind(MakeTargetCodogram(t, 2, false)), kTargetOther);
}

}  // namespace
}  // namespace kr
