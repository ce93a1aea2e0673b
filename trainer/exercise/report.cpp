#include "trainer/exercise/report.h"

#include <QDir>
#include <QFileInfo>

#include "common/files.h"
#include "trainer/exercise/texts.h"

namespace trainer::exercise {
namespace {

constexpr Text kOutcomeText[] = {Text::ResultNotReached, Text::ResultUnfinished, Text::ResultRight,
                                 Text::ResultGaveUp, Text::ResultFailed};

QString seconds(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

QString cellOf(const Task& task) {
    return task.exercise->kind == Kind::Check ? QString() : CellText(task.cell);
}

QStringList mistakesOf(const TaskResult& r) {
    QStringList list;
    for (const Try& t : r.tries) {
        for (const Finding& f : t.findings) list.append(f.message());
    }
    return list;
}

// A CSV field: quoted when it holds the separator, a quote or a line end.
QString csvField(QString field) {
    if (!field.contains(u';') && !field.contains(u'"') && !field.contains(u'\n')) return field;
    return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

QString OutcomeText(Outcome o) {
    return text(kOutcomeText[static_cast<int>(o)]);
}

QString ReportBaseName(const QDateTime& started) {
    const QString base = QStringLiteral("exercise_report_") +
                         started.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name + QStringLiteral(".txt")) ||
                    QFileInfo::exists(name + QStringLiteral(".csv"));
         ++n) {
        name = base + QStringLiteral("_%1").arg(n);
    }
    return name;
}

QStringList ReportText(const Session& session) {
    QStringList out{text(Text::ReportTitle),
                    text(Text::ReportStarted)
                        .arg(session.started().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
                    QString()};
    const qint64 now = session.now();
    for (int i = 0; i < session.results().size(); ++i) {
        const TaskResult& r = session.results()[i];
        const Exercise& e = *r.task.exercise;
        out.append(text(Text::ReportExercise).arg(i + 1).arg(e.name, e.caption));
        if (e.kind != Kind::Check) out.append(text(Text::ReportCell).arg(cellOf(r.task)));
        out.append(text(Text::ReportResult).arg(OutcomeText(r.outcome)));
        if (r.outcome == Outcome::NotReached) {
            out.append(QString());
            continue;
        }
        out.append(text(Text::ReportTime).arg(seconds(r.elapsedMs(now))));
        out.append(text(Text::ReportTries).arg(r.tryCount()));
        const QStringList mistakes = mistakesOf(r);
        out.append(mistakes.isEmpty() ? text(Text::ReportNoMistakes) : text(Text::ReportMistakes));
        for (int t = 0; t < r.tries.size(); ++t) {
            if (r.tries[t].findings.isEmpty()) continue;
            const bool gaveUp = r.outcome == Outcome::GaveUp && t == r.tries.size() - 1;
            out.append(QStringLiteral("  ") +
                       (gaveUp ? text(Text::ReportAtGiveUp) : text(Text::ReportTry).arg(t + 1)));
            for (const Finding& f : r.tries[t].findings) {
                out.append(QStringLiteral("    - ") + f.message());
            }
        }
        out.append(text(Text::ReportActions));
        if (r.actions.isEmpty()) out.append(text(Text::ReportNoActions));
        for (const Action& a : r.actions) {
            out.append(QStringLiteral("  %1  %2").arg(FormatTime(a.ms), Describe(a)));
        }
        out.append(QString());
    }
    return out;
}

QStringList ReportCsv(const Session& session) {
    QStringList out{text(Text::CsvHeader)};
    const qint64 now = session.now();
    for (int i = 0; i < session.results().size(); ++i) {
        const TaskResult& r = session.results()[i];
        const bool reached = r.outcome != Outcome::NotReached;
        const QStringList fields{
            QString::number(i + 1),
            r.task.exercise->name,
            r.task.exercise->caption,
            cellOf(r.task),
            OutcomeText(r.outcome),
            reached ? seconds(r.elapsedMs(now)) : QString(),
            reached ? QString::number(r.tryCount()) : QString(),
            mistakesOf(r).join(QStringLiteral(" | ")),
        };
        QStringList quoted;
        for (const QString& f : fields) quoted.append(csvField(f));
        out.append(quoted.join(u';'));
    }
    return out;
}

ReportWriter::ReportWriter(QString base) : base_(QDir::current().absoluteFilePath(base)) {
    pool_.setMaxThreadCount(1);  // writes land in the order they were asked for
}

ReportWriter::~ReportWriter() {
    pool_.waitForDone();
}

void ReportWriter::write(const Session& session, QObject* context,
                         std::function<void(QString)> failed) {
    const QStringList textLines = ReportText(session);
    const QStringList csvLines = ReportCsv(session);
    // The context outlives every write: its owner destroys this writer, which waits, first.
    // A failure is queued to the context's thread, dropped if the context is gone by then.
    pool_.start([this, textLines, csvLines, context, failed = std::move(failed)] {
        try {
            common::writeTextLines(textPath(), textLines);
            common::writeTextLines(csvPath(), csvLines);
        } catch (const common::FileError& e) {
            if (!failed) return;
            QMetaObject::invokeMethod(
                context, [failed, message = e.message()] { failed(message); },
                Qt::QueuedConnection);
        }
    });
}

}  // namespace trainer::exercise
