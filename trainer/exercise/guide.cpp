#include "trainer/exercise/guide.h"

#include "trainer/checks/recognizer.h"
#include "trainer/checks/register_files.h"
#include "trainer/panel/console_panel.h"

namespace trainer::exercise {
namespace {

struct Way {
    Text finding;
    const char* control;  // "" when the step's controls depend on the console
    const char* line;
};

// The step that mends each finding: the control to use and why.
// clang-format off
constexpr Way kWays[] = {
    {Text::PowerOff,      "p_tumb_on",  "Увімкніть полицю П: без живлення пульт не працює."},
    {Text::RunInProgress, "stop",       "Натисніть ОСТ: прогін ще йде, і поки він іде, ПУСК не діє."},
    {Text::PouOff,        "poy",        "Поставте ПОУ вгору: інакше ПУСК не запускає перевірку."},
    {Text::LatchOn,       "",           "Вимкніть позначений перемикач: з ним жодна перевірка не запускається."},
    {Text::AddressUp,     "",           "Опустіть позначені перемикачі АДРЕС ОР: перевірки йдуть з адресою 00."},
    {Text::NoNu,          "nu",         "Натисніть НУ: скидає регістри перед набором коду."},
    {Text::NuUsedUp,      "nu",         "Натисніть НУ: попередній ПУСК її використав, дорогу починають знову."},
    {Text::TrAfterNu,     "nu",         "Натисніть НУ: ТР після НУ заважає перевірці."},
    {Text::CodeWordRaise, "",           "Наберіть код: змініть позначені перемикачі (підняти або опустити)."},
    {Text::CodeWordLower, "",           "Наберіть код: змініть позначені перемикачі (підняти або опустити)."},
    {Text::Variant,       "",           "Задайте варіант тесту перемикачами 6 і 7: тест приймає варіант 1 або 2."},
    {Text::FaultSwitch,   "",           "Опустіть позначений перемикач: з ним прогін іде як при несправності."},
    {Text::NoZapSsp,      "zap_ssp",    "Натисніть ЗАП ССП: набраний код переходить у ВР."},
    {Text::SspBeforeNu,   "zap_ssp",    "Натисніть ЗАП ССП ще раз: НУ скинула попередній."},
    {Text::ZapOrAfterNu,  "nu",         "Натисніть НУ: з ЗАП ОР ця перевірка не запускається."},
    {Text::NoZapOr,       "zap_or",     "Натисніть ЗАП ОР: код тесту записується в комірку ОР 00."},
    {Text::ZapOrBeforeNu, "zap_or",     "Натисніть ЗАП ОР ще раз: НУ скинула попередній."},
    {Text::CodeNotStored, "zap_or",     "Натисніть ЗАП ОР: код тесту має лежати в комірці ОР 00."},
    {Text::SelectorNotVr, "vr_tumbler_area", "Поставте перемикач індикації на ВР: тест показує результат на ВР."},
    {Text::SelectorNotOr, "or_tumbler_area", "Поставте перемикач індикації на ОР: результат читається на ОР."},
    {Text::AutomOff,      "autom",      "Увімкніть АВТОМ: тоді ПУСК запускає весь прогін, а не один крок."},
    {Text::AutomOnForOr,  "autom",      "Вимкніть АВТОМ: з ним ЗАП ОР нічого не робить."},
    {Text::SelectorForWrite, "vr_tumbler_area", "Поставте перемикач індикації на ВР: ЗАП ОР тоді записує перемикачі."},
    {Text::SelectorForRead, "or_tumbler_area", "Поставте перемикач індикації на ОР: ЗАП ОР тоді виводить слово на лампи."},
    {Text::WrongCell,     "",           "Задайте комірку перемикачами АДРЕС ОР: позначені треба перемкнути."},
    {Text::CellEmpty,     "",           "У цю комірку ще нічого не записано: спершу виконайте запис в ОР."},
    {Text::OtherCheck,    "nu",         "Натисніть НУ і наберіть код цієї перевірки: зараз набрано код іншої."},
    {Text::NotRecognised, "nu",         "Натисніть НУ і пройдіть дорогу знову."},
};
// clang-format on

const Way* wayFor(Text finding) {
    for (const Way& way : kWays) {
        if (way.finding == finding) return &way;
    }
    return nullptr;
}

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
    if (!OrTransferTakesEffect(s)) {
        line = text(Text::AutomOnForOr);
        return {QStringLiteral("autom")};
    }
    if (!StoresSwitchWord(s.SelectorPosition)) {
        line = QString::fromUtf8(wayFor(Text::SelectorNotVr)->line);
        return {QStringLiteral("vr_tumbler_area")};
    }
    return {};
}

QStringList controlsFor(const Finding& f, const Task& task, const ConsoleState& s, QString& line) {
    const Way* way = wayFor(f.mistake);
    line = way ? QString::fromUtf8(way->line) : f.message();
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
            if (QStringList first = beforeStoring(s, line); !first.isEmpty()) return first;
            break;
        default:
            break;
    }
    if (!way || !*way->control) return {};
    return {QString::fromLatin1(way->control)};
}

}  // namespace

GuideStep NextStep(const Task& task, const ConsoleState& now, const QList<Action>& before) {
    const Verdict v = Judge(task, now, before);
    GuideStep step;
    for (const Finding& f : v.findings) {
        const bool perSwitch = f.mistake == Text::CodeWordRaise || f.mistake == Text::CodeWordLower;
        step.remaining += perSwitch ? int(f.args.value(0).count(u',')) + 1 : 1;
    }
    if (v.findings.isEmpty()) {
        const bool check = task.exercise->kind == Kind::Check;
        step.ready = true;
        step.controls = {QString::fromLatin1(JudgedKey(task).data())};
        step.line = check ? QStringLiteral("Натисніть ПУСК: пульт готовий, перевірка запуститься.")
                          : QStringLiteral("Натисніть ЗАП ОР: пульт готовий до передачі слова.");
        return step;
    }
    step.controls = controlsFor(v.findings.first(), task, now, step.line);
    return step;
}

QString WrongActionText(const GuideStep& before, const Action& action, const GuideStep& after) {
    if (before.controls.contains(QString::fromStdString(action.control))) return {};
    if (after.remaining <= before.remaining) return {};
    return QStringLiteral("Не той крок: %1. %2").arg(Describe(action), after.line);
}

}  // namespace trainer::exercise
