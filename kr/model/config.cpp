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

std::array<int, 4> ReadStationOffsets(QString* problem) {
    const QString name = QStringLiteral("stations.txt");
    const QString resolved = QFileInfo(common::ResolvePath(name)).absoluteFilePath();
    const bool present = QFileInfo::exists(resolved);
    const QStringList lines = readLinesOrEmpty(name);

    std::array<int, 4> offsets{};
    int found = 0;
    int badLine = 0;  // 1-based; 0 when the file simply ends too soon
    for (int n = 0; n < lines.size() && found < 4 && badLine == 0; ++n) {
        for (const QString& word :
             lines[n].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (found == 4) break;
            int value = 0;
            bool whole = false;
            word.toLongLong(&whole);
            if (!whole || !parseLeadingInt(word, value)) {
                badLine = n + 1;
                break;
            }
            offsets[size_t(found++)] = value;
        }
    }

    // The last good values of each file (in practice one: the working directory's).
    struct Last {
        std::array<int, 4> offsets{};
        QString problem;
    };
    static std::mutex mutex;
    static std::map<QString, Last> last;
    std::lock_guard lock(mutex);  // a leaf lock
    Last& mine = last[resolved];
    if (found == 4) {
        mine.offsets = offsets;
        mine.problem.clear();
        return offsets;
    }
    if (present) {
        const QString stay = QStringLiteral("%1 %2 %3 %4")
                                 .arg(mine.offsets[0])
                                 .arg(mine.offsets[1])
                                 .arg(mine.offsets[2])
                                 .arg(mine.offsets[3]);
        const QString filled =
            badLine > 0 ? QStringLiteral(
                              "stations.txt: line %1 cannot be read as station offsets "
                              "(\"%2\"); the offsets stay %3")
                              .arg(QString::number(badLine), lines[badLine - 1].left(80), stay)
                        : QStringLiteral(
                              "stations.txt holds fewer than four station offsets; the "
                              "offsets stay %1")
                              .arg(stay);
        if (filled != mine.problem) {
            mine.problem = filled;
            if (problem) *problem = filled;
        }
    }
    return mine.offsets;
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
            inSection = line.startsWith(header);
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        int value = 0;
        if (line.left(eq).compare(key, Qt::CaseInsensitive) == 0 &&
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
