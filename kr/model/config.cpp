#include "kr/model/config.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <climits>
#include <map>
#include <mutex>

#include "common/cp1251.h"
#include "common/files.h"

namespace kr {
namespace {

constexpr int kMaxDirChars = 259;

// Reads text the way "%d" does: optional spaces, a sign, digits; false without digits.
bool parseLeadingInt(const QString& text, int& value) {
    int i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    const int start = i;
    long long v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = std::min<long long>(v * 10 + (text[i].unicode() - u'0'), LLONG_MAX / 20);
    }
    if (i == start) return false;
    if (negative) v = -v;
    value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

// The lines of a text file, empty when it is missing or unreadable. Files are read again only
// when their modification time or size changed, so that a session can consult them on every
// tick for the cost of a stat.
QStringList readLinesOrEmpty(const QString& path) {
    // The stamp that tells a changed file: inode, size and modification time. Taken with
    // stat(), which, unlike a local-time conversion, touches no process-wide state.
    struct Stamp {
        ino_t inode = 0;
        off_t size = -1;
        int64_t seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        QStringList lines;
    };
    static std::mutex mutex;
    static std::map<QString, Entry> cache;

    const QString resolved = QFileInfo(common::ResolvePath(path)).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(resolved).constData(), &st) != 0) return {};
    const Stamp stamp{st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};

    std::lock_guard lock(mutex);  // a leaf lock: nothing else is taken while it is held
    Entry& entry = cache[resolved];
    if (!(entry.stamp == stamp)) {
        try {
            entry.lines = common::ReadTextLines(path);
        } catch (const common::FileError&) {
            entry.lines.clear();
        }
        entry.stamp = stamp;
    }
    return entry.lines;
}

}  // namespace

std::array<int, 4> ReadStationOffsets() {
    std::array<int, 4> offsets{};
    QStringList words;
    for (const QString& line : readLinesOrEmpty(QStringLiteral("stations.txt"))) {
        words += line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    for (int i = 0; i < 4 && i < words.size(); ++i) {
        if (!parseLeadingInt(words[i], offsets[i])) break;
    }
    return offsets;
}

int StationOffsetFor(const std::array<int, 4>& offsets, int rm) {
    return rm >= 1 && rm <= 4 ? offsets[rm - 1] : offsets[0];
}

int ReadConfigValue(const QString& base, const QString& section, const QString& key) {
    const QStringList pointer = readLinesOrEmpty(QStringLiteral("ini_path.cfg"));
    if (pointer.isEmpty()) return 0;
    // The line end is not part of the directory (readTextLines drops it).
    const QString dir = pointer.first().left(kMaxDirChars);
    const QString path = common::ResolvePath(QStringLiteral("%1\\%2.txt").arg(dir, base));

    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    bool inSection = false;
    for (const QString& line : readLinesOrEmpty(path)) {
        if (line.startsWith(u'[')) {
            if (inSection) break;  // the section ended without the key
            inSection = line.startsWith(header, Qt::CaseInsensitive);
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        int value = 0;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0 &&
            parseLeadingInt(line.mid(eq + 1), value)) {
            return value;
        }
    }
    return 0;
}

bool TargetMaintenanceEnabled() {
    return ReadConfigValue(QStringLiteral("zon-k"), QStringLiteral("УПР."),
                           QStringLiteral("ТР.ВНУТР")) != 0;
}

}  // namespace kr
