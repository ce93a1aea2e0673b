/*
 * Maps the address switches to one of the OR text files and moves 32-character words between those
 * files, the switch register and the OR register lamps. TransferOrRegister checks АВТОМ and the
 * selector, may store the switch word, ends any run and lights the fixed transfer lines.
 * SetUpMemoryTestRun picks the run length from the outcome flag and, on failure, writes a
 * generated error word to OR file 00.
 */
#include "trainer/checks/register_files.h"

#include "common/files.h"
#include "trainer/checks/checks.h"
#include "trainer/checks/outcome.h"
#include "trainer/console/random.h"

namespace trainer {
namespace {

// Only the exact text "0" is a zero bit; any other text, " 0" and an empty line included, counts
// as 1.
int Bit(const Line& line) {
    return line == "0" ? 0 : 1;
}

constexpr int kSelectorOr = 1;

// The lines ЗАП ОР lights on ВР and РР after a transfer (the rows of lamp pattern 9).
constexpr int kTransferVrLines[] = {0, 1, 2, 3, 4, 5, 7, 12, 13, 14, 32, 35};
constexpr int kTransferRrLines[] = {6, 8, 11, 15, 19, 23, 24, 25, 26, 29, 30, 31, 32};

}  // namespace

bool StoresSwitchWord(int selector) {
    return selector == 2 || selector == 3;  // ВР or РР
}

bool LoadsOrWord(int selector) {
    return selector == kSelectorOr;
}

bool OrTransferTakesEffect(const ConsoleState& s) {
    return s.AutomOn != 1;
}

// Any common::FileError from the read counts as unreadable; other exceptions still propagate.
bool OrFileReadable(int nn) {
    try {
        common::ReadFirstLine(OrFilePath(nn));
        return true;
    } catch (const common::FileError&) {
        return false;
    }
}

// Example: address lines "1","0","1","1" give d1 = 2 and d2 = 3, so nn = 23.
int OrFileNumber(const ConsoleState& s) {
    const Lines<4>& a = s.AddressSwitches;
    return 10 * (2 * Bit(a[0]) + Bit(a[1])) + (2 * Bit(a[2]) + Bit(a[3]));
}

QString OrFilePath(int nn) {
    return QStringLiteral("..\\ReadWrite\\OR%1.txt").arg(nn, 2, 10, QLatin1Char('0'));
}

void WriteOrFile(std::string_view word, int nn) {
    common::WriteTextLines(OrFilePath(nn), {QString::fromLatin1(word.data(), word.size())});
}

std::string OrWordFromLine(const QString& line) {
    std::string word(kOrWordBits, '0');
    // The loop stops at the shorter of 32 and the line's length, so a short line is never indexed
    // past its end.
    for (int i = 0; i < kOrWordBits && i < line.size(); ++i) {
        if (line[i] == u'1') word[i] = '1';
    }
    return word;
}

void ReadOrFile(Lines<kLamps>& reg, int nn) {
    const std::string word = OrWordFromLine(common::ReadFirstLine(OrFilePath(nn)));
    for (int i = 0; i < kOrWordBits; ++i) reg[i] = Line(1, word[i]);
}

std::string SwitchWord(const ConsoleState& s) {
    std::string word(kOrWordBits, '0');
    for (int i = 0; i < kOrWordBits; ++i) word[i] = Bit(s.SwitchRegister[i]) ? '1' : '0';
    return word;
}

void TransferOrRegister(Console& c) {
    ConsoleState& s = c.state;
    const std::string word = SwitchWord(s);
    const int nn = OrFileNumber(s);
    if (!OrTransferTakesEffect(s)) return;
    const bool stores = StoresSwitchWord(s.SelectorPosition);
    // The write comes before any register is touched, so a failed write throws with the console
    // unchanged.
    if (stores) WriteOrFile(word, nn);
    s.RunLength = -1;
    s.RunTick = -1;
    for (int i = 0; i < kLamps; ++i) {
        s.OrRegister[i] = (stores && i < kOrWordBits) ? Line(1, word[i]) : Line("0");
        s.VrRegister[i] = "0";
        s.RrRegister[i] = "0";
    }
    // When this read throws, the three registers are already cleared and the transfer lines below
    // stay dark.
    if (LoadsOrWord(s.SelectorPosition)) ReadOrFile(s.OrRegister, nn);
    for (int i : kTransferVrLines) s.VrRegister[i] = "1";
    for (int i : kTransferRrLines) s.RrRegister[i] = "1";
}

int MemoryVariant(const ConsoleState& s) {
    return 2 * (s.SwitchRegister[6] == "1") + (s.SwitchRegister[7] == "1");
}

std::string MemoryErrorWord(MemoryKind kind, int variant) {
    std::string word = "0000";
    // Example: variant 2 appends "0010" after the leading "0000".
    for (int bit = 3; bit >= 0; --bit) word += (variant >> bit) & 1 ? '1' : '0';
    word += '1';
    word += kind == MemoryKind::Dzu ? "0000" : "0000000";
    Random& random = Random::instance();
    random.reseedFromClock();
    while (word.size() < kOrWordBits) word += random.below(2) ? '1' : '0';
    return word;
}

void SetUpMemoryTestRun(ConsoleState& s, const RecognitionRow& row) {
    constexpr int kErrorWordFile = 0;
    const int variant = MemoryVariant(s);
    // Example: variant 3 reads the outcome named by the row's name followed by "3".
    const QString name =
        QString::fromLatin1(row.name.data(), row.name.size()) + QChar(u'0' + variant);
    // A passing test leaves OR file 00 as it was.
    if (ReadOutcomeFlag(name)) {
        s.RunLength = row.runOnSuccess;
        return;
    }
    s.RunLength = row.runOnFailure;
    const MemoryKind kind = row.rule == SwitchRule::DzuVariant ? MemoryKind::Dzu : MemoryKind::Ozu;
    WriteOrFile(MemoryErrorWord(kind, variant), kErrorWordFile);
}

}  // namespace trainer
