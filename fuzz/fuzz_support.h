// Helpers shared by the fuzz targets: a scratch working folder that lives for the whole run
// (in memory when /dev/shm is there), raw file writes (written beside and renamed over, so each
// write gets a new inode and no cached read of an older content is possible; no sync, which
// would cost more than the code under test), and an invariant check that stops the fuzzer
// with a report.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Creates a temporary folder with the given sub-path (e.g. "bin" for the trainer, whose files
// live in the folder's siblings) and makes it the working directory. Call once, from
// LLVMFuzzerInitialize; the folder is removed at exit.
inline QString EnterScratchFolder(const QString& subPath = QString()) {
    static QTemporaryDir root(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm/kr1-fuzz-XXXXXX")
                                  : QDir::tempPath() + QStringLiteral("/kr1-fuzz-XXXXXX"));
    const QString work = subPath.isEmpty() ? root.path() : root.filePath(subPath);
    QDir().mkpath(work);
    QDir::setCurrent(work);
    return root.path();
}

// Replaces the file (relative to the working directory) with exactly these bytes.
inline void WriteRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    const QString beside = path + QStringLiteral(".new");
    QFile file(beside);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    file.close();
    if (!written || std::rename(QFile::encodeName(beside).constData(),
                                QFile::encodeName(path).constData()) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

// The KR files the model reads, in the scratch folder: station offsets and a device
// configuration that switches target maintenance on.
inline void WriteKrConfiguration() {
    WriteRaw("stations.txt", "10 -20 400 35\r\n");
    WriteRaw("ini_path.cfg", "Config\r\n");
    WriteRaw("Config/zon-k.txt", "[\xd3\xcf\xd0.]\r\n\xd2\xd0.\xc2\xcd\xd3\xd2\xd0=1\r\n");
}

}  // namespace fuzz

// An invariant of the code under test: a violation is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                          \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "fuzz: check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)
