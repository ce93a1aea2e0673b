#include "trainer/console/print_pattern.h"

#include <algorithm>

#include "common/files.h"

namespace trainer {
namespace {

constexpr int kRotatedLines = 64;
constexpr qsizetype kFixedPrefix = 4;   // the first four characters never move
constexpr qsizetype kKeptColumns = 31;  // the last line keeps characters 1 to 31

// Positions 5..n move right by one place and the last character goes to position 5.
void rotate(QString& s) {
    std::rotate(s.begin() + kFixedPrefix, s.end() - 1, s.end());
}

void appendEmptyLines(QStringList& lines, int count) {
    for (int i = 0; i < count; ++i) lines.append(QString());
}

}  // namespace

QStringList BuildPrintPattern(const QString& line) {
    QString s = QStringLiteral("    ") + line + u' ';
    QStringList lines;
    lines.reserve(74);
    appendEmptyLines(lines, 3);
    for (int i = 0; i < kRotatedLines; ++i) {
        lines.append(s);
        rotate(s);
    }
    appendEmptyLines(lines, 3);
    for (int i = 0; i < 3; ++i) lines.append(s);
    for (qsizetype i = kKeptColumns; i < s.size(); ++i) s[i] = u' ';
    lines.append(s);
    return lines;
}

void WritePrintPattern() {
    const QString line = common::ReadFirstLine(kPrintSourceFile);
    if (line.size() > kMaxPrintLineLength) {
        throw common::FileError(common::CannotOpenMessage(
            kPrintSourceFile,
            QStringLiteral("First line longer than %1 characters").arg(kMaxPrintLineLength)));
    }
    common::WriteTextLines(kPrintPatternFile, BuildPrintPattern(line));
}

}  // namespace trainer
