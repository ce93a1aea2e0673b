#include "rm/decoder.h"

#include <QRegularExpression>
#include <cmath>

#include "kr/codogram/fields.h"
#include "kr/codogram/rm_codograms.h"
#include "kr/net/protocol.h"

using kr::Codogram;
using kr::ReadField;

namespace rm {
namespace {

// The ten characters of a text codogram, by slot: word and first character.
constexpr int kTextSlots[10][2] = {{1, 0}, {2, 0},  {3, 0}, {3, 8},  {3, 16},
                                   {1, 8}, {1, 16}, {2, 8}, {2, 16}, {0, 16}};

// Point texts that KR sends: the command answers and the echoes' age marks.
constexpr uint8_t kCarriedOut = 0x17;
constexpr uint8_t kRefused = 0x0A;
constexpr uint8_t kEcho = 0x62;

// The deletion marker of a target: distance 666.0, azimuth 13.0.
constexpr double kDeletedDistance = 666.0;
constexpr double kDeletedAzimuth = 13.0;

QByteArray TextChars(const Codogram& c) {
    QByteArray chars;
    for (const auto& slot : kTextSlots) {
        chars.append(char(ReadField(c, slot[0], slot[1], slot[1] + 7)));
    }
    return chars;
}

QString Hex(uint8_t byte) {
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

QString PolarText(const kr::PolarPosition& p) {
    return QStringLiteral("az %1, d %2").arg(p.azimuth, 0, 'f', 1).arg(p.distance, 0, 'f', 1);
}

QString PolarText(const Codogram& c) {
    return PolarText(kr::ReadPolar(c));
}

// Word 0 char 5 chooses the form of a point position.
QString PositionText(const Codogram& c) {
    if (c.isSet(0, 5)) return PolarText(c);
    const kr::CartesianPosition p = kr::ReadCartesian(c);
    return QStringLiteral("x %1, y %2").arg(p.x, 0, 'f', 1).arg(p.y, 0, 'f', 1);
}

QString Addressed(const Codogram& c) {
    QStringList rms;
    for (int rm = 1; rm <= 5; ++rm) {
        if (c.isSet(0, 4 + rm)) rms << QString::number(rm);
    }
    return rms.isEmpty() ? QStringLiteral("no RM") : QStringLiteral("RM ") + rms.join(u',');
}

// Type 14: 0x0F, space, 0x17, space, then per RM 1-5 its number (connected) or the number
// plus 64 (not), then a space. Empty when the bytes do not follow that form.
QString StationsText(const QByteArray& chars) {
    if (!chars.startsWith(QByteArray("\x0F\x20\x17\x20", 4)) || chars[9] != ' ') return {};
    QStringList connected;
    for (int rm = 1; rm <= 5; ++rm) {
        const int byte = uint8_t(chars[3 + rm]);
        if (byte == rm) {
            connected << QString::number(rm);
        } else if (byte != rm + 64) {
            return {};
        }
    }
    return QStringLiteral("connected RMs: ") +
           (connected.isEmpty() ? QStringLiteral("none") : connected.join(u' '));
}

// Type 15: ten digits of hours (6), minutes (2) and seconds (2), '0' written as 10.
QString UptimeText(const QByteArray& chars) {
    QString digits;
    for (char ch : chars) {
        const int v = uint8_t(ch);
        if (v < 1 || v > 10) return {};
        digits += QChar(u'0' + v % 10);
    }
    return QStringLiteral("KR running for %1:%2:%3")
        .arg(digits.left(6).toInt())
        .arg(digits.mid(6, 2), digits.mid(8, 2));
}

QString TextDetails(const Codogram& c) {
    const int type = int(ReadField(c, 0, 0, 4));
    const QByteArray chars = TextChars(c);
    QString decoded;
    if (type == 14) decoded = StationsText(chars);
    if (type == 15) decoded = UptimeText(chars);
    if (decoded.isEmpty()) decoded = QStringLiteral("\"%1\"").arg(Escape(chars));
    return QStringLiteral("type %1 to %2: %3").arg(type).arg(Addressed(c), decoded);
}

QString EchoAge(uint8_t mark) {
    switch (mark) {
        case 0:
            return QStringLiteral("age below 4");
        case 0x0B:
            return QStringLiteral("age 4");
        case 0x13:
            return QStringLiteral("age 5-6");
        case 0x1E:
            return QStringLiteral("age 7");
        case 0x0D:
            return QStringLiteral("no owner");
        default:
            return QStringLiteral("unknown age mark");
    }
}

QString PointDetails(const Codogram& c) {
    const std::array<uint8_t, 5> chars = kr::ReadPointChars(c);
    const bool oneChar = chars[1] == 0 && chars[2] == 0 && chars[3] == 0 && chars[4] == 0;
    if (oneChar && (chars[0] == kCarriedOut || chars[0] == kRefused)) {
        return QStringLiteral("answer %1 (%2) at %3")
            .arg(chars[0] == kCarriedOut ? QStringLiteral("\"carried out\"")
                                         : QStringLiteral("\"refused\""),
                 Hex(chars[0]), PositionText(c));
    }
    if (chars[0] == kEcho && chars[2] == 0 && chars[3] == 0 && chars[4] == 0) {
        QString mark = Hex(chars[0]);
        if (chars[1]) mark += u' ' + Hex(chars[1]);
        return QStringLiteral("echo at %1, age text %2 (%3)")
            .arg(PositionText(c), mark, EchoAge(chars[1]));
    }
    const QByteArray text(reinterpret_cast<const char*>(chars.data()), int(chars.size()));
    return QStringLiteral("%1, rotation %2, large %3, flag %4, \"%5\"")
        .arg(PositionText(c))
        .arg(ReadField(c, 0, 0, 4) * 22.5)
        .arg(c.isSet(0, 6))
        .arg(c.isSet(0, 7))
        .arg(Escape(text));
}

QString TargetDetails(const Codogram& c) {
    const kr::PolarPosition p = kr::ReadPolar(c);
    const int number = int(ReadField(c, 0, 20, 23));
    if (std::fabs(p.distance - kDeletedDistance) < kr::kDistanceStep / 2 &&
        std::fabs(p.azimuth - kDeletedAzimuth) < kr::kAzimuthStep / 2) {
        return QStringLiteral("target %1 deleted (marker at %2)").arg(number).arg(PolarText(p));
    }
    return QStringLiteral("target %1 at %2%3, speed class %4, kind code %5")
        .arg(number)
        .arg(PolarText(p), c.isSet(0, 0) ? QStringLiteral(", marked") : QString())
        .arg(ReadField(c, 3, 8, 10) * 1.6)
        .arg(ReadField(c, 2, 0, 2));
}

QString SettingsDetails(const Codogram& c) {
    const kr::SettingsFields s = kr::DecodeSettings(c);
    return QStringLiteral("station %1, mode %2, a %3, b %4, c %5, group %6, scale %7, sector %8")
        .arg(s.station)
        .arg(s.mode)
        .arg(s.optionA)
        .arg(s.optionB)
        .arg(s.optionC)
        .arg(s.targetGroup)
        .arg(s.rangeScale)
        .arg(s.sectorWidth);
}

QString CommandDetails(const Codogram& c) {
    const kr::CommandFields f = kr::DecodeCommand(c);
    QStringList flags;
    const auto collect = [&](int word, int first, int last) {
        for (int ch = first; ch <= last; ++ch) {
            if (f.flag(word, ch)) flags << QStringLiteral("w%1c%2").arg(word).arg(ch);
        }
    };
    collect(0, 16, 23);
    collect(1, 0, 7);
    collect(2, 0, 7);
    collect(2, 22, 22);
    return QStringLiteral("code %1, RM field %2, mode %3, at %4, number %5, flags %6")
        .arg(f.code)
        .arg(f.rmField)
        .arg(f.mode)
        .arg(PolarText(c))
        .arg(f.number())
        .arg(flags.isEmpty() ? QStringLiteral("none") : flags.join(u' '));
}

// Heading and length back from the line fields: |cos| as k steps of 1/128 plus f of 1/2048
// (word 3 chars 1-7 and 20-23), |sin| in 1/2048 (chars 9-19), the signs in chars 0 and 8;
// the length as L1 steps of 6.4 (word 1 chars 0-7) plus L2 of 0.1 (word 2 chars 0-5).
QString LineDetails(const Codogram& c) {
    const double cosine = (c.isSet(3, 0) ? -1 : 1) *
                          (ReadField(c, 3, 1, 7) / 128.0 + ReadField(c, 3, 20, 23) / 2048.0);
    const double sine = (c.isSet(3, 8) ? -1 : 1) * (ReadField(c, 3, 9, 19) / 2048.0);
    double heading = std::atan2(sine, cosine) * 180 / M_PI;
    if (heading < 0) heading += 360;
    const double length = ReadField(c, 1, 0, 7) * 6.4 + ReadField(c, 2, 0, 5) * 0.1;
    return QStringLiteral("start %1, heading %2, length %3, type %4, lighting %5")
        .arg(PositionText(c))
        .arg(heading, 0, 'f', 1)
        .arg(length, 0, 'f', 1)
        .arg(ReadField(c, 0, 0, 4))
        .arg(c.isSet(0, 7));
}

QString Details(const Codogram& c, int kind) {
    switch (kind) {
        case kr::kSettings:
            return SettingsDetails(c);
        case kr::kCommand:
            return CommandDetails(c);
        case kr::kPoint:
            return PointDetails(c);
        case kr::kText:
            return TextDetails(c);
        case kr::kLine:
            return LineDetails(c);
        case kr::kTargetNew:
        case kr::kTargetOther:
            return TargetDetails(c);
        case kr::kZoneDisplay:
            return QStringLiteral("the zone outline follows");
        case kr::kZoneStart:
            return QStringLiteral("segment start at ") + PolarText(c);
        case kr::kZoneEnd:
            return QStringLiteral("segment end at ") + PolarText(c);
        default:
            return QString();
    }
}

std::optional<Codogram> DecodeEitherDirection(const QByteArray& payload) {
    for (const char* direction : {kr::kKrDirection, kr::kRmDirection}) {
        if (auto c = kr::DecodeCodogramPayload(payload, direction)) return c;
    }
    return std::nullopt;
}

}  // namespace

QString KindName(int kind) {
    static const char* const kNames[] = {
        "unknown",
        "settings",
        "command",
        "point",
        "text",
        "line",
        "target, new position",
        "target",
        "end-of-cycle marker",
        "mode-4 marker",
        "mode-3 marker",
        "zone display marker",
        "zone outline point",
        "zone outline point",
    };
    return QLatin1String(kind >= 0 && kind <= 13 ? kNames[kind] : kNames[0]);
}

QString DescribeCodogram(const Codogram& c, bool rawBits) {
    const int kind = kr::GetKind(c);
    QString line = QStringLiteral("%1 (kind %2)").arg(KindName(kind)).arg(kind);
    const QString details = Details(c, kind);
    if (!details.isEmpty()) line += QStringLiteral(": ") + details;
    if (rawBits) {
        for (int w = 0; w < 4; ++w) {
            line += QStringLiteral("\n  word %1: %2")
                        .arg(w)
                        .arg(QLatin1String(c.bits(w).data(), kr::kWordBits));
        }
    }
    return line;
}

QString DescribePayload(const QByteArray& payload, bool rawBits) {
    if (auto c = DecodeEitherDirection(payload)) return DescribeCodogram(*c, rawBits);
    static const QRegularExpression sync(
        QStringLiteral("^SYNC (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)$"));
    const QByteArray text = kr::PayloadText(payload);
    const auto match = sync.match(QString::fromLatin1(text));
    if (match.hasMatch() && text.size() + 1 == payload.size()) {
        return QStringLiteral("SYNC: sweep angle plus the offsets of RMs 1-4: %1 %2 %3 %4")
            .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4));
    }
    return QStringLiteral("text \"%1\" (%2 bytes)").arg(Escape(payload)).arg(payload.size());
}

