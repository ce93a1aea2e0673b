/*
 * Judges a trainee's try against the task. For a check, it first collects what would block ПУСК,
 * then walks the deciding recognition row's road conditions, turning each one that fails into a
 * finding. It then tests whether the rows that hold set up this check or another one. For an OR
 * write or read it tests power, АВТОМ, the selector and the cell. A verdict is correct exactly
 * when it has no findings. The action history tells apart cases that look the same on the console,
 * such as a НУ never pressed and one already used up by ПУСК. Hint and NextStep both build on
 * Judge.
 */
#include "trainer/exercise/judge.h"

#include <algorithm>
#include <optional>

#include "trainer/checks/recognition_table.h"
#include "trainer/checks/recognizer.h"
#include "trainer/checks/register_files.h"
#include "trainer/panel/console_panel.h"

namespace trainer::exercise {
namespace {

QString numbers(const QList<int>& list) {
    QStringList parts;
    for (int n : list) parts.append(QString::number(n));
    return parts.join(QStringLiteral(", "));
}

// Bit numbers set in bits, lowest first: 0x41 gives 0 and 6.
QList<int> raisedOf(uint32_t bits) {
    QList<int> list;
    for (int n = 0; n < 32; ++n) {
        if (bits >> n & 1u) list.append(n);
    }
    return list;
}

// Index of the last press of `control` in the actions, -1 when none.
qsizetype lastPress(const QList<Action>& actions, std::string_view control) {
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (actions[i].control == control) return i;
    }
    return -1;
}

bool pressedBetween(const QList<Action>& actions, std::string_view control, qsizetype from,
                    qsizetype to) {
    // Half-open range [from, to). A negative to, such as lastPress gives when there is no НУ,
    // yields no match.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < actions.size(); ++i) {
        if (actions[i].control == control) return true;
    }
    return false;
}

// A ПУСК after the last НУ that reached the recognisers (it cleared NuPressed).
bool nuUsedUp(const QList<Action>& actions) {
    const qsizetype nu = lastPress(actions, "nu");
    if (nu < 0) return false;
    for (qsizetype i = nu + 1; i < actions.size(); ++i) {
        // A press carrying kStartIgnored never reached the recognisers, so it does not use up the
        // НУ.
        if (actions[i].control == "start" && actions[i].value != kStartIgnored) return true;
    }
    return false;
}

// The code word a check asks for: the deciding row's, and for an RM check its RM setting.
struct CodeWord {
    uint32_t value;
    uint32_t mask;
};

// The deciding row's value and mask, widened by row 3's switches for an RM check. Each switch in
// kRow3Switches joins the mask and is raised in the value wherever the rm-th setting string has
// '1'. An rm of 0 or out of range leaves the row's word unchanged.
CodeWord codeWordOf(const Exercise& e) {
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    CodeWord word{row.value, row.mask};
    if (e.rm < 1 || e.rm > int(kRow3Settings.size())) return word;
    const std::string_view setting = kRow3Settings[e.rm - 1];
    for (std::size_t i = 0; i < kRow3Switches.size(); ++i) {
        const uint32_t bit = 1u << kRow3Switches[i];
        word.mask |= bit;
        if (setting[i] == '1') word.value |= bit;
    }
    return word;
}

bool exerciseCodeWordHolds(const Exercise& e, const ConsoleState& s) {
    const CodeWord word = codeWordOf(e);
    // The dialled bits must match the widened word, and the recognizer's own code-word condition
    // on the row must hold as well.
    return (SwitchBits(s) & word.mask) == word.value &&
           ConditionHolds(Condition::CodeWord, s, RecognitionRowAt(e.rows.last()));
}

void addCodeWordFindings(const Exercise& e, const ConsoleState& s, QList<Finding>& out) {
    const CodeWord word = codeWordOf(e);
    const uint32_t dialled = SwitchBits(s);
    QList<int> raise, lower;
    for (int n = 0; n < 32; ++n) {
        const uint32_t bit = 1u << n;
        // Switches outside the mask, and switches already right, are skipped. A wanted bit that is
        // down goes to raise; an unwanted bit that is up goes to lower.
        if (!(word.mask & bit) || (dialled & bit) == (word.value & bit)) continue;
        (word.value & bit ? raise : lower).append(n);
    }
    // At most two findings, each listing its switch numbers, which NextStep counts one by one.
    if (!raise.isEmpty()) out.append({Text::CodeWordRaise, {numbers(raise)}});
    if (!lower.isEmpty()) out.append({Text::CodeWordLower, {numbers(lower)}});
}

