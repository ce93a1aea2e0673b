/*
 * Holds every exercise text of the trainer in one compile-time table, in Ukrainian: window lines,
 * findings, step names, control names, report lines, CSV headers and class-report reasons. The
 * table is ordered so that the row at index i is for the Text value i. A constexpr check,
 * evaluated by static_assert, stops the build when the table and the enum drift apart. Because of
 * that check, text() can index the table directly with no search or run-time check. Markers such
 * as %1 are returned unfilled, exactly as written in the table.
 */
#include "trainer/exercise/texts.h"

#include <array>

namespace trainer::exercise {
namespace {

// A row names its Text id next to its string, so TableComplete can prove the table's order instead
// of relying on the rows being counted by eye.
struct Entry {
    // Must equal this row's index in kTexts; the build fails otherwise.
    Text id;
    // A string literal with static storage, so the pointer stays valid for the whole program;
    // text() decodes its bytes as UTF-8.
    const char* text;
};

// clang-format off
constexpr Entry kTexts[] = {
    {Text::Title,               "ВПРАВА %1 З %2"},
    {Text::Task,                "Виконайте: %1"},
    {Text::TaskCell,            "Комірка ОР %1"},
    {Text::Instruction,         "Порядок дій — в інструкції (меню «?»)."},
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
    {Text::AllDone,             "Усі вправи пройдено. Звіт для викладача — у робочій папці."},
    {Text::Summary,             "Підсумок:"},
    {Text::SummaryLine,         "%1. %2 — %3, спроб: %4"},
    {Text::ReportFailed,        "Звіт не записано: %1"},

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
    {Text::CsvHeader,           "слухач;номер;вправа;назва;комірка;спроба;результат;час_с;підказки;помилки;бали;прохідний_бал"},

    {Text::NamePrompt,          "Перш ніж почати, введіть своє прізвище та ім'я (вони будуть у звіті для викладача):"},
    {Text::NameButton,          "ПОЧАТИ"},
    {Text::NameBad,             "Ім'я — від 1 до 60 літер, цифр, пробілів, дефісів, апострофів або крапок, з літери чи цифри на початку."},
    {Text::ReportTrainee,       "Слухач: %1"},
    {Text::ReportEnded,         "Кінець: %1"},
    {Text::ReportStillRunning,  "Кінець: (вправи ще тривають)"},
    {Text::ReportHints,         "Підказок: %1"},
    {Text::ReportScore,         "Бали: %1 з %2"},
    {Text::ReportTotal,         "РАЗОМ: %1 з %2 балів (%3 %)"},
    {Text::ReportPassed,        "Прохідний бал: %1 %. Залік: СКЛАДЕНО."},
    {Text::ReportNotPassed,     "Прохідний бал: %1 %. Залік: НЕ СКЛАДЕНО."},
    {Text::ReportScoreRule,     "(За вправу %1 балів, мінус %2 за кожну невірну спробу і %3 за кожну підказку, не менше 0; не виконана вправа — 0.)"},
    {Text::StepHint,            "ПІДКАЗКА"},
    {Text::ResultWrongTry,      "невірно"},

    {Text::ClassTitle,           "ЗВІТ ПО ГРУПІ: ВПРАВИ НА ТРЕНАЖЕРІ КР-1"},
    {Text::ClassFolder,          "Папка: %1"},
    {Text::ClassMade,            "Складено: %1"},
    {Text::ClassCounts,          "Звітів прочитано: %1; не прочитано: %2."},
    {Text::ClassResults,         "Результати"},
    {Text::ClassResultsPart,     "Результати, вправи %1–%2"},
    {Text::ClassTrainee,         "Слухач"},
    {Text::ClassStarted,         "Початок"},
    {Text::ClassTotal,           "Разом"},
    {Text::ClassMark,            "Залік"},
    {Text::ClassPassed,          "складено"},
    {Text::ClassNotPassed,       "не складено"},
    {Text::ClassCellLine,        "%1 б. · спроб %2 · підказок %3"},
    {Text::ClassCellTime,        "%1 с"},
    {Text::ClassPassRate,        "Виконали вірно"},
    {Text::ClassRate,            "%1 з %2 (%3 %)"},
    {Text::ClassTotalLine,       "%1 з %2 (%3 %)"},
    {Text::ClassPassMark,        "прохідний %1 %"},
    {Text::ClassNotInPlan,       "—"},
    {Text::ClassNoName,          "(без імені)"},
    {Text::ClassMistakes,        "Найчастіші помилки"},
    {Text::ClassMistake,         "Помилка"},
    {Text::ClassMistakeExercises, "У вправах"},
    {Text::ClassMistakeCount,    "Разів"},
    {Text::ClassMistakeTrainees, "Слухачів"},
    {Text::ClassNoMistakes,      "Помилок не було."},
    {Text::ClassUnreadable,      "Файли, які не вдалося прочитати"},
    {Text::ClassAllRead,         "Усі знайдені звіти прочитано."},
    {Text::ClassNoReports,       "У папці та її підпапках немає жодного звіту про вправи."},
    {Text::ClassLegend,          "Бали: за вправу %1, мінус %2 за кожну невірну спробу і %3 за кожну підказку, не менше 0; не виконана вправа — 0. Залік складено, коли сума балів сягає прохідного відсотка від максимуму, заданого в плані."},
    {Text::ReasonTooLarge,       "файл більший за %1 КБ"},
    {Text::ReasonTooMany,        "понад %1 звітів у папці: цей файл не прочитано"},
    {Text::ReasonNotReport,      "не звіт про вправи цієї версії тренажера (перший рядок: %1)"},
    {Text::ReasonRow,            "рядок %1: %2"},
    {Text::ReasonColumns,        "%1 полів замість %2"},
    {Text::ReasonField,          "поле «%1» має неправильне значення %2"},
    {Text::ReasonQuote,          "незакрита лапка"},
    {Text::ReasonEmpty,          "у звіті немає жодної вправи"},
    {Text::ReasonTrainee,        "у звіті різні імена слухача"},
    {Text::ReasonOrder,          "вправи йдуть не по порядку номерів"},
    {Text::ReasonNoScore,        "у вправи %1 немає балів"},
    {Text::ClassCsvTrainee,      "слухач"},
    {Text::ClassCsvStarted,      "початок"},
    {Text::ClassCsvFile,         "файл"},
    {Text::ClassCsvResult,       "%1: результат"},
    {Text::ClassCsvScore,        "%1: бали"},
    {Text::ClassCsvTries,        "%1: спроби"},
    {Text::ClassCsvHints,        "%1: підказки"},
    {Text::ClassCsvTime,         "%1: час_с"},
    {Text::ClassCsvTotals,       "разом;максимум;відсоток;прохідний_бал;залік"},
};
// clang-format on

constexpr bool TableComplete() {
    // Text::Count must follow the last real value, so that its integer equals the number of texts.
    // One row missing or one too many fails here, before any order check.
    if (std::size(kTexts) != static_cast<std::size_t>(Text::Count)) return false;
    // Each row's id is compared with its index, so a reordered or duplicated row fails even when
    // the row count is right. For example, a table with the HintButton row (index 6) and the Hint
    // row (index 8) swapped stops at i = 6.
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        if (kTexts[i].id != static_cast<Text>(i)) return false;
    }
    // Reached only when the size matches and every row sits at the index of its own id.
    return true;
}
// Runs while compiling: a table that does not match the enum stops the build, and the message says
// the rule to restore.
static_assert(TableComplete(), "exercise texts: one entry per Text, in enum order");

}  // namespace

// Precondition: id is a real Text value below Text::Count, since the value indexes kTexts directly
// with no bounds check. Each call builds a new QString, so callers may change or fill the result
// freely.
QString text(Text id) {
    // The literal's bytes are decoded on every call; nothing is cached between calls.
    return QString::fromUtf8(kTexts[static_cast<std::size_t>(id)].text);
}

}  // namespace trainer::exercise
