// Help texts: a fuzzed instruction file shown by the help window (offscreen), which holds one
// text line per line of the file.
#include <QApplication>
#include <QStringList>

#include "common/cp1251.h"
#include "fuzz/fuzz_support.h"
#include "trainer/ui/widgets.h"
#include "trainer/windows/help_windows.h"

namespace {
trainer::THELP_Message_form* form = nullptr;
trainer::TextArea* memo = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);  // lives for the whole run
    form = new trainer::THELP_Message_form;
    memo = form->findChild<trainer::TextArea*>(QStringLiteral("Memo1"));
    FUZZ_CHECK(memo != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::WriteRaw(QStringLiteral("../help/check.txt"), bytes);
    form->ShowHelp(QStringLiteral("..\\HELP\\check.txt"));
    const QStringList lines = common::SplitLines(common::DecodeCp1251(bytes));
    FUZZ_CHECK(memo->lines().size() == std::max<qsizetype>(1, lines.size()));
    FUZZ_CHECK(form->isVisible());
    return 0;
}
