// The instructor's plan file and the per-try report CSV read back for the class report, over
// fuzzed bytes. A plan read has 1 to kMaxTasks exercises and a pass mark of 0 to 100; a report
// read has exercises whose scores make a total within its maximum. Anything else must be
// refused with a reason, never a crash or a hang.
#include "fuzz/fuzz_support.h"
#include "trainer/exercise/class_report.h"
#include "trainer/exercise/exercises.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    using namespace trainer::exercise;
    if (data[0] & 1) {
        fuzz::WriteRaw(QStringLiteral("plan.txt"), bytes);
        try {
            const Plan plan = LoadPlanFile(QStringLiteral("plan.txt"));
            FUZZ_CHECK(!plan.tasks.isEmpty() && plan.tasks.size() <= kMaxTasks);
            FUZZ_CHECK(plan.passPercent >= 0 && plan.passPercent <= 100);
        } catch (const PlanError& e) {
            FUZZ_CHECK(!e.message().isEmpty());
        }
        return 0;
    }
    try {
        const ReadReport report = ReadReportCsv(bytes);
        FUZZ_CHECK(!report.exercises.isEmpty());
        FUZZ_CHECK(report.total() >= 0 && report.total() <= report.maximum());
    } catch (const ReportReadError& e) {
        FUZZ_CHECK(!e.reason().isEmpty());
    }
    return 0;
}
