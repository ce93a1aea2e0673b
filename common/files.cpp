#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "common/cp1251.h"

namespace common {

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()) {}

QString AbsoluteFileName(const QString& path) {
    return QDir::cleanPath(QFileInfo(ResolvePath(path)).absoluteFilePath());
}

QString SystemReason(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

QString CannotOpenMessage(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot open file \"%1\". %2").arg(AbsoluteFileName(path), reason);
}

FileError CannotOpen(const QString& path, int error) {
    return FileError(CannotOpenMessage(path, SystemReason(error)));
}

namespace {

// The shared folders of SetSharedDataFolders; written once before any reader runs.
struct SharedData {
    QString workRoot;  // canonical, so that it compares with absolute paths
    QString dataRoot;
    QStringList folders;
};
SharedData& Shared() {
    static SharedData shared;
    return shared;
}

// `current` extended by each of `parts`, each matched case-insensitively where the exact
// name does not exist; an empty `current` is the working directory.
QString ResolveFrom(QString current, const QStringList& parts) {
    const auto join = [&current](const QString& name) {
        if (current.isEmpty()) return name;
        return current.endsWith(u'/') ? current + name : current + u'/' + name;
    };
    for (const QString& part : parts) {
        QString next = join(part);
        if (part != u"." && part != u".." && !QFileInfo::exists(next)) {
            const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = join(entry);
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

// The installed copy of a missing `resolved` path below a shared folder, or empty.
QString SharedCopy(const QString& resolved) {
    const SharedData& shared = Shared();
    if (shared.workRoot.isEmpty()) return {};
    const QString absolute = QDir::cleanPath(QFileInfo(resolved).absoluteFilePath());
    if (!absolute.startsWith(shared.workRoot + u'/')) return {};
    const QStringList parts =
        absolute.mid(shared.workRoot.size() + 1).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2 || !shared.folders.contains(parts.first(), Qt::CaseInsensitive)) {
        return {};
    }
    const QString copy = ResolveFrom(shared.dataRoot, parts);
    return QFileInfo::exists(copy) ? copy : QString();
}

}  // namespace

QString ResolvePath(const QString& path) {
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    const bool absolute = normalised.startsWith(u'/');
    const QStringList parts = normalised.split(u'/', Qt::SkipEmptyParts);
    // Qt reads a path that starts with ':' as one of its built-in resources, so such a first
    // component is anchored at "." to stay a file name. Components are joined by hand for
    // the same reason: QDir::filePath takes a ':' name as a path of its own.
    const QString start = absolute                                             ? QStringLiteral("/")
                          : !parts.isEmpty() && parts.first().startsWith(u':') ? QStringLiteral(".")
                                                                               : QString();
    const QString resolved = ResolveFrom(start, parts);
    if (resolved.isEmpty()) return QStringLiteral(".");
    if (!QFileInfo::exists(resolved)) {
        const QString copy = SharedCopy(resolved);
        if (!copy.isEmpty()) return copy;
    }
    return resolved;
}

void SetSharedDataFolders(const QString& workRoot, const QString& dataRoot,
                          const QStringList& folders) {
    const QString canonical = QFileInfo(workRoot).canonicalFilePath();
    Shared() = {workRoot.isEmpty()    ? QString()
                : canonical.isEmpty() ? workRoot
                                      : canonical,
                dataRoot, folders};
}

namespace {

// Closes a descriptor when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and returns 0, or the errno of a failing close.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Writes all of `bytes`; 0 or the errno of the failing write.
int WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, size_t(left));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return put < 0 ? errno : EIO;
        data += put;
        left -= put;
    }
    return 0;
}

// A new, empty file beside `target` for the text that replaces it (created with the usual
// permissions, 0666 less the umask). Returns the descriptor, or -1 with errno set.
int createBeside(const QByteArray& target, QByteArray& name) {
    static QAtomicInteger<quint32> counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.' + QByteArray::number(qint64(::getpid())) + '.' +
               QByteArray::number(counter.fetchAndAddRelaxed(1)) + ".tmp";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

QByteArray ReadFileBytes(const QString& path, bool missingIsNotFound) {
    const QString resolved = ResolvePath(path);
    int fd;
    do {
        fd = ::open(QFile::encodeName(resolved).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (missingIsNotFound && (error == ENOENT || error == ENOTDIR)) {
            throw FileError(QStringLiteral("File not found"));
        }
        throw CannotOpen(resolved, error);
    }
    Descriptor file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) throw CannotOpen(resolved, errno);
    // A folder opens for reading on this system; reading it is what fails.
    if (S_ISDIR(st.st_mode)) throw CannotOpen(resolved, EISDIR);
    if (st.st_size > kMaxReadBytes) throw CannotOpen(resolved, EFBIG);
    // Read in bounded chunks: sequential files report size 0.
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw CannotOpen(resolved, errno);
        if (got == 0) break;
        bytes.append(chunk, got);
        if (bytes.size() > kMaxReadBytes) throw CannotOpen(resolved, EFBIG);
    }
    return bytes;
}

QStringList ReadTextLines(const QString& path) {
    return SplitLines(DecodeCp1251(ReadFileBytes(path)));
}

QString ReadFirstLine(const QString& path) {
    const QStringList lines = ReadTextLines(path);
    return lines.isEmpty() ? QString() : lines.first();
}

void WriteTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += EncodeCp1251(line);
        bytes += "\r\n";
    }
    const QString resolved = ResolvePath(path);
    const QByteArray target = QFile::encodeName(resolved);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw CannotOpen(resolved, EISDIR);

    QByteArray temporary;
    Descriptor file(createBeside(target, temporary));
    if (file.get() < 0) throw CannotOpen(resolved, errno);
    // A replaced file keeps its permissions.
    int error = exists && ::fchmod(file.get(), st.st_mode & 07777) != 0 ? errno : 0;
    if (error == 0) error = WriteAll(file.get(), bytes);
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    if (error == 0) error = file.close();
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        throw CannotOpen(resolved, error);
    }
}

}  // namespace common
