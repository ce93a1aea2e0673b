/*
 * Turns a codogram file into records. Load reads the bytes, decodes them as Windows-1251, splits
 * them into lines, hands them to one of two parsers, and turns a read failure into an empty
 * result. Both parsers fill a Codogram four words at a time through FillWord, which encodes each
 * word back to the file's bytes. Every faulty line is reported through one Warnings object that
 * writes into the result's warning list. The map parser reads cleaned lines through
 * DataLineReader; the test parser reads raw lines by position.
 */
#include "kr/server/codogram_files.h"

#include <QFileInfo>

#include "common/cp1251.h"
#include "common/files.h"

namespace kr {
namespace {

class Warnings {
public:
    Warnings(QStringList& out, const QString& name) : out_(out), name_(name) {}
    // Past kMaxWarnings only one closing note is added, so a broken file cannot flood the log.
    void add(qsizetype lineIndex, const QString& text) {
        // Counts 0 to 99 add ordinary warnings, count 100 adds the closing note and moves to 101,
        // after which every call returns here.
        if (count_ > kMaxWarnings) return;
        out_.append(count_++ < kMaxWarnings
                        ? QStringLiteral("%1:%2: %3").arg(name_).arg(lineIndex + 1).arg(text)
                        : QStringLiteral("%1: more faulty lines; further warnings are not shown")
                              .arg(name_));
    }

private:
    static constexpr int kMaxWarnings = 100;
    QStringList& out_;
    QString name_;
    int count_ = 0;
};

// A line ends at its first NUL byte, as the text it is read into does.
QString CutAtNul(const QString& line, qsizetype index, Warnings& warn) {
    // The warning's column is 1-based: a NUL as the fourth character is reported at column 4.
    const qsizetype nul = line.indexOf(QChar(0));
    if (nul < 0) return line;
    warn.add(index,
             QStringLiteral("NUL byte at column %1; the rest of the line is ignored").arg(nul + 1));
    return line.left(nul);
}

bool IsBitText(const QByteArray& bits) {
    for (char ch : bits) {
        if (ch != '0' && ch != '1') return false;
    }
    return true;
}

// Copies up to 24 characters into a word as the bytes the file holds for them.
void FillWord(Codogram& c, int word, const QString& text) {
    // A text shorter than the word leaves the remaining bytes of that word as the record already
    // holds them; a longer one is cut to kWordBits characters first.
    const QByteArray bytes = common::EncodeCp1251(text.left(kWordBits));
    for (qsizetype i = 0; i < bytes.size(); ++i) c.words[word][i] = bytes[i];
}

void WarnIfNotBits(const QString& text, int word, qsizetype index, Warnings& warn) {
    if (!IsBitText(common::EncodeCp1251(text.left(kWordBits)))) {
        warn.add(index, QStringLiteral("word %1 holds characters other than 0 and 1; "
                                       "it is loaded as it stands")
                            .arg(word));
    }
}

QString EndsInside(size_t record, int words) {
    return QStringLiteral("the file ends inside record %1, which starts here; %2")
        .arg(record)
        .arg(words == 1 ? QStringLiteral("its 1 word is dropped")
                        : QStringLiteral("its %1 words are dropped").arg(words));
}

// Hands out the cleaned, non-empty data lines of a map file one by one.
class DataLineReader {
public:
    DataLineReader(const QStringList& lines, Warnings& warn) : lines_(lines), warn_(warn) {}

