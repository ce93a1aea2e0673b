/*
 * Turns codograms, block payloads and SYS answers into one-line text for an operator.
 * DescribePayload tries to decode a payload as a codogram, first in the KR direction and then in
 * the RM direction, and otherwise shows it as escaped text. DescribeCodogram names the kind
 * through KindName and appends what Details reads from fixed word and character positions, using
 * ReadField and the polar and Cartesian readers. Point and text characters share one slot table: a
 * point uses its first five entries, a text all ten.
 */
#include "tools/rm_sim/decoder.h"

#include <QStringList>

#include "kr/net/protocol.h"
#include "tools/rm_sim/codogram_args.h"

using kr::Codogram;
using kr::ReadField;

namespace rmsim {
namespace {

// The five characters of a point codogram and the ten of a text codogram, by slot.
constexpr int kCharSlots[10][2] = {{1, 0}, {2, 0},  {3, 0}, {3, 8},  {3, 16},
                                   {1, 8}, {1, 16}, {2, 8}, {2, 16}, {0, 16}};

// Each slot gives a word and a first character, and the 8-bit field from that character to
// character+7 becomes one byte, in table order. count must not exceed 10, the size of the table.
QByteArray Chars(const Codogram& c, int count) {
    QByteArray chars;
    for (int i = 0; i < count; ++i) {
        chars.append(char(ReadField(c, kCharSlots[i][0], kCharSlots[i][1], kCharSlots[i][1] + 7)));
    }
    return chars;
}

// Bytes are printed as unsigned decimals, so 0xE9 shows as 233 rather than a negative number. An
// empty array gives an empty string.
QString Codes(const QByteArray& chars) {
    QStringList codes;
    for (char ch : chars) codes << QString::number(uint8_t(ch));
    return codes.join(QLatin1Char(' '));
}

// Azimuth is printed with two decimals and distance with one, e.g. "az 350.00 deg, d 100.0".
QString PolarText(const Codogram& c) {
    const Polar p = ReadPolar(c);
    return QStringLiteral("az %1 deg, d %2").arg(p.azimuth, 0, 'f', 2).arg(p.distance, 0, 'f', 1);
}

// Word 0 char 5 chooses the form of a point position.
QString PositionText(const Codogram& c) {
    if (c.isSet(0, 5)) return QStringLiteral("polar ") + PolarText(c);
    const Cartesian p = ReadCartesian(c);
    return QStringLiteral("x %1, y %2").arg(p.x, 0, 'f', 1).arg(p.y, 0, 'f', 1);
}

// RM n counts as addressed when word 0 character 4+n is set, so characters 5-9 stand for RMs 1-5.
// For example, characters 5 and 8 set give "1,4".
QString Addressed(const Codogram& c) {
    QStringList rms;
    for (int rm = 1; rm <= 5; ++rm) {
        if (c.isSet(0, 4 + rm)) rms << QString::number(rm);
    }
    return rms.isEmpty() ? QStringLiteral("none") : rms.join(QLatin1Char(','));
}

// Kinds without a case give an empty string, and DescribeCodogram then leaves out the colon and
// the details.
QString Details(const Codogram& c, int kind) {
    switch (kind) {
        case kr::kText: {
            const QByteArray chars = Chars(c, 10);
            return QStringLiteral("type %1, to RM %2, \"%3\" [%4]")
                .arg(ReadField(c, 0, 0, 4))
                .arg(Addressed(c), Escape(chars), Codes(chars));
        }
        case kr::kPoint: {
            const QByteArray chars = Chars(c, 5);
            // Rotation is the 5-bit field times 22.5, so a field value of 4 prints as rotation 90.
            return QStringLiteral("%1, rotation %2, large %3, flag %4, \"%5\" [%6]")
                .arg(PositionText(c))
                .arg(ReadField(c, 0, 0, 4) * 22.5)
                .arg(c.isSet(0, 6))
                .arg(c.isSet(0, 7))
                .arg(Escape(chars), Codes(chars));
        }
        case kr::kLine:
            return QStringLiteral("start %1, type %2, lighting %3")
                .arg(PositionText(c))
                .arg(ReadField(c, 0, 0, 4))
                .arg(c.isSet(0, 7));
        case kr::kTargetNew:
        case kr::kTargetOther:
            return QStringLiteral("number %1, %2, marked %3, speed class %4, kind code %5")
                .arg(ReadField(c, 0, 20, 23))
                .arg(PolarText(c))
                .arg(c.isSet(0, 0))
                .arg(ReadField(c, 3, 8, 10))
                .arg(ReadField(c, 2, 0, 2));
        case kr::kZoneStart:
        case kr::kZoneEnd:
            return PolarText(c);
        case kr::kSettings:
            // These fields are cut from each word's bit string rather than read as numbers, so
            // they print as the '0'/'1' characters that lie in the word.
            return QStringLiteral("station %1, mode bits %2, option A bits %3, group bits %4")
                .arg(ReadField(c, 0, 5, 8))
                .arg(QLatin1String(c.bits(1).substr(22, 2).data(), 2))
                .arg(QLatin1String(c.bits(0).substr(19, 5).data(), 5))
                .arg(QLatin1String(c.bits(3).substr(8, 4).data(), 4));
        case kr::kCommand:
            return QStringLiteral("code %1, RM %2, %3")
                .arg(ReadField(c, 0, 1, 4))
                .arg(ReadField(c, 0, 5, 8))
                .arg(PolarText(c));
        default:
            return QString();
    }
}

}  // namespace

QString KindName(int kind) {
    // Indexed by kind 0-13. Any other value, negative or above 13, falls back to "unknown".
    static const char* const kNames[] = {
        "unknown",
        "settings",
        "command",
        "point",
        "text",
        "line",
        "target (new)",
        "target",
        "end-of-cycle marker",
        "mode-4 marker",
        "mode-3 marker",
        "zone display marker",
        "zone start point",
        "zone end point",
    };
    return QLatin1String(kind >= 0 && kind <= 13 ? kNames[kind] : kNames[0]);
}

QString DescribeCodogram(const Codogram& c, bool rawBits) {
    const int kind = kr::GetKind(c);
    QString line = QStringLiteral("codogram %1 (kind %2)").arg(KindName(kind)).arg(kind);
    const QString details = Details(c, kind);
    if (!details.isEmpty()) line += QStringLiteral(": ") + details;
    if (rawBits) {
        // With rawBits, four more lines follow, one per word, each kWordBits characters of that
        // word's bit string.
        for (int w = 0; w < 4; ++w) {
            line += QStringLiteral("\n  word %1: %2")
                        .arg(w)
                        .arg(QLatin1String(c.bits(w).data(), kr::kWordBits));
        }
    }
    return line;
}

QString DescribePayload(const QByteArray& payload, bool rawBits) {
    // The KR direction is tried before the RM direction, and the first successful decode wins. A
    // payload that decodes in neither direction is shown as escaped text with its byte count.
    for (const char* direction : {kr::kKrDirection, kr::kRmDirection}) {
        if (auto c = kr::DecodeCodogramPayload(payload, direction)) {
            return DescribeCodogram(*c, rawBits);
        }
    }
    return QStringLiteral("text \"%1\" (%2 bytes)").arg(Escape(payload)).arg(payload.size());
}

QString DescribeSysAnswer(const QByteArray& answer) {
    QStringList rms;
    // Only the first five bytes count, and only a byte equal to 1 marks an RM as present. A
    // shorter answer is read as far as it goes, so bytes 1,0,0,1,0 give "connected RMs: 1 4".
    for (int i = 0; i < answer.size() && i < 5; ++i) {
        if (answer[i] == 1) rms << QString::number(i + 1);
    }
    return QStringLiteral("connected RMs: %1")
        .arg(rms.isEmpty() ? QStringLiteral("none") : rms.join(QLatin1Char(' ')));
}

// Backslash and double quote are escaped so the result can sit inside the quotes that Details and
// DescribePayload put around it. Newline is checked before the printable range. Any other byte
// outside 0x20-0x7E becomes two lowercase hex digits, e.g. byte 7 gives \x07.
QString Escape(const QByteArray& bytes) {
    QString text;
    for (char ch : bytes) {
        const auto byte = uint8_t(ch);
        if (ch == '\n') {
            text += QStringLiteral("\\n");
        } else if (ch == '\\' || ch == '"') {
            text += QLatin1Char('\\');
            text += QLatin1Char(ch);
        } else if (byte >= 0x20 && byte < 0x7F) {
            text += QLatin1Char(ch);
        } else {
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
    }
    return text;
}

}  // namespace rmsim
