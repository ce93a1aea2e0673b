// A console in a throw-away working tree for the check-program tests: recording fakes for the
// console and print windows, and helpers that set the console up the way a trainee would.
#pragma once

#include <tuple>
#include <vector>

#include "trainer/checks/checks.h"
#include "trainer/checks/recognition_table.h"
#include "trainer/checks/recognizer.h"
#include "trainer/checks/register_files.h"
#include "trainer/trainer_fixture.h"

namespace trainer::test {

class FakeConsoleView : public ConsoleView {
public:
    void loadPicture(std::string_view, const QString&) override {}
    void setControlVisible(std::string_view, bool) override {}
    void setLampTimerInterval(int ms) override { intervals.push_back(ms); }
    std::vector<int> intervals;
};

class FakePrintView : public PrintView {
public:
    bool isPrintVisible() const override { return visible; }
    void raisePaper(int) override {}
    void showEndControls() override {}
    void StartPrint(bool withText) override {
        starts.push_back(withText);
        if (failWithText && withText) throw common::FileError("File not found");
        visible = true;
    }
    std::vector<bool> starts;  // withText of every call
    bool visible = false;
    bool failWithText = false;
};

// What a recogniser or the transfer may change.
using Snapshot = std::tuple<Lines<kLamps>, Lines<kLamps>, Lines<kLamps>, int32_t, int32_t, uint8_t>;

class ChecksTree : public TrainerTree {
protected:
    void SetUp() override {
        TrainerTree::SetUp();
        console.view = &view;
        console.print = &print;
    }

    ConsoleState& state() { return console.state; }
    Snapshot snapshot() {
        const ConsoleState& s = console.state;
        return {s.OrRegister, s.VrRegister, s.RrRegister, s.RunLength, s.RunTick, s.FastBlink};
    }

    // Bit n of the word raised on switch n, the others lowered.
    void dial(uint32_t word) {
        for (int n = 0; n < 32; ++n) state().SwitchRegister[n] = (word >> n) & 1 ? "1" : "0";
    }
    void setSwitches(std::initializer_list<int> switches, const char* value) {
        for (int n : switches) state().SwitchRegister[n] = value;
    }
    // НУ then ЗАП ССП, as the procedure of most checks demands.
    void pressNuAndSsp() {
        state().NuPressed = 1;
        state().ZapSspPressed = 1;
    }
    // Everything row needs to match: its code word (variant 1 for the memory tests), НУ and
    // ЗАП ССП, and АВТОМ, ЗАП ОР and the selector where its group asks for them.
    void setUpRow(const RecognitionRow& row) {
        uint32_t word = row.value;
        if (row.rule == SwitchRule::Row3Setting) word |= 1u << 6 | 1u << 12;  // 0101
        if (row.isMemoryTest()) word |= 1u << 7;                              // variant 1
        dial(word);
        pressNuAndSsp();
        state().AutomOn = row.group == RowGroup::Autom;
        state().ZapOrPressed = row.group == RowGroup::MemoryTest;
        if (row.isMemoryTest()) state().SelectorPosition = 2;
    }
    void setOutcome(const QString& name, const QByteArray& content) {
        writeFile("Recycling/" + name + ".txt", content);
    }
    void removeOutcome(const QString& name) {
        ASSERT_TRUE(QFile::remove(path("Recycling/" + name + ".txt")));
    }
    // The pattern's registers as LoadLampPattern leaves them.
    Snapshot patternRegisters(int pattern) {
        ConsoleState s;
        LoadLampPattern(s, pattern);
        return {s.OrRegister, s.VrRegister, s.RrRegister, 0, 0, 0};
    }
    bool showsPattern(int pattern) {
        const Snapshot p = patternRegisters(pattern);
        const ConsoleState& s = console.state;
        return s.OrRegister == std::get<0>(p) && s.VrRegister == std::get<1>(p) &&
               s.RrRegister == std::get<2>(p);
    }

    FakeConsoleView view;
    FakePrintView print;
    Console console;
};

}  // namespace trainer::test
