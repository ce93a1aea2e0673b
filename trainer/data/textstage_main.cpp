// trainer_textstage SRCDIR OUTDIR: converts the shipped text files (UTF-8 sources, *.txt)
// into the trainer's file format, Windows-1251 with CR LF line ends. A character that the
// code page cannot hold is an error, so nothing is silently turned into '?'. Run by the build.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "common/cp1251.h"
#include "common/files.h"

namespace {

bool convert(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "trainer_textstage: cannot read %s\n", qPrintable(source));
        return false;
    }
    const QStringList lines = common::SplitLines(QString::fromUtf8(in.readAll()));
    for (int i = 0; i < lines.size(); ++i) {
        if (common::DecodeCp1251(common::EncodeCp1251(lines[i])) != lines[i]) {
            std::fprintf(stderr, "%s:%d: character outside Windows-1251\n", qPrintable(source),
                         i + 1);
            return false;
        }
    }
    try {
        common::WriteTextLines(target, lines);
    } catch (const common::FileError& e) {
        std::fprintf(stderr, "trainer_textstage: %s\n", e.what());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: trainer_textstage SRCDIR OUTDIR\n");
        return 2;
    }
    const QDir source(QString::fromLocal8Bit(argv[1]));
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "trainer_textstage: cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    bool ok = true;
    for (const QString& name :
         source.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        ok = convert(source.filePath(name), QDir(outDir).filePath(name)) && ok;
    }
    return ok ? 0 : 1;
}