// A key that НУ clears and the check needs pressed after it.
Finding neededAfterNu(const QList<Action>& before, std::string_view key, Text pressedEarly,
                      Text missing) {
    // A press before the last НУ was cleared by it and gives pressedEarly. No press at all gives
    // missing, and so does any press when no НУ was pressed, because the range is then empty.
    const bool early = pressedBetween(before, key, 0, lastPress(before, "nu"));
    return {early ? pressedEarly : missing, {}};
}

constexpr struct {
    Condition condition;
    Text name;
} kLatchNames[] = {
    {Condition::ChisZapOff, Text::NameChisZap},
    {Condition::ChisSchtOff, Text::NameChisScht},
    {Condition::ByKommandOff, Text::NameByKommand},
    {Condition::AccidentOff, Text::NameAccident},
};

// What the trainee is told when a condition of the road does not hold; nothing when another
// finding already says it.
std::optional<Finding> findingFor(Condition c, const Exercise& e, const ConsoleState& s,
                                  const QList<Action>& before) {
    // Latch conditions are answered first, carrying the latch's name so that the guide can map it
    // back to a control.
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    for (const auto& latch : kLatchNames) {
        if (latch.condition == c) return Finding{Text::LatchOn, {text(latch.name)}};
    }
    switch (c) {
        case Condition::AddressClear: {
            QList<int> raised;
            for (int i = 0; i < kAddressSwitches; ++i) {
                if (s.AddressSwitches[i] != "0") raised.append(i);
            }
            return Finding{Text::AddressUp, {numbers(raised)}};
        }
        case Condition::NuPressed:
            return Finding{nuUsedUp(before) ? Text::NuUsedUp : Text::NoNu, {}};
        case Condition::TrNotPressed:
            return Finding{Text::TrAfterNu, {}};
        case Condition::SwitchSetting:
            // Row 3's settings are part of the RM check's code word, said with it.
            if (row.rule != SwitchRule::OzuVariant) return std::nullopt;
            return Finding{Text::Variant, {}};
        case Condition::FaultSwitchesDown:
            // Names only the fault switches that are up.
            return Finding{Text::FaultSwitch, {numbers(raisedOf(SwitchBits(s) & row.faultSwitches))}};
        case Condition::ZapSspPressed:
            return neededAfterNu(before, "zap_ssp", Text::SspBeforeNu, Text::NoZapSsp);
        case Condition::ZapOrNotPressed:
            return Finding{Text::ZapOrAfterNu, {}};
        case Condition::ZapOrPressed:
            return neededAfterNu(before, "zap_or", Text::ZapOrBeforeNu, Text::NoZapOr);
        case Condition::CodeWordStored:
            // Said only once ЗАП ОР has been pressed after НУ; before that, the ZapOrPressed
            // finding covers it.
            if (!ConditionHolds(Condition::ZapOrPressed, s, row)) return std::nullopt;
            return Finding{Text::CodeNotStored, {}};
        case Condition::SelectorVr:
            return Finding{Text::SelectorNotVr, {}};
        case Condition::SelectorOr:
            return Finding{Text::SelectorNotOr, {}};
        case Condition::AutomOn:
            return Finding{Text::AutomOff, {}};
        // Every other condition gives no finding of its own.
        default:
            return std::nullopt;
    }
}

// What ПУСК meets first, then the deciding row's road condition by condition: the same
// conditions the recognizer tests, and the ones the instructions add.
QList<Finding> checkFindings(const Exercise& e, const ConsoleState& s,
                             const QList<Action>& before) {
    // Indexed by the StartBlock's value, so the entries must follow the enum's order.
    constexpr Text kBlockFindings[] = {Text::PowerOff, Text::RunInProgress, Text::PouOff};
    QList<Finding> out;
    for (StartBlock block : kStartBlocks) {
        if (StartBlocked(block, s)) out.append({kBlockFindings[static_cast<int>(block)], {}});
    }
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    for (const RoadCondition& rc : RoadConditions(row)) {
        // The code word is tested against the widened word of the exercise, not only the row's, so
        // an RM check's settings are reported switch by switch.
        if (rc.condition == Condition::CodeWord) {
            if (!exerciseCodeWordHolds(e, s)) addCodeWordFindings(e, s, out);
            continue;
        }
        if (ConditionHolds(rc.condition, s, row)) continue;
        if (auto f = findingFor(rc.condition, e, s, before)) out.append(*f);
    }
    return out;
}

