// The judge over every exercise: the right road from a fresh console is right (and the
// console really starts the check), each single mistake is wrong with exactly that mistake
// named, and another order the console accepts is right too.
#include "trainer/exercise/judge.h"

#include <gtest/gtest.h>

#include <span>

#include "tests/trainer/exercise/exercise_road.h"
#include "trainer/checks/recognizer.h"
#include "tests/trainer/trainer_fixture.h"

namespace trainer::test {
namespace {

using exercise::Exercises;
using exercise::Text;
using exercise::Verdict;

class JudgeTest : public TrainerTree {
protected:
    // Drives the road for one task and returns the verdict of its last judged press.
    Verdict judged(const Task& task, const Road& road) {
        watched = std::make_unique<WatchedConsole>(QList<Task>{task});
        watched->drive(road);
        const auto& verdict = watched->session.lastVerdict();
        EXPECT_TRUE(verdict.has_value()) << "nothing was judged";
        return verdict.value_or(Verdict{});
    }

    static Task taskFor(const Exercise& e) { return {&e, e.kind == Kind::Check ? 0 : 12}; }

    static QStringList named(const Verdict& v) {
        QStringList list;
        for (const auto& f : v.findings) list.append(f.message());
        return list;
    }

    void SetUp() override {
        TrainerTree::SetUp();
        // The OR cell the read exercises load.
        writeFile("ReadWrite/OR12.txt", QByteArray(32, '1') + "\r\n");
    }

