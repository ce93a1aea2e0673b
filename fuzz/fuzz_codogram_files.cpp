// The readers of "map.dat" and "biv_test.dat" over fuzzed files (the first input byte
// chooses the reader, the rest is the file): the loaded records are fresh records whose
// words carry at most the 24 characters a line gave, the warnings stay bounded, and a file
// that parses from memory parses the same from disk.
#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"
#include "kr/server/codogram_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool map = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString name = map ? QStringLiteral("map.dat") : QStringLiteral("biv_test.dat");
    fuzz::WriteRaw(map ? QStringLiteral("MAP.DAT") : QStringLiteral("Biv_Test.dat"), bytes);

    const kr::CodogramFile loaded = map ? kr::LoadMapFile(name) : kr::LoadTestFile(name);
    FUZZ_CHECK(loaded.found);
    FUZZ_CHECK(loaded.records.size() <= size_t(kr::kMaxFileRecords));
    FUZZ_CHECK(loaded.warnings.size() <= 101);
    for (const kr::Codogram& c : loaded.records) {
        FUZZ_CHECK(c.rm == 2);
        for (const auto& word : c.words) FUZZ_CHECK(word[24] == 0 && word[25] == 0);
    }

    const QStringList lines = common::SplitLines(common::DecodeCp1251(bytes));
    const kr::CodogramFile parsed =
        map ? kr::ParseMapLines(lines, name) : kr::ParseTestLines(lines, name);
    FUZZ_CHECK(parsed.records == loaded.records);
    FUZZ_CHECK(parsed.warnings == loaded.warnings);
    for (const QString& line : lines) kr::CleanDataLine(line);
    QFile::remove(map ? QStringLiteral("MAP.DAT") : QStringLiteral("Biv_Test.dat"));
    return 0;
}
