// The instructor's report of a trainee run: a plain text the instructor reads (the trainee,
// each exercise, its result, score, time, tries, hints, mistakes and the actions, the total
// and the pass mark) and a CSV of every try, both Windows-1251 with CR LF, named with the
// run's date, time and trainee, reserved exclusively and replaced atomically each time an
// exercise ends, so a run cut short still leaves a whole report. The CSV is also what the
// class report reads back (class_report.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "trainer/exercise/session.h"

namespace trainer::exercise {

// "вірно", "не виконано (здався)", ...
QString OutcomeText(Outcome outcome);

QStringList ReportText(const Session& session);
// One row per try, after the CsvHeader text (columns in README): trainee, exercise number,
// name, caption, cell, try number, result, seconds since the exercise began (decimal comma,
// as a spreadsheet that reads ';' expects), hints during the try, its mistakes, and on each
// exercise's last row its score; the plan's pass mark on every row. An exercise without a
// judged try still has one row, so every exercise of the plan is there.
QStringList ReportCsv(const Session& session);
inline constexpr int kCsvColumns = 13;
inline constexpr int kCsvScoreColumn = 10;

// The trainee's name as a piece of a file name: letters and digits kept, everything else
// one '_', at most 40 characters; empty for an empty name.
QString FileNamePart(const QString& trainee);

// A trainee name fit for a report: trimmed, 1 to 60 letters, digits, spaces, '-', '\'', '.',
// beginning with a letter or digit (so a spreadsheet never reads it as a formula); a null
// string when the name is not fit.
QString CheckedTrainee(const QString& name);

// Reserves the names of a new report set in dir: "exercise_report_<date>_<time>[_<trainee>]",
// with "_2", "_3", ... after it when taken, its .txt and .csv created empty and exclusively
// (O_EXCL), so that trainers started in the same second in one folder never share a name.
// Returns the absolute base name. Throws common::FileError when dir cannot hold the files.
QString ReserveReport(const QString& dir, const QDateTime& started, const QString& trainee);

// Writes base + ".txt" and base + ".csv" off the window thread, one write after another in
// the order asked. A failure is handed to `failed` on the window thread.
class ReportWriter {
public:
    explicit ReportWriter(QString base);
    ~ReportWriter();  // waits for the writes in flight
    void write(const Session& session, QObject* context, std::function<void(QString)> failed);
    void waitForDone() { pool_.waitForDone(); }
    QString textPath() const { return base_ + QStringLiteral(".txt"); }
    QString csvPath() const { return base_ + QStringLiteral(".csv"); }

private:
    QString base_;
    QThreadPool pool_;
};

}  // namespace trainer::exercise
