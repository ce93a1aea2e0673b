/*
 * Turns wire payloads into readable text. A payload is first tried as a codogram in KR direction,
 * then RM direction, then as a SYNC line; anything else is shown as escaped text. A codogram is
 * described by its KindName plus per-kind details read through the wire field helpers, optionally
 * followed by each word's raw bits. BlockPrinter holds a zone-start codogram so that a following
 * zone-end prints as one segment line; flush releases a start that is still pending.
 */
#include "rm/decoder.h"

#include <QRegularExpression>
#include <cmath>

#include "wire/fields.h"
#include "wire/point_texts.h"
#include "wire/protocol.h"
#include "wire/rm_codograms.h"
#include "wire/tick_texts.h"

using kr::Codogram;

namespace rm {
namespace {

// How an echo's age is shown.
const char* AgeName(EchoAge age) {
    // Unknown, and any value not listed, falls through to the final return.
    switch (age) {
        case EchoAge::Young:
            return "age below 4";
        case EchoAge::Four:
            return "age 4";
        case EchoAge::FiveSix:
            return "age 5-6";
        case EchoAge::Seven:
            return "age 7";
        case EchoAge::NoOwner:
            return "no owner";
        case EchoAge::Unknown:
            break;
    }
    return "unknown age mark";
}

QString Hex(uint8_t byte) {
    // Two uppercase hex digits, e.g. 10 gives "0x0A".
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

QString PolarText(const kr::PolarPosition& p) {
    return QStringLiteral("az %1, d %2").arg(p.azimuth, 0, 'f', 1).arg(p.distance, 0, 'f', 1);
}

QString PolarText(const Codogram& c) {
    return PolarText(kr::ReadPolar(c));
}

QString PositionText(const Codogram& c) {
    const Position p = ReadPosition(c);
    // A polar codogram keeps its own azimuth and distance rather than values recomputed from x and
    // y.
    if (p.polar) return PolarText({p.azimuth, p.distance});
    return QStringLiteral("x %1, y %2").arg(p.x, 0, 'f', 1).arg(p.y, 0, 'f', 1);
}

QString Addressed(const Codogram& c) {
    QStringList rms;
    // Checks RMs 1 to 5 one by one against the codogram's address.
    for (int rm = 1; rm <= 5; ++rm) {
        if (kr::IsAddressedTo(c, rm)) rms << QString::number(rm);
    }
    return rms.isEmpty() ? QStringLiteral("no RM") : QStringLiteral("RM ") + rms.join(u',');
}

QString StationsText(const QByteArray& chars) {
    const auto connected = ConnectedRms(chars);
    // Empty when the chars are not a readable stations text, so TextDetails falls back to the
    // quoted chars.
    if (!connected) return {};
    QStringList rms;
    for (int rm = 1; rm <= 5; ++rm) {
        if ((*connected)[rm - 1]) rms << QString::number(rm);
    }
    return QStringLiteral("connected RMs: ") +
           (rms.isEmpty() ? QStringLiteral("none") : rms.join(u' '));
}

QString UptimeText(const QByteArray& chars) {
    const auto seconds = UptimeSeconds(chars);
    if (!seconds) return {};
    // Hours are unpadded; 3725 seconds gives "KR running for 1:02:05".
    return QStringLiteral("KR running for %1:%2:%3")
        .arg(*seconds / 3600)
        .arg(*seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(*seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// Degrees to radians; x uses cosine and y sine, so azimuth 0 lies on +x and 90 on +y, e.g. az 90,
// d 10 gives x≈0, y 10.
Position FromPolar(double azimuth, double distance) {
    const double a = azimuth * M_PI / 180;
    return {true, azimuth, distance, std::cos(a) * distance, std::sin(a) * distance};
}

Position ReadPosition(const Codogram& c) {
    if (kr::IsPolarForm(c)) {
        const kr::PolarPosition p = kr::ReadPolar(c);
        return FromPolar(p.azimuth, p.distance);
    }
    const kr::CartesianPosition xy = kr::ReadCartesian(c);
    // atan2 yields -180 to 180; negatives are shifted into 0-360, e.g. x 0, y -5 gives -90 and
    // then 270.
    double azimuth = std::atan2(xy.y, xy.x) * 180 / M_PI;
    if (azimuth < 0) azimuth += 360;
    return {false, azimuth, std::hypot(xy.x, xy.y), xy.x, xy.y};
}

LineReport ReadLine(const Codogram& c) {
    const kr::LineFields fields = kr::ReadLineFields(c);
    LineReport line;
    line.start = ReadPosition(c);
    // Heading comes from the sine and cosine fields in the same way and is normalized to 0-360.
    line.heading = std::atan2(fields.sine, fields.cosine) * 180 / M_PI;
    if (line.heading < 0) line.heading += 360;
    line.length = fields.length;
    line.type = fields.lineType;
    line.lighting = fields.lighting;
    return line;
}

int TextType(const Codogram& c) {
    return kr::ReadTextType(c);
}

QByteArray TextChars(const Codogram& c) {
    const std::array<uint8_t, 10> chars = kr::ReadTextChars(c);
    // All ten bytes are kept, zeros included.
    return QByteArray(reinterpret_cast<const char*>(chars.data()), qsizetype(chars.size()));
}

namespace {

std::optional<kr::TextChars> TenChars(const QByteArray& chars) {
    // Only exactly ten bytes can be read as a text.
    if (chars.size() != 10) return std::nullopt;
    kr::TextChars text;
    std::copy(chars.begin(), chars.end(), text.begin());
    return text;
}

}  // namespace

std::optional<std::array<bool, 5>> ConnectedRms(const QByteArray& chars) {
    const auto text = TenChars(chars);
    return text ? kr::ReadStationsText(*text) : std::nullopt;
}

std::optional<qint64> UptimeSeconds(const QByteArray& chars) {
    const auto text = TenChars(chars);
    return text ? kr::ReadUptimeText(*text) : std::nullopt;
}

std::optional<std::array<int, 4>> ParseSync(const QByteArray& payload) {
    // At most nine digits per number, so toInt cannot overflow.
    static const QRegularExpression sync(
        QStringLiteral("^SYNC (-?\\d{1,9}) (-?\\d{1,9}) (-?\\d{1,9}) (-?\\d{1,9})$"));
    const QByteArray text = kr::PayloadText(payload);
    // Accepted only when the payload is exactly one byte longer than the text PayloadText returns.
    if (text.size() + 1 != payload.size()) return std::nullopt;
    const auto match = sync.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return std::nullopt;
    return std::array<int, 4>{match.captured(1).toInt(), match.captured(2).toInt(),
                              match.captured(3).toInt(), match.captured(4).toInt()};
}

std::optional<Codogram> DecodeEitherDirection(const QByteArray& payload) {
    // KR direction is tried first; the first successful decode wins.
    for (const char* direction : {kr::kKrDirection, kr::kRmDirection}) {
        if (auto c = kr::DecodeCodogramPayload(payload, direction)) return c;
    }
    return std::nullopt;
}

namespace {

QString TextDetails(const Codogram& c) {
    const int type = TextType(c);
    const QByteArray chars = TextChars(c);
    QString decoded;
    if (type == kr::kStationsTextType) decoded = StationsText(chars);
    if (type == kr::kUptimeTextType) decoded = UptimeText(chars);
    // Type-specific decoding comes first; other types, or texts that do not decode, show the
    // escaped chars.
    if (decoded.isEmpty()) decoded = QStringLiteral("\"%1\"").arg(Escape(chars));
    return QStringLiteral("type %1 to %2: %3").arg(type).arg(Addressed(c), decoded);
}

QString PointDetails(const Codogram& c) {
    // Answers are described first, then echoes, then plain points.
    if (const auto answer = AnswerOf(c)) {
        return QStringLiteral("answer %1 (%2) at %3")
            .arg(*answer ? QStringLiteral("\"carried out\"") : QStringLiteral("\"refused\""),
                 Hex(*answer ? kr::kCarriedOut : kr::kRefused), PositionText(c));
    }
    const std::array<uint8_t, 5> chars = kr::ReadPointChars(c);
    if (const auto age = EchoAgeOf(c)) {
        QString mark = Hex(chars[0]);
        // The second mark character is shown only when it is nonzero.
        if (chars[1]) mark += u' ' + Hex(chars[1]);
        return QStringLiteral("echo at %1, age text %2 (%3)")
            .arg(PositionText(c), mark, QLatin1String(AgeName(*age)));
    }
    const QByteArray text(reinterpret_cast<const char*>(chars.data()), int(chars.size()));
    const kr::PointFlags flags = kr::ReadPointFlags(c);
    return QStringLiteral("%1, rotation %2, large %3, flag %4, \"%5\"")
        .arg(PositionText(c))
        .arg(flags.rotation)
        .arg(flags.large)
        .arg(flags.second)
        .arg(Escape(text));
}

QString TargetDetails(const Codogram& c) {
    const TargetReport t = ReadTarget(c);
    if (t.deleted) {
        return QStringLiteral("target %1 deleted (marker at %2)").arg(t.number).arg(PolarText(t.at));
    }
    return QStringLiteral("target %1 at %2%3, speed class %4, kind code %5")
        .arg(t.number)
        .arg(PolarText(t.at), t.marked ? QStringLiteral(", marked") : QString())
        .arg(t.speedCode * 1.6)
        .arg(t.kindCode);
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
    // Only these flag ranges are listed: word 0 chars 16-23, words 1 and 2 chars 0-7, and word 2
    // char 22.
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

QString LineDetails(const Codogram& c) {
    const LineReport line = ReadLine(c);
    return QStringLiteral("start %1, heading %2, length %3, type %4, lighting %5")
        .arg(PositionText(c))
        .arg(line.heading, 0, 'f', 1)
        .arg(line.length, 0, 'f', 1)
        .arg(line.type)
        .arg(line.lighting);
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
        // Markers and unknown kinds get no details, so DescribeCodogram prints just the name and
        // kind.
        default:
            return QString();
    }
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
    // Out-of-range kinds print as "unknown"; kinds 12 and 13 share a name.
    return QLatin1String(kind >= 0 && kind <= 13 ? kNames[kind] : kNames[0]);
}

QString DescribeCodogram(const Codogram& c, bool rawBits) {
    const int kind = kr::GetKind(c);
    QString line = QStringLiteral("%1 (kind %2)").arg(KindName(kind)).arg(kind);
    const QString details = Details(c, kind);
    if (!details.isEmpty()) line += QStringLiteral(": ") + details;
    if (rawBits) {
        for (int w = 0; w < 4; ++w) {
            // One line per word, showing kWordBits characters from that word's bits.
            line += QStringLiteral("\n  word %1: %2")
                        .arg(w)
                        .arg(QLatin1String(c.bits(w).data(), kr::kWordBits));
        }
    }
    return line;
}

QString DescribePayload(const QByteArray& payload, bool rawBits) {
    if (auto c = DecodeEitherDirection(payload)) return DescribeCodogram(*c, rawBits);
    if (const auto sync = ParseSync(payload)) {
        return QStringLiteral("SYNC: sweep angle plus the offsets of RMs 1-4: %1 %2 %3 %4")
            .arg((*sync)[0])
            .arg((*sync)[1])
            .arg((*sync)[2])
            .arg((*sync)[3]);
    }
    // The fallback for anything that is neither a codogram nor a SYNC line.
    return QStringLiteral("text \"%1\" (%2 bytes)").arg(Escape(payload)).arg(payload.size());
}

bool IsRepeatedEveryTick(const QByteArray& payload) {
    const std::optional<Codogram> c = DecodeEitherDirection(payload);
    if (!c) return false;
    const int kind = kr::GetKind(*c);
    const int type = TextType(*c);
    // TextType is read for every codogram but only counts when the kind is text.
    return (kind >= kr::kEndOfCycle && kind <= kr::kMode3Marker) ||
           (kind == kr::kText && type >= kr::kFirstTickText && type <= kr::kLastTickText);
}

QString DescribeSysAnswer(const QByteArray& answer) {
    QStringList rms;
    // At most five bytes are read, and a byte counts only when it equals 1, e.g. {1,0,1} gives
    // "connected RMs: 1 3".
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
        // Newline becomes \n, backslash and quote are escaped, printable ASCII stays as is, and
        // any other byte becomes lowercase \xhh, e.g. 0x1B gives "\x1b".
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
    // Raw mode skips segment pairing, so every payload gets a line of its own.
    if (rawBits_) return {DescribePayload(payload, true)};
    const std::optional<Codogram> c = DecodeEitherDirection(payload);
    const int kind = c ? kr::GetKind(*c) : 0;
    // A zone end after a pending start merges both into one line; a zone end with nothing pending
    // is described on its own below.
    if (kind == kr::kZoneEnd && segmentStart_) {
        const QString line = QStringLiteral("zone segment (kinds 12, 13): from %1 to %2")
                                 .arg(PolarText(*segmentStart_), PolarText(*c));
        segmentStart_.reset();
        return {line};
    }
    // Any other payload first releases a pending start, so that start is printed before this
    // payload's line.
    QStringList lines = flush();
    if (kind == kr::kZoneStart) {
        // A start is held instead of printed; a second start in a row releases the first through
        // the flush above.
        segmentStart_ = c;
    } else {
        lines << DescribePayload(payload);
    }
    return lines;
}

QStringList BlockPrinter::flush() {
    // Returns no lines when no start is pending.
    if (!segmentStart_) return {};
    const QString line = DescribeCodogram(*segmentStart_);
    segmentStart_.reset();
    return {line};
}

}  // namespace rm
