#include "trainer/checks/outcome.h"

#include "common/files.h"

namespace trainer {
namespace {

bool IsBlankOrControl(QChar ch) {
    return ch.unicode() <= 0x20 || ch.category() == QChar::Other_Control || ch.isSpace();
}

// A file saved as UTF-8 with a byte-order mark reads through Windows-1251 as these three
// letters; an editor adds them silently, so they must not turn "1" into a failure.
const QString kUtf8MarkAsCp1251 = QStringLiteral(u"\u043F\u00BB\u0457");

}  // namespace

QString OutcomeFilePath(const QString& name) {
    return QStringLiteral("..\\Recycling\\") + name + QStringLiteral(".txt");
}

bool IsSuccessLine(const QString& firstLine) {
    QStringView line(firstLine);
    if (line.startsWith(kUtf8MarkAsCp1251)) line = line.mid(kUtf8MarkAsCp1251.size());
    while (!line.isEmpty() && IsBlankOrControl(line.front())) line = line.mid(1);
    while (!line.isEmpty() && IsBlankOrControl(line.back())) line.chop(1);
    return line == u"1";
}

bool ReadOutcomeFlag(const QString& name) {
    return IsSuccessLine(common::ReadFirstLine(OutcomeFilePath(name)));
}

}  // namespace trainer
