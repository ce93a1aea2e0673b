/*
 * Tests the codogram record itself: four word fields of 26 characters, each holding 24 '0'/'1'
 * bits and then NULs, plus an rm tag that defaults to 2. SetKind writes a group code into word 0
 * and, for some kinds, a 3-bit sub-code at the start of word 1. GetKind reads both back and gives
 * 0 when the combination is unknown. Well-formedness, the text and marker builders, and bounded
 * field writes are checked bit by bit.
 */
#include "wire/codogram.h"

#include <gtest/gtest.h>

#include <string>

namespace kr {
namespace {

TEST(CodogramTest, FreshRecordIsAllZeroWithTagTwoAndNoKind) {
    const Codogram c;
    for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(c.bits(w), std::string(24, '0'));
        EXPECT_EQ(c.words[w][24], '\0');
        EXPECT_EQ(c.words[w][25], '\0');
    }
    EXPECT_EQ(c.rm, 2);
    EXPECT_EQ(GetKind(c), 0);
    EXPECT_TRUE(IsWellFormed(c));
}

TEST(CodogramTest, SetKindWritesGroupAndSubCode) {
    Codogram marker;
    SetKind(marker, kEndOfCycle);
    // The end-of-cycle marker puts 11111 in word 0 bits 10–14 and the sub-code 010 in word 1 bits
    // 0–2.
    EXPECT_EQ(marker.bits(0).substr(10, 5), "11111");
    EXPECT_EQ(marker.bits(1).substr(0, 3), "010");

    Codogram point;
    point.at(1, 0) = '1';  // word 1 is left alone for kinds 1-6
    SetKind(point, kPoint);
    EXPECT_EQ(point.bits(0), "000000000010011000000000");
    EXPECT_EQ(point.bits(1).substr(0, 3), "100");
}

TEST(CodogramTest, EveryKindReadsBackAndOutOfRangeKindsChangeNothing) {
    for (int kind = 1; kind <= 13; ++kind) {
        Codogram c;
        SetKind(c, kind);
        EXPECT_EQ(GetKind(c), kind) << kind;
    }
    // Kinds 0, 14 and −1 leave the record equal to a fresh one.
    for (int kind : {0, 14, -1}) {
        Codogram c;
        SetKind(c, kind);
        EXPECT_EQ(c, Codogram()) << kind;
    }
    Codogram unknownSub;
    SetKind(unknownSub, kTargetOther);
    unknownSub.at(1, 0) = '1';
    unknownSub.at(1, 1) = '1';
    unknownSub.at(1, 2) = '1';  // "111" is no sub-code
    // The group code matches, but an unknown sub-code makes GetKind report 0.
    EXPECT_EQ(GetKind(unknownSub), 0);
}

TEST(CodogramTest, WellFormedness) {
    Codogram shortWord;
    // A NUL at index 23 ends the word one character short.
    shortWord.words[2][23] = '\0';  // 23 characters
    EXPECT_FALSE(IsWellFormed(shortWord));

    Codogram badChar;
    badChar.at(3, 7) = '2';
    EXPECT_FALSE(IsWellFormed(badChar));

    Codogram longWord;
    longWord.words[1][24] = 'x';  // 25 characters still count
    EXPECT_TRUE(IsWellFormed(longWord));
    longWord.words[1][25] = 'y';  // no NUL in the field at all
    EXPECT_FALSE(IsWellFormed(longWord));
}

TEST(CodogramTest, TextCodogramPlacesTypeAddressAndCharacters) {
    const std::array<uint8_t, 10> chars = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', ' ', ' '};
    // Type 12 becomes 01100 in word 0 bits 0–4, and RM 3 sets the third of the five address bits
    // 5–9. The characters go in 8-bit slots across the words: character 0 in word 1 bits 0–7,
    // character 4 in word 3 bits 16–23, character 8 in word 2 bits 16–23 and character 9 in word 0
    // bits 16–23.
    const Codogram c = MakeTextCodogram(12, chars, 3);
    EXPECT_EQ(GetKind(c), kText);
    EXPECT_EQ(c.rm, 3);
    EXPECT_EQ(c.bits(0).substr(0, 5), "01100");
    EXPECT_EQ(c.bits(0).substr(5, 5), "00100");  // only RM 3's address bit
    EXPECT_EQ(c.at(0, 15), '0');
    EXPECT_EQ(c.bits(0).substr(16, 8), "00100000");  // character 9: space
    EXPECT_EQ(c.bits(1).substr(0, 8), "01000001");   // character 0: A
    EXPECT_EQ(c.bits(3).substr(16, 8), "01000101");  // character 4: E
    EXPECT_EQ(c.bits(2).substr(16, 8), "00100000");  // character 8: space
}

TEST(CodogramTest, MarkerAndFieldWriting) {
    const Codogram marker = MakeMarkerCodogram(kMode3Marker, 5);
    EXPECT_EQ(GetKind(marker), kMode3Marker);
    EXPECT_EQ(marker.rm, 5);

    Codogram c;
    // Field bounds are inclusive word positions. Bits 9–21 are 13 bits wide, so 500 fits. Bits
    // 9–20 are 12 bits wide, so 99999 is capped at 4095, and the neighbouring bits 8 and 21 stay
    // '0'.
    WriteField(c, 1, 9, 21, 500);
    EXPECT_EQ(ReadField(c, 1, 9, 21), 500u);
    WriteField(c, 2, 9, 20, 99999);  // capped at 12 bits
    EXPECT_EQ(ReadField(c, 2, 9, 20), 4095u);
    EXPECT_EQ(c.at(2, 8), '0');
    EXPECT_EQ(c.at(2, 21), '0');
}

}  // namespace
}  // namespace kr