bool IsRepeatedEveryTick(const QByteArray& payload) {
    const std::optional<Codogram> c = DecodeEitherDirection(payload);
    if (!c) return false;
    const int kind = kr::GetKind(*c);
    const auto type = ReadField(*c, 0, 0, 4);
    return (kind >= kr::kEndOfCycle && kind <= kr::kMode3Marker) ||
           (kind == kr::kText && type >= 11 && type <= 15);
}

QString DescribeSysAnswer(const QByteArray& answer) {
    QStringList rms;
    for (int i = 0; i < answer.size() && i < 5; ++i) {
        if (answer[i] == 1) rms << QString::number(i + 1);
    }
    return QStringLiteral("connected RMs: %1")
        .arg(rms.isEmpty() ? QStringLiteral("none") : rms.join(QLatin1Char(' ')));
}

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

QStringList BlockPrinter::take(const QByteArray& payload) {
    if (rawBits_) return {DescribePayload(payload, true)};
    const std::optional<Codogram> c = DecodeEitherDirection(payload);
    const int kind = c ? kr::GetKind(*c) : 0;
    if (kind == kr::kZoneEnd && segmentStart_) {
        const QString line = QStringLiteral("zone segment (kinds 12, 13): from %1 to %2")
                                 .arg(PolarText(*segmentStart_), PolarText(*c));
        segmentStart_.reset();
        return {line};
    }
    QStringList lines = flush();
    if (kind == kr::kZoneStart) {
        segmentStart_ = c;
    } else {
        lines << DescribePayload(payload);
    }
    return lines;
}

QStringList BlockPrinter::flush() {
    if (!segmentStart_) return {};
    const QString line = DescribeCodogram(*segmentStart_);
    segmentStart_.reset();
    return {line};
}

}  // namespace rm
