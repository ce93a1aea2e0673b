// ЗАП ОР and the memory tests against real OR files in a throw-away tree.
#include <QDir>
#include <regex>

#include "trainer/checks/checks_fixture.h"

namespace trainer::test {
namespace {

using RegisterFiles = ChecksTree;

// Switch word loaded onto SwitchRegister 0 to 31 in Transfer::SetUp; a stored OR file must hold it
// followed by CRLF.
const char* const kWord = "10110000111100001010101000000001";

Lines<kLamps> AllZero() {
    Lines<kLamps> lines;
    lines.fill("0");
    return lines;
}

// All-"0" lamp lines with the listed indices set to "1".
Lines<kLamps> Marked(std::initializer_list<int> ones) {
    Lines<kLamps> lines = AllZero();
    for (int i : ones) lines[i] = "1";
    return lines;
}

// Lamp lines a completed transfer leaves, whichever selector position ran, as long as Autom did
// not block it.
const Lines<kLamps> kTransferVr = Marked({0, 1, 2, 3, 4, 5, 7, 12, 13, 14, 32, 35});
const Lines<kLamps> kTransferRr = Marked({6, 8, 11, 15, 19, 23, 24, 25, 26, 29, 30, 31, 32});

class Transfer : public ChecksTree {
protected:
    // The reset pattern and a run in progress (300 steps, tick 12) are set up so each test can see
    // a transfer end the run, with both fields back at -1.
    void SetUp() override {
        ChecksTree::SetUp();
        LoadResetPattern(state());
        for (int i = 0; i < 32; ++i) state().SwitchRegister[i] = std::string(1, kWord[i]);
        state().RunLength = 300;  // a run in progress
        state().RunTick = 12;
    }
    void expectRunEnded() {
        EXPECT_EQ(state().RunLength, -1);
        EXPECT_EQ(state().RunTick, -1);
    }
};

TEST_F(RegisterFiles, OrFileNumberFromAddressSwitches) {
    // The first two address switches give the tens digit and the last two the units, so 0110 gives
    // 12 and 1001 gives 21. OrFilePath pads the number to two digits.
    const std::vector<std::pair<std::array<const char*, 4>, int>> cases = {
        {{"0", "0", "0", "0"}, 0},  {{"0", "1", "1", "0"}, 12}, {{"1", "1", "1", "1"}, 33},
        {{"1", "0", "0", "1"}, 21}, {{"0", "0", "0", "1"}, 1},
    };
    for (const auto& [lines, nn] : cases) {
        for (int i = 0; i < 4; ++i) state().AddressSwitches[i] = lines[i];
        EXPECT_EQ(OrFileNumber(state()), nn);
    }
    EXPECT_EQ(OrFilePath(12), "..\\ReadWrite\\OR12.txt");
    EXPECT_EQ(OrFilePath(0), "..\\ReadWrite\\OR00.txt");
}

TEST_F(Transfer, VrAndRrStoreTheSwitchWord) {
    // Selectors 2 and 3 both write the switch word plus CRLF to the addressed file. They end the
    // run, copy the word into OrRegister 0 to 31, zero bits 32 to 35 and set the transfer lamps.
    // The file is removed after each pass so the second write is checked on its own.
    for (int selector : {2, 3}) {
        SCOPED_TRACE(selector);
        state().SelectorPosition = selector;
        state().AddressSwitches = {"0", "1", "1", "0"};
        TransferOrRegister(console);
        EXPECT_EQ(readFile("ReadWrite/OR12.txt"), QByteArray(kWord) + "\r\n");
        expectRunEnded();
        for (int i = 0; i < 32; ++i) EXPECT_EQ(state().OrRegister[i], std::string(1, kWord[i]));
        for (int i = 32; i < 36; ++i) EXPECT_EQ(state().OrRegister[i], "0");
        EXPECT_EQ(state().VrRegister, kTransferVr);
        EXPECT_EQ(state().RrRegister, kTransferRr);
        QFile::remove(path("ReadWrite/OR12.txt"));
    }
}

TEST_F(Transfer, SelectorOffOrRightTouchesNoFile) {
    // Selectors 0 and 4 still end the run and set the lamps, but OrRegister stays zero and no OR
    // file is created.
    for (int selector : {0, 4}) {
        state().SelectorPosition = selector;
        TransferOrRegister(console);
        expectRunEnded();
        EXPECT_EQ(state().OrRegister, AllZero());
        EXPECT_EQ(state().VrRegister, kTransferVr);
        EXPECT_EQ(state().RrRegister, kTransferRr);
    }
    EXPECT_TRUE(QDir(path("ReadWrite")).entryList(QDir::Files).filter("OR").isEmpty());
}

// Round trip: selector 2 stores into OR33, the state is reset, and selector 1 reads the same word
// back from the same address.
TEST_F(Transfer, OrLoadsTheStoredWord) {
    state().SelectorPosition = 2;
    state().AddressSwitches = {"1", "1", "1", "1"};
    TransferOrRegister(console);  // stores into OR33
    InitConsoleState(state());
    state().AddressSwitches = {"1", "1", "1", "1"};
    state().SelectorPosition = 1;
    TransferOrRegister(console);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state().OrRegister[i], std::string(1, kWord[i]));
    for (int i = 32; i < 36; ++i) EXPECT_EQ(state().OrRegister[i], "0");
    EXPECT_EQ(state().VrRegister, kTransferVr);
}

TEST_F(Transfer, ShortOrBadOrFileLoadsZeroForWhatIsMissing) {
    state().SelectorPosition = 1;
    // Only the first 32 characters of the first line count, taken position by position: a '1'
    // gives 1, any other character gives 0, and positions past the line's end give 0. For example,
    // "1x2 1\xC0\t1" gives "10001001".
    const std::vector<std::pair<QByteArray, std::string>> cases = {
        {"101\r\n", "101" + std::string(29, '0')},
        {"", std::string(32, '0')},
        {"1x2 1\xC0\t1\r\n", "10001001" + std::string(24, '0')},
        {QByteArray(kWord) + "111\r\n0000", kWord},  // only the first 32 characters count
    };
    for (const auto& [content, word] : cases) {
        writeFile("ReadWrite/OR00.txt", content);
        TransferOrRegister(console);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(state().OrRegister[i], std::string(1, word[i])) << content.toStdString() << i;
        }
    }
}

