/*
 * Turns the judge's findings into the next step of a guided exercise. NextStep judges the console,
 * counts how long the road still is, and then either marks the judged key when nothing is wrong or
 * asks controlsFor which controls mend the first finding. kWays gives most findings a fixed
 * control and a guide line. For latches, address switches and code-word switches the controls are
 * worked out from the finding's arguments and the console state. WrongActionText compares the
 * steps before and after one action to tell whether the trainee left the road.
 */
#include "trainer/exercise/guide.h"

#include "trainer/checks/recognizer.h"
#include "trainer/checks/register_files.h"
#include "trainer/panel/console_panel.h"

namespace trainer::exercise {
namespace {

struct Way {
    Text finding;
    const char* control;  // "" when the step's controls depend on the console
    Text line;
};

// The step that mends each finding: the control to use and why.
// clang-format off
constexpr Way kWays[] = {
    {Text::PowerOff,        "p_tumb_on",   Text::GuidePowerOff},
    {Text::RunInProgress,   "stop",        Text::GuideRunInProgress},
    {Text::PouOff,          "poy",         Text::GuidePouOff},
    {Text::LatchOn,         "",            Text::GuideLatchOn},
    {Text::AddressUp,       "",            Text::GuideAddressUp},
    {Text::NoNu,            "nu",          Text::GuideNoNu},
    {Text::NuUsedUp,        "nu",          Text::GuideNuUsedUp},
    {Text::TrAfterNu,       "nu",          Text::GuideTrAfterNu},
    {Text::CodeWordRaise,   "",            Text::GuideCodeWordRaise},
    {Text::CodeWordLower,   "",            Text::GuideCodeWordLower},
    {Text::Variant,         "",            Text::GuideVariant},
    {Text::FaultSwitch,     "",            Text::GuideFaultSwitch},
    {Text::NoZapSsp,        "zap_ssp",     Text::GuideNoZapSsp},
    {Text::SspBeforeNu,     "zap_ssp",     Text::GuideSspBeforeNu},
    {Text::ZapOrAfterNu,    "nu",          Text::GuideZapOrAfterNu},
    {Text::NoZapOr,         "zap_or",      Text::GuideNoZapOr},
    {Text::ZapOrBeforeNu,   "zap_or",      Text::GuideZapOrBeforeNu},
    {Text::CodeNotStored,   "zap_or",      Text::GuideCodeNotStored},
    {Text::SelectorNotVr,   "vr_tumbler_area", Text::GuideSelectorNotVr},
    {Text::SelectorNotOr,   "or_tumbler_area", Text::GuideSelectorNotOr},
    {Text::AutomOff,        "autom",       Text::GuideAutomOff},
    {Text::AutomOnForOr,    "autom",       Text::GuideAutomOnForOr},
    {Text::SelectorForWrite, "vr_tumbler_area", Text::GuideSelectorForWrite},
    {Text::SelectorForRead, "or_tumbler_area", Text::GuideSelectorForRead},
    {Text::WrongCell,       "",            Text::GuideWrongCell},
    {Text::CellEmpty,       "",            Text::GuideCellEmpty},
    {Text::OtherCheck,      "nu",          Text::GuideOtherCheck},
    {Text::NotRecognised,   "nu",          Text::GuideNotRecognised},
};
// clang-format on

const Way* wayFor(Text finding) {
    // Linear search. A finding with no row here keeps its own message as the guide line, and no
    // fixed control is marked for it.
    for (const Way& way : kWays) {
        if (way.finding == finding) return &way;
    }
    return nullptr;
}

// The finding carries the latch's shown name, not its condition, so the name is compared against
// each latch's text. Returns "" when none matches.
const char* latchControl(const QString& name) {
    static constexpr std::pair<Text, const char*> kLatches[] = {
        {Text::NameChisZap, "chis_zap"},
        {Text::NameChisScht, "chis_scht"},
        {Text::NameByKommand, "by_kommand"},
        {Text::NameAccident, "accident"},
    };
    for (const auto& [text_, control] : kLatches) {
        if (text(text_) == name) return control;
    }
    return "";
}

// Address switch i carries bit 1 - i%2 of digit i/2, high bit first. For cell 21 the digits are 2
// and 1, so switches 0 to 3 should read 1, 0, 0, 1, and each switch whose state differs is listed.
// A switch counts as up when its value is anything but "0".
QStringList addressToFlip(const ConsoleState& s, int cell) {
    const int digits[] = {cell / 10, cell % 10};
    QStringList controls;
    for (int i = 0; i < kAddressSwitches; ++i) {
        const bool wanted = digits[i / 2] >> (1 - i % 2) & 1;
        if (wanted != (s.AddressSwitches[i] != "0")) {
            controls.append(QString::fromStdString(AddressSwitchName(i)));
        }
    }
    return controls;
}

QStringList bitSwitches(const QList<int>& bits) {
    QStringList controls;
    for (int n : bits) controls.append(QString::fromStdString(BitSwitchName(n)));
    return controls;
}

// ЗАП ОР stores the code of a memory test only with АВТОМ off and the selector at ВР: those
// come first.
QStringList beforeStoring(const ConsoleState& s, QString& line) {
    // АВТОМ is tested before the selector. line is replaced so that the guide text names the
    // control being marked rather than the finding.
    if (!OrTransferTakesEffect(s)) {
        line = text(Text::GuideAutomOnForOr);
        return {QStringLiteral("autom")};
    }
    if (!StoresSwitchWord(s.SelectorPosition)) {
        line = text(Text::GuideSelectorNotVr);
        return {QStringLiteral("vr_tumbler_area")};
    }
    return {};
}

// line receives the guide text. It starts as the kWays line, or as the finding's own message when
// kWays has none, and beforeStoring may overwrite it.
QStringList controlsFor(const Finding& f, const Task& task, const ConsoleState& s, QString& line) {
    const Way* way = wayFor(f.mistake);
    line = way ? text(way->line) : f.message();
    switch (f.mistake) {
        case Text::LatchOn:
            return {QString::fromLatin1(latchControl(f.args.value(0)))};
        case Text::AddressUp:
        case Text::WrongCell:
            return addressToFlip(s, task.cell);
        case Text::CodeWordRaise:
        case Text::CodeWordLower:
        case Text::Variant:
        case Text::FaultSwitch:
            return bitSwitches(SwitchesToFlip(*task.exercise, s));
        case Text::NoZapOr:
        case Text::ZapOrBeforeNu:
        case Text::CodeNotStored:
            // ЗАП ОР itself is marked only when АВТОМ and the selector are already right.
            if (QStringList first = beforeStoring(s, line); !first.isEmpty()) return first;
            break;
        default:
            break;
    }
    // An empty control in kWays marks nothing, unless a case above has already supplied controls.
    if (!way || !*way->control) return {};
    return {QString::fromLatin1(way->control)};
}

struct ModeText {
    Mode mode;
    const char* name;
    Text caption;
};
// ModeName and ModeCaption index this table by the Mode's value, so its rows must stay in the
// enum's order.
constexpr ModeText kModes[] = {
    {Mode::Guided, "guided", Text::ModeGuided},
    {Mode::Practice, "practice", Text::ModePractice},
    {Mode::Test, "test", Text::ModeTest},
};

}  // namespace

std::optional<Mode> ModeNamed(const QString& word) {
    for (const ModeText& m : kModes) {
        if (word.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) return m.mode;
    }
    return std::nullopt;
}

QString ModeName(Mode mode) {
    return QString::fromLatin1(kModes[static_cast<int>(mode)].name);
}

QString ModeCaption(Mode mode) {
    return text(kModes[static_cast<int>(mode)].caption);
}

GuideStep NextStep(const Task& task, const ConsoleState& now, const QList<Action>& before) {
    const Verdict v = Judge(task, now, before);
    GuideStep step;
    for (const Finding& f : v.findings) {
        const bool perSwitch = f.mistake == Text::CodeWordRaise || f.mistake == Text::CodeWordLower;
        // A code-word finding lists its switches as "3, 7, 12", so its commas plus one count one
        // step per switch. Every other finding counts as one step.
        step.remaining += perSwitch ? int(f.args.value(0).count(u',')) + 1 : 1;
    }
    if (v.findings.isEmpty()) {
        const bool check = task.exercise->kind == Kind::Check;
        step.ready = true;
        // With no findings left, the judged key itself is marked: "start" for a check, "zap_or"
        // for a register exercise.
        step.controls = {QString::fromLatin1(JudgedKey(task).data())};
        step.line = text(check ? Text::GuideReadyStart : Text::GuideReadyZapOr);
        return step;
    }
    // Only the first finding is guided; the others only lengthen remaining.
    step.controls = controlsFor(v.findings.first(), task, now, step.line);
    return step;
}

QString WrongActionText(const GuideStep& before, const Action& action, const GuideStep& after) {
    // An action is on the road when it touched a control the earlier step marked, or when it did
    // not lengthen the road. Suppose an unmarked switch is flipped and remaining goes from 3 to 4:
    // the warning is returned, and it carries the new step's line.
    if (before.controls.contains(QString::fromStdString(action.control))) return {};
    if (after.remaining <= before.remaining) return {};
    return text(Text::GuideWrongAction).arg(Describe(action), after.line);
}

}  // namespace trainer::exercise
