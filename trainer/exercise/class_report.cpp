/*
 * Reads a folder tree of per-trainee exercise report CSVs and writes a class summary as an HTML
 * page and a CSV table. ReadClassReports finds every exercise_report_*.csv, and for each one
 * ReadReportCsv decodes the bytes, splits them with parseCsv and checks every row into a
 * ReadReport of ReadExercise entries; a file that fails is listed with its reason instead.
 * columnsOf gives each exercise a column shared by the whole class, keyed by name, cell, mode and
 * repeat number, and byColumn lays each report onto those columns. ClassReportHtml and
 * ClassReportCsv both build on that mapping, and WriteClassReport reads the folder and writes both
 * outputs into it.
 */
#include "trainer/exercise/class_report.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/cp1251.h"
#include "common/files.h"
#include "trainer/exercise/guide.h"
#include "trainer/exercise/report.h"
#include "trainer/exercise/score.h"
#include "trainer/exercise/texts.h"

namespace trainer::exercise {
namespace {

// Also the highest try number accepted; parseCsv stops with an error once it has collected more
// rows than this.
constexpr int kMaxRows = 20000;        // a plan of kMaxTasks exercises with many tries each
constexpr int kMaxField = 4000;        // characters in one field
constexpr int kMaxHints = 100000;      // hints of one try
constexpr int kShownMistakes = 12;     // rows of the page's mistake table
constexpr int kExercisesPerTable = 6;  // exercise columns that fit an A4 page's width

// Field positions of a report row, in the writer's order; kColumnNames must list the same 13 names
// in the same order.
enum Column {
    Trainee,
    Number,
    Name,
    Caption,
    Cell,
    TryNo,
    Result,
    Seconds,
    Hints,
    Mistakes,
    Score,
    Pass,
    ModeColumn
};
// Ties this order to the writer's constants, so a change to the report's columns fails to compile
// instead of reading the wrong fields.
static_assert(Score == kCsvScoreColumn && ModeColumn + 1 == kCsvColumns);

const char* const kColumnNames[] = {"слухач", "номер",         "вправа", "назва",    "комірка",
                                    "спроба", "результат",     "час_с",  "підказки", "помилки",
                                    "бали",   "прохідний_бал", "режим"};

// Reports written before exercises had modes lack the last column; they were all practice.
constexpr int kColumnsWithoutMode = ModeColumn;

// Splits CSV text with ';' between fields and '"' around a field that holds one (a doubled
// quote inside it stands for one); a quoted field may span line ends.
QList<QStringList> parseCsv(const QString& csv) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    // Every finished field is cut to kMaxField characters before it joins the row.
    const auto endField = [&] {
        if (field.size() > kMaxField) field.truncate(kMaxField);
        row.append(field);
        field.clear();
    };
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // Inside quotes a doubled quote gives one quote, and its second character is skipped.
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else if (field.size() <= kMaxField) {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at a field's start; elsewhere it falls to the last
        // branch and is kept as text. Setting any makes an empty quoted field "" still count as a
        // field.
        if (c == u'"' && field.isEmpty()) {
            quoted = any = true;
        } else if (c == u';') {
            endField();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end, as do a lone CR or LF. A line with no separator and no
            // text adds no row, so blank lines are skipped, while ";" gives a row of two empty
            // fields.
            if (c == u'\r' && i + 1 < csv.size() && csv[i + 1] == u'\n') ++i;
            if (any || !field.isEmpty()) {
                endField();
                rows.append(row);
            }
            row.clear();
            any = false;
            if (rows.size() > kMaxRows)
                throw ReportReadError(text(Text::ReasonTooLarge).arg(kMaxReportBytes / 1024));
        } else if (field.size() <= kMaxField) {
            field += c;
            any = true;
        }
    }
    // A quote still open at the end of the text is an error rather than a silently swallowed rest
    // of the file.
    if (quoted) throw ReportReadError(text(Text::ReasonQuote));
    // The last line still becomes a row when the text does not end in a line break.
    if (any || !field.isEmpty()) {
        endField();
        rows.append(row);
    }
    return rows;
}

// The trainer writes Windows-1251; a report saved again by a spreadsheet may be UTF-8,
// with or without its mark. Windows-1251 Cyrillic is hardly ever valid UTF-8.
QString decodeReport(const QByteArray& bytes) {
    // A UTF-8 byte order mark is cut before decoding. The stateless decoder flags any invalid
    // sequence, and then the whole original byte array is read as Windows-1251.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(marked ? bytes.mid(3) : bytes);
    return utf8.hasError() ? common::DecodeCp1251(bytes) : text;
}

QString shortQuote(const QString& s) {
    // Up to 60 characters in «» quotes; a longer value is cut to 60 and ends with "...".
    return u'«' + (s.size() > 60 ? s.left(60) + QStringLiteral("...") : s) + u'»';
}

// Throws with the row's line and the column's name, so every caller can treat it as the end of
// reading.
[[noreturn]] void badField(int line, Column column, const QString& value) {
    throw ReportReadError(
        text(Text::ReasonRow)
            .arg(line)
            .arg(text(Text::ReasonField)
                     .arg(QString::fromUtf8(kColumnNames[column]), shortQuote(value))));
}

// A whole number in [low, high] or, when `empty` allows it, an empty field (-1).
int number(const QStringList& row, int line, Column column, int low, int high, bool empty) {
    const QString& value = row[column];
    if (value.isEmpty() && empty) return -1;
    // At most nine digits keeps toInt within int's range (999,999,999 < 2^31), and the pattern
    // rejects signs and spaces; leading zeros pass, "007" reads as 7. An empty field that is not
    // allowed fails here.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    if (!digits.match(value).hasMatch()) badField(line, column, value);
    const int n = value.toInt();
    if (n < low || n > high) badField(line, column, value);
    return n;
}

// "12,3" seconds (or "12.3") as milliseconds; -1 for an empty field.
qint64 millis(const QStringList& row, int line) {
    const QString& value = row[Seconds];
    if (value.isEmpty()) return -1;
    // One decimal digit at most, with a comma or a point: "12,3" gives 12*1000 + 3*100 = 12300;
    // "12" leaves the second capture empty, toInt gives 0, so 12000.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,7})(?:[,.](\\d))?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch()) badField(line, Seconds, value);
    return m.captured(1).toLongLong() * 1000 + m.captured(2).toInt() * 100;
}

// The mode a row was done in, by its caption; a report without the column was practice.
Mode modeOf(const QStringList& row, int line) {
    // Rows read under the old 12-field header have no mode field.
    if (row.size() <= ModeColumn) return Mode::Practice;
    for (Mode m : {Mode::Guided, Mode::Practice, Mode::Test}) {
        if (row[ModeColumn] == ModeCaption(m)) return m;
    }
    // badField never returns, so the function needs no return after it.
    badField(line, ModeColumn, row[ModeColumn]);
}

// The wrong-try caption maps to InProgress with *wrongTry set; any other text must match an
// outcome caption exactly, else nullopt.
std::optional<Outcome> outcomeOf(const QString& result, bool* wrongTry) {
    *wrongTry = result == text(Text::ResultWrongTry);
    if (*wrongTry) return Outcome::InProgress;
    for (Outcome o : {Outcome::Right, Outcome::GaveUp, Outcome::Failed, Outcome::InProgress,
                      Outcome::NotReached}) {
        if (result == OutcomeText(o)) return o;
    }
    return std::nullopt;
}

// "exercise_report_2026-12-08_14-05-03..." tells when the run began.
QDateTime startedFromName(const QString& file) {
    // Only the file's own name is matched, not its folders. A name without the pattern gives a
    // null date and time, which the CSV writes as an empty field.
    static const QRegularExpression form(
        QStringLiteral("exercise_report_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)"));
    const QRegularExpressionMatch m = form.match(QFileInfo(file).fileName());
    if (!m.hasMatch()) return {};
    return QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// An exercise done in another mode is another column: a guided run is not graded with a test.
QString exerciseKey(const ReadExercise& e) {
    return e.name + u' ' + e.cell + u' ' + ModeName(e.mode);
}

// The column an exercise of a report goes to: the same exercise (and cell) in the same
// place among its repeats shares one column across the class.
QString columnKey(const ReadExercise& e, int repeat) {
    // Repeats count per report from 0: an exercise done twice in one plan gets "…#0" and "…#1", so
    // each report's second try meets other reports' second tries in one column.
    return exerciseKey(e) + u'#' + QString::number(repeat);
}

struct ColumnInfo {
    QString key;
    QString label;  // caption (cell)
    QString name;
};

// Columns appear in order of first sight, walking reports in their sorted order; where[r][i] is
// the column of report r's exercise i. repeats restarts for every report, and the label reads
// "caption, комірка 12, mode caption" (cell part only when the cell is set).
QList<ColumnInfo> columnsOf(const ClassReport& report, QList<QList<int>>* where) {
    QList<ColumnInfo> columns;
    QHash<QString, int> index;
    for (const ReadReport& r : report.reports) {
        QHash<QString, int> repeats;
        QList<int> at;
        for (const ReadExercise& e : r.exercises) {
            const QString key = columnKey(e, repeats[exerciseKey(e)]++);
            if (!index.contains(key)) {
                index.insert(key, int(columns.size()));
                QString label = e.caption;
                if (!e.cell.isEmpty()) label += QStringLiteral(", комірка ") + e.cell;
                label += QStringLiteral(", ") + ModeCaption(e.mode);
                columns.append({key, label, e.name});
            }
            at.append(index.value(key));
        }
        where->append(at);
    }
    return columns;
}

// The report's exercise in each column, or nullptr where its plan had none.
QList<const ReadExercise*> byColumn(const ReadReport& r, const QList<int>& at, int columns) {
    // Keys within one report are unique through the repeat number, so no two of its exercises fill
    // the same cell.
    QList<const ReadExercise*> cells(columns, nullptr);
    for (qsizetype i = 0; i < r.exercises.size(); ++i) cells[at[i]] = &r.exercises[i];
    return cells;
}

QString secondsText(qint64 ms, QChar point) {
    // One decimal with the given separator: 12300 ms gives "12.3", then "12,3".
    return QString::number(double(ms) / 1000.0, 'f', 1).replace(u'.', point);
}

int percentOf(int part, int whole) {
    // The product is taken in 64 bits and the division truncates: 2 of 3 gives 66; a zero whole
    // gives 0.
    return whole > 0 ? int(qint64(part) * 100 / whole) : 0;
}

QString traineeOf(const ReadReport& r) {
    return r.trainee.isEmpty() ? text(Text::ClassNoName) : r.trainee;
}

// HTML text: escaped, and every character the page's code page cannot hold as a character
// reference, so that no name turns into '?'.
QString html(const QString& s) {
    QString out;
    // A number keeps its unit on its line: "70 %", "12,0 с", "100 б.".
    static const QRegularExpression unit(QStringLiteral("(\\d) (%|с(?!\\p{L})|б\\.)"));
    QString escaped = s.toHtmlEscaped();
    escaped.replace(unit, QStringLiteral("\\1&nbsp;\\2"));
    for (const QChar c : escaped) {
        // ASCII, the literal '?' included, is kept; another character is kept only when the code
        // page does not turn it into "?", and otherwise becomes a numeric reference to its UTF-16
        // code.
        if (c.unicode() < 0x80 || common::EncodeCp1251(QString(c)) != "?") {
            out += c;
        } else {
            out += QStringLiteral("&#%1;").arg(c.unicode());
        }
    }
    return out;
}

QString csvField(QString field) {
    // Only a field with ';', '"' or a line feed is quoted, with inner quotes doubled: a"b becomes
    // "a""b".
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n')) return field;
    return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Names of the td classes in kStyle; GaveUp and Failed share the red one.
const char* outcomeClass(Outcome o) {
    switch (o) {
        case Outcome::Right:
            return "right";
        case Outcome::GaveUp:
        case Outcome::Failed:
            return "gaveup";
        case Outcome::InProgress:
            return "unfinished";
        case Outcome::NotReached:
            return "notreached";
    }
    return "";
}

// Print style: an A4 page, the table head repeated on every printed page (table-header-group), and
// rows never split across pages.
const char* const kStyle = R"(
@page { size: A4; margin: 12mm; }
html { background: #fff; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10pt;
       color: #000; margin: 0 auto; padding: 8mm; max-width: 186mm; }
h1 { font-size: 15pt; margin: 0 0 4pt 0; }
h2 { font-size: 12pt; margin: 14pt 0 4pt 0; break-after: avoid; page-break-after: avoid; }
p { margin: 2pt 0; }
table { border-collapse: collapse; width: 100%; margin-top: 4pt; }
th, td { border: 1px solid #777; padding: 2pt 3pt; vertical-align: top; text-align: left; }
th { background: #e6e6e6; font-weight: bold; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.results { font-size: 8.5pt; }
td.num, th.num { text-align: right; white-space: nowrap; }
td.right { background: #dff3df; }
td.gaveup { background: #f8dcd8; }
td.unfinished { background: #fbefd0; }
td.notreached { background: #eeeeee; color: #555; }
td.passed { background: #dff3df; font-weight: bold; }
td.failed { background: #f8dcd8; font-weight: bold; }
tr.rate td { background: #f4f4f4; font-weight: bold; }
.result { font-weight: bold; }
.small { font-size: 8pt; color: #333; }
.legend { font-size: 8.5pt; color: #333; margin-top: 10pt; }
@media print { body { padding: 0; max-width: none; } }
)";

}  // namespace

int ReadReport::total() const {
    int sum = 0;
    for (const ReadExercise& e : exercises) sum += e.score;
    return sum;
}

int ReadReport::maximum() const {
    // Every exercise counts kFullScore towards the maximum, whatever its outcome.
    return int(exercises.size()) * kFullScore;
}

bool ReadReport::passed() const {
    // Compared by cross-multiplying in 64 bits, without rounding: 140 of 200 at 70 % gives 14000
    // >= 14000, passed. A report without exercises never passes.
    return maximum() > 0 && qint64(total()) * 100 >= qint64(passPercent) * maximum();
}

ReadReport ReadReportCsv(const QByteArray& bytes) {
    // The size is checked before anything is decoded.
    if (bytes.size() > kMaxReportBytes) {
        throw ReportReadError(text(Text::ReasonTooLarge).arg(kMaxReportBytes / 1024));
    }
    const QList<QStringList> rows = parseCsv(decodeReport(bytes));
    const QString header = text(Text::CsvHeader);
    // The older header is the current one's first 12 fields. The first row is joined back with ';'
    // for the comparison, so a header row that was quoted still matches.
    const QString oldHeader = header.section(u';', 0, kColumnsWithoutMode - 1);
    const QString first = rows.isEmpty() ? QString() : rows[0].join(u';');
    if (first != header && first != oldHeader) {
        throw ReportReadError(text(Text::ReasonNotReport).arg(shortQuote(first)));
    }
    // Every following row must have exactly this many fields.
    const int columns = first == header ? kCsvColumns : kColumnsWithoutMode;
    ReadReport report;
    int lastNumber = 0;
    bool open = false;  // the last exercise still waits for its closing row
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        const int line = int(i + 1);
        if (row.size() != columns) {
            throw ReportReadError(text(Text::ReasonRow)
                                      .arg(line)
                                      .arg(text(Text::ReasonColumns).arg(row.size()).arg(columns)));
        }
        const Mode mode = modeOf(row, line);
        // The first data row sets the trainee, and every later row must repeat it exactly.
        if (i == 1) {
            report.trainee = row[Trainee];
        } else if (row[Trainee] != report.trainee) {
            throw ReportReadError(text(Text::ReasonRow).arg(line).arg(text(Text::ReasonTrainee)));
        }
        // Every row carries the pass mark; the last row's value is kept.
        report.passPercent = number(row, line, Pass, 0, 100, false);
        const int n = number(row, line, Number, 1, kMaxTasks, false);
        // Exercise numbers rise by exactly one. A new number while the previous exercise still
        // lacks its score is an error, as is a repeated number once that exercise is closed.
        if (n != lastNumber) {
            if (n != lastNumber + 1) {
                throw ReportReadError(text(Text::ReasonRow).arg(line).arg(text(Text::ReasonOrder)));
            }
            if (open) throw ReportReadError(text(Text::ReasonNoScore).arg(lastNumber));
            // Names are 1..40 capitals, digits or '_'; a cell is two digits 0..3, or empty. The
            // caption is cut to 120 characters.
            static const QRegularExpression name(QStringLiteral("^[A-Z0-9_]{1,40}$"));
            if (!name.match(row[Name]).hasMatch()) badField(line, Name, row[Name]);
            static const QRegularExpression cell(QStringLiteral("^([0-3][0-3])?$"));
            if (!cell.match(row[Cell]).hasMatch()) badField(line, Cell, row[Cell]);
            report.exercises.append({row[Name], row[Caption].left(120), row[Cell]});
            report.exercises.last().mode = mode;
            lastNumber = n;
        } else if (!open) {
            throw ReportReadError(text(Text::ReasonRow).arg(line).arg(text(Text::ReasonOrder)));
        }
        ReadExercise& e = report.exercises.last();
        // Further rows of one exercise must keep its name, cell and mode.
        if (row[Name] != e.name || row[Cell] != e.cell) badField(line, Name, row[Name]);
        if (mode != e.mode) badField(line, ModeColumn, row[ModeColumn]);
        bool wrongTry = false;
        const std::optional<Outcome> outcome = outcomeOf(row[Result], &wrongTry);
        if (!outcome) badField(line, Result, row[Result]);
        // tries keeps the highest try number seen; an empty try field leaves it as it was.
        const int tryNo = number(row, line, TryNo, 1, kMaxRows, true);
        if (tryNo > 0) e.tries = std::max(e.tries, tryNo);
        // The outcome and time come from the exercise's last row, while hints add up and mistakes
        // are appended, split at " | ".
        e.outcome = *outcome;
        e.hints += number(row, line, Hints, 0, kMaxHints, false);
        e.ms = millis(row, line);
        if (!row[Mistakes].isEmpty()) e.mistakes += row[Mistakes].split(QStringLiteral(" | "));
        const int score = number(row, line, Score, 0, kFullScore, true);
        // A row with a score closes the exercise; an empty score keeps it open for more try rows.
        // Example: try 1 wrong with no score, try 2 right with its score, and exercise 1 is done.
        open = score < 0;
        if (!open) e.score = score;
    }
    // The file must end with its last exercise closed and must hold at least one exercise.
    if (open) throw ReportReadError(text(Text::ReasonNoScore).arg(lastNumber));
    if (report.exercises.isEmpty()) throw ReportReadError(text(Text::ReasonEmpty));
    return report;
}

ClassReport ReadClassReports(const QString& folder) {
    const QString root = common::ResolvePath(folder);
    const QFileInfo info(root);
    // Each check maps to a system reason (missing, not a folder, not readable), so the message
    // reads like the system's own.
    if (!info.exists())
        throw common::FileError(common::CannotOpenMessage(folder, common::SystemReason(ENOENT)));
    if (!info.isDir())
        throw common::FileError(common::CannotOpenMessage(folder, common::SystemReason(ENOTDIR)));
    if (!info.isReadable())
        throw common::FileError(common::CannotOpenMessage(folder, common::SystemReason(EACCES)));
    ClassReport report;
    report.folder = info.absoluteFilePath();
    const QDir dir(report.folder);
    QStringList files;
    // Hidden files and every subfolder are searched; paths are kept relative to the chosen folder.
    QDirIterator it(report.folder, {QStringLiteral("exercise_report_*.csv")},
                    QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // A tree with more reports than a class could make is not walked to its end.
    bool more = false;
    while (it.hasNext()) {
        // Stops at kMaxClassReports and records a "..." entry saying so.
        if (files.size() == kMaxClassReports) {
            more = true;
            break;
        }
        files.append(dir.relativeFilePath(it.next()));
    }
    if (more)
        report.unreadable.append(
            {QStringLiteral("..."), text(Text::ReasonTooMany).arg(kMaxClassReports)});
    // Sorting the names makes the reading order, and so the order of unreadable entries, the same
    // on every run.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        try {
            const QString path = dir.filePath(file);
            // The size is checked before reading, so an oversized file is never loaded.
            if (QFileInfo(path).size() > kMaxReportBytes) {
                throw ReportReadError(text(Text::ReasonTooLarge).arg(kMaxReportBytes / 1024));
            }
            ReadReport r = ReadReportCsv(common::ReadFileBytes(path));
            r.file = file;
            r.started = startedFromName(file);
            report.reports.append(std::move(r));
        } catch (const ReportReadError& e) {
            report.unreadable.append({file, e.reason()});
        } catch (const common::FileError& e) {
            report.unreadable.append({file, e.message()});
        }
    }
    // Trainees in locale order, and one trainee's reports by file name; stable, so equal keys keep
    // their read order.
    std::stable_sort(report.reports.begin(), report.reports.end(),
                     [](const ReadReport& a, const ReadReport& b) {
                         const int c = QString::localeAwareCompare(a.trainee, b.trainee);
                         return c != 0 ? c < 0 : a.file < b.file;
                     });
    return report;
}

QStringList ClassReportHtml(const ClassReport& report, const QDateTime& made) {
    QList<QList<int>> where;
    const QList<ColumnInfo> columns = columnsOf(report, &where);
    QStringList out{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang=\"uk\">"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta charset=\"windows-1251\">"),
        QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
        QStringLiteral("<title>%1</title>").arg(html(text(Text::ClassTitle))),
        QStringLiteral("<style>") + QString::fromUtf8(kStyle) + QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<h1>%1</h1>").arg(html(text(Text::ClassTitle))),
        QStringLiteral("<p>%1<br>%2<br>%3</p>")
            .arg(html(text(Text::ClassFolder).arg(report.folder)),
                 html(text(Text::ClassMade).arg(made.toString(QStringLiteral("yyyy-MM-dd HH:mm")))),
                 html(text(Text::ClassCounts)
                          .arg(report.reports.size())
                          .arg(report.unreadable.size()))),
    };
    if (report.reports.isEmpty())
        out.append(QStringLiteral("<p><b>%1</b></p>").arg(html(text(Text::ClassNoReports))));

    // The results, a table for every few exercises so that each fits the page's width; the
    // totals in the last one.
    for (int first = 0; first < columns.size() || (first == 0 && !report.reports.isEmpty());
         first += kExercisesPerTable) {
        const int last = std::min<int>(int(columns.size()), first + kExercisesPerTable);
        const bool withTotals = last == columns.size();
        // One table takes the plain heading; a chunk of a single column names just that column.
        out.append(QStringLiteral("<h2>%1</h2>")
                       .arg(html(columns.size() <= kExercisesPerTable ? text(Text::ClassResults)
                                 : last == first + 1
                                     ? text(Text::ClassResultsOne).arg(last)
                                     : text(Text::ClassResultsPart).arg(first + 1).arg(last))));
        out.append(QStringLiteral("<table class=\"results\"><thead><tr><th>%1</th><th>%2</th>")
                       .arg(html(text(Text::ClassTrainee)), html(text(Text::ClassStarted))));
        for (int c = first; c < last; ++c) {
            out.append(QStringLiteral("<th>%1. %2<br><span class=\"small\">%3</span></th>")
                           .arg(c + 1)
                           .arg(html(columns[c].label), html(columns[c].name)));
        }
        if (withTotals) {
            out.append(QStringLiteral("<th>%1</th><th>%2</th>")
                           .arg(html(text(Text::ClassTotal)), html(text(Text::ClassMark))));
        }
        out.append(QStringLiteral("</tr></thead><tbody>"));
        for (qsizetype r = 0; r < report.reports.size(); ++r) {
            const ReadReport& rep = report.reports[r];
            const QList<const ReadExercise*> cells = byColumn(rep, where[r], int(columns.size()));
            // The trainee, the subfolder the report was in (a group's), the file on hover.
            const QString sub = QFileInfo(rep.file).path();
            out.append(
                QStringLiteral(
                    "<tr><td title=\"%1\"><b>%2</b>%3</td><td class=\"num\">%4<br>%5</td>")
                    .arg(
                        html(rep.file), html(traineeOf(rep)),
                        sub == u'.'
                            ? QString()
                            : QStringLiteral("<br><span class=\"small\">%1/</span>").arg(html(sub)),
                        html(rep.started.toString(QStringLiteral("yyyy-MM-dd"))),
                        html(rep.started.toString(QStringLiteral("HH:mm:ss")))));
            for (int c = first; c < last; ++c) {
                const ReadExercise* e = cells[c];
                if (!e) {
                    out.append(QStringLiteral("<td>%1</td>").arg(html(text(Text::ClassNotInPlan))));
                    continue;
                }
                // A line each, so that a narrow column breaks between them, never inside.
                QString cell =
                    QStringLiteral(
                        "<td class=\"%1\"><span class=\"result\">%2</span><br>%3<br>%4<br>%5")
                        .arg(QLatin1String(outcomeClass(e->outcome)), html(OutcomeText(e->outcome)),
                             html(text(Text::ClassCellScore).arg(e->score)),
                             html(text(Text::ClassCellTries).arg(e->tries)),
                             html(text(Text::ClassCellHints).arg(e->hints)));
                // The time line appears only when the report had a time.
                if (e->ms >= 0)
                    cell += QStringLiteral("<br>") +
                            html(text(Text::ClassCellTime).arg(secondsText(e->ms, u',')));
                out.append(cell + QStringLiteral("</td>"));
            }
            if (withTotals) {
                out.append(
                    QStringLiteral("<td class=\"num\">%1</td><td class=\"%2\">%3<br><span "
                                   "class=\"small\">%4</span></td>")
                        .arg(html(text(Text::ClassTotalLine)
                                      .arg(rep.total())
                                      .arg(rep.maximum())
                                      .arg(percentOf(rep.total(), rep.maximum()))),
                             QLatin1String(rep.passed() ? "passed" : "failed"),
                             html(text(rep.passed() ? Text::ClassPassed : Text::ClassNotPassed)),
                             html(text(Text::ClassPassMark).arg(rep.passPercent))));
            }
            out.append(QStringLiteral("</tr>"));
        }
        // Each exercise's pass rate among the reports that had it.
        out.append(QStringLiteral("<tr class=\"rate\"><td colspan=\"2\">%1</td>")
                       .arg(html(text(Text::ClassPassRate))));
        // The rate counts only the reports whose plan had this column; none gives 0 %.
        for (int c = first; c < last; ++c) {
            int had = 0, right = 0;
            for (qsizetype r = 0; r < report.reports.size(); ++r) {
                const ReadExercise* e =
                    byColumn(report.reports[r], where[r], int(columns.size()))[c];
                if (!e) continue;
                ++had;
                if (e->outcome == Outcome::Right) ++right;
            }
            out.append(
                QStringLiteral("<td class=\"num\">%1</td>")
                    .arg(html(
                        text(Text::ClassRate).arg(right).arg(had).arg(percentOf(right, had)))));
        }
        // The class pass rate counts every report read.
        if (withTotals) {
            int passed = 0;
            for (const ReadReport& rep : report.reports) passed += rep.passed() ? 1 : 0;
            out.append(QStringLiteral("<td></td><td class=\"num\">%1</td>")
                           .arg(html(text(Text::ClassRate)
                                         .arg(passed)
                                         .arg(report.reports.size())
                                         .arg(percentOf(passed, int(report.reports.size()))))));
        }
        out.append(QStringLiteral("</tr></tbody></table>"));
        if (columns.isEmpty()) break;
    }

    // The mistakes made most: how often, in which exercises, by how many trainees.
    struct Count {
        QString mistake;
        int times = 0;
        QSet<qsizetype> trainees;
        QStringList exercises;
    };
    QList<Count> counts;
    QHash<QString, qsizetype> at;
    for (qsizetype r = 0; r < report.reports.size(); ++r) {
        for (const ReadExercise& e : report.reports[r].exercises) {
            for (const QString& m : e.mistakes) {
                if (!at.contains(m)) {
                    at.insert(m, counts.size());
                    counts.append({m});
                }
                Count& c = counts[at.value(m)];
                ++c.times;
                c.trainees.insert(r);
                if (!c.exercises.contains(e.name)) c.exercises.append(e.name);
            }
        }
    }
    // Most frequent first, then by the number of reports; equal entries keep their first-seen
    // order.
    std::stable_sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) {
        return a.times != b.times ? a.times > b.times : a.trainees.size() > b.trainees.size();
    });
    out.append(QStringLiteral("<h2>%1</h2>").arg(html(text(Text::ClassMistakes))));
    if (counts.isEmpty()) {
        out.append(QStringLiteral("<p>%1</p>").arg(html(text(Text::ClassNoMistakes))));
    } else {
        out.append(
            QStringLiteral("<table><thead><tr><th>%1</th><th>%2</th><th class=\"num\">%3</th><th "
                           "class=\"num\">%4</th></tr></thead><tbody>")
                .arg(html(text(Text::ClassMistake)), html(text(Text::ClassMistakeExercises)),
                     html(text(Text::ClassMistakeCount)), html(text(Text::ClassMistakeTrainees))));
        // At most kShownMistakes rows are shown.
        for (qsizetype i = 0; i < std::min<qsizetype>(kShownMistakes, counts.size()); ++i) {
            const Count& c = counts[i];
            out.append(QStringLiteral("<tr><td>%1</td><td class=\"small\">%2</td><td "
                                      "class=\"num\">%3</td><td class=\"num\">%4</td></tr>")
                           .arg(html(c.mistake), html(c.exercises.join(QStringLiteral(", "))))
                           .arg(c.times)
                           .arg(c.trainees.size()));
        }
        out.append(QStringLiteral("</tbody></table>"));
    }

    out.append(QStringLiteral("<h2>%1</h2>").arg(html(text(Text::ClassUnreadable))));
    if (report.unreadable.isEmpty()) {
        out.append(QStringLiteral("<p>%1</p>").arg(html(text(Text::ClassAllRead))));
    } else {
        out.append(QStringLiteral("<ul>"));
        for (const UnreadableReport& u : report.unreadable) {
            out.append(QStringLiteral("<li><b>%1</b>: %2</li>").arg(html(u.file), html(u.reason)));
        }
        out.append(QStringLiteral("</ul>"));
    }
    // The legend states the full score and the penalties for a wrong try and for a hint.
    out.append(
        QStringLiteral("<p class=\"legend\">%1</p>")
            .arg(html(
                text(Text::ClassLegend).arg(kFullScore).arg(kWrongTryPenalty).arg(kHintPenalty))));
    out.append(QStringLiteral("</body>"));
    out.append(QStringLiteral("</html>"));
    return out;
}

QStringList ClassReportCsv(const ClassReport& report) {
    QList<QList<int>> where;
    const QList<ColumnInfo> columns = columnsOf(report, &where);
    // Three fixed fields, then five per exercise column: result, score, tries, hints and time.
    QStringList header{text(Text::ClassCsvTrainee), text(Text::ClassCsvStarted),
                       text(Text::ClassCsvFile)};
    for (int c = 0; c < columns.size(); ++c) {
        const QString label = QStringLiteral("%1 %2").arg(c + 1).arg(columns[c].label);
        for (Text t : {Text::ClassCsvResult, Text::ClassCsvScore, Text::ClassCsvTries,
                       Text::ClassCsvHints, Text::ClassCsvTime}) {
            header.append(text(t).arg(label));
        }
    }
    QStringList out;
    {
        QStringList quoted;
        for (const QString& h : header) quoted.append(csvField(h));
        // The totals heading text is appended after a ';' without quoting.
        out.append(quoted.join(u';') + u';' + text(Text::ClassCsvTotals));
    }
    const auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields) quoted.append(csvField(f));
        out.append(quoted.join(u';'));
    };
    for (qsizetype r = 0; r < report.reports.size(); ++r) {
        const ReadReport& rep = report.reports[r];
        QStringList fields{traineeOf(rep),
                           rep.started.isNull()
                               ? QString()
                               : rep.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           rep.file};
        for (const ReadExercise* e : byColumn(rep, where[r], int(columns.size()))) {
            if (!e) {
                // Five empty fields keep the following columns aligned when a plan lacked the
                // exercise.
                fields << QString() << QString() << QString() << QString() << QString();
                continue;
            }
            fields << OutcomeText(e->outcome) << QString::number(e->score)
                   << QString::number(e->tries) << QString::number(e->hints)
                   << (e->ms >= 0 ? secondsText(e->ms, u',') : QString());
        }
        // Total, maximum, percent, pass mark and verdict close each row.
        fields << QString::number(rep.total()) << QString::number(rep.maximum())
               << QString::number(percentOf(rep.total(), rep.maximum()))
               << QString::number(rep.passPercent)
               << text(rep.passed() ? Text::ClassPassed : Text::ClassNotPassed);
        line(fields);
    }
    // The pass rate of every exercise, under its result column.
    QStringList rate{text(Text::ClassPassRate), QString(), QString()};
    for (int c = 0; c < columns.size(); ++c) {
        int had = 0, right = 0;
        for (qsizetype r = 0; r < report.reports.size(); ++r) {
            const ReadExercise* e = byColumn(report.reports[r], where[r], int(columns.size()))[c];
            if (!e) continue;
            ++had;
            if (e->outcome == Outcome::Right) ++right;
        }
        rate << text(Text::ClassRate).arg(right).arg(had).arg(percentOf(right, had)) << QString()
             << QString() << QString() << QString();
    }
    line(rate);
    return out;
}

ClassReport WriteClassReport(const QString& folder) {
    // Reading errors for the folder itself propagate before anything is written. Both outputs take
    // the same base name in the chosen folder, and the page is stamped with the current time.
    ClassReport report = ReadClassReports(folder);
    const QString base = QDir(report.folder).filePath(QString::fromLatin1(kClassReportName));
    common::WriteTextLines(base + QStringLiteral(".html"),
                           ClassReportHtml(report, QDateTime::currentDateTime()));
    common::WriteTextLines(base + QStringLiteral(".csv"), ClassReportCsv(report));
    return report;
}

}  // namespace trainer::exercise
