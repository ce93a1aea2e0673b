// The outcome files of the check programs: the flag read from a fuzzed file equals the
// success test of the file's first decoded line, and the success test takes any UTF-16 text.
#include <QStringList>
#include <cstring>

#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"
#include "trainer/checks/outcome.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The file name as the instructor might have saved it: its letter case does not matter.
    const QString file = size > 0 && (data[0] & 1) ? QStringLiteral("../recycling/uas0.TXT")
                                                   : QStringLiteral("../recycling/UAS0.txt");
    fuzz::WriteRaw(file, bytes);
    const QStringList lines = common::SplitLines(common::DecodeCp1251(bytes));
    const bool expected = trainer::IsSuccessLine(lines.isEmpty() ? QString() : lines.first());
    FUZZ_CHECK(trainer::ReadOutcomeFlag(QStringLiteral("UAS0")) == expected);
    QFile::remove(file);

    QString wide(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(wide.data(), data, static_cast<size_t>(wide.size()) * 2);
    trainer::IsSuccessLine(wide);
    return 0;
}
