/*
 * Frames payloads as blocks with a little-endian length header, and lays out the codogram, text
 * and RM hello payloads. A codogram payload is zero-filled, starts with the direction text and
 * holds the four words from kDirectionField on, kWordField bytes apart.
 */
#include "wire/protocol.h"

#include <cstring>

namespace kr {

QByteArray EncodeBlock(const QByteArray& payload) {
    const auto length = static_cast<uint32_t>(payload.size());
    QByteArray block;
    block.reserve(kBlockHeaderBytes + payload.size());
    // A 300-byte payload gives header bytes 2C 01 00 00, lowest byte first.
    for (int i = 0; i < kBlockHeaderBytes; ++i) block.append(char((length >> (8 * i)) & 0xFF));
    block.append(payload);
    return block;
}

QByteArray EncodeTextBlock(const QByteArray& text) {
    QByteArray payload = text;
    payload.append('\0');
    return EncodeBlock(payload);
}

QByteArray EncodeCodogramPayload(const Codogram& c, const char* direction) {
    QByteArray payload(kCodogramPayload, '\0');
    // Only the direction's characters and the 24 bit characters of each word are copied; the
    // terminating NULs come from the zero fill.
    std::memcpy(payload.data(), direction, std::strlen(direction));
    for (int w = 0; w < 4; ++w) {
        char* field = payload.data() + kDirectionField + w * kWordField;
        std::memcpy(field, c.words[w].data(), kWordBits);
    }
    return payload;
}

QByteArray EncodeCodogramBlock(const Codogram& c, const char* direction) {
    return EncodeBlock(EncodeCodogramPayload(c, direction));
}

QByteArray PayloadText(const QByteArray& payload) {
    const qsizetype end = payload.indexOf('\0');
    return end < 0 ? payload : payload.left(end);
}

std::optional<Codogram> DecodeCodogramPayload(const QByteArray& payload, const char* direction) {
    // The direction line and its NUL, compared in place: a tick carries a thousand of these.
    if (payload.size() < kCodogramPayload ||
        std::memcmp(payload.constData(), direction, std::strlen(direction) + 1) != 0) {
        return std::nullopt;
    }
    Codogram c;
    // All 26 bytes of each word field are copied, so the word's NUL and filler bytes are whatever
    // the payload holds.
    for (int w = 0; w < 4; ++w) {
        std::memcpy(c.words[w].data(), payload.constData() + kDirectionField + w * kWordField,
                    kWordField);
    }
    return c;
}

QByteArray MakeRmHello(int rm) {
    QByteArray payload(kRmHello);
    // RM 3 appends '3', and the NUL closes the text.
    payload.append(char('0' + rm));
    payload.append('\0');
    return payload;
}

QString SocketErrorText(const char* what, int error) {
    return QStringLiteral("%1\nGetLastError:%2").arg(QString::fromLatin1(what)).arg(error);
}

}  // namespace kr