QList<Finding> registerFindings(const Task& task, const ConsoleState& s) {
    QList<Finding> out;
    if (!s.PShelfOn) out.append({Text::PowerOff, {}});
    if (!OrTransferTakesEffect(s)) out.append({Text::AutomOnForOr, {}});
    const bool writing = task.exercise->kind == Kind::OrWrite;
    if (writing && !StoresSwitchWord(s.SelectorPosition)) {
        out.append({Text::SelectorForWrite, {}});
    }
    if (!writing && !LoadsOrWord(s.SelectorPosition)) out.append({Text::SelectorForRead, {}});
    const int cell = OrFileNumber(s);
    // A wrong cell hides the empty-cell test. That test applies only to reading, since writing
    // into an empty cell is allowed.
    if (cell != task.cell) {
        // Arguments are the cell found, then the cell wanted, both as two digits, for example "03"
        // and "21".
        out.append({Text::WrongCell, {CellText(cell), CellText(task.cell)}});
    } else if (!writing && !OrFileReadable(cell)) {
        out.append({Text::CellEmpty, {CellText(cell)}});
    }
    return out;
}

QList<int> rowsHolding(const ConsoleState& s) {
    QList<int> rows;
    for (const RecognitionRow& row : RecognitionTable()) {
        if (RowConditionsHold(s, row)) rows.append(row.row);
    }
    return rows;
}

bool setsUp(const Exercise& e, const QList<int>& rows, const ConsoleState& s) {
    // The last holding row in table order must be the exercise's deciding row, and every row of
    // the exercise must hold. An RM check must also have its own row 3 setting dialled, because
    // the five RM checks share row 3.
    if (rows.isEmpty() || rows.last() != e.rows.last()) return false;
    for (int row : e.rows) {
        if (!rows.contains(row)) return false;
    }
    if (e.rm == 0) return true;
    const CodeWord word = codeWordOf(e);
    return (SwitchBits(s) & word.mask) == word.value;
}

}  // namespace

QList<int> SwitchesToFlip(const Exercise& e, const ConsoleState& s) {
    const CodeWord word = codeWordOf(e);
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    const uint32_t dialled = SwitchBits(s);
    // The switches to flip are those in the code word's mask that differ from it, plus every fault
    // switch that is up.
    uint32_t flip = ((dialled ^ word.value) & word.mask) | (dialled & row.faultSwitches);
    if (!ConditionHolds(Condition::SwitchSetting, s, row) && row.rule == SwitchRule::OzuVariant) {
        flip |= 1u << 7;  // variant 1 from 0, variant 2 from 3
    }
    return raisedOf(flip);
}

QString Finding::message() const {
    QString t = text(mistake);
    // Each argument fills the next lowest %n in turn.
    for (const QString& arg : args) t = t.arg(arg);
    return t;
}

bool Verdict::has(Text mistake) const {
    return std::any_of(findings.begin(), findings.end(),
                       [mistake](const Finding& f) { return f.mistake == mistake; });
}

std::string_view JudgedKey(const Task& task) {
    return task.exercise->kind == Kind::Check ? "start" : "zap_or";
}

QString CellText(int cell) {
    return QStringLiteral("%1").arg(cell, 2, 10, QLatin1Char('0'));
}

const Exercise* ExerciseRecognised(const QList<int>& rows, const ConsoleState& s) {
    // The first check in menu order that the rows set up; register exercises are never recognised
    // this way.
    for (const Exercise& e : Exercises()) {
        if (e.kind == Kind::Check && setsUp(e, rows, s)) return &e;
    }
    return nullptr;
}

Verdict Judge(const Task& task, const ConsoleState& s, const QList<Action>& before) {
    const Exercise& e = *task.exercise;
    Verdict v;
    if (e.kind != Kind::Check) {
        v.findings = registerFindings(task, s);
        v.correct = v.findings.isEmpty();
        return v;
    }
    v.recognisedRows = rowsHolding(s);
    v.findings = checkFindings(e, s, before);
    const bool asked = setsUp(e, v.recognisedRows, s);
    // When the console sets up another check, that check's caption is named. NotRecognised is
    // added only when no other finding explains the failure.
    if (!asked) {
        const Exercise* other = ExerciseRecognised(v.recognisedRows, s);
        if (other) {
            v.findings.append({Text::OtherCheck, {other->caption}});
        } else if (v.findings.isEmpty()) {
            v.findings.append({Text::NotRecognised, {}});
        }
    }
    v.correct = v.findings.isEmpty();
    return v;
}

QString Hint(const Task& task, const ConsoleState& now, const QList<Action>& before) {
    const Verdict v = Judge(task, now, before);
    if (!v.findings.isEmpty()) return v.findings.first().message();
    // With no findings, the hint says the console is ready for the judged key.
    return text(task.exercise->kind == Kind::Check ? Text::ReadyForStart : Text::ReadyForZapOr);
}

}  // namespace trainer::exercise
