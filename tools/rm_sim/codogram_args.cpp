/*
 * Builds settings and command codograms for the RM simulator from key=value text. Args puts the
 * arguments in a map, and each field writer takes its key out through with(). After the writers,
 * the wWcC bit pass takes its keys, and finish reports any key left over as unknown. Only the
 * first failure is stored in *error; later failures only keep ok() false, and a failed build
 * returns an empty Codogram. Each pattern table maps an accepted value to the characters written
 * from a given character of a word.
 */
#include "tools/rm_sim/codogram_args.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <map>

using kr::Codogram;

namespace rmsim {
namespace {

// The "key=value" arguments of one codogram; each key is used once, and keys nobody used
// are reported.
class Args {
public:
    Args(const QStringList& keyValues, QString* error) : error_(error) {
        for (const QString& kv : keyValues) {
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            // Rejects both text with no '=' and an empty key such as "=5"; a repeated key keeps
            // its last value.
            if (eq <= 0) {
                fail(QStringLiteral("'%1' is not key=value").arg(kv));
                continue;
            }
            values_[kv.left(eq).trimmed()] = kv.mid(eq + 1).trimmed();
        }
    }

    bool ok() const { return ok_; }
    bool fail(const QString& why) {
        // Only the first failure is recorded; later ones leave the message alone.
        if (ok_ && error_) *error_ = why;
        ok_ = false;
        return false;
    }

