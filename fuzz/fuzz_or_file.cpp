// The OR files: a fuzzed file loads into register lines 0..31 as "0"/"1" exactly as the word
// of its first line says, and lines 32..35 are left alone; OrWordFromLine takes any text.
#include <QStringList>

#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"
#include "trainer/checks/register_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int nn = 10 * (data[0] >> 4 & 3) + (data[0] & 3);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));
    fuzz::WriteRaw(trainer::OrFilePath(nn).replace(u'\\', u'/'), bytes);

    trainer::Lines<trainer::kLamps> reg;
    reg.fill("x");
    trainer::ReadOrFile(reg, nn);
    const QStringList lines = common::SplitLines(common::DecodeCp1251(bytes));
    const std::string word = trainer::OrWordFromLine(lines.isEmpty() ? QString() : lines.first());
    FUZZ_CHECK(word.size() == trainer::kOrWordBits);
    for (int i = 0; i < trainer::kLamps; ++i) {
        if (i < trainer::kOrWordBits) {
            FUZZ_CHECK(reg[i] == "0" || reg[i] == "1");
            FUZZ_CHECK(reg[i][0] == word[i]);
        } else {
            FUZZ_CHECK(reg[i] == "x");
        }
    }
    return 0;
}
