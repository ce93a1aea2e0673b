/*
 * Turns command names and parameters into command and settings codograms. A row table gives each
 * named command its code, its fixed flags and an Extra tag for additional work: station kind flags
 * and number, the target-new mark, or course, speed or class packed into the six digits.
 * MakeNamedCommand looks up the row, fills CommandFields and applies the Extra. SettingsFromArgs
 * and CommandFromArgs first parse key=value words through parseKeyValues, validate them, and then
 * use the same encoders. Errors are reported through an optional QString pointer.
 */
#include "rm/command_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>

#include "wire/fields.h"

namespace kr {
namespace {

// The largest distance the polar field holds: 8191 steps of 0.2.
constexpr double kMaxPolarDistance = 8191 * kDistanceStep;

// A flag position: word index and character within it, as passed to CommandFields::setFlag.
struct Flag {
    int word, ch;
};

// The work a row needs beyond code and flags; Params is resolved to Course, Speed or Class from
// the arguments before it is applied.
enum class Extra { None, Station, TargetNew, Course, Speed, Class, Params };

// `info` is what NamedCommands exposes; `code` goes to CommandFields::code; `flags` are set in
// order before the Extra is applied.
struct CommandRow {
    NamedCommandInfo info;
    int code;
    std::initializer_list<Flag> flags;
    Extra extra;
};

// Row order is help order. Several rows share a code and differ only in flags: zone-start sets
// word 1 char 2, zone-end adds word 2 char 3, and zone-delete adds word 0 char 21 and word 2 char
// 7. On a duplicate name the later row would win in MakeNamedCommand.
const CommandRow kRows[] = {
    {{"station-state", "kind n state", "switch a station (kind 2, 3, 4, 6) active or inactive"},
     4,
     {},
     Extra::Station},
    {{"map-choose", "rm", "choose the RM that receives the map"}, 8, {{1, 4}}, Extra::None},
    {{"map-clear", "", "choose no RM for the map"}, 8, {{1, 4}, {2, 7}}, Extra::None},
    {{"zone-start", "az d", "remember the start of a new capture zone"}, 8, {{1, 2}}, Extra::None},
    {{"zone-end", "az d", "finish the zone at this point (or move its end)"},
     8,
     {{1, 2}, {2, 3}},
     Extra::None},
    {{"zone-delete", "az d", "delete the first zone containing the point"},
     8,
     {{1, 2}, {0, 21}, {2, 7}},
     Extra::None},
    {{"target-new", "n az d marked", "open the composing of target n at the point"},
     7,
     {{0, 20}, {2, 1}},
     Extra::TargetNew},
    {{"target-edit", "n", "start editing target n"}, 7, {{2, 1}}, Extra::None},
    {{"target-delete", "n", "delete target n"}, 7, {{2, 7}}, Extra::None},
    {{"target-confirm", "", "create the target being composed"}, 7, {{2, 3}}, Extra::None},
    {{"target-course", "level course", "set level (0-300) and course (0-360)"},
     8,
     {},
     Extra::Course},
    {{"target-speed", "speed", "set the speed (0-2000)"}, 8, {}, Extra::Speed},
    {{"target-class", "class kind", "set speed class (1-3) and kind code (1-7)"},
     8,
     {},
     Extra::Class},
    {{"target-params", "level course | speed | class kind", "one of the three above, by keys"},
     8,
     {},
     Extra::Params},
    {{"echo-new", "az d", "make an echo at the point"}, 7, {{0, 20}}, Extra::None},
    {{"echo-claim", "az d", "take over the unowned echo near the point"},
     7,
     {{0, 21}},
     Extra::None},
    {{"echo-touch", "az d", "answered, nothing else"}, 7, {{0, 22}}, Extra::None},
    {{"echo-pick", "az d", "pick the echo near the point, then move it with a second pick"},
     7,
     {{0, 23}},
     Extra::None},
    {{"echo-move", "az d", "move an own echo near the point, or the last one made, here"},
     7,
     {},
     Extra::None},
};

// Writes `text` when a pointer is given and returns false, so callers can write `return
// fail(...)`.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Inclusive bounds; the message names the field and both bounds.
bool inRange(int v, int lo, int hi, const char* what, QString* error) {
    if (v >= lo && v <= hi) return true;
    return fail(error, QStringLiteral("%1 must be %2 to %3").arg(what).arg(lo).arg(hi));
}

bool setDigits(CommandFields& f, Extra extra, const CommandArgs& a, QString* error) {
    auto& d = f.digits;
    // These three clear all six digits first, so only the values packed below are nonzero.
    if (extra == Extra::Course || extra == Extra::Speed || extra == Extra::Class) d = {};
    switch (extra) {
        case Extra::Course:
            if (!inRange(a.level, 0, 300, "level", error) ||
                !inRange(a.course, 0, 360, "course", error)) {
                return false;
            }
            // Tens resolution: level 250 and course 135 give d2=2, d3=5, d1=1, d0=3; the units
            // digits are dropped, so level 255 packs the same as 250.
            d[2] = a.level / 100;
            d[3] = a.level / 10 % 10;
            d[1] = a.course / 100;
            d[0] = a.course / 10 % 10;
            return true;
        case Extra::Speed:
            if (!inRange(a.speed, 0, 2000, "speed", error)) return false;
            // d5=1 marks a speed; speed 1234 gives d4=1, d3=2, d2=3, dropping the units digit.
            d[5] = 1;
            d[4] = a.speed / 1000;
            d[3] = a.speed / 100 % 10;
            d[2] = a.speed / 10 % 10;
            return true;
        case Extra::Class:
            if (!inRange(a.speedClass, 1, 3, "class", error) ||
                !inRange(a.kindCode, 1, 7, "kind", error)) {
                return false;
            }
            // d5=2 marks a class/kind pair: class in d1, kind code in d0.
            d[5] = 2;
            d[1] = a.speedClass;
            d[0] = a.kindCode;
            return true;
        default:
            return true;
    }
}

bool applyExtra(CommandFields& f, Extra extra, const CommandArgs& a, QString* error) {
    switch (extra) {
        case Extra::Station: {
            // Each allowed station kind maps to one flag position; any other kind is rejected
            // before anything is written.
            static const std::map<int, Flag> kKindFlags = {
                {2, {0, 19}}, {3, {1, 3}}, {4, {1, 0}}, {6, {1, 4}}};
            const auto it = kKindFlags.find(a.stationKind);
            if (it == kKindFlags.end())
                return fail(error, QStringLiteral("kind must be 2, 3, 4 or 6"));
            if (!inRange(a.number, 0, 999999, "n", error)) return false;
            f.setFlag(it->second.word, it->second.ch);
            // A nonzero state sets char 16 and zero sets char 17, the opposite of the target-new
            // mapping below.
            f.setFlag(0, a.state ? 16 : 17);
            f.setNumber(a.number);
            return true;
        }
        case Extra::TargetNew:
            f.setFlag(0, a.marked ? 17 : 16);  // marked when char 16 is '0'
            return true;
        default:
            // Course, Speed and Class pack digits; None and any other tag need no work and
            // succeed.
            return setDigits(f, extra, a, error);
    }
}

}  // namespace

std::span<const NamedCommandInfo> NamedCommands() {
    // Built once on first use from kRows in row order; the returned span views this static vector.
    static const std::vector<NamedCommandInfo> infos = [] {
        std::vector<NamedCommandInfo> v;
        for (const CommandRow& row : kRows) v.push_back(row.info);
        return v;
    }();
    return infos;
}

std::optional<Codogram> MakeNamedCommand(const QString& name, const CommandArgs& args,
                                         QString* error) {
    const CommandRow* row = nullptr;
    for (const CommandRow& r : kRows) {
        // No break, so the last row with this name is used.
        if (name == QLatin1String(r.info.name)) row = &r;
    }
    if (!row) {
        fail(error, QStringLiteral("unknown command \"%1\"").arg(name));
        return std::nullopt;
    }
    // Mode 2 is refused here as it is in BuildRawCommand.
    if (args.mode != 0 && args.mode != 1 && args.mode != 3 && args.mode != 4) {
        fail(error, QStringLiteral("mode must be 0, 1, 3 or 4"));
        return std::nullopt;
    }
    CommandFields f;
    f.code = row->code;
    f.rmField = args.rm;
    f.mode = args.mode;
    f.azimuth = args.azimuth;
    f.distance = args.distance;
    // Station rows set the number in applyExtra after its range check; all other rows take
    // args.number as given.
    if (row->extra != Extra::Station) f.setNumber(args.number);
    for (const Flag& flag : row->flags) f.setFlag(flag.word, flag.ch);
    // The same flag that target-confirm and zone-end carry, so confirm can be added to any
    // command.
    if (args.confirm) f.setFlag(2, 3);
    Extra extra = row->extra;
    // A nonzero speed selects Speed; otherwise a class or kind other than the default 1 selects
    // Class; otherwise Course, e.g. speed 0 and class 2 give Class.
    if (extra == Extra::Params) {
        extra = args.speed                                     ? Extra::Speed
                : (args.kindCode != 1 || args.speedClass != 1) ? Extra::Class
                                                               : Extra::Course;
    }
    if (!applyExtra(f, extra, args, error)) return std::nullopt;
    return EncodeCommand(f);
}

Codogram MakeSettingsCodogram(const SettingsFields& settings) {
    return EncodeSettings(settings);
}

namespace {

// Parses "key=value" words, calling set(key, value) for each; false on a bad word.
bool parseKeyValues(const QStringList& words,
                    const std::function<bool(const QString&, double)>& set, QString* error) {
    // Cleared so the isEmpty test below can tell a setter's own message from an unknown key.
    if (error) error->clear();
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(u'=');
        bool ok = eq > 0;
        // Requires a nonempty key and a numeric value, so "=5", "mode" and "mode=x" all fail with
        // the same message.
        const double value = ok ? word.mid(eq + 1).toDouble(&ok) : 0;
        ok = ok && std::fabs(value) <= 1e7;  // beyond every field; keeps conversions defined
        if (!ok) return fail(error, QStringLiteral("expected key=number, got \"%1\"").arg(word));
        const QString key = word.left(eq);
        if (!set(key, value)) {
            // A setter that returns false without writing a message means the key was not
            // recognized.
            if (error && error->isEmpty()) *error = QStringLiteral("unknown key \"%1\"").arg(key);
            return false;
        }
    }
    return true;
}

}  // namespace