TEST_F(Transfer, AutomBlocksTheTransfer) {
    // With AutomOn set, selectors 1 to 3 change nothing at all, and no OR file is read or written.
    state().AutomOn = 1;
    for (int selector : {1, 2, 3}) {
        state().SelectorPosition = selector;
        const Snapshot before = snapshot();
        TransferOrRegister(console);  // no OR file exists: nothing is even read
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_TRUE(QDir(path("ReadWrite")).entryList(QDir::Files).filter("OR").isEmpty());
}

TEST_F(Transfer, WriteFailureChangesNothing) {
    // Removing ReadWrite makes the selector-2 write fail. Nothing changes, so the write happens
    // before any state is touched.
    ASSERT_TRUE(QDir(path("ReadWrite")).removeRecursively());
    state().SelectorPosition = 2;
    const Snapshot before = snapshot();
    EXPECT_THROW(TransferOrRegister(console), common::FileError);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Transfer, ReadFailureLeavesTheRunEndedAndRegistersClear) {
    // Address 0010 names OR02, which does not exist. Unlike a failed write, a failed read comes
    // after the run has ended and OR, VR and RR are cleared to zero.
    state().SelectorPosition = 1;
    state().AddressSwitches = {"0", "0", "1", "0"};
    try {
        TransferOrRegister(console);
        FAIL() << "no error";
    } catch (const common::FileError& e) {
        EXPECT_EQ(e.message(), "File not found");
    }
    expectRunEnded();
    EXPECT_EQ(state().OrRegister, AllZero());
    EXPECT_EQ(state().VrRegister, AllZero());
    EXPECT_EQ(state().RrRegister, AllZero());
}

// The memory tests (rows 25 to 28).

TEST_F(RegisterFiles, MemoryTestVariants) {
    // Switch 6 is the high bit of the variant and switch 7 the low bit, so 6 up and 7 down gives
    // 2. DzuVariant rows accept all four variants; the others accept only 1 and 2.
    for (int row = 25; row <= 28; ++row) {
        const RecognitionRow& r = RecognitionRowAt(row);
        for (int v = 0; v < 4; ++v) {
            InitConsoleState(state());
            setUpRow(r);
            setSwitches({6}, v & 2 ? "1" : "0");
            setSwitches({7}, v & 1 ? "1" : "0");
            EXPECT_EQ(MemoryVariant(state()), v);
            const bool accepted = r.rule == SwitchRule::DzuVariant || v == 1 || v == 2;
            EXPECT_EQ(RowConditionsHold(state(), r), accepted) << row << " variant " << v;
        }
    }
}

TEST_F(RegisterFiles, MemoryTestsNeedZapOrAndSelectorAtVr) {
    for (int row = 25; row <= 28; ++row) {
        const RecognitionRow& r = RecognitionRowAt(row);
        InitConsoleState(state());
        setUpRow(r);
        state().ZapOrPressed = 0;
        EXPECT_FALSE(RowConditionsHold(state(), r));
        for (int selector : {0, 1, 3, 4}) {
            // setUpRow is applied again so ЗАП ОР is pressed once more and only the selector
            // differs from a valid set-up; only position 2 is accepted.
            setUpRow(r);
            state().SelectorPosition = selector;
            EXPECT_FALSE(RowConditionsHold(state(), r)) << row << " selector " << selector;
        }
    }
}

// A passing memory test (row 26) runs 800 steps with pattern 11 and leaves OR00's contents
// untouched.
TEST_F(RegisterFiles, PassingMemoryTestLeavesOr00) {
    writeFile("ReadWrite/OR00.txt", "stored\r\n");
    setUpRow(RecognitionRowAt(26));
    EXPECT_EQ(RunRecognizers(console), 1);
    EXPECT_EQ(state().RunLength, 800);
    EXPECT_EQ(state().RunTick, 0);
    EXPECT_TRUE(showsPattern(11));
    EXPECT_EQ(readFile("ReadWrite/OR00.txt"), "stored\r\n");
}

TEST_F(RegisterFiles, FailingMemoryTestStoresItsErrorWord) {
    struct Case {
        int row;
        int variant;
        const char* outcome;
        const char* fixed;  // the word up to the random bits
    };
    // Each fixed part is "0000", the variant in four bits, "1", then zeros: 13 characters for ДЗУ
    // rows and 16 for ОЗУ rows. That leaves 19 or 16 random bits to fill out the 32-character
    // word.
    const Case cases[] = {
        {25, 2, "DZU_U_2",
         "0000"
         "0010"
         "1"
         "0000"},
        {26, 3, "DZU_C_3",
         "0000"
         "0011"
         "1"
         "0000"},
        {27, 1, "OZU_SHP_1",
         "0000"
         "0001"
         "1"
         "0000000"},
        {28, 2, "OZU_AT_2",
         "0000"
         "0010"
         "1"
         "0000000"},
    };
    // A failing memory test runs 80 steps with the row's own pattern and overwrites OR00 with the
    // error word plus CRLF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        InitConsoleState(state());
        setOutcome(c.outcome, "0\r\n");
        setUpRow(RecognitionRowAt(c.row));
        setSwitches({6}, c.variant & 2 ? "1" : "0");
        setSwitches({7}, c.variant & 1 ? "1" : "0");
        EXPECT_EQ(RunRecognizers(console), 1);
        EXPECT_EQ(state().RunLength, 80);
        EXPECT_EQ(state().RunTick, 0);
        EXPECT_TRUE(showsPattern(RecognitionRowAt(c.row).pattern));
        const std::string file = readFile("ReadWrite/OR00.txt").toStdString();
        const std::string random = "[01]{" + std::to_string(32 - strlen(c.fixed)) + "}";
        EXPECT_TRUE(std::regex_match(file, std::regex(c.fixed + random + "\r\n"))) << file;
    }
}