    // Runs `use` with the value of `key` when it was given.
    void with(const QString& key, const std::function<void(const QString&)>& use) {
        auto it = values_.find(key);
        if (it == values_.end()) return;
        // Copied before erase, because the iterator's entry is destroyed.
        const QString value = it->second;
        values_.erase(it);
        use(value);
    }
    // An integer in [min, max]; false (and the error) when the value is not one.
    bool integer(const QString& key, const QString& value, long min, long max, long& out) {
        bool ok = false;
        out = value.toLong(&ok);
        // With a range of 0 to 15, station=16 fails here just as a non-number does.
        if (ok && out >= min && out <= max) return true;
        return fail(QStringLiteral("%1=%2: expected a whole number %3 to %4")
                        .arg(key, value)
                        .arg(min)
                        .arg(max));
    }
    bool number(const QString& key, const QString& value, double& out) {
        bool ok = false;
        out = value.toDouble(&ok);
        // Negative, NaN and infinite values are all rejected.
        if (ok && std::isfinite(out) && out >= 0) return true;
        return fail(QStringLiteral("%1=%2: expected a number of 0 or more").arg(key, value));
    }
    // Writes one of the patterns listed for the values in `table`.
    void pattern(Codogram& c, const QString& key, int word, int first,
                 const std::map<QString, const char*>& table) {
        with(key, [&](const QString& value) {
            auto it = table.find(value);
            if (it == table.end()) {
                QStringList known;
                for (const auto& [v, p] : table) known << v;
                fail(QStringLiteral("%1=%2: expected one of %3")
                         .arg(key, value, known.join(QStringLiteral(", "))));
                return;
            }
            // Writes characters up to the pattern's terminating NUL, so an empty pattern such as
            // optionA=5 leaves the word unchanged.
            for (int i = 0; it->second[i]; ++i) c.at(word, first + i) = it->second[i];
        });
    }
    // Every wWcC=0|1 key sets one bit character.
    void bits(Codogram& c) {
        // Matches keys such as w2c15: the word is 0 to 3, then a one- or two-digit character
        // index.
        static const QRegularExpression bitKey(QStringLiteral("^w([0-3])c(\\d{1,2})$"));
        for (auto it = values_.begin(); it != values_.end();) {
            const auto match = bitKey.match(it->first);
            const int ch = match.hasMatch() ? match.captured(2).toInt() : -1;
            // Keys that do not match, or whose index is kWordBits or more, are left for finish to
            // report.
            if (ch < 0 || ch >= kr::kWordBits) {
                ++it;
                continue;
            }
            // A value other than 0 or 1 fails, but its key is still consumed, so it is not
            // reported again as unknown.
            if (it->second != QLatin1String("0") && it->second != QLatin1String("1")) {
                fail(QStringLiteral("%1=%2: a bit is 0 or 1").arg(it->first, it->second));
            }
            c.set(match.captured(1).toInt(), ch, it->second == QLatin1String("1"));
            it = values_.erase(it);
        }
    }
    // Reports keys that no field took.
    void finish() {
        // Only the first leftover key, in map order, is named.
        if (!values_.empty()) fail(QStringLiteral("unknown key '%1'").arg(values_.begin()->first));
    }

private:
    std::map<QString, QString> values_;
    QString* error_;
    bool ok_ = true;
};

// Each mode maps to two characters written at word 1, character 22.
const std::map<QString, const char*> kModes = {{"0", "00"}, {"1", "10"}, {"3", "01"}, {"4", "11"}};

void WriteSettingsFields(Codogram& c, Args& args) {
    args.pattern(c, "mode", 1, 22, kModes);
    args.pattern(c, "optionA", 0, 19,
                 {{"0", "10000"},
                  {"1", "01000"},
                  {"2", "00100"},
                  {"3", "00010"},
                  {"4", "00001"},
                  {"5", ""}});
    args.pattern(c, "optionB", 2, 0, {{"1", "01"}, {"2", "10"}, {"3", ""}});
    args.pattern(c, "optionC", 3, 4,
                 {{"0", "1000"}, {"1", "0100"}, {"2", "0010"}, {"3", "0001"}, {"5", ""}});
    args.pattern(
        c, "group", 3, 8,
        {{"0", ""}, {"1", "1000"}, {"2", "0100"}, {"3", "0010"}, {"4", "0001"}, {"5", "1100"}});
    args.pattern(c, "range", 1, 3,
                 {{"100", "00001"}, {"200", "00010"}, {"400", "00100"}, {"800", "01000"}});
    args.pattern(
        c, "sector", 2, 3,
        {{"22.5", "00001"}, {"45", "00010"}, {"90", "00100"}, {"180", "01000"}, {"360", "10000"}});
    args.with("station", [&](const QString& v) {
        long n;
        // Uses word 0, characters 5 to 8, the same field that rm sets in a raw command.
        if (args.integer("station", v, 0, 15, n)) kr::WriteField(c, 0, 5, 8, n);
    });
}

// The six digit slots of word 3, least significant digit first.
constexpr int kDigitSlots[6] = {4, 0, 8, 16, 12, 20};

// Clears the slot's four characters first, then writes the value over them.
void WriteDigit(Codogram& c, int slot, long value) {
    for (int i = 0; i < 4; ++i) c.at(3, kDigitSlots[slot] + i) = '0';
    kr::WriteField(c, 3, kDigitSlots[slot], kDigitSlots[slot] + 3, value);
}

bool BuildRawCommand(Codogram& c, Args& args) {
    args.with("code", [&](const QString& v) {
        long n;
        if (args.integer("code", v, 0, 15, n)) kr::WriteField(c, 0, 1, 4, n);
    });
    args.with("rm", [&](const QString& v) {
        long n;
        if (args.integer("rm", v, 0, 15, n)) kr::WriteField(c, 0, 5, 8, n);
    });
    args.pattern(c, "mode", 1, 22, kModes);
    double az = 0, d = 0;
    bool position = false;
    // Either key alone writes a position; the other coordinate stays 0.
    args.with("az", [&](const QString& v) { position |= args.number("az", v, az); });
    args.with("d", [&](const QString& v) { position |= args.number("d", v, d); });
    if (position) WritePolar(c, az, d);
    args.with("number", [&](const QString& v) {
        long n;
        if (!args.integer("number", v, 0, 999999, n)) return;
        // Writes least significant digit first, with a zero digit written as 10: 205 gives slots
        // 5, 10, 2, 10, 10, 10.
        for (int slot = 0; slot < 6; ++slot, n /= 10) WriteDigit(c, slot, n % 10 ? n % 10 : 10);
    });
    args.with("digits", [&](const QString& v) {
        const QStringList digits = v.split(QLatin1Char(','));
        // Needs exactly six comma-separated values; each one is range-checked on its own.
        if (digits.size() != 6) {
            args.fail(QStringLiteral("digits=%1: expected six values D0,...,D5").arg(v));
            return;
        }
        for (int slot = 0; slot < 6; ++slot) {
            long n;
            if (args.integer("digits", digits[slot], 0, 15, n)) WriteDigit(c, slot, n);
        }
    });
    // BuildCommand checks args.ok() itself after finish, so this result is not used there.
    return args.ok();
}

struct NamedCommand {
    const char* name;
    const char* keys;
    std::function<bool(Codogram&, Args&)> build;
};

const std::vector<NamedCommand>& Commands() {
    // The keys text only feeds CommandHelp; parsing is done by the build function.
    static const std::vector<NamedCommand> commands = {
        {"raw", "code=0-15 rm=0-15 mode=0|1|3|4 az=DEG d=DIST number=N digits=D0,..,D5 wWcC=0|1",
         BuildRawCommand},
    };
    return commands;
}

}  // namespace

long RoundHalfAway(double x) {
    // Shifts by a half away from zero and then truncates: 2.5 gives 3, and -2.5 gives -3.
    return long(x > 0 ? x + 0.5 : x - 0.5);
}

void WritePolar(Codogram& c, double azimuth, double distance) {
    // Distance goes in word 1, characters 9 to 21, and azimuth in word 2, characters 9 to 20, each
    // as a count of its step.
    kr::WriteField(c, 1, 9, 21, RoundHalfAway(distance / kDistanceStep));
    kr::WriteField(c, 2, 9, 20, RoundHalfAway(azimuth / kAzimuthStep));
}

Polar ReadPolar(const Codogram& c) {
    return {kr::ReadField(c, 2, 9, 20) * kAzimuthStep, kr::ReadField(c, 1, 9, 21) * kDistanceStep};
}

Cartesian ReadCartesian(const Codogram& c) {
    // The first value comes from word 2 and the second from word 1, both characters 8 to 21 in
    // distance steps.
    return {kr::ReadField(c, 2, 8, 21) * kDistanceStep, kr::ReadField(c, 1, 8, 21) * kDistanceStep};
}

Codogram BuildSettings(const QStringList& keyValues, QString* error) {
    Codogram c;
    kr::SetKind(c, kr::kSettings);
    Args args(keyValues, error);
    WriteSettingsFields(c, args);
    // The bit pass runs after the named fields, so a wWcC key overrides a character that a field
    // wrote.
    args.bits(c);
    args.finish();
    // A failed build returns a fresh Codogram, not the partly written one.
    return args.ok() ? c : Codogram();
}

Codogram BuildCommand(const QString& name, const QStringList& keyValues, QString* error) {
    // Matches the name against the table; an unknown name reaches the error below.
    for (const NamedCommand& command : Commands()) {
        if (name != QLatin1String(command.name)) continue;
        Codogram c;
        kr::SetKind(c, kr::kCommand);
        Args args(keyValues, error);
        command.build(c, args);
        args.bits(c);
        args.finish();
        return args.ok() ? c : Codogram();
    }
    if (error) *error = QStringLiteral("unknown command '%1'").arg(name);
    return Codogram();
}

QStringList CommandHelp() {
    QStringList lines;
    for (const NamedCommand& command : Commands()) {
        lines << QStringLiteral("%1: %2").arg(QLatin1String(command.name),
                                              QLatin1String(command.keys));
    }
    return lines;
}

}  // namespace rmsim
