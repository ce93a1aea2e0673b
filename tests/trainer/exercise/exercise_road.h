// Roads on the console for the exercise tests: the console driven through its real handlers
// (with a recording view) and watched by a Session, and the right road of every exercise
// built from the recognition table, with one step that a test may leave out or change.
#pragma once

#include <QDateTime>
#include <functional>

#include "tests/trainer/console/recording_console_view.h"
#include "trainer/checks/recognition_table.h"
#include "trainer/panel/console_panel.h"
#include "trainer/exercise/session.h"
#include "trainer/ui/error_reporter.h"

namespace trainer::test {

using exercise::Exercise;
using exercise::Kind;
using exercise::Task;

// The switches a check's code word raises: the deciding row's, with an RM check's setting.
inline QList<int> codeWordSwitches(const Exercise& e) {
    const RecognitionRow& row = RecognitionRowAt(e.rows.last());
    QList<int> raised;
    for (int n = 0; n < 32; ++n) {
        if (row.value >> n & 1u) raised.append(n);
    }
    if (e.rm > 0) {
        for (std::size_t i = 0; i < kRow3Switches.size(); ++i) {
            if (kRow3Settings[e.rm - 1][i] == '1') raised.append(kRow3Switches[i]);
        }
    }
    if (row.rule == SwitchRule::OzuVariant) raised.append(7);  // variant 1
    std::sort(raised.begin(), raised.end());
    return raised;
}

inline bool usesNu(const Exercise& e) {
    return RecognitionRowAt(e.rows.last()).group != RowGroup::Usdk;
}
inline bool isMemoryTest(const Exercise& e) {
    return RecognitionRowAt(e.rows.last()).group == RowGroup::MemoryTest;
}

// One step of a road: a name a test can refer to and what it does to the console.
struct Step {
    std::string name;  // "power", "autom", "nu", "code", "ssp", "zap_or", "selector", "start"
    std::function<void(Console&)> act;
};
using Road = std::vector<Step>;

inline void press(Console& c, Key key) {
    RunGuarded([&] { KeyMouseDown(c, key); });
    RunGuarded([&] { KeyMouseUp(c, key); });
}

inline Step dial(const QList<int>& switches) {
    return {"code", [switches](Console& c) {
                for (int n : switches) BitSwitchClick(c, n);
            }};
}

// The road the instructions give: P on, (selector at ОР,) НУ, the code word, ЗАП ССП,
// (memory tests: selector at ВР, ЗАП ОР), АВТОМ, ПУСК. Register exercises: P on, the cell, the selector, ЗАП ОР.
inline Road rightRoad(const Task& task) {
    const Exercise& e = *task.exercise;
    Road road{{"power", [](Console& c) { ShelfOnClick(c, Shelf::p); }}};
    if (e.kind != Kind::Check) {
        road.push_back({"address", [cell = task.cell](Console& c) {
                            const int digits[] = {cell / 10, cell % 10};
                            for (int i = 0; i < 4; ++i) {
                                if (digits[i / 2] >> (1 - i % 2) & 1) AddressSwitchClick(c, i);
                            }
                        }});
        road.push_back(dial({0, 3, 31}));
        const int selector = e.kind == Kind::OrWrite ? 3 : 1;
        road.push_back({"selector", [selector](Console& c) { SelectorClick(c, selector); }});
        road.push_back({"zap_or", [](Console& c) { press(c, Key::zap_or); }});
        return road;
    }
    if (!isMemoryTest(e)) {
        road.push_back({"selector", [](Console& c) { SelectorClick(c, 1); }});  // the result on ОР
    }
    if (usesNu(e)) road.push_back({"nu", [](Console& c) { press(c, Key::nu); }});
    road.push_back(dial(codeWordSwitches(e)));
    if (usesNu(e)) road.push_back({"ssp", [](Console& c) { press(c, Key::zap_ssp); }});
    if (isMemoryTest(e)) {
        road.push_back({"selector", [](Console& c) { SelectorClick(c, 2); }});
        road.push_back({"zap_or", [](Console& c) { press(c, Key::zap_or); }});
    }
    road.push_back({"autom", [](Console& c) { ModeSwitchClick(c, ModeSwitch::autom); }});
    road.push_back({"start", [](Console& c) { press(c, Key::start); }});
    return road;
}

inline Road without(Road road, const std::string& name) {
    std::erase_if(road, [&](const Step& s) { return s.name == name; });
    return road;
}

inline Road replaced(Road road, const std::string& name, Step step) {
    for (Step& s : road) {
        if (s.name == name) s = std::move(step);
    }
    return road;
}

inline Road inserted(Road road, const std::string& after, Step step) {
    for (auto it = road.begin(); it != road.end(); ++it) {
        if (it->name == after) {
            road.insert(it + 1, std::move(step));
            break;
        }
    }
    return road;
}

// A fresh console watched by a run of the tasks.
struct WatchedConsole {
    explicit WatchedConsole(QList<Task> plan)
        : session(std::move(plan), QDateTime(QDate(2026, 12, 8), QTime(9, 30))) {
        console.view = &view;
        InitConsole(console);
        console.observer = &session;
    }
    void drive(const Road& road) {
        for (const Step& step : road) step.act(console);
    }

    RecordingConsoleView view;
    Console console;
    exercise::Session session;
};

}  // namespace trainer::test