// Validates each key against its allowed values, then encodes; unspecified fields keep
// SettingsFields' defaults.
std::optional<Codogram> SettingsFromArgs(const QStringList& keyValues, QString* error) {
    struct IntKey {
        const char* key;
        int SettingsFields::*member;
        std::initializer_list<int> allowed;
    };
    static const IntKey kIntKeys[] = {
        {"mode", &SettingsFields::mode, {0, 1, 3, 4}},
        {"a", &SettingsFields::optionA, {0, 1, 2, 3, 4, 5}},
        {"b", &SettingsFields::optionB, {1, 2, 3}},
        {"c", &SettingsFields::optionC, {0, 1, 2, 3, 5}},
        {"group", &SettingsFields::targetGroup, {0, 1, 2, 3, 4, 5}},
        {"station",
         &SettingsFields::station,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    // Scale and sector values without a pattern would be sent as "none" without a word.
    static const std::initializer_list<double> kScales = {0, 100, 200, 400, 800};
    static const std::initializer_list<double> kSectors = {0, 22.5, 45, 90, 180, 360};
    SettingsFields s;
    QString problem;
    const auto oneOf = [&problem](const QString& key, double v,
                                  std::initializer_list<double> values, double& out) {
        // Exact comparison; every listed value, 22.5 included, is exactly representable, so typed
        // values such as "sector=22.5" match.
        if (std::find(values.begin(), values.end(), v) != values.end()) return (out = v), true;
        QStringList texts;
        for (double a : values) texts << QString::number(a);
        problem = QStringLiteral("%1 must be one of %2").arg(key, texts.join(u' '));
        return false;
    };
    const auto set = [&](const QString& key, double v) {
        if (key == u"scale") return oneOf(key, v, kScales, s.rangeScale);
        if (key == u"sector") return oneOf(key, v, kSectors, s.sectorWidth);
        for (const IntKey& k : kIntKeys) {
            if (key != QLatin1String(k.key)) continue;
            // The cast truncates and the comparison rejects fractions, e.g. mode=3.5 gives 3,
            // which differs from 3.5; the 1e7 limit in parseKeyValues keeps the cast within int
            // range.
            const int i = static_cast<int>(v);
            if (i != v || std::find(k.allowed.begin(), k.allowed.end(), i) == k.allowed.end()) {
                QStringList values;
                for (int a : k.allowed) values << QString::number(a);
                problem = QStringLiteral("%1 must be one of %2").arg(key, values.join(u' '));
                return false;
            }
            s.*k.member = i;
            return true;
        }
        // Unknown key: problem stays empty, so parseKeyValues supplies "unknown key".
        return false;
    };
    // Setters and parseKeyValues write into one local string, which is copied to *error only on
    // failure.
    if (!parseKeyValues(keyValues, set, &problem)) {
        if (error) *error = problem;
        return std::nullopt;
    }
    return MakeSettingsCodogram(s);
}

std::optional<Codogram> CommandFromArgs(const QString& name, const QStringList& keyValues,
                                        QString* error) {
    const auto commands = NamedCommands();
    // An unknown name fails before any key is parsed.
    if (std::none_of(commands.begin(), commands.end(), [&name](const NamedCommandInfo& c) {
            return name == QLatin1String(c.name);
        })) {
        fail(error, QStringLiteral("unknown command \"%1\"").arg(name));
        return std::nullopt;
    }
    CommandArgs a;
    QString chosen = name;
    QString problem;
    const auto set = [&a, &chosen, &name, &problem](const QString& key, double v) {
        const int i = static_cast<int>(v);
        // Only az and d may be fractional; every other key must be a whole number.
        if (i != v && key != u"az" && key != u"d") {
            problem = QStringLiteral("%1 must be a whole number").arg(key);
            return false;
        }
        // For target-params, a speed key chooses target-speed and a class or kind key chooses
        // target-class; the last such key wins, e.g. "speed=10 class=2" gives target-class.
        if (name == u"target-params" && (key == u"speed" || key == u"class" || key == u"kind")) {
            chosen =
                key == u"speed" ? QStringLiteral("target-speed") : QStringLiteral("target-class");
        }
        // Built once; "kind" writes both kindCode and stationKind because station-state and
        // target-class share that key.
        static const std::map<QString, std::function<void(CommandArgs&, double, int)>> kKeys = {
            {"az", [](CommandArgs& a, double v, int) { a.azimuth = v; }},
            {"d", [](CommandArgs& a, double v, int) { a.distance = v; }},
            {"rm", [](CommandArgs& a, double, int i) { a.rm = i; }},
            {"n", [](CommandArgs& a, double, int i) { a.number = i; }},
            {"mode", [](CommandArgs& a, double, int i) { a.mode = i; }},
            {"marked", [](CommandArgs& a, double, int i) { a.marked = i != 0; }},
            {"kind", [](CommandArgs& a, double, int i) { a.kindCode = a.stationKind = i; }},
            {"state", [](CommandArgs& a, double, int i) { a.state = i; }},
            {"level", [](CommandArgs& a, double, int i) { a.level = i; }},
            {"course", [](CommandArgs& a, double, int i) { a.course = i; }},
            {"speed", [](CommandArgs& a, double, int i) { a.speed = i; }},
            {"class", [](CommandArgs& a, double, int i) { a.speedClass = i; }},
            {"confirm", [](CommandArgs& a, double, int i) { a.confirm = i != 0; }},
        };
        const auto it = kKeys.find(key);
        // Unknown key: no message here, so parseKeyValues reports it.
        if (it == kKeys.end()) return false;
        it->second(a, v, i);
        return true;
    };
    if (!parseKeyValues(keyValues, set, &problem)) {
        if (error) *error = problem;
        return std::nullopt;
    }
    // Checked here for every command; station-state checks n again in applyExtra.
    if (!inRange(a.rm, 0, 15, "rm", error) || !inRange(a.number, 0, 999999, "n", error)) {
        return std::nullopt;
    }
    // Distances beyond the polar field would be capped without a word; azimuths are taken
    // modulo a full turn, so that az=-10 means 350.
    if (a.distance < 0 || a.distance > kMaxPolarDistance) {
        fail(error, QStringLiteral("d must be 0 to %1").arg(kMaxPolarDistance));
        return std::nullopt;
    }
    // fmod keeps the sign, so az=-10 gives -10 and then 350, and az=370 gives 10.
    a.azimuth = std::fmod(a.azimuth, 360.0);
    if (a.azimuth < 0) a.azimuth += 360.0;
    // target-params with none of speed, class or kind becomes target-course, so MakeNamedCommand
    // never sees target-params from this path.
    if (chosen == u"target-params") chosen = QStringLiteral("target-course");
    return MakeNamedCommand(chosen, a, error);
}

}  // namespace kr
