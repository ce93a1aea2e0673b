/*
 * Turns console control identifiers into recorded values and into the trainee's words.
 * Recorder::record stamps each action with the run clock and with ValueLeft, which reads the
 * console state after the action. Describe later tells an Action by the same identifier forms:
 * "b<n>" bit switches, "or_adress_<n>" address switches, kSelector areas, the poy/otkl keys,
 * start, and the prefixes in kNames. ПУСК is first recorded as kStartIgnored. Its real value is
 * set afterwards with setLastValue.
 */
#include "trainer/exercise/recorder.h"

#include "trainer/panel/console_panel.h"
#include "trainer/exercise/texts.h"

namespace trainer::exercise {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// The number after a prefix ("b17" → 17), -1 when there is none.
int numberAfter(std::string_view control, std::string_view prefix) {
    // Any non-digit after the prefix gives -1. For example, "by_kommand" starts with "b", but its
    // 'y' stops it from being read as a bit switch.
    if (!startsWith(control, prefix) || control.size() == prefix.size()) return -1;
    int n = 0;
    for (char ch : control.substr(prefix.size())) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// A prefix that namedControl matches against a control, with the text that names that control.
struct Named {
    const char* control;
    Text name;
};
// The controls told by name; mode switches by their flag, keys as pressed, shelves by area.
constexpr Named kNames[] = {
    {"autom", Text::NameAutom},
    {"accident", Text::NameAccident},
    {"chis_zap", Text::NameChisZap},
    {"chis_scht", Text::NameChisScht},
    {"by_kommand", Text::NameByKommand},
    {"tr", Text::NameTr},
    {"zap_or", Text::NameZapOr},
    {"zap_ssp", Text::NameZapSsp},
    {"nu", Text::NameNu},
    {"start", Text::NameStart},
    {"stop", Text::NameStop},
    {"dzu_tumb", Text::NameShelfDzu},
    {"zu_1_tumb", Text::NameShelfZu1},
    {"zu_2_tumb", Text::NameShelfZu2},
    {"p_tumb", Text::NameShelfP},
};
// Indexed by a position found in kSelector, so its entries follow kSelector's order.
constexpr Text kSelectorNames[] = {Text::SelectorOff, Text::SelectorOr, Text::SelectorVr,
                                   Text::SelectorRr, Text::SelectorRight};

// The first prefix that matches wins. For example, "p_tumb_off" matches the "p_tumb" entry and is
// told as shelf P.
const Named* namedControl(std::string_view control) {
    for (const Named& n : kNames) {
        if (startsWith(control, n.control)) return &n;
    }
    return nullptr;
}

int selectorIndex(std::string_view control) {
    for (std::size_t i = 0; i < kSelector.size(); ++i) {
        if (control == kSelector[i].area) return int(i);
    }
    return -1;
}

// Shelf areas such as "zu_1_tumb_on" carry their state in their own name, not in the console
// state.
bool isShelfArea(std::string_view control) {
    return control.size() > 3 && (control.ends_with("_on") || control.ends_with("_off")) &&
           control.find("_tumb_") != std::string_view::npos;
}

}  // namespace

// The checks run in this order. Bits 0–31 read SwitchRegister, and address switches 1–4 read
// AddressSwitches[a-1], so "or_adress_3" gives AddressSwitches[2]. Mode switches read their flag,
// a selector area gives its position, and poy and otkl both give PouOn.
int ValueLeft(std::string_view control, const ConsoleState& s) {
    if (const int bit = numberAfter(control, "b"); bit >= 0 && bit < 32) {
        return LineValue(s.SwitchRegister[bit]) != 0;
    }
    if (const int a = numberAfter(control, "or_adress_"); a >= 1 && a <= 4) {
        return LineValue(s.AddressSwitches[a - 1]) != 0;
    }
    for (const ModeSwitchSpec& mode : kModeSwitches) {
        if (control == mode.name) return s.*mode.flag;
    }
    if (const int position = selectorIndex(control); position >= 0) return position;
    if (control == "poy" || control == "otkl") return s.PouOn;
    if (isShelfArea(control)) return control.ends_with("_on") ? 1 : 0;
    // ПУСК stays kStartIgnored until setLastValue stores R. Keys that keep no state, such as "nu",
    // are recorded as 1.
    return control == "start" ? kStartIgnored : 1;
}

QString Describe(const Action& a) {
    const std::string_view control = a.control;
    if (const int bit = numberAfter(control, "b"); bit >= 0) {
        return text(a.value ? Text::StepSwitchUp : Text::StepSwitchDown).arg(bit);
    }
    if (const int n = numberAfter(control, "or_adress_"); n >= 1) {
        // The switch number is shown one lower than in the identifier, so "or_adress_1" is told
        // with 0.
        return text(a.value ? Text::StepAddressUp : Text::StepAddressDown).arg(n - 1);
    }
    if (const int position = selectorIndex(control); position >= 0) {
        return text(Text::StepSelector).arg(text(kSelectorNames[position]));
    }
    if (control == "poy") return text(Text::StepPou);
    if (control == "otkl") return text(Text::StepOtkl);
    if (control == "start") {
        if (a.value == kStartIgnored) return text(Text::StepStartIgnored);
        return text(a.value ? Text::StepStartRecognised : Text::StepStartNothing);
    }
    const Named* named = namedControl(control);
    // A control matched by none of the patterns is shown by its raw identifier.
    if (!named) return QString::fromUtf8(control.data(), qsizetype(control.size()));
    const QString name = text(named->name);
    // Latching controls are told as on or off by their value. Every other named control is told as
    // a key press.
    const bool latching = isShelfArea(control) || control == "autom" || control == "accident" ||
                          startsWith(control, "chis_") || control == "by_kommand";
    if (!latching) return text(Text::StepKey).arg(name);
    return text(a.value ? Text::StepOn : Text::StepOff).arg(name);
}

QString FormatTime(qint64 ms) {
    // Milliseconds are cut down to tenths. For example, 65340 ms gives 653 tenths, which is
    // "1:05.3". Minutes are neither padded nor bounded.
    const qint64 tenths = ms / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

void Recorder::record(std::string_view control, const ConsoleState& s) {
    // ValueLeft reads s as it is now, so the console must already show the action's effect when
    // this is called.
    actions_.append({clock_.elapsed(), std::string(control), ValueLeft(control, s)});
}

void Recorder::setLastValue(int value) {
    // With no actions recorded, this does nothing.
    if (!actions_.isEmpty()) actions_.last().value = value;
}

}  // namespace trainer::exercise
