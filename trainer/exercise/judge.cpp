#include "trainer/exercise/judge.h"

#include <algorithm>

#include "trainer/checks/recognition_table.h"
#include "trainer/checks/recognizer.h"
#include "trainer/checks/register_files.h"
#include "trainer/console/console_panel.h"

namespace trainer::exercise {
namespace {

constexpr int kSelectorOr = 1;
constexpr int kSelectorVr = 2;
constexpr int kSelectorRr = 3;

// The latches every check needs off, with the names the trainee knows them by.
struct Latch {
    uint8_t ConsoleState::*flag;
    Text name;
};
constexpr Latch kLatches[] = {
    {&ConsoleState::ChisZapOn, Text::NameChisZap},
    {&ConsoleState::ChisSchtOn, Text::NameChisScht},
    {&ConsoleState::ByKommandOn, Text::NameByKommand},
    {&ConsoleState::AccidentOn, Text::NameAccident},
};

QString numbers(const QList<int>& list) {
    QStringList parts;
    for (int n : list) parts.append(QString::number(n));
    return parts.join(QStringLiteral(", "));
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
        if (actions[i].control == "start" && actions[i].value != kStartIgnored) return true;
    }
    return false;
}

// The code word a check asks for: the deciding row's, and for an RM check its RM setting.
struct CodeWord {
    uint32_t value;
    uint32_t mask;
};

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

void addCodeWordFindings(const Exercise& e, const ConsoleState& s, QList<Finding>& out) {
    const CodeWord word = codeWordOf(e);
    const uint32_t dialled = SwitchBits(s);
    QList<int> raise, lower;
    for (int n = 0; n < 32; ++n) {
        const uint32_t bit = 1u << n;
        if (!(word.mask & bit) || (dialled & bit) == (word.value & bit)) continue;
        (word.value & bit ? raise : lower).append(n);
    }
    if (!raise.isEmpty()) out.append({Text::CodeWordRaise, {numbers(raise)}});
    if (!lower.isEmpty()) out.append({Text::CodeWordLower, {numbers(lower)}});
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    if (row.rule == SwitchRule::OzuVariant) {
        const std::vector<int> accepted = MemoryVariants(row);
        if (std::find(accepted.begin(), accepted.end(), MemoryVariant(s)) == accepted.end()) {
            out.append({Text::Variant, {}});
        }
    }
}

// A key that НУ clears and the check needs pressed after it.
void addNeededAfterNu(const QList<Action>& before, uint8_t flag, std::string_view key,
                      Text pressedEarly, Text missing, QList<Finding>& out) {
    if (flag != 0) return;
    const bool early = pressedBetween(before, key, 0, lastPress(before, "nu"));
    out.append({early ? pressedEarly : missing, {}});
}

QList<Finding> checkFindings(const Exercise& e, const ConsoleState& s,
                             const QList<Action>& before) {
    const RowGroup group = RecognitionRowAt(e.rows.last()).group;
    const bool needsNu = group != RowGroup::Usdk;
    QList<Finding> out;
    if (!s.PShelfOn) out.append({Text::PowerOff, {}});
    if (!s.PouOn) out.append({Text::PouOff, {}});
    if (s.RunLength != s.RunTick && !s.StepMode) out.append({Text::RunInProgress, {}});
    for (const Latch& latch : kLatches) {
        if (s.*latch.flag == 1) out.append({Text::LatchOn, {text(latch.name)}});
    }
    QList<int> raisedAddress;
    for (int i = 0; i < kAddressSwitches; ++i) {
        if (s.AddressSwitches[i] != "0") raisedAddress.append(i);
    }
    if (!raisedAddress.isEmpty()) out.append({Text::AddressUp, {numbers(raisedAddress)}});
    if (needsNu && s.NuPressed == 0) {
        out.append({nuUsedUp(before) ? Text::NuUsedUp : Text::NoNu, {}});
    }
    if (s.TrPressed == 1) out.append({Text::TrAfterNu, {}});
    addCodeWordFindings(e, s, out);
    if (needsNu) {
        addNeededAfterNu(before, s.ZapSspPressed, "zap_ssp", Text::SspBeforeNu, Text::NoZapSsp,
                         out);
    }
    if (group == RowGroup::MemoryTest) {
        addNeededAfterNu(before, s.ZapOrPressed, "zap_or", Text::ZapOrBeforeNu, Text::NoZapOr, out);
        if (s.SelectorPosition != kSelectorVr) out.append({Text::SelectorNotVr, {}});
    } else if (s.ZapOrPressed == 1) {
        out.append({Text::ZapOrAfterNu, {}});
    }
    if (s.AutomOn == 0) out.append({Text::AutomOff, {}});
    return out;
}

QList<Finding> registerFindings(const Task& task, const ConsoleState& s) {
    QList<Finding> out;
    if (!s.PShelfOn) out.append({Text::PowerOff, {}});
    if (s.AutomOn == 1) out.append({Text::AutomOnForOr, {}});
    const bool writing = task.exercise->kind == Kind::OrWrite;
    const bool storing = s.SelectorPosition == kSelectorVr || s.SelectorPosition == kSelectorRr;
    if (writing && !storing) out.append({Text::SelectorForWrite, {}});
    if (!writing && s.SelectorPosition != kSelectorOr) out.append({Text::SelectorForRead, {}});
    const int cell = OrFileNumber(s);
    if (cell != task.cell) {
        out.append({Text::WrongCell, {CellText(cell), CellText(task.cell)}});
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
    if (rows.isEmpty() || rows.last() != e.rows.last()) return false;
    for (int row : e.rows) {
        if (!rows.contains(row)) return false;
    }
    if (e.rm == 0) return true;
    const CodeWord word = codeWordOf(e);
    return (SwitchBits(s) & word.mask) == word.value;
}

}  // namespace

QString Finding::message() const {
    QString t = text(mistake);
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
    return text(task.exercise->kind == Kind::Check ? Text::ReadyForStart : Text::ReadyForZapOr);
}

}  // namespace trainer::exercise
