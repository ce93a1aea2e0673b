/*
 * Checks the wire block format and its reassembly. Each block is a 4-byte little-endian length
 * followed by the payload; text blocks count their trailing NUL, and a codogram payload is a
 * 20-byte heading plus four 26-byte word fields. BlockFramer accepts the stream in slices of any
 * size and queues whole payloads to be taken in order. It has a length limit, and once a header
 * exceeds it, the framer fails and takes no further input. The tick texts built for each cycle are
 * checked too.
 */
#include "wire/block_framer.h"

#include <gtest/gtest.h>

#include "wire/protocol.h"
#include "wire/tick_texts.h"

namespace kr {
namespace {

// Builds a byte array from small integers, each converted to a char, so values above 127 become
// negative chars.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) bytes.append(char(v));
    return bytes;
}

TEST(ProtocolTest, HelloAndRejectionBlocksAreExact) {
    const QByteArray hello = EncodeTextBlock(kKrHello);
    EXPECT_EQ(hello.left(4), Bytes({25, 0, 0, 0}));
    // The 24-character greeting plus its NUL gives the length 25.
    EXPECT_EQ(hello.mid(4), QByteArray("KR protocol 1.2, hello!\n", 25));
    EXPECT_EQ(EncodeTextBlock(kRejection).left(4), Bytes({43, 0, 0, 0}));
    // 300 = 1 × 256 + 44, hence the low byte first.
    EXPECT_EQ(EncodeBlock(QByteArray(300, 'x')).left(4), Bytes({44, 1, 0, 0}));
}

TEST(ProtocolTest, CodogramBlockLayoutAndRoundTrip) {
    Codogram c = MakeMarkerCodogram(kEndOfCycle, 4);
    c.at(3, 23) = '1';
    const QByteArray block = EncodeCodogramBlock(c);
    // 124 = 20 for the heading + 4 × 26 for the word fields.
    ASSERT_EQ(block.size(), 4 + 124);
    EXPECT_EQ(block.left(4), Bytes({124, 0, 0, 0}));
    const QByteArray payload = block.mid(4);
    EXPECT_EQ(payload.left(20), QByteArray("KR to RM codogram:\n", 20));
    for (int w = 0; w < 4; ++w) {
        const QByteArray field = payload.mid(20 + 26 * w, 26);
        EXPECT_EQ(field.left(24), QByteArray(c.bits(w).data(), 24));
        // Each field holds the 24 '0'/'1' characters followed by two NULs.
        EXPECT_EQ(field.mid(24), QByteArray(2, '\0'));
    }
    // An RM's block decodes with tag 2 (the session tags it with the sender afterwards).
    const auto back = DecodeCodogramPayload(EncodeCodogramPayload(c, kRmDirection));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->words, c.words);
    EXPECT_EQ(back->rm, 2);
    // The wrong direction, or a payload too short for four words, is not a codogram.
    EXPECT_FALSE(DecodeCodogramPayload(payload));
    EXPECT_FALSE(DecodeCodogramPayload(EncodeCodogramPayload(c, kRmDirection).left(123)));
}

// Feeding one byte at a time succeeds every time, and the payload appears only after the last
// byte. Once it is taken, the framer is between blocks.
TEST(BlockFramerTest, ReassemblesBlocksFedByteByByte) {
    const QByteArray payload = EncodeCodogramPayload(Codogram(), kRmDirection);
    const QByteArray stream = EncodeBlock(payload);
    BlockFramer framer;
    for (int i = 0; i < stream.size(); ++i) {
        EXPECT_FALSE(framer.hasPayload());
        ASSERT_TRUE(framer.feed(stream.constData() + i, 1));
    }
    ASSERT_TRUE(framer.hasPayload());
    EXPECT_EQ(framer.takePayload(), payload);
    EXPECT_FALSE(framer.inBlock());
}

TEST(BlockFramerTest, SeveralBlocksInOneFeedAndEmptyBlocks) {
    const QByteArray stream = EncodeTextBlock("one") + EncodeBlock(QByteArray()) +
                              EncodeTextBlock("three") + EncodeTextBlock("fo");
    BlockFramer framer;
    // All but the last two bytes: three whole payloads are queued while the fourth block is still
    // open.
    ASSERT_TRUE(framer.feed(stream.left(stream.size() - 2)));
    EXPECT_EQ(framer.takePayload(), QByteArray("one", 4));
    // A zero-length block still yields an entry, which is an empty payload.
    EXPECT_EQ(framer.takePayload(), QByteArray());
    EXPECT_EQ(framer.takePayload(), QByteArray("three", 6));
    EXPECT_FALSE(framer.hasPayload());
    EXPECT_TRUE(framer.inBlock());
    ASSERT_TRUE(framer.feed(stream.right(2)));
    EXPECT_EQ(framer.takePayload(), QByteArray("fo", 3));
}

// With a 4096-byte limit, a payload of exactly 4096 bytes is accepted. A header of 0x7FFFFFFF
// exceeds the limit, so the feed fails and the framer keeps that length in rejectedLength.
TEST(BlockFramerTest, OversizedHeaderFailsWithoutAllocating) {
    BlockFramer framer(4096);
    EXPECT_TRUE(framer.feed(EncodeBlock(QByteArray(4096, 'a'))));
    EXPECT_TRUE(framer.hasPayload());
    EXPECT_FALSE(framer.feed(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 'x'})));
    EXPECT_TRUE(framer.failed());
    EXPECT_EQ(framer.rejectedLength(), 0x7FFFFFFFu);
    EXPECT_FALSE(framer.feed(EncodeTextBlock("later")));  // nothing after the failure counts
    // The payload queued before the failure can still be taken once, after which none is left.
    framer.takePayload();
    EXPECT_FALSE(framer.hasPayload());
}

TEST(TickTextsTest, UptimeTextCountsHoursPastAByte) {
    using T = TextChars;
    // 3725 s = 1 h 2 min 5 s, and the digits 1, 2 and 5 appear at positions 5, 7 and 9.
    EXPECT_EQ(UptimeText(3725), (T{10, 10, 10, 10, 10, 1, 10, 2, 10, 5}));
    // 200 hours, 0 minutes, 59 seconds: hours are not cut to a signed byte.
    EXPECT_EQ(UptimeText(200 * 3600 + 59), (T{10, 10, 10, 2, 10, 10, 10, 10, 5, 9}));
    EXPECT_EQ(UptimeText(0), (T{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
}

TEST(TickTextsTest, StationsTextAndTheFiveTexts) {
    EXPECT_EQ(StationsText({true, false, false, true, false}),
              (TextChars{0x0F, 0x20, 0x17, 0x20, 1, 66, 67, 4, 69, 0x20}));
    // For RM 3 with zero uptime, MakeTickTexts yields five kText codograms. Their values in word 0
    // bits 0–4 are 11 to 15 in order, and each is tagged with rm 3.
    const auto texts = MakeTickTexts(3, 0, {});
    ASSERT_EQ(texts.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetKind(texts[i]), kText);
        EXPECT_EQ(ReadField(texts[i], 0, 0, 4), uint32_t(11 + i));
        EXPECT_EQ(texts[i].rm, 3);
    }
}

}  // namespace
}  // namespace kr
