// trainer: the КР-1 engineering console trainer.
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "common/files.h"
#include "common/user_workdir.h"
#include "trainer/exercise/class_report.h"
#include "trainer/exercise/exercise_form.h"
#include "trainer/exercise/guide.h"
#include "trainer/start_up.h"
#include "trainer/ui/error_reporter.h"
#include "trainer/windows/trainer_windows.h"

namespace {

const QCommandLineOption kWorkdir(QStringLiteral("workdir"),
                                  QStringLiteral("Change to <dir> before starting."),
                                  QStringLiteral("dir"));
const QCommandLineOption kExercise(
    QStringLiteral("exercise"),
    QStringLiteral("Set exercises: one by name (e.g. UUV_2_CHECK; an OR cell as \"OR_WRITE "
                   "12\"), or a text file of them, one a line (UTF-8 or Windows-1251; '#' starts "
                   "a comment; \"pass 70\" sets the pass mark in percent); \"list\" prints the "
                   "names."),
    QStringLiteral("name|list|file"));
const QCommandLineOption kMode(
    QStringLiteral("mode"),
    QStringLiteral("How the exercises are done, where a plan line does not say: guided (the "
                   "console marks each next step), practice (hints on request; the default) or "
                   "test (no hints, the first judged press is the result)."),
    QStringLiteral("guided|practice|test"), QStringLiteral("practice"));
const QCommandLineOption kTrainee(
    QStringLiteral("trainee"),
    QStringLiteral("With --exercise: the trainee's name for the report and its file name "
                   "(without it the exercise window asks)."),
    QStringLiteral("name"));
const QCommandLineOption kReportDir(
    QStringLiteral("report-dir"),
    QStringLiteral("With --exercise: the folder for the report, made if missing (default: the "
                   "working folder; a relative path is taken from the working folder)."),
    QStringLiteral("dir"));
const QCommandLineOption kClassReport(
    QStringLiteral("class-report"),
    QStringLiteral("Read every exercise report in <dir> and its subfolders and write there "
                   "class_report.html and class_report.csv; opens no window."),
    QStringLiteral("dir"));
const QCommandLineOption kQuitAfter(QStringLiteral("quit-after"),
                                    QStringLiteral("End the program <ms> milliseconds after the "
                                                   "start (for smoke tests)."),
                                    QStringLiteral("ms"));

// The installed trainer reads its pictures and help texts where they are installed; each user
// gets a copy only of what the trainer writes or a user may edit.
const QStringList kReadInPlace{QStringLiteral("Img"), QStringLiteral("help")};

// `name` is what --version and --help print: the installed command's name, kr1-trainer.
void describe(QCommandLineParser& parser, const QString& name = QStringLiteral("trainer")) {
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));
    parser.setApplicationDescription(QStringLiteral(
        "Console trainer of the КР-1 computer. Run it from its working folder bin/, whose\n"
        "siblings Img, help, Print, ReadWrite and Recycling hold its data. Installed, without\n"
        "--workdir, it runs in bin/ of $XDG_DATA_HOME/" KR1_DATA_NAME
        "/ (default\n"
        "~/.local/share/" KR1_DATA_NAME
        "/), which the first start fills with the outcome files\n"
        "and plans of /etc/" KR1_DATA_NAME
        "/ and the installed samples; pictures and help texts\n"
        "are read where they are installed. Later starts keep every file you changed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kWorkdir);
    parser.addOption(kExercise);
    parser.addOption(kMode);
    parser.addOption(kTrainee);
    parser.addOption(kReportDir);
    parser.addOption(kClassReport);
    parser.addOption(kQuitAfter);
}

// --help and --version answer without a display.
bool onlyAsksForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exercise=list") == 0) return true;
        if (std::strcmp(argv[i], "--exercise") == 0 && i + 1 < argc &&
            std::strcmp(argv[i + 1], "list") == 0) {
            return true;
        }
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version", "-?"}) {
            if (std::strcmp(argv[i], option) == 0) return true;
        }
    }
    return false;
}

bool asksForClassReport(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--class-report") == 0 ||
            std::strncmp(argv[i], "--class-report=", 15) == 0) {
            return true;
        }
    }
    return false;
}

// An error that stops the trainer before its windows open: on stderr, and in a message
// window as well when no terminal is attached (started from a menu).
int fail(const QString& message, int status) {
    std::fprintf(stderr, "trainer: %s\n", qPrintable(message));
    if (::isatty(STDIN_FILENO) == 0 && ::isatty(STDERR_FILENO) == 0 &&
        qobject_cast<QApplication*>(QCoreApplication::instance())) {
        trainer::ErrorReporter::current().report(message);
    }
    return status;
}

