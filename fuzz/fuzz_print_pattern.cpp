// The print test pattern from a fuzzed "ReadFrom.txt": 64.txt always gets its 74 lines, the
// first rotated line is the source line framed by four blanks and one, and every line of
// the pattern is as long as that one (or empty).
#include <QFile>

#include "common/cp1251.h"
#include "common/files.h"
#include "fuzz/fuzz_support.h"
#include "trainer/console/print_pattern.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    QDir().mkpath(QStringLiteral("../Print"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::WriteRaw(QStringLiteral("../Print/ReadFrom.txt"), bytes);
    trainer::WritePrintPattern();

    const QStringList source = common::SplitLines(common::DecodeCp1251(bytes));
    // What a line becomes once written as Windows-1251 and read back.
    const QString line = common::DecodeCp1251(common::EncodeCp1251(source.value(0)));
    const QStringList pattern = common::ReadTextLines(trainer::kPrintPatternFile);
    FUZZ_CHECK(pattern.size() == 74);
    FUZZ_CHECK(pattern[3] == QStringLiteral("    ") + line + u' ');
    for (const QString& l : pattern) FUZZ_CHECK(l.isEmpty() || l.size() == line.size() + 5);
    return 0;
}
