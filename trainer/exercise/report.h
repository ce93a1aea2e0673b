// The instructor's report of a trainee run: a plain text the instructor reads (each exercise,
// its result, time, tries, mistakes and the actions) and the same results as CSV, both
// Windows-1251 with CR LF, named with the run's date and time and replaced atomically each
// time an exercise ends, so a run cut short still leaves a whole report.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "trainer/exercise/session.h"

namespace trainer::exercise {

// "exercise_report_2026-12-08_14-05-03" in the working folder; "_2", "_3", ... when a report
// of that name is already there.
QString ReportBaseName(const QDateTime& started);

// "вірно", "не виконано (здався)", ...
QString OutcomeText(Outcome outcome);

QStringList ReportText(const Session& session);
QStringList ReportCsv(const Session& session);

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
