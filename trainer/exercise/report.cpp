/*
 * Builds a run's report from a Session in two forms. ReportText is a readable listing for each
 * exercise with the total. ReportCsv gives one row per try and puts the exercise score on each
 * exercise's last row. ReserveReport claims a fresh .txt/.csv pair with O_EXCL and returns its
 * base name. ReportWriter then rewrites both files on a one-thread pool at every write call. The
 * lines are built on the caller's thread before the task is queued. CheckedTrainee and
 * FileNamePart shape the trainee's name for the report and for the file name.
 */
#include "trainer/exercise/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "trainer/exercise/guide.h"
#include "trainer/exercise/score.h"
#include "trainer/exercise/texts.h"

namespace trainer::exercise {
namespace {

// Indexed by Outcome's integer value, so the entries must follow the enumerators' order.
constexpr Text kOutcomeText[] = {Text::ResultNotReached, Text::ResultUnfinished, Text::ResultRight,
                                 Text::ResultGaveUp, Text::ResultFailed};

QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

QString cellOf(const Task& task) {
    // A check exercise has no cell, so its cell field is empty.
    return task.exercise->kind == Kind::Check ? QString() : CellText(task.cell);
}

QStringList mistakesOf(const TaskResult& r) {
    QStringList list;
    for (const Try& t : r.tries) {
        for (const Finding& f : t.findings) list.append(f.message());
    }
    return list;
}

// Seconds with a decimal comma, for the CSV read by spreadsheets set for ';' lists.
QString csvSeconds(qint64 ms) {
    // For example, 1234 ms becomes "1.2" and then "1,2".
    return seconds(ms).replace(u'.', u',');
}

QString dateTime(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A CSV field: quoted when it holds the separator, a quote or a line end.
QString csvField(QString field) {
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n')) return field;
    // Inner quotes are doubled, so a"b becomes "a""b" wrapped in quotes.
    return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

QString OutcomeText(Outcome o) {
    return text(kOutcomeText[static_cast<int>(o)]);
}

// An unreached exercise gets only its heading lines. A reached one adds its time, tries, the
// findings of each try, its wrong actions, the merged timeline, the hint count and its score. The
// plan's total and pass mark close the report.
QStringList ReportText(const Session& session) {
    QStringList out{text(Text::ReportTitle)};
    if (!session.trainee().isEmpty()) out.append(text(Text::ReportTrainee).arg(session.trainee()));
    out.append(text(Text::ReportStarted).arg(dateTime(session.started())));
    out.append(session.ended().isNull() ? text(Text::ReportStillRunning)
                                        : text(Text::ReportEnded).arg(dateTime(session.ended())));
    out.append(QString());
    const qint64 now = session.now();
    for (int i = 0; i < session.results().size(); ++i) {
        const TaskResult& r = session.results()[i];
        const Exercise& e = *r.task.exercise;
        out.append(text(Text::ReportExercise).arg(i + 1).arg(e.name, e.caption));
        if (e.kind != Kind::Check) out.append(text(Text::ReportCell).arg(cellOf(r.task)));
        out.append(text(Text::ReportMode).arg(ModeCaption(r.task.mode)));
        out.append(text(Text::ReportResult).arg(OutcomeText(r.outcome)));
        if (r.outcome == Outcome::NotReached) {
            out.append(QString());
            continue;
        }
        out.append(text(Text::ReportTime).arg(seconds(r.elapsedMs(now))));
        out.append(text(Text::ReportTries).arg(r.tryCount()));
        const QStringList mistakes = mistakesOf(r);
        out.append(mistakes.isEmpty() && r.wrongActions.isEmpty() ? text(Text::ReportNoMistakes)
                                                                  : text(Text::ReportMistakes));
        for (int t = 0; t < r.tries.size(); ++t) {
            if (r.tries[t].findings.isEmpty()) continue;
            // Only the last try of a given-up exercise is the give-up itself, so it gets that
            // label instead of a try number.
            const bool gaveUp = r.outcome == Outcome::GaveUp && t == r.tries.size() - 1;
            out.append(QStringLiteral("  ") +
                       (gaveUp ? text(Text::ReportAtGiveUp) : text(Text::ReportTry).arg(t + 1)));
            for (const Finding& f : r.tries[t].findings) {
                out.append(QStringLiteral("    - ") + f.message());
            }
        }
        for (const QString& wrong : r.wrongActions) out.append(QStringLiteral("  - ") + wrong);
        out.append(text(Text::ReportActions));
        if (r.actions.isEmpty() && r.hints.isEmpty()) out.append(text(Text::ReportNoActions));
        // The console's actions and the hint presses, in the order they came.
        qsizetype h = 0;
        for (qsizetype a = 0; a < r.actions.size() || h < r.hints.size();) {
            // This is a two-way merge by time. A hint goes first only when it is strictly earlier,
            // so at equal times the action comes first. The loop ends when both lists are used up.
            if (h < r.hints.size() && (a == r.actions.size() || r.hints[h].ms < r.actions[a].ms)) {
                out.append(QStringLiteral("  %1  %2")
                               .arg(FormatTime(r.hints[h++].ms), text(Text::StepHint)));
            } else {
                const Action& action = r.actions[a++];
                out.append(QStringLiteral("  %1  %2").arg(FormatTime(action.ms), Describe(action)));
            }
        }
        out.append(text(Text::ReportHints).arg(r.hints.size()));
        out.append(text(Text::ReportScore).arg(ExerciseScore(r)).arg(kFullScore));
        out.append(QString());
    }
    const PlanScore score = ScoreOf(session);
    out.append(text(Text::ReportTotal).arg(score.total).arg(score.maximum).arg(score.percent()));
    out.append(
        text(score.passed() ? Text::ReportPassed : Text::ReportNotPassed).arg(score.passPercent));
    out.append(text(Text::ReportScoreRule).arg(kFullScore).arg(kWrongTryPenalty).arg(kHintPenalty));
    return out;
}

QStringList ReportCsv(const Session& session) {
    QStringList out{text(Text::CsvHeader)};
    const qint64 now = session.now();
    const QString pass = QString::number(session.passPercent());
    for (int i = 0; i < session.results().size(); ++i) {
        const TaskResult& r = session.results()[i];
        QList<QStringList> rows;
        const auto row = [&](const QString& tryNumber, const QString& result, const QString& time,
                             qint64 hints, const QStringList& mistakes) {
            // There are 13 fields to match kCsvColumns. The score column, index 10, is left empty
            // here and filled on the exercise's last row.
            rows.append({session.trainee(), QString::number(i + 1), r.task.exercise->name,
                         r.task.exercise->caption, cellOf(r.task), tryNumber, result, time,
                         QString::number(hints), mistakes.join(QStringLiteral(" | ")), QString(),
                         pass, ModeCaption(r.task.mode)});
        };
        // The hints pressed after the previous try and before this one.
        const auto hintsBefore = [&](qsizetype t) {
            // Each hint is counted against the try it came before. Passing tries.size() counts the
            // hints pressed after the last try.
            return std::count_if(r.hints.begin(), r.hints.end(),
                                 [t](const HintPress& h) { return h.beforeTry == t; });
        };
        for (qsizetype t = 0; t < r.tries.size(); ++t) {
            const Try& attempt = r.tries[t];
            const bool last = t == r.tries.size() - 1;
            const bool gaveUp = r.outcome == Outcome::GaveUp && last;
            QStringList mistakes;
            for (const Finding& f : attempt.findings) mistakes.append(f.message());
            // A test's wrong try ends its exercise, and says so, so that it reads back failed.
            const QString result = gaveUp                       ? OutcomeText(Outcome::GaveUp)
                                   : attempt.findings.isEmpty() ? OutcomeText(Outcome::Right)
                                   : r.outcome == Outcome::Failed && last
                                       ? OutcomeText(Outcome::Failed)
                                       : text(Text::ResultWrongTry);
            // The result is chosen in this order: give-up on the last try, no findings gives
            // Right, a failed exercise's last try gives Failed, and anything else is a wrong try.
            row(gaveUp ? QString() : QString::number(t + 1), result,
                csvSeconds(attempt.ms - r.startMs), hintsBefore(t), mistakes);
        }
        // An exercise still going or never reached (or one without a try) ends with a row of
        // its own, which also holds the hints pressed since the last try.
        if (r.outcome == Outcome::InProgress || r.outcome == Outcome::NotReached ||
            rows.isEmpty()) {
            // This extra row also makes sure rows is not empty before the score is written into
            // rows.last(). An unreached exercise leaves its time empty.
            const bool reached = r.outcome != Outcome::NotReached;
            row(QString(), OutcomeText(r.outcome),
                reached ? csvSeconds(r.elapsedMs(now)) : QString(), hintsBefore(r.tries.size()),
                {});
        }
        // The exercise's score on its last row, so that the column sums to the plan's total.
        rows.last()[kCsvScoreColumn] = QString::number(ExerciseScore(r));
        for (const QStringList& fields : rows) {
            QStringList quoted;
            for (const QString& f : fields) quoted.append(csvField(f));
            out.append(quoted.join(u';'));
        }
    }
    return out;
}

// Each run of other characters becomes one '_', and leading and trailing ones are dropped. For
// example, " Ivan  O'Neil " becomes "Ivan_O_Neil". The result is cut to 40 characters.
QString FileNamePart(const QString& trainee) {
    QString part;
    for (const QChar c : trainee) {
        if (c.isLetterOrNumber()) {
            part += c;
        } else if (!part.isEmpty() && !part.endsWith(u'_')) {
            part += u'_';
        }
    }
    while (part.endsWith(u'_')) part.chop(1);
    return part.left(40);
}

QString CheckedTrainee(const QString& name) {
    static const QRegularExpression form(
        QStringLiteral("^[\\p{L}\\p{N}][\\p{L}\\p{N} .'\\x{2019}-]{0,59}$"));
    // simplified trims the name and collapses inner whitespace. The pattern then allows 1 to 60
    // characters, with the first a letter or digit. An unfit name, such as "-Anna", gives a null
    // string.
    const QString trimmed = name.simplified();
    return form.match(trimmed).hasMatch() ? trimmed : QString();
}

QString ReserveReport(const QString& dir, const QDateTime& started, const QString& trainee) {
    const QString folder = QDir(common::ResolvePath(dir)).absolutePath();
    QString base = folder + QStringLiteral("/exercise_report_") +
                   started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString part = FileNamePart(trainee);
    if (!part.isEmpty()) base += u'_' + part;
    // Either name of a set taken means the set is taken; the one made here is removed again.
    const auto create = [](const QString& path) {
        // O_EXCL makes the open fail with EEXIST when the file already exists, so only one caller
        // can create a given name. The result is 0 on success, otherwise errno.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return errno;
        ::close(fd);
        return 0;
    };
    // The names tried are base, then base_2 up to base_10000.
    for (int n = 1; n <= 10000; ++n) {
        const QString name = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        const QString txt = name + QStringLiteral(".txt"), csv = name + QStringLiteral(".csv");
        int error = create(txt);
        // A taken .txt moves straight on to the next suffix.
        if (error == EEXIST) continue;
        if (error != 0) throw common::CannotOpen(txt, error);
        error = create(csv);
        if (error == 0) return name;
        ::unlink(QFile::encodeName(txt).constData());
        if (error != EEXIST) throw common::CannotOpen(csv, error);
    }
    // When all 10000 names are taken, this throws with EEXIST on the plain base name.
    throw common::CannotOpen(base + QStringLiteral(".txt"), EEXIST);
}

// The base is made absolute at construction, so a later change of working folder does not move the
// files.
ReportWriter::ReportWriter(QString base) : base_(QDir::current().absoluteFilePath(base)) {
    pool_.setMaxThreadCount(1);  // writes land in the order they were asked for
}

ReportWriter::~ReportWriter() {
    // Blocks until the queued writes finish, so no task that captured this outlives the writer.
    pool_.waitForDone();
}

void ReportWriter::write(const Session& session, QObject* context,
                         std::function<void(QString)> failed) {
    // The lines are built here on the calling thread. The task holds copies of them, not the
    // Session, so the session may change after write returns.
    const QStringList textLines = ReportText(session);
    const QStringList csvLines = ReportCsv(session);
    // The context outlives every write: its owner destroys this writer, which waits, first.
    // A failure is queued to the context's thread, dropped if the context is gone by then.
    pool_.start([this, textLines, csvLines, context, failed = std::move(failed)] {
        try {
            // The text file is written before the CSV. If the text write throws, the CSV is not
            // written for this call.
            common::WriteTextLines(textPath(), textLines);
            common::WriteTextLines(csvPath(), csvLines);
        } catch (const common::FileError& e) {
            // Without a callback, a failure is dropped.
            if (!failed) return;
            QMetaObject::invokeMethod(
                context, [failed, message = e.message()] { failed(message); },
                Qt::QueuedConnection);
        }
    });
}

}  // namespace trainer::exercise
