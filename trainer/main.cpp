// trainer: the КР-1 engineering console trainer.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "common/user_workdir.h"
#include "trainer/start_up.h"
#include "trainer/windows/trainer_windows.h"
#include "trainer/exercise/exercise_form.h"

namespace {

const QCommandLineOption kWorkdir(QStringLiteral("workdir"),
                                  QStringLiteral("Change to <dir> before starting."),
                                  QStringLiteral("dir"));
const QCommandLineOption kExercise(
    QStringLiteral("exercise"),
    QStringLiteral("Set exercises: one by name (e.g. UUV_2_CHECK; an OR cell as \"OR_WRITE "
                   "12\"), or a text file of them, one a line; \"list\" prints the names. The "
                   "report goes to the working folder."),
    QStringLiteral("name|list|file"));
const QCommandLineOption kQuitAfter(QStringLiteral("quit-after"),
                                    QStringLiteral("End the program <ms> milliseconds after the "
                                                   "start (for smoke tests)."),
                                    QStringLiteral("ms"));

void describe(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("trainer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));
    parser.setApplicationDescription(QStringLiteral(
        "Console trainer of the КР-1 computer. Run it from its working folder (bin/ of the\n"
        "staged tree), whose siblings Img, help, Print, ReadWrite and Recycling hold its data.\n"
        "Installed, without --workdir, it runs in bin/ of its own copy of that tree in\n"
        "$XDG_DATA_HOME/" KR1_DATA_NAME "/ (default ~/.local/share/" KR1_DATA_NAME "/), made from\n"
        "the installed data on first start; later starts keep every file you changed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kWorkdir);
    parser.addOption(kExercise);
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

}  // namespace

int main(int argc, char** argv) {
    QCommandLineParser parser;
    if (onlyAsksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        describe(parser);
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

    if (parser.isSet(kWorkdir) && !QDir::setCurrent(parser.value(kWorkdir))) {
        std::fprintf(stderr, "trainer: cannot change to working folder %s\n",
                     qPrintable(parser.value(kWorkdir)));
        return 1;
    }
    QString error;
    if (!parser.isSet(kWorkdir) &&
        !common::enterUserWorkdir(QStringLiteral(KR1_DATA_NAME), QStringLiteral("bin"), &error)) {
        std::fprintf(stderr, "trainer: %s\n", qPrintable(error));
        return 1;
    }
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

    QList<trainer::exercise::Task> plan;
    if (parser.isSet(kExercise)) {
        try {
            plan = trainer::exercise::LoadPlan(parser.value(kExercise));
        } catch (const trainer::exercise::PlanError& e) {
            std::fprintf(stderr, "trainer: %s\n", qPrintable(e.message()));
            return 2;
        }
    }

    trainer::Console console;
    trainer::CreateWindows(console);
    std::unique_ptr<trainer::exercise::TExercise_form> exercises;
    if (!plan.isEmpty()) exercises = trainer::exercise::StartExercises(console, plan);
    int status = quitRequested ? 0 : app.exec();
    // A report that could not be written is a failed run (the reason went to stderr).
    if (exercises && !exercises->finishReport() && status == 0) status = 1;
    exercises.reset();
    trainer::DestroyWindows();
    return status;
}