    // The next cleaned, non-empty line; false at the end of the file.
    bool ReadDataLine(QString& cleaned) {
        while (next_ < lines_.size()) {
            index_ = next_++;
            QString line = lines_[index_];
            // The cut to kMaxDataLine comes before the NUL cut and the cleaning, so a comment
            // marker past that column is never seen.
            if (line.size() > kMaxDataLine) {
                warn_.add(index_, QStringLiteral("line longer than %1 characters; the rest is "
                                                 "ignored")
                                      .arg(kMaxDataLine));
                line.truncate(kMaxDataLine);
            }
            cleaned = CleanDataLine(CutAtNul(line, index_, warn_));
            // Lines that clean to nothing, such as blank or comment-only lines, are skipped
            // without a warning.
            if (!cleaned.isEmpty()) return true;
        }
        return false;
    }
    qsizetype lineIndex() const { return index_; }

private:
    const QStringList& lines_;
    Warnings& warn_;
    qsizetype next_ = 0;
    qsizetype index_ = 0;
};

bool RecordLimitReached(const CodogramFile& file, qsizetype index, Warnings& warn) {
    // Checked before each push, so at most kMaxFileRecords records are kept and the warning points
    // at the record that would have been one past that.
    if (file.records.size() < size_t(kMaxFileRecords)) return false;
    warn.add(index, QStringLiteral("more than %1 records; the rest of the file is ignored")
                        .arg(kMaxFileRecords));
    return true;
}

CodogramFile Load(const QString& path, CodogramFile (*parse)(const QStringList&, const QString&)) {
    const QString name = QFileInfo(path).fileName();
    try {
        return parse(common::SplitLines(common::DecodeCp1251(common::ReadFileBytes(path))), name);
    } catch (const common::FileError& e) {
        CodogramFile file;
        // Only a path that does not resolve to an existing file counts as not found, and that case
        // gets no warning.
        if (!QFileInfo::exists(common::ResolvePath(path))) {
            file.found = false;
        } else {
            file.warnings.append(QStringLiteral("%1: %2; nothing loaded").arg(name, e.message()));
        }
        return file;
    }
}

}  // namespace

QString CleanDataLine(QString line) {
    // The order matters: in "0101;x//y" the "//" cut leaves "0101;x" and the ";" cut then leaves
    // "0101". Only U+0020 is removed, so a tab stays and changes the line's length.
    for (const QString& cut : {QStringLiteral("//"), QStringLiteral(";"), QStringLiteral("-")}) {
        const qsizetype at = line.indexOf(cut);
        if (at >= 0) line.truncate(at);
    }
    line.remove(u' ');
    return line;
}

CodogramFile ParseMapLines(const QStringList& lines, const QString& name) {
    CodogramFile file;
    Warnings warn(file.warnings, name);
    DataLineReader reader(lines, warn);
    QString line;
    for (;;) {
        Codogram record;
        int words = 0;
        bool atEnd = false;
        qsizetype start = 0;
        while (words < 4) {
            if (!reader.ReadDataLine(line)) {
                atEnd = true;
                break;
            }
            if (words == 0) start = reader.lineIndex();
            if (line.size() != kWordBits) {
                warn.add(reader.lineIndex(),
                         QStringLiteral("data line of %1 characters, 24 expected; record %2 ends "
                                        "here with %3 of its 4 words (the rest stay 0)")
                             .arg(line.size())
                             .arg(file.records.size() + 1)
                             .arg(words));
                // The line of wrong length is used up, not reused for the next record, and the
                // record is still kept with the words filled so far; a wrong first line gives a
                // record with no word filled.
                break;
            }
            WarnIfNotBits(line, words, reader.lineIndex(), warn);
            FillWord(record, words++, line);
        }
        if (atEnd) {
            // The end of the file between records is a clean end; inside one, the partly filled
            // record is dropped and reported at its first line.
            if (words > 0) {
                warn.add(start, EndsInside(file.records.size() + 1, words));
            }
            return file;
        }
        if (RecordLimitReached(file, reader.lineIndex(), warn)) return file;
        file.records.push_back(record);
    }
}

CodogramFile ParseTestLines(const QStringList& lines, const QString& name) {
    CodogramFile file;
    Warnings warn(file.warnings, name);
    qsizetype next = 0;
    auto startsRecord = [](const QString& line) {
        return !line.isEmpty() && (line[0] == u'0' || line[0] == u'1');
    };
    for (;;) {
        while (next < lines.size() && !startsRecord(lines[next])) ++next;
        if (next >= lines.size()) return file;
        const qsizetype start = next;
        Codogram record;
        int words = 0;
        for (; words < 4 && next < lines.size(); ++words, ++next) {
            const QString word = CutAtNul(lines[next], next, warn);
            if (word.size() != kWordBits) {
                warn.add(next, QStringLiteral("word %1 has %2 characters, 24 expected; %3")
                                   .arg(words)
                                   .arg(word.size())
                                   .arg(word.size() > kWordBits
                                            ? QStringLiteral("the rest is ignored")
                                            : QStringLiteral("the missing ones stay 0")));
            }
            WarnIfNotBits(word, words, next, warn);
            // A word of wrong length is still copied (cut to kWordBits, or short), so the warning
            // is its only trace.
            FillWord(record, words, word);
        }
        if (words < 4) {
            warn.add(start, EndsInside(file.records.size() + 1, words));
            return file;
        }
        ++next;  // the line after the four words is read and discarded
        // next - 1 is the discarded line, where the limit warning is placed. When the file ends
        // right after the four words, the record is still kept and the next search finds no more
        // lines.
        if (RecordLimitReached(file, next - 1, warn)) return file;
        file.records.push_back(record);
    }
}

CodogramFile LoadMapFile(const QString& path) {
    return Load(path, ParseMapLines);
}
CodogramFile LoadTestFile(const QString& path) {
    return Load(path, ParseTestLines);
}

}  // namespace kr
