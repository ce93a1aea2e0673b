// The recognition table as ПУСК walks it: which rows match which set-up, what a matching row
// sets up, the rows that share a code word, and how a failing file ends the press.
#include <set>

#include "trainer/checks/checks_fixture.h"
#include "trainer/checks/outcome.h"

namespace trainer::test {
namespace {

using Recognition = ChecksTree;

const RecognitionRow& Row(int n) {
    return RecognitionRowAt(n);
}

// Rows that share a code word with another row and match together with it.
const std::set<std::set<int>> kSharedCodeWords = {{9, 13}, {14, 23}, {15, 24}};

// Each row is set up on a fresh console and then every row's conditions are tested against it. The
// result must be the row alone or, when more than one row matches, exactly one pair from
// kSharedCodeWords. For example, row 9's set-up gives {9, 13}.
TEST_F(Recognition, EachRowsSetUpMatchesOnlyItselfAndItsCodeWordPartner) {
    for (const RecognitionRow& row : RecognitionTable()) {
        SCOPED_TRACE(row.row);
        // Reset before each set-up so switches from the previous row cannot leak into this one.
        InitConsoleState(state());
        setUpRow(row);
        std::set<int> matching;
        for (const RecognitionRow& other : RecognitionTable()) {
            if (RowConditionsHold(state(), other)) matching.insert(other.row);
        }
        // An empty match set falls to the else branch and fails there, because a row must at least
        // match its own set-up.
        if (matching.size() > 1) {
            EXPECT_TRUE(kSharedCodeWords.count(matching)) << "rows overlap";
        } else {
            EXPECT_EQ(matching, std::set<int>{row.row});
        }
    }
}

TEST_F(Recognition, SingleRowSetsUpItsRunAndPattern) {
    // The list is rows 1 to 28 minus the six shared-code-word rows (9, 13, 14, 15, 23, 24), whose
    // result depends on their partner and is tested separately below.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 28}) {
        SCOPED_TRACE(n);
        InitConsoleState(state());
        setUpRow(Row(n));
        ASSERT_EQ(RunRecognizers(console), 1);
        EXPECT_EQ(state().RunLength, Row(n).runOnSuccess);  // staged outcomes all succeed
        EXPECT_EQ(state().RunTick, 0);
        EXPECT_TRUE(showsPattern(Row(n).pattern));
        EXPECT_EQ(state().FastBlink, 0);
    }
    // Row 4 is repeated on its own to pin its runOnSuccess to a literal 1, which the loop above
    // compares only against the table.
    InitConsoleState(state());
    setUpRow(Row(4));
    RunRecognizers(console);
    EXPECT_EQ(state().RunLength, 1);  // row 4 runs exactly one step
}

// The success-path tests depend on this: exactly 29 staged outcome files, each of which reads as a
// true flag.
TEST_F(Recognition, StagedOutcomeFilesCoverTheTableAndSucceed) {
    const std::vector<std::string> names = OutcomeFileNames();
    EXPECT_EQ(names.size(), 29u);
    for (const std::string& name : names) {
        EXPECT_TRUE(ReadOutcomeFlag(QString::fromStdString(name))) << name;
    }
}

TEST_F(Recognition, TableQueries) {
    // Turns the pointer lists returned by the queries into row numbers, so results compare as
    // plain vectors in row order.
    auto rows = [](const std::vector<const RecognitionRow*>& found) {
        std::vector<int> numbers;
        for (const RecognitionRow* r : found) numbers.push_back(r->row);
        return numbers;
    };
    EXPECT_EQ(rows(RowsForCodeWord(0x0009D460)), (std::vector<int>{9, 13}));
    EXPECT_EQ(rows(RowsForCodeWord(0x0371C001)), (std::vector<int>{14, 23}));
    EXPECT_EQ(rows(RowsNamed("UAS_AZPU")), std::vector<int>{13});
    EXPECT_EQ(rows(RowsNamed("")), std::vector<int>{});
    EXPECT_EQ(MemoryVariants(Row(27)), (std::vector<int>{1, 2}));
    EXPECT_THROW(RecognitionRowAt(29), std::out_of_range);
    EXPECT_EQ(PatternBits(LampPatternAt(6).vrRegister), PatternBits(LampPatternAt(5).vrRegister));
}

// Row 9's set-up matches rows 9 and 13, and both outcome files are read. The later row 13 decides
// the result: a failing UAS_AZPU gives 1000 and pattern 7, where row 9 alone would give 10.
// RunRecognizers still reports one run.
TEST_F(Recognition, Rows9And13BothReadTheirFilesAndRow13Wins) {
    setOutcome("UUV2", "1\r\n");
    setOutcome("UAS_AZPU", "0\r\n");
    setUpRow(Row(9));
    EXPECT_EQ(RunRecognizers(console), 1);
    EXPECT_EQ(state().RunLength, 1000);  // row 13's failing outcome, not row 9's 10
    EXPECT_TRUE(showsPattern(7));

    // Row 9 is read first: without its file the press ends before row 13.
    InitConsoleState(state());
    // UUV2 is read first, so the FileError escapes before either row touches the run, and
    // RunLength keeps its initial -1.
    setUpRow(Row(9));
    removeOutcome("UUV2");
    EXPECT_THROW(RunRecognizers(console), common::FileError);
    EXPECT_EQ(state().RunLength, -1);
}

// This is the mirror case. Row 9 reads its file and sets its run (10 steps, tick 0, pattern 5)
// before row 13's read fails, and that set-up survives the error.
TEST_F(Recognition, MissingRow13FileLeavesRow9sRun) {
    removeOutcome("UAS_AZPU");
    setUpRow(Row(9));
    try {
        RunRecognizers(console);
        FAIL() << "no error";
    } catch (const common::FileError& e) {
        EXPECT_EQ(e.message(), "File not found");
    }
    EXPECT_EQ(state().RunLength, 10);
    EXPECT_EQ(state().RunTick, 0);
    EXPECT_TRUE(showsPattern(5));
}

TEST_F(Recognition, PrinterChecksRun190StepsWithFastBlinkAndTheRightPrintMode) {
    // Rows 14 and 15 share their code words with 23 and 24. In both cases the pair ends with a
    // 190-step run, pattern 9, fast blink on, one fast-blink interval on the view and exactly one
    // print start. That start's flag is true for row 14 and false for row 15.
    for (auto [row, withText] : {std::pair{14, true}, std::pair{15, false}}) {
        SCOPED_TRACE(row);
        InitConsoleState(state());
        // The fake print and view records are cleared each iteration, so each row is checked only
        // on what its own press produced.
        print.starts.clear();
        view.intervals.clear();
        setUpRow(Row(row));
        EXPECT_EQ(RunRecognizers(console), 1);
        EXPECT_EQ(state().RunLength, 190);
        EXPECT_EQ(state().RunTick, 0);
        EXPECT_TRUE(showsPattern(9));
        EXPECT_EQ(state().FastBlink, 1);
        EXPECT_EQ(view.intervals, std::vector<int>{kFastBlinkMs});
        EXPECT_EQ(print.starts, std::vector<bool>{withText});
    }
}

// Clearing AutomOn makes row 14's conditions fail, so nothing matches, nothing is printed and
// RunLength stays -1.
TEST_F(Recognition, PrinterChecksNeedAutom) {
    setUpRow(Row(14));
    state().AutomOn = 0;
    EXPECT_EQ(RunRecognizers(console), 0);
    EXPECT_TRUE(print.starts.empty());
    EXPECT_EQ(state().RunLength, -1);
}

// Row 14 has already set its run (40, pattern 5, fast blink) when the print with text fails. The
// FileError leaves that set-up in place, and row 23 never changes the run.
TEST_F(Recognition, FailingPrintPageEndsThePressBeforeRow23TouchesTheRun) {
    print.failWithText = true;
    setUpRow(Row(14));
    EXPECT_THROW(RunRecognizers(console), common::FileError);
    EXPECT_EQ(state().RunLength, 40);  // row 14's run stays
    EXPECT_TRUE(showsPattern(5));
    EXPECT_EQ(state().FastBlink, 1);
}

// A null print window does not stop the pair: the press still reports one run and reaches row 23's
// 190 steps.
TEST_F(Recognition, PrinterChecksWithoutPrintWindowStillRun) {
    console.print = nullptr;
    setUpRow(Row(23));
    EXPECT_EQ(RunRecognizers(console), 1);
    EXPECT_EQ(state().RunLength, 190);
}

// All 16 settings of switches 5, 6, 11 and 12 are tried, reading bits from the most significant
// end. For example, bits = 5 gives "0101", which is accepted. Exactly five settings match, and
// each accepted one gives a 30-step run with pattern 3.
TEST_F(Recognition, Row3AcceptsExactlyFiveSettings) {
    const std::set<std::string> accepted = {"0101", "0111", "1001", "1010", "1011"};
    int matches = 0;
    for (int bits = 0; bits < 16; ++bits) {
        std::string setting;
        InitConsoleState(state());
        setUpRow(Row(3));
        const int switches[] = {5, 6, 11, 12};
        for (int k = 0; k < 4; ++k) {
            const bool up = (bits >> (3 - k)) & 1;
            state().SwitchRegister[switches[k]] = up ? "1" : "0";
            setting += up ? '1' : '0';
        }
        SCOPED_TRACE(setting);
        // Some refused settings are other programs' code words (1110 is row 8's), so row 3
        // is asked alone; an accepted setting is then pressed through.
        const bool matched = RowConditionsHold(state(), Row(3));
        EXPECT_EQ(matched, accepted.count(setting) == 1);
        if (matched) {
            EXPECT_EQ(RunRecognizers(console), 1);
            EXPECT_EQ(state().RunLength, 30);
            EXPECT_TRUE(showsPattern(3));
        }
        matches += matched;
    }
    EXPECT_EQ(matches, 5);
}

// Every setting of a row's free switches is accepted, and its run length stays in range.
void CheckKr1Range(ConsoleState& s, int row, std::vector<int> free, int low, int high) {
    // Every combination of the free switches is laid over the row's own word; row 1's ten free
    // switches give 1024 combinations. RunLengthFor is then asked with the flag false and true. A
    // true flag with switch 11 down falls in [10, runOnSuccess]; every other case falls in [low,
    // high]. Both ends of each range must actually occur.
    const RecognitionRow& r = RecognitionRowAt(row);
    std::set<int> lengths[2];
    for (uint32_t combo = 0; combo < (1u << free.size()); ++combo) {
        InitConsoleState(s);
        s.NuPressed = s.ZapSspPressed = 1;
        // Bit n of the row's word goes to switch n, so the least significant bit lands on switch
        // 0.
        for (int n = 0; n < 32; ++n) s.SwitchRegister[n] = (r.value >> n) & 1 ? "1" : "0";
        for (std::size_t k = 0; k < free.size(); ++k) {
            s.SwitchRegister[free[k]] = (combo >> k) & 1 ? "1" : "0";
        }
        ASSERT_TRUE(RowConditionsHold(s, r));
        for (bool flag : {false, true}) {
            const int length = RunLengthFor(r, s, flag);
            const bool shortRun = flag && s.SwitchRegister[11] == "0";
            EXPECT_GE(length, shortRun ? 10 : low);
            EXPECT_LE(length, shortRun ? r.runOnSuccess : high);
            lengths[shortRun].insert(length);
        }
    }
    EXPECT_EQ(*lengths[1].begin(), 10);
    EXPECT_EQ(*lengths[1].rbegin(), r.runOnSuccess);
    EXPECT_EQ(*lengths[0].begin(), low);
    EXPECT_EQ(*lengths[0].rbegin(), high);
}

TEST_F(Recognition, Row1And2RunLengthRanges) {
    CheckKr1Range(state(), 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 11}, 940, 1000);
    CheckKr1Range(state(), 2, {0, 5, 8, 11}, 970, 1000);
}

