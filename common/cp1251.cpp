/*
 * Converts between Windows-1251 bytes and QString one unit at a time. ASCII passes through
 * unchanged, bytes 0xC0..0xFF map by arithmetic onto one contiguous Cyrillic block, and bytes
 * 0x80..0xBF go through the kHighHalf table in both directions. SplitLines then cuts decoded text
 * on any kind of line end; ReadTextLines in common/files.cpp chains the decoder and SplitLines.
 */
#include "common/cp1251.h"

#include <QStringList>
#include <array>

namespace common {
namespace {

// Unicode code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

QString DecodeCp1251(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.append(QChar(b));
        } else if (b >= 0xC0) {
            // Example: byte 0xC5 gives 0x0410 + 5 = U+0415.
            out.append(QChar(char16_t(0x0410 + (b - 0xC0))));  // А..я are contiguous
        } else {
            // Only bytes 0x80..0xBF reach here, giving table indices 0..63.
            out.append(QChar(kHighHalf[b - 0x80]));
        }
    }
    return out;
}

QByteArray EncodeCp1251(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (u >= 0x0410 && u <= 0x044F) {
            // Inverse of the decoder's arithmetic: U+0415 gives 0xC0 + 5 = 0xC5.
            out.append(char(0xC0 + (u - 0x0410)));
        } else {
            // Each UTF-16 unit is looked up on its own, so a character outside the BMP becomes two
            // '?'. U+FFFD is excluded from the search, so it also encodes as '?'.
            char found = '?';
            for (size_t i = 0; i < kHighHalf.size(); ++i) {
                if (kHighHalf[i] == u && u != 0xFFFD) {
                    found = char(0x80 + i);
                    break;
                }
            }
            out.append(found);
        }
    }
    return out;
}

QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one line end: the LF is skipped so that it does not
        // close an extra empty line. Example: "a\r\nb\n" gives "a" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Keeps a last line that has no line end. A trailing line end leaves start == n, so no empty
    // line is added.
    if (start < n) lines.append(text.mid(start));
    return lines;
}

}  // namespace common