TEST_F(RegisterFiles, ErrorWordRandomBitsVary) {
    std::set<std::string> words;
    // Twenty words must not all be equal, and each must be 32 characters long.
    for (int i = 0; i < 20; ++i) words.insert(MemoryErrorWord(MemoryKind::Dzu, 0));
    EXPECT_GT(words.size(), 1u);
    for (const std::string& w : words) EXPECT_EQ(w.size(), 32u);
}

TEST_F(RegisterFiles, MemoryTestWithMissingOutcomeChangesNothing) {
    // The outcome is read before anything is set, so a missing file leaves the snapshot unchanged.
    removeOutcome("DZU_U_1");
    setUpRow(RecognitionRowAt(25));
    const Snapshot before = snapshot();
    EXPECT_THROW(RunRecognizers(console), common::FileError);
    EXPECT_EQ(snapshot(), before);
}

// With the outcome failing and ReadWrite gone, RunLength is already 80 when the error-word write
// throws. RunTick stays -1 and the registers keep their values.
TEST_F(RegisterFiles, FailedErrorWordWriteLeavesRunLengthOnly) {
    setOutcome("DZU_U_1", "0\r\n");
    ASSERT_TRUE(QDir(path("ReadWrite")).removeRecursively());
    setUpRow(RecognitionRowAt(25));
    Snapshot expected = snapshot();
    std::get<3>(expected) = 80;  // RunLength set, RunTick still -1, registers unchanged
    EXPECT_THROW(RunRecognizers(console), common::FileError);
    EXPECT_EQ(snapshot(), expected);
}

}  // namespace
}  // namespace trainer::test
