// The class report: every trainee's exercise report (the per-try CSV, report.h) found in a
// folder and its subfolders, read back and put side by side on one HTML page and in one CSV
// file: a row per report, a column per exercise, totals, each exercise's pass rate and the
// mistakes made most. Files that cannot be read are listed, never skipped silently; every
// file is untrusted (size, row and field caps; bad content is a listed reason, never a
// crash). Qt Core only, no window; any thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "trainer/exercise/session.h"

namespace trainer::exercise {

// A report file larger than this is listed as unreadable instead of being read.
inline constexpr qint64 kMaxReportBytes = 1024 * 1024;
// At most this many report files are read from one folder tree; the rest are listed.
inline constexpr int kMaxClassReports = 2000;

inline constexpr const char* kClassReportName = "class_report";  // .html and .csv

// One exercise of a trainee's report as read back.
struct ReadExercise {
    QString name;     // UUV_2_CHECK
    QString caption;  // ПЕРЕВІРКА УУВ2
    QString cell;     // register exercises: "12"
    Outcome outcome = Outcome::NotReached;
    int score = 0;
    int tries = 0;
    int hints = 0;
    qint64 ms = -1;        // the exercise's time; -1 when never reached
    QStringList mistakes;  // every mistake of every try, in order
    Mode mode = Mode::Practice;
};

struct ReadReport {
    QString file;  // relative to the class folder
    QString trainee;
    QDateTime started;  // from the file name; null when it does not tell
    int passPercent = kDefaultPassPercent;
    QList<ReadExercise> exercises;
    int total() const;
    int maximum() const;
    bool passed() const;
};

struct UnreadableReport {
    QString file;
    QString reason;  // in the words of the page
};

struct ClassReport {
    QString folder;             // absolute
    QList<ReadReport> reports;  // by trainee, then file
    QList<UnreadableReport> unreadable;
};

// A report's CSV bytes read back; throws ReportReadError with the reason.
class ReportReadError : public std::runtime_error {
public:
    explicit ReportReadError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromStdString(what()); }
};
ReadReport ReadReportCsv(const QByteArray& bytes);

// Every exercise_report_*.csv below the folder. Throws common::FileError when the folder
// itself cannot be read.
ClassReport ReadClassReports(const QString& folder);

QStringList ClassReportHtml(const ClassReport& report, const QDateTime& made);
QStringList ClassReportCsv(const ClassReport& report);

// Reads the folder and writes kClassReportName + ".html" and ".csv" into it (replaced
// atomically). Returns what was read. Throws common::FileError.
ClassReport WriteClassReport(const QString& folder);

}  // namespace trainer::exercise
