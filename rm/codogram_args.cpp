/*
 * Parses operator-typed key=value words into RM codograms. Raw bit words wWcC=0|1 are removed
 * first. The remaining words go to the shared settings or named-command builders, or to a local
 * field parser for "raw". The raw bits are then set on the built codogram, so they override
 * anything the builder wrote. The file also lays out help lines in a fixed 40-column format.
 */
#include "rm/codogram_args.h"

#include <QRegularExpression>
#include <cmath>

#include "rm/command_builder.h"
#include "wire/rm_codograms.h"

using kr::Codogram;

namespace rm {
namespace {

// One raw bit override: word index, character index within that word, and the value to set.
struct RawBit {
    int word, ch;
    bool on;
};

// Takes the wWcC=0|1 words out of `words`; false (and the reason) for a malformed one.
bool TakeRawBits(QStringList& words, std::vector<RawBit>& bits, QString* error) {
    // Only words of this exact shape are taken; others such as "mode=3", or "w-1c0=1" (not
    // digits), stay in `words` for the builder to accept or reject.
    static const QRegularExpression bitKey(QStringLiteral("^w(\\d+)c(\\d+)=(.*)$"));
    for (auto it = words.begin(); it != words.end();) {
        const auto match = bitKey.match(*it);
        if (!match.hasMatch()) {
            ++it;
            continue;
        }
        const int word = match.captured(1).toInt(), ch = match.captured(2).toInt();
        const QString value = match.captured(3);
        // The pattern already keeps both indexes at 0 or more, so only the upper bounds and the
        // value need checking, e.g. "w4c0=1" and "w0c5=2" both fail.
        if (word > 3 || ch >= kr::kWordBits || (value != u"0" && value != u"1")) {
            if (error) {
                *error = QStringLiteral("%1: a raw bit is wWcC=0|1 with W 0-3 and C 0-23").arg(*it);
            }
            return false;
        }
        bits.push_back({word, ch, value == u"1"});
        // erase returns the following element, so this branch advances without ++it.
        it = words.erase(it);
    }
    return true;
}

// Builds with `build` from the words that are not raw bits, then sets the raw bits.
template <typename Build>
Codogram WithRawBits(QStringList words, QString* error, Build build) {
    // Cleared up front so that success leaves no stale reason from an earlier call.
    if (error) error->clear();
    std::vector<RawBit> bits;
    // Any failure yields a default-constructed Codogram, with the reason already in *error.
    if (!TakeRawBits(words, bits, error)) return Codogram();
    std::optional<Codogram> c = build(words);
    if (!c) return Codogram();
    // Bits are applied after building, so a raw bit wins over whatever the builder put at the same
    // position.
    for (const RawBit& bit : bits) c->set(bit.word, bit.ch, bit.on);
    return *c;
}

// Parses `text` as an int within [min, max] inclusive; `out` is written even on failure (0 when
// the text is not a number).
bool Whole(const QString& key, const QString& text, int min, int max, int& out, QString* error) {
    bool ok = false;
    out = text.toInt(&ok);
    if (ok && out >= min && out <= max) return true;
    if (error) *error = QStringLiteral("%1=%2: expected %3 to %4").arg(key, text).arg(min).arg(max);
    return false;
}

// The "raw" command: fields written as given, no checks of what they mean.
std::optional<Codogram> BuildRawCommand(const QStringList& words, QString* error) {
    kr::CommandFields f;
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(u'=');
        const QString key = word.left(eq), value = word.mid(eq + 1);
        // A word without '=' (eq -1) or starting with '=' (eq 0) is not ok here and falls to the
        // unknown-key branch, which then quotes the whole word.
        bool ok = eq > 0;
        if (ok && (key == u"az" || key == u"d")) {
            const double v = value.toDouble(&ok);
            // NaN, infinities and negatives are rejected; unlike CommandFromArgs there is no upper
            // bound on d and no wrapping of az.
            ok = ok && std::isfinite(v) && v >= 0;
            (key == u"az" ? f.azimuth : f.distance) = v;
            if (!ok && error)
                *error = QStringLiteral("%1: expected a number of 0 or more").arg(word);
        } else if (ok && key == u"code") {
            ok = Whole(key, value, 0, 15, f.code, error);
        } else if (ok && key == u"rm") {
            ok = Whole(key, value, 0, 15, f.rmField, error);
        } else if (ok && key == u"mode") {
            // Whole allows 0-4, then 2 is excluded; for mode=2 this message replaces Whole's range
            // message.
            ok = Whole(key, value, 0, 4, f.mode, error) && f.mode != 2;
            if (!ok && error) *error = QStringLiteral("mode must be 0, 1, 3 or 4");
        } else if (ok && key == u"number") {
            int n = 0;
            ok = Whole(key, value, 0, 999999, n, error);
            // f is filled even on failure, but the return below discards it.
            f.setNumber(n);
        } else if (ok && key == u"digits") {
            const QStringList digits = value.split(u',');
            ok = digits.size() == 6;
            if (!ok && error) *error = QStringLiteral("digits: expected six values D0,...,D5");
            // Stops at the first bad digit, e.g. "1,2,3,4,5,16" fails on the sixth with a
            // "digits=16" message.
            for (int i = 0; ok && i < 6; ++i) ok = Whole(key, digits[i], 0, 15, f.digits[i], error);
        } else {
            // Quotes the key when one was found, otherwise the whole word.
            if (error) *error = QStringLiteral("unknown key \"%1\"").arg(ok ? key : word);
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    return kr::EncodeCommand(f);
}

// "what" in a column of its own, or on the next line when `left` is too long.
QString HelpLine(const QString& left, const QString& what) {
    constexpr int kColumn = 40;
    // Short text is padded to column 40 so descriptions line up; longer text puts the description
    // on its own line, indented by 42 spaces.
    if (left.size() < kColumn) return left.leftJustified(kColumn) + what;
    return left + u'\n' + QString(kColumn + 2, u' ') + what;
}

}  // namespace

Codogram BuildSettings(const QStringList& keyValues, QString* error) {
    // The lambda captures `error` so that builder messages reach the caller through the same
    // pointer.
    return WithRawBits(keyValues, error, [error](const QStringList& words) {
        return kr::SettingsFromArgs(words, error);
    });
}

Codogram BuildCommand(const QString& name, const QStringList& keyValues, QString* error) {
    return WithRawBits(keyValues, error, [&](const QStringList& words) {
        // "raw" is tested before the named commands, so it reaches the local field parser.
        return name == u"raw" ? BuildRawCommand(words, error)
                              : kr::CommandFromArgs(name, words, error);
    });
}

QStringList SettingsHelp() {
    static const char* const kKeys[][2] = {
        {"mode=0|1|3|4", "session mode"},
        {"a=0-5", "option A (5: none)"},
        {"b=1-3", "option B (3: none)"},
        {"c=0-3|5", "option C (3: compose targets, 0: edit echoes, 5: none)"},
        {"group=0-5", "target group (0: none)"},
        {"station=0-15", "station number"},
        {"scale=100|200|400|800", "range scale"},
        {"sector=22.5|45|90|180|360", "sector width"},
    };
    QStringList lines;
    for (const auto& [key, what] : kKeys)
        lines << HelpLine(QLatin1String(key), QLatin1String(what));
    return lines;
}

QStringList CommandHelp() {
    QStringList lines;
    const auto line = [&lines](const QString& name, const QString& keys, const QString& what) {
        // Each key gets '=' appended except the "|" separator, e.g. "code rm | digits" becomes
        // "code= rm= | digits=".
        QStringList words = keys.split(u' ', Qt::SkipEmptyParts);
        for (QString& word : words) {
            if (word != u"|") word += u'=';
        }
        lines << HelpLine(name + u' ' + words.join(u' '), what);
    };
    for (const kr::NamedCommandInfo& command : kr::NamedCommands()) {
        line(QLatin1String(command.name), QLatin1String(command.keys), QLatin1String(command.what));
    }
    // Listed after all named commands, matching how BuildCommand handles "raw" separately.
    line(QStringLiteral("raw"), QStringLiteral("code rm mode az d number | digits"),
         QStringLiteral("any command, its fields as given"));
    return lines;
}

}  // namespace rm
