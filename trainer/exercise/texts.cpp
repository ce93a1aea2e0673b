#include "trainer/exercise/texts.h"

#include <array>

namespace trainer::exercise {
namespace {

struct Entry {
    Text id;
    const char* text;
};

// clang-format off
constexpr Entry kTexts[] = {
    {Text::Title,               "ВПРАВА %1 З %2"},
    {Text::Task,                "Виконайте: %1"},
    {Text::TaskCell,            "Комірка ОР %1"},
    {Text::Instruction,         "Порядок дій — кнопка ІНСТРУКЦІЯ або меню «?»."},
    {Text::Steps,               "Зроблено:"},
    {Text::NoSteps,             "(ще нічого)"},
    {Text::HintButton,          "ПІДКАЗКА"},
    {Text::GiveUpButton,        "ЗДАЮСЯ"},
    {Text::Hint,                "Підказка: %1"},
    {Text::ReadyForStart,       "Пульт готовий: натисніть ПУСК."},
    {Text::ReadyForZapOr,       "Пульт готовий: натисніть ЗАП ОР."},
    {Text::Right,               "ВІРНО: «%1» (спроба %2, %3 с). %4"},
    {Text::Wrong,               "НЕВІРНО (спроба %1):"},
    {Text::GaveUp,              "Вправу не виконано. Що було не так:"},
    {Text::Next,                "Далі — вправа %1."},
    {Text::AllDone,             "Усі вправи пройдено."},
    {Text::Summary,             "Підсумок:"},
    {Text::SummaryLine,         "%1. %2 — %3, спроб: %4"},
    {Text::ReportFailed,        "Звіт не записано: %1"},
    {Text::Advice,              "Що робити: %1"},
    {Text::HelpButton,          "ІНСТРУКЦІЯ"},
    {Text::GiveUpAsk,           "Здатися? Натисніть ЗДАЮСЯ ще раз — вправу буде зараховано як не виконану."},
    {Text::PartDone,            "Виконано вірно %1 з %2 вправ."},
    {Text::ReportFiles,         "Звіт для викладача (%1):"},

    {Text::PowerOff,            "Полицю П не ввімкнено: без неї пульт не працює."},
    {Text::PouOff,              "Тумблер ПОУ в положенні ОТКЛ: поставте його вгору."},
    {Text::RunInProgress,       "Ще йде прогін, і ПУСК не діє: зупиніть його ОСТ і почніть з НУ."},
    {Text::LatchOn,             "Увімкнено %1: вимкніть, інакше жодна перевірка не запускається."},
    {Text::AddressUp,           "Перемикачі АДРЕС ОР мають бути опущені; підняті: %1."},
    {Text::NoNu,                "Не натиснуто НУ."},
    {Text::NuUsedUp,            "Після попереднього ПУСК треба знову натиснути НУ."},
    {Text::TrAfterNu,           "Після НУ натиснуто ТР: натисніть НУ ще раз."},
    {Text::CodeWordRaise,       "Код не той: підніміть перемикачі %1."},
    {Text::CodeWordLower,       "Код не той: опустіть перемикачі %1."},
    {Text::Variant,             "Перемикачі 6 і 7 задають варіант: цей тест приймає лише варіант 1 або 2 (піднятий один з них)."},
    {Text::NoZapSsp,            "Не натиснуто ЗАП ССП (після НУ)."},
    {Text::SspBeforeNu,         "ЗАП ССП натиснуто до НУ, а НУ його скидає: натисніть ЗАП ССП після НУ."},
    {Text::ZapOrAfterNu,        "Після НУ натиснуто ЗАП ОР: з ним ця перевірка не запускається; натисніть НУ ще раз."},
    {Text::NoZapOr,             "Не натиснуто ЗАП ОР (після НУ, з індикацією на ВР)."},
    {Text::ZapOrBeforeNu,       "ЗАП ОР натиснуто до НУ, а НУ його скидає: натисніть ЗАП ОР після НУ."},
    {Text::SelectorNotVr,       "Перемикач індикації має стояти на ВР."},
    {Text::AutomOff,            "АВТОМ вимкнено: увімкніть його перед ПУСК, інакше перевірка не запускається або йде по кроку на кожне ПУСК."},
    {Text::AutomOnForOr,        "АВТОМ увімкнено: з ним ЗАП ОР нічого не робить; вимкніть його."},
    {Text::SelectorForWrite,    "Для запису перемикач індикації має стояти на ВР або РР."},
    {Text::SelectorForRead,     "Для зчитування перемикач індикації має стояти на ОР."},
    {Text::WrongCell,           "АДРЕС ОР задає комірку %1, а треба %2."},
    {Text::OtherCheck,          "Пульт розпізнав іншу перевірку: «%1»."},
    {Text::NotRecognised,       "Пульт не розпізнав цю перевірку."},
    {Text::FaultSwitch,         "Піднято перемикач %1: з ним прогін триває 1000 кроків, як при несправності; опустіть його."},
    {Text::CodeNotStored,       "У комірці ОР 00 немає коду тесту: ЗАП ОР записує його лише з вимкненим АВТОМ і індикацією на ВР."},
    {Text::SelectorNotOr,       "Перемикач індикації має стояти на ОР: результат перевірки читається на ОР."},
    {Text::CellEmpty,           "У комірку ОР %1 ще нічого не записано: спершу запишіть у неї слово (ЗАП ОР з індикацією на ВР або РР)."},

    {Text::StepSwitchUp,        "перемикач %1 піднято"},
    {Text::StepSwitchDown,      "перемикач %1 опущено"},
    {Text::StepAddressUp,       "АДРЕС ОР %1 піднято"},
    {Text::StepAddressDown,     "АДРЕС ОР %1 опущено"},
    {Text::StepOn,              "%1 увімкнено"},
    {Text::StepOff,             "%1 вимкнено"},
    {Text::StepKey,             "%1"},
    {Text::StepStartRecognised, "ПУСК: перевірку розпізнано"},
    {Text::StepStartNothing,    "ПУСК: нічого не розпізнано"},
    {Text::StepStartIgnored,    "ПУСК: не діє"},
    {Text::StepPou,             "ПОУ вгору"},
    {Text::StepOtkl,            "ПОУ — ОТКЛ"},
    {Text::StepSelector,        "індикація — %1"},

    {Text::NameAutom,           "АВТОМ"},
    {Text::NameAccident,        "АВР"},
    {Text::NameChisZap,         "ЧИС ЗАП"},
    {Text::NameChisScht,        "ЧИС СЧТ"},
    {Text::NameByKommand,       "ПО КОМ"},
    {Text::NameTr,              "ТР"},
    {Text::NameZapOr,           "ЗАП ОР"},
    {Text::NameZapSsp,          "ЗАП ССП"},
    {Text::NameNu,              "НУ"},
    {Text::NameStart,           "ПУСК"},
    {Text::NameStop,            "ОСТ"},
    {Text::NameShelfDzu,        "полицю ДЗУ"},
    {Text::NameShelfZu1,        "полицю ЗУ-1"},
    {Text::NameShelfZu2,        "полицю ЗУ-2"},
    {Text::NameShelfP,          "полицю П"},
    {Text::SelectorOff,         "ОТКЛ"},
    {Text::SelectorOr,          "ОР"},
    {Text::SelectorVr,          "ВР"},
    {Text::SelectorRr,          "РР"},
    {Text::SelectorRight,       "крайнє праве"},

    {Text::ReportTitle,         "ЗВІТ ПРО ВПРАВИ НА ТРЕНАЖЕРІ КР-1"},
    {Text::ReportStarted,       "Початок: %1"},
    {Text::ReportExercise,      "Вправа %1: %2 — «%3»"},
    {Text::ReportCell,          "Комірка ОР: %1"},
    {Text::ReportResult,        "Результат: %1"},
    {Text::ReportTime,          "Час: %1 с"},
    {Text::ReportTries,         "Спроб: %1"},
    {Text::ReportMistakes,      "Помилки:"},
    {Text::ReportNoMistakes,    "Помилок немає."},
    {Text::ReportActions,       "Дії:"},
    {Text::ReportTry,           "спроба %1:"},
    {Text::ReportAtGiveUp,      "коли здався:"},
    {Text::ReportNoActions,     "  (немає)"},
    {Text::ResultRight,         "вірно"},
    {Text::ResultUnfinished,    "не завершено"},
    {Text::ResultGaveUp,        "не виконано (здався)"},
    {Text::ResultNotReached,    "не розпочато"},
    {Text::ResultFailed,        "невірно (залік)"},
    {Text::CsvHeader,           "номер;вправа;назва;комірка;результат;час_с;спроби;помилки"},
};
// clang-format on

constexpr bool TableComplete() {
    if (std::size(kTexts) != static_cast<std::size_t>(Text::Count)) return false;
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        if (kTexts[i].id != static_cast<Text>(i)) return false;
    }
    return true;
}
static_assert(TableComplete(), "exercise texts: one entry per Text, in enum order");

}  // namespace

QString text(Text id) {
    return QString::fromUtf8(kTexts[static_cast<std::size_t>(id)].text);
}

}  // namespace trainer::exercise