// The class folder's report, written without a window.
int classReport(const QCommandLineParser& parser) {
    if (parser.isSet(kWorkdir) && !QDir::setCurrent(parser.value(kWorkdir))) {
        std::fprintf(stderr, "trainer: cannot change to working folder %s\n",
                     qPrintable(parser.value(kWorkdir)));
        return 1;
    }
    try {
        const trainer::exercise::ClassReport report =
            trainer::exercise::WriteClassReport(parser.value(kClassReport));
        const QString base =
            QDir(report.folder).filePath(QString::fromLatin1(trainer::exercise::kClassReportName));
        std::printf("%s.html\n%s.csv\n%lld reports read, %lld unreadable\n", qPrintable(base),
                    qPrintable(base), static_cast<long long>(report.reports.size()),
                    static_cast<long long>(report.unreadable.size()));
        for (const trainer::exercise::UnreadableReport& u : report.unreadable) {
            std::fprintf(stderr, "trainer: unreadable report %s: %s\n", qPrintable(u.file),
                         qPrintable(u.reason));
        }
        return 0;
    } catch (const common::FileError& e) {
        std::fprintf(stderr, "trainer: class report: %s\n", qPrintable(e.message()));
        return 1;
    }
}

// --report-dir made if missing and able to take files; a null string on success.
QString prepareReportDir(const QString& dir) {
    const QString resolved = common::ResolvePath(dir);
    const QFileInfo info(resolved);
    if (info.exists() && !info.isDir()) {
        return QStringLiteral("report folder %1 is a file, not a folder").arg(dir);
    }
    if (!info.exists() && !QDir().mkpath(resolved)) {
        return QStringLiteral("cannot make report folder %1").arg(dir);
    }
    if (!QFileInfo(resolved).isWritable()) {
        return QStringLiteral("report folder %1 is not writable").arg(dir);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    QCommandLineParser parser;
    if (asksForClassReport(argc, argv) && !onlyAsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        describe(parser);
        parser.process(app);
        return classReport(parser);
    }
    if (onlyAsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        describe(parser, QStringLiteral(KR1_DATA_NAME));
        parser.process(app);  // --help and --version print their text and end the program
        for (const QString& line : trainer::exercise::ExerciseListing()) {
            std::printf("%s\n", qPrintable(line));
        }
        return 0;
    }
    QApplication app(argc, argv);
    describe(parser);
    parser.process(app);
    // The menu entry and icon of an installed trainer (no icon is found in the build tree).
    QGuiApplication::setDesktopFileName(QStringLiteral(KR1_DATA_NAME));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(KR1_DATA_NAME)));

    bool quitRequested = false;
    if (parser.isSet(kQuitAfter)) {
        bool ok = false;
        const int ms = parser.value(kQuitAfter).toInt(&ok);
        if (!ok || ms < 0) {
            std::fprintf(stderr, "trainer: invalid --quit-after '%s' (milliseconds)\n",
                         qPrintable(parser.value(kQuitAfter)));
            return 2;
        }
        QTimer::singleShot(ms, &app, [&quitRequested] {
            // exit() ends every running event loop, a message box's among them (quit() waits
            // for windows to close), so an unattended run never hangs on a box; the flag
            // covers a box shown during start-up, before the main loop runs.
            quitRequested = true;
            QCoreApplication::exit(0);
        });
    }

    // A box shown here ends with the --quit-after timer like any other, so that a scripted
    // start without a terminal never hangs on it.
    if (parser.isSet(kWorkdir) && !QDir::setCurrent(parser.value(kWorkdir))) {
        return fail(
            QStringLiteral("cannot change to working folder %1").arg(parser.value(kWorkdir)), 1);
    }
    QString error;
    if (!parser.isSet(kWorkdir) &&
        !common::EnterUserWorkdir(QStringLiteral(KR1_DATA_NAME), QStringLiteral("bin"),
                                  kReadInPlace, &error)) {
        return fail(error, 1);
    }

    const std::optional<trainer::exercise::Mode> mode =
        trainer::exercise::ModeNamed(parser.value(kMode));
    if (!mode)
        return fail(QStringLiteral("invalid --mode '%1' (guided, practice or test)")
                        .arg(parser.value(kMode)),
                    2);
    trainer::exercise::Plan plan;
    trainer::exercise::RunSettings settings;
    if (parser.isSet(kExercise)) {
        try {
            plan = trainer::exercise::LoadPlanFile(parser.value(kExercise), *mode);
        } catch (const trainer::exercise::PlanError& e) {
            return fail(e.message(), 2);
        }
        settings.passPercent = plan.passPercent;
        if (parser.isSet(kTrainee)) {
            settings.trainee = trainer::exercise::CheckedTrainee(parser.value(kTrainee));
            if (settings.trainee.isEmpty()) {
                return fail(QStringLiteral("--trainee \"%1\": a name is 1 to 60 letters, digits, "
                                           "spaces, hyphens, apostrophes or dots, beginning "
                                           "with a letter or digit")
                                .arg(parser.value(kTrainee).left(trainer::exercise::kMaxQuoted)),
                            2);
            }
        }
        if (parser.isSet(kReportDir)) {
            settings.reportDir = parser.value(kReportDir);
            const QString problem = prepareReportDir(settings.reportDir);
            if (!problem.isNull()) return fail(problem, 2);
        }
    }

    trainer::Console console;
    trainer::CreateWindows(console);
    std::unique_ptr<trainer::exercise::TExercise_form> exercises;
    if (!plan.tasks.isEmpty()) {
        exercises = trainer::exercise::StartExercises(console, plan.tasks, settings);
    }
    int status = quitRequested ? 0 : app.exec();
    // A report that could not be written is a failed run (the reason went to stderr).
    if (exercises && !exercises->finishReport() && status == 0) status = 1;
    exercises.reset();
    trainer::DestroyWindows();
    return status;
}