// Row 1 with switches 0 and 3 up and a succeeding outcome gives 50, inside the short range because
// switch 11 is down. Raising switch 11 gives 980. With KR_1_FULL failing, lowering switch 11 again
// still gives 980, because only a succeeding outcome takes the short range.
TEST_F(Recognition, Row1WorkedExample) {
    setUpRow(Row(1));
    setSwitches({0, 3}, "1");
    RunRecognizers(console);
    EXPECT_EQ(state().RunLength, 50);
    setSwitches({11}, "1");
    pressNuAndSsp();
    RunRecognizers(console);
    EXPECT_EQ(state().RunLength, 980);
    setOutcome("KR_1_FULL", "0\r\n");
    setSwitches({11}, "0");
    RunRecognizers(console);
    EXPECT_EQ(state().RunLength, 980);  // a failing outcome ignores switch 11
}

TEST_F(Recognition, UsdkRowsMatchWithoutNuAndZapSsp) {
    // With НУ and ЗАП ССП released, only rows 17 to 22 match, each giving 20 steps and pattern 9,
    // and ЗАП ОР then blocks them. Pressing НУ, plus ЗАП ОР for memory-test rows, still leaves
    // only those six rows matching.
    for (int n = 1; n <= kRecognitionRows; ++n) {
        SCOPED_TRACE(n);
        InitConsoleState(state());
        setUpRow(Row(n));
        state().NuPressed = 0;
        state().ZapSspPressed = 0;
        const bool usdk = n >= 17 && n <= 22;
        EXPECT_EQ(RunRecognizers(console), usdk ? 1 : 0);
        if (usdk) {
            EXPECT_EQ(state().RunLength, 20);
            EXPECT_TRUE(showsPattern(9));
            state().ZapOrPressed = 1;
            EXPECT_EQ(RunRecognizers(console), 0);
        }
        // НУ alone is not enough for the other rows either.
        state().NuPressed = 1;
        state().ZapOrPressed = Row(n).isMemoryTest();
        EXPECT_EQ(RunRecognizers(console), usdk ? 1 : 0);
    }
}

