// The case-insensitive path resolver with fuzzed paths (Windows-1251, '\' or '/') in a small
// tree of mixed-case and Cyrillic names: every component of a relative path gives exactly
// one component of the result, none is taken for a Qt resource, and a path that names an existing
// entry in any letter case resolves to that entry.
#include <QFileInfo>

#include "common/cp1251.h"
#include "common/files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterScratchFolder(QStringLiteral("bin"));
    for (const char* path :
         {"../Img/Photo/lamp_A.bmp", "../help/HELP1.TXT", "../Print/ReadFrom.txt",
          "../ReadWrite/OR00.txt", "../MiXeD/sub/File.txt", "../MiXeD/SUB/file.TXT", "local.txt",
          "../\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt"}) {
        fuzz::WriteRaw(QString::fromUtf8(path), "x");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = common::DecodeCp1251(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QString resolved = common::ResolvePath(path);
    FUZZ_CHECK(!resolved.isEmpty());

    QString normalised = path;
    normalised.replace(u'\\', u'/');
    const QStringList parts = normalised.split(u'/', Qt::SkipEmptyParts);
    // A leading ':' would name one of Qt's built-in resources instead of a file.
    FUZZ_CHECK(!resolved.startsWith(u':'));
    if (!normalised.startsWith(u'/') && !parts.isEmpty()) {
        const qsizetype anchor = parts.first().startsWith(u':') ? 1 : 0;
        FUZZ_CHECK(resolved.split(u'/', Qt::SkipEmptyParts).size() == parts.size() + anchor);
    }
    // Asked with a "./" in front, so that Qt does not take ":..." for one of its resources.
    const QString asFile =
        normalised.startsWith(u'/') ? normalised : QStringLiteral("./") + normalised;
    if (QFileInfo::exists(asFile)) FUZZ_CHECK(QFileInfo::exists(resolved));
    return 0;
}