    std::unique_ptr<WatchedConsole> watched;
};

TEST_F(JudgeTest, RightRoadOfEveryExerciseIsRightAndStartsTheCheck) {
    ASSERT_EQ(Exercises().size(), 32);
    for (const Exercise& e : Exercises()) {
        SCOPED_TRACE(e.name.toStdString());
        const Verdict v = judged(taskFor(e), rightRoad(taskFor(e)));
        EXPECT_TRUE(v.correct) << named(v).join('\n').toStdString();
        EXPECT_EQ(watched->session.results().first().outcome, exercise::Outcome::Right);
        if (e.kind == Kind::Check) {
            EXPECT_EQ(watched->console.state.RunTick, 0) << "the console did not start it";
            EXPECT_EQ(v.recognisedRows.last(), e.rows.last());
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// One mistake, and the one finding that must name it.
struct Mistake {
    const char* what;
    std::function<Road(const Exercise&, const Road&)> make;  // empty road: not applicable
    Text finding;
};

TEST_F(JudgeTest, EverySingleMistakeIsNamed) {
    const auto skip = [](const Road& r, const char* step) { return without(r, step); };
    const Mistake checkMistakes[] = {
        {"P off", [&](const Exercise&, const Road& r) { return skip(r, "power"); }, Text::PowerOff},
        {"no НУ",
         [&](const Exercise& e, const Road& r) { return usesNu(e) ? skip(r, "nu") : Road{}; },
         Text::NoNu},
        {"no ЗАП ССП",
         [&](const Exercise& e, const Road& r) { return usesNu(e) ? skip(r, "ssp") : Road{}; },
         Text::NoZapSsp},
        {"АВТОМ off", [&](const Exercise&, const Road& r) { return skip(r, "autom"); },
         Text::AutomOff},
        {"address",
         [](const Exercise&, const Road& r) {
             return inserted(r, "power", {"address", [](Console& c) { AddressSwitchClick(c, 1); }});
         },
         Text::AddressUp},
        {"one switch lowered",
         [](const Exercise& e, const Road& r) {
             QList<int> code = codeWordSwitches(e);
             code.removeLast();  // the highest: always a switch of the row's own word
             return replaced(r, "code", dial(code));
         },
         Text::CodeWordRaise},
        {"one switch raised",
         [](const Exercise& e, const Road& r) {
             QList<int> code = codeWordSwitches(e);
             int extra = 31;
             while (code.contains(extra) || RecognitionRowAt(e.rows.last()).mask >> extra == 0)
                 --extra;
             code.append(extra);
             return replaced(r, "code", dial(code));
         },
         Text::CodeWordLower},
        {"ЗАП ССП before НУ",
         [](const Exercise& e, const Road& r) {
             if (!usesNu(e)) return Road{};
             return inserted(without(r, "ssp"), "power",
                             {"ssp", [](Console& c) { press(c, Key::zap_ssp); }});
         },
         Text::SspBeforeNu},
        {"ТР after НУ",
         [](const Exercise&, const Road& r) {
             return inserted(r, "code", {"tr", [](Console& c) { press(c, Key::tr); }});
         },
         Text::TrAfterNu},
    };
    const Mistake registerMistakes[] = {
        {"P off", [&](const Exercise&, const Road& r) { return skip(r, "power"); }, Text::PowerOff},
        {"wrong address",
         [](const Exercise&, const Road& r) {
             return inserted(r, "address",
                             {"address", [](Console& c) { AddressSwitchClick(c, 0); }});
         },
         Text::WrongCell},
        {"АВТОМ on",
         [](const Exercise&, const Road& r) {
             return inserted(r, "power",
                             {"autom", [](Console& c) { ModeSwitchClick(c, ModeSwitch::autom); }});
         },
         Text::AutomOnForOr},
        {"selector",
         [](const Exercise& e, const Road& r) {
             const int wrong = e.kind == Kind::OrWrite ? 1 : 2;
             return replaced(r, "selector",
                             {"selector", [wrong](Console& c) { SelectorClick(c, wrong); }});
         },
         Text::SelectorForWrite},
    };
    for (const Exercise& e : Exercises()) {
        const Task task = taskFor(e);
        const Road right = rightRoad(task);
        const bool check = e.kind == Kind::Check;
        for (const Mistake& m : check ? std::span<const Mistake>(checkMistakes)
                                      : std::span<const Mistake>(registerMistakes)) {
            SCOPED_TRACE(e.name.toStdString() + ": " + m.what);
            const Road road = m.make(e, right);
            if (road.empty()) continue;
            const Verdict v = judged(task, road);
            EXPECT_FALSE(v.correct);
            // Besides the mistake, only its consequences: the other check a changed code word
            // makes, the memory test's code word ЗАП ОР could not store with the power off.
            ASSERT_FALSE(v.findings.isEmpty());
            for (qsizetype i = 1; i < v.findings.size(); ++i) {
                EXPECT_TRUE(v.findings[i].mistake == Text::OtherCheck ||
                            v.findings[i].mistake == Text::CodeNotStored)
                    << named(v).join('\n').toStdString();
            }
            const Text expected = m.finding == Text::SelectorForWrite && e.kind == Kind::OrRead
                                      ? Text::SelectorForRead
                                      : m.finding;
            EXPECT_EQ(v.findings.first().mistake, expected) << named(v).join('\n').toStdString();
        }
    }
}

TEST_F(JudgeTest, FindingsSayWhichSwitchesAndCells) {
    const Exercise& uuv2 = *exercise::FindExercise("UUV_2_CHECK");
    Road road = replaced(rightRoad({&uuv2}), "code", dial({5, 6, 7, 10, 12, 15, 16, 19}));
    Verdict v = judged({&uuv2}, road);
    EXPECT_EQ(named(v), (QStringList{"Код не той: підніміть перемикачі 14.",
                                     "Код не той: опустіть перемикачі 7."}));

    const Exercise& write = *exercise::FindExercise("OR_WRITE");
    v = judged({&write, 12}, inserted(rightRoad({&write, 12}), "address",
                                      {"more", [](Console& c) { AddressSwitchClick(c, 3); }}));
    EXPECT_EQ(named(v), QStringList{"АДРЕС ОР задає комірку 13, а треба 12."});

    // A different check's code word: the console recognises that one, and says so.
    const Exercise& uuv1 = *exercise::FindExercise("UUV_1_CHECK");
    v = judged({&uuv1}, replaced(rightRoad({&uuv1}), "code", dial(codeWordSwitches(uuv2))));
    EXPECT_TRUE(v.has(Text::OtherCheck));
    EXPECT_TRUE(named(v).last().contains(QStringLiteral("УУВ2")) ||
                named(v).last().contains(QStringLiteral("АЦПУ")));

    // An RM check with another RM's setting is another RM check.
    const Exercise& rm1 = *exercise::FindExercise("RM_1_CHECK");
    const Exercise& rm3 = *exercise::FindExercise("RM_3_CHECK");
    v = judged({&rm1}, replaced(rightRoad({&rm1}), "code", dial(codeWordSwitches(rm3))));
    EXPECT_FALSE(v.correct);
    EXPECT_TRUE(named(v).last().contains(QStringLiteral("РМ3")));
}

TEST_F(JudgeTest, AnotherOrderTheConsoleAcceptsIsRight) {
    for (const char* name : {"KR_1_FULL_CHECK", "DIAGONAL_PRINT", "DZU_U_TEST", "USDK_BO_CHECK"}) {
        SCOPED_TRACE(name);
        const Exercise& e = *exercise::FindExercise(name);
        // Code word and АВТОМ first, then the power, НУ and the keys (a memory test's ЗАП ОР
        // stores its code only with АВТОМ off).
        Road road = rightRoad({&e});
        Road reordered;
        const bool memory = isMemoryTest(e);
        for (const char* step : {"code", memory ? "" : "autom", "power", "nu", "selector", "ssp",
                                 "zap_or", memory ? "autom" : "", "start"}) {
            for (const Step& s : road) {
                if (s.name == step) reordered.push_back(s);
            }
        }
        ASSERT_EQ(reordered.size(), road.size());
        const Verdict v = judged({&e}, reordered);
        EXPECT_TRUE(v.correct) << named(v).join('\n').toStdString();
        EXPECT_EQ(watched->console.state.RunTick, 0);
    }
}

TEST_F(JudgeTest, TriesAfterAWrongOneNeedNuAndTheRunStopped) {
    const Exercise& e = *exercise::FindExercise("UAS_CHECK");
    WatchedConsole w({{&e}});
    QList<int> wrong = codeWordSwitches(e);
    wrong.removeLast();
    // Try 1: a switch short, АВТОМ on: a free run starts.
    w.drive(replaced(rightRoad({&e}), "code", dial(wrong)));
    ASSERT_TRUE(w.session.lastVerdict()->has(Text::CodeWordRaise));
    // Try 2: the switch mended, ПУСК during the free run (and НУ used up by try 1).
    BitSwitchClick(w.console, codeWordSwitches(e).last());
    press(w.console, Key::start);
    EXPECT_TRUE(w.session.lastVerdict()->has(Text::RunInProgress));
    EXPECT_TRUE(w.session.lastVerdict()->has(Text::NuUsedUp));
    // Try 3: ОСТ, НУ, ЗАП ССП, ПУСК.
    for (Key key : {Key::stop, Key::nu, Key::zap_ssp, Key::start}) press(w.console, key);
    EXPECT_TRUE(w.session.lastVerdict()->correct);
    EXPECT_EQ(w.session.results().first().tryCount(), 3);
    EXPECT_TRUE(w.session.finished());
}

TEST_F(JudgeTest, HintGivesTheNextStepAndGivingUpMovesOn) {
    const Exercise& e = *exercise::FindExercise("UUV_1_CHECK");
    const Exercise& next = *exercise::FindExercise("OR_READ");
    WatchedConsole w({{&e}, {&next, 12}});
    EXPECT_EQ(w.session.hint(w.console.state), exercise::text(Text::PowerOff));
    ShelfOnClick(w.console, Shelf::p);
    EXPECT_EQ(w.session.hint(w.console.state), exercise::text(Text::NoNu));
    w.drive(without(without(rightRoad({&e}), "power"), "start"));
    EXPECT_EQ(w.session.hint(w.console.state), exercise::text(Text::ReadyForStart));

    w.session.giveUp(w.console.state);
    EXPECT_EQ(w.session.results()[0].outcome, exercise::Outcome::GaveUp);
    EXPECT_EQ(w.session.results()[0].tryCount(), 0);
    EXPECT_EQ(w.session.current(), 1);
    // ПУСК is not the key of a register exercise: recorded, not judged.
    press(w.console, Key::start);
    EXPECT_EQ(w.session.results()[1].tries.size(), 0);
    EXPECT_EQ(w.session.results()[1].actions.size(), 1);
}

// The judge judges what the console then does: the run that follows, what lands in the OR
// files, where the result can be read. One case a row: the road, the one finding, and what
// the console did with that road.
TEST_F(JudgeTest, WhatTheConsoleThenDoesDecides) {
    const auto raise11 = [](const Road& r) {
        return inserted(r, "code", {"b11", [](Console& c) { BitSwitchClick(c, 11); }});
    };
    const auto automBeforeZapOr = [](const Road& r) {
        const Step autom = *std::find_if(r.begin(), r.end(), [](const Step& s) {
            return s.name == "autom";
        });
        return inserted(without(r, "autom"), "selector", autom);
    };
    struct Case {
        const char* exercise;
        int cell;
        std::function<Road(const Road&)> make;
        Text finding;
        std::function<void(const ConsoleState&, const QStringList& errors)> console;
    };
    const Case cases[] = {
        {"KR_1_FULL_CHECK", 0, raise11, Text::FaultSwitch,
         [](const ConsoleState& s, const QStringList&) { EXPECT_EQ(s.RunLength, 1000); }},
        {"KR_1_SHORT_CHECK", 0, raise11, Text::FaultSwitch,
         [](const ConsoleState& s, const QStringList&) { EXPECT_EQ(s.RunLength, 1000); }},
        {"OR_READ", 21, [](const Road& r) { return r; }, Text::CellEmpty,
         [](const ConsoleState&, const QStringList& errors) {
             EXPECT_EQ(errors, QStringList{"File not found"});
         }},
        {"DZU_S_TEST", 0, automBeforeZapOr, Text::CodeNotStored,
         [](const ConsoleState& s, const QStringList&) { EXPECT_EQ(s.RunTick, 0); }},
        {"UAS_CHECK", 0, [](const Road& r) { return without(r, "selector"); }, Text::SelectorNotOr,
         [](const ConsoleState& s, const QStringList&) {
             EXPECT_EQ(s.SelectorPosition, 0);  // ОТКЛ: every lamp dark while it runs
             EXPECT_EQ(s.RunTick, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exercise);
        errors.messages.clear();
        const Task task{exercise::FindExercise(c.exercise), c.cell};
        const Verdict v = judged(task, c.make(rightRoad(task)));
        EXPECT_EQ(named(v), QStringList{v.findings.value(0).message()});
        EXPECT_TRUE(v.has(c.finding)) << named(v).join('\n').toStdString();
        c.console(watched->console.state, errors.messages);
    }
    // A failing check by the instructor's outcome file is the instructor's choice, not the
    // trainee's mistake: the long run follows a right try.
    writeFile("Recycling/KR_1_FULL.txt", "0\r\n");
    const Task full{exercise::FindExercise("KR_1_FULL_CHECK")};
    EXPECT_TRUE(judged(full, rightRoad(full)).correct);
    EXPECT_EQ(watched->console.state.RunLength, 1000);
}

// Whatever a single mistake, the judge and the console agree: a try judged right is one the
// console recognised as the deciding row, with its good run.
TEST_F(JudgeTest, AJudgedRightTryIsAlwaysTheGoodRunOfItsRow) {
    const int steps[] = {0, 3, 9, 10, 11, 12, 31};
    for (const Exercise& e : Exercises()) {
        if (e.kind != Kind::Check) continue;
        const RecognitionRow& row = RecognitionRowAt(e.rows.last());
        for (int bit : steps) {
            SCOPED_TRACE(e.name.toStdString() + " with switch " + std::to_string(bit) + " flipped");
            const Road road = inserted(rightRoad({&e}), "code",
                                       {"flip", [bit](Console& c) { BitSwitchClick(c, bit); }});
            const Verdict v = judged({&e}, road);
            const ConsoleState& s = watched->console.state;
            const bool goodRun = s.RunTick == 0 && !v.recognisedRows.isEmpty() &&
                                 v.recognisedRows.last() == row.row &&
                                 s.RunLength == RunLengthFor(row, s, true) &&
                                 FaultSwitchesDown(s, row);
            if (v.correct) {
                EXPECT_TRUE(goodRun) << "run " << s.RunLength;
            }
            if (!v.correct && goodRun && row.mask >> bit & 1u) ADD_FAILURE() << "judged wrong";
        }
    }
}

TEST_F(JudgeTest, PressesOfARightTrysRunAndStepPressesAreNoTries) {
    const Exercise& uas = *exercise::FindExercise("UAS_CHECK");
    const Exercise& uuv = *exercise::FindExercise("UUV_1_CHECK");
    WatchedConsole w({{&uas}, {&uuv}});
    w.drive(rightRoad({&uas}));
    ASSERT_EQ(w.session.current(), 1);
    // ПУСК while the right try's run still goes on: the run's, not try 1 of the next one.
    press(w.console, Key::start);
    press(w.console, Key::start);
    EXPECT_EQ(w.session.results()[1].tries.size(), 0);
    EXPECT_TRUE(w.session.lastVerdict()->correct);  // ВІРНО stays on the window
    EXPECT_EQ(w.session.lastVerdictTask(), 0);

    // Stepping: a right set-up with АВТОМ off is one wrong try; the steps that follow are not.
    WatchedConsole stepping({{&uuv}});
    stepping.drive(without(rightRoad({&uuv}), "autom"));
    ASSERT_EQ(stepping.session.results()[0].tries.size(), 1);
    EXPECT_TRUE(stepping.session.lastVerdict()->has(Text::AutomOff));
    EXPECT_EQ(stepping.session.lastVerdict()->advice, exercise::text(Text::NuUsedUp));
    const qsizetype actions = stepping.session.results()[0].actions.size();
    for (int i = 0; i < 3; ++i) press(stepping.console, Key::start);
    EXPECT_EQ(stepping.session.results()[0].tryCount(), 1);
    EXPECT_GT(stepping.session.results()[0].actions.size(), actions);  // recorded all the same
}

TEST_F(JudgeTest, AdviceIsForTheConsoleAsThePressLeftIt) {
    // A wrong code with АВТОМ on starts the free run and uses up НУ: stop it first.
    const Exercise& e = *exercise::FindExercise("UUV_2_CHECK");
    QList<int> wrong = codeWordSwitches(e);
    wrong.removeFirst();
    const Verdict v = judged({&e}, replaced(rightRoad({&e}), "code", dial(wrong)));
    ASSERT_TRUE(v.has(Text::CodeWordRaise));
    EXPECT_EQ(watched->console.state.RunLength, 1000);
    EXPECT_EQ(v.advice, exercise::text(Text::RunInProgress));
    // Following the advice (ОСТ, mend, НУ, ЗАП ССП, ПУСК) gives a right second try.
    press(watched->console, Key::stop);
    BitSwitchClick(watched->console, codeWordSwitches(e).first());
    for (Key key : {Key::nu, Key::zap_ssp, Key::start}) press(watched->console, key);
    EXPECT_TRUE(watched->session.lastVerdict()->correct);
    EXPECT_EQ(watched->session.results().first().tryCount(), 2);
}

}  // namespace
}  // namespace trainer::test