TEST_F(Recognition, ZapOrBlocksTheOrdinaryRows) {
    // ЗАП ОР refuses rows 1 to 24; rows 25 to 28 require it instead (register_files_test).
    for (int n = 1; n <= 24; ++n) {
        InitConsoleState(state());
        setUpRow(Row(n));
        state().ZapOrPressed = 1;
        EXPECT_FALSE(RowConditionsHold(state(), Row(n))) << n;
    }
}

TEST_F(Recognition, LatchedModeKeyTrOrAddressSwitchBlocksEveryRow) {
    using Blocker = std::function<void(ConsoleState&)>;
    const std::vector<std::pair<const char*, Blocker>> blockers = {
        {"ЧИС ЗАП", [](ConsoleState& s) { s.ChisZapOn = 1; }},
        {"ЧИС СЧТ", [](ConsoleState& s) { s.ChisSchtOn = 1; }},
        {"ПО КОМ", [](ConsoleState& s) { s.ByKommandOn = 1; }},
        {"АВР", [](ConsoleState& s) { s.AccidentOn = 1; }},
        {"ТР", [](ConsoleState& s) { s.TrPressed = 1; }},
        {"address 0", [](ConsoleState& s) { s.AddressSwitches[0] = "1"; }},
        {"address 3", [](ConsoleState& s) { s.AddressSwitches[3] = "1"; }},
    };
    // Every latched key, ТР and both tested address switches are crossed with every row. Each pair
    // must report no run and leave the whole snapshot unchanged.
    for (const auto& [name, block] : blockers) {
        for (const RecognitionRow& row : RecognitionTable()) {
            InitConsoleState(state());
            setUpRow(row);
            block(state());
            const Snapshot before = snapshot();
            EXPECT_EQ(RunRecognizers(console), 0) << name << " row " << row.row;
            EXPECT_EQ(snapshot(), before) << name << " row " << row.row;
        }
    }
}

TEST_F(Recognition, OutcomeLineTrimming) {
    // A single "1" on the first line, with surrounding whitespace or control bytes, reads as true.
    // Anything else on that line, an empty file, an empty first line or "0" reads as false.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"1\r\n", true},
        {" 1", true},
        {"1 ", true},
        {"\t1\x01\r\n", true},
        {"\xEF\xBB\xBF"
         "1\r\n",
         true},
        {"01", false},
        {"1 0", false},
        {"", false},
        {"\r\n1\r\n", false},
        {"yes", false},
        {"11", false},
        {"0\r\n", false},
    };
    for (const auto& [content, expected] : cases) {
        setOutcome("UAS_UPO", content);
        EXPECT_EQ(ReadOutcomeFlag("UAS_UPO"), expected) << content.toStdString();
    }
}

// The outcome file is read before any state changes, so a missing file leaves the snapshot exactly
// as it was.
TEST_F(Recognition, MissingOutcomeFileChangesNothing) {
    removeOutcome("UAS_UPO");
    setUpRow(Row(5));
    const Snapshot before = snapshot();
    EXPECT_THROW(RunRecognizers(console), common::FileError);
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace trainer::test
