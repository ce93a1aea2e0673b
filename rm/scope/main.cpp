// rm-scope: a graphical RM workstation for KR.
//   rm-scope [--rm N] [--mode M] [--map] [--range R] [HOST:]PORT
//   rm-scope                      (the KR and RM it last registered with; asks the first time)
//   rm-scope --record FILE ...    (also writes every block KR sends to FILE)
//   rm-scope --replay FILE        (shows a recording again, without KR)
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <cstdio>
#include <memory>

#include "rm/scope/connect_dialog.h"
#include "rm/rm_connection.h"
#include "rm/scope/scope_settings.h"
#include "rm/scope/scope_window.h"

namespace {

// Prints to stderr under the program's name and returns 2, which main passes on as its exit
// status.
int Fail(const QString& message) {
    std::fprintf(stderr, "rm-scope: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

// --help and --version answer without a display.
bool OnlyAsksForText(int argc, char** argv) {
    // Any one of these arguments, wherever it stands, is enough. The check runs before any Qt
    // object exists, so it reads argv as raw bytes.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version") {
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    // A QCoreApplication needs no display, so help and version still print where QApplication
    // could not start; every other run needs the widgets.
    if (OnlyAsksForText(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
    }
    // These setters are static members of QCoreApplication, so they work whichever application
    // object was made.
    QApplication::setOrganizationName(QStringLiteral("kr1"));
    QApplication::setApplicationName(QStringLiteral("rm-scope"));
    QApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A graphical RM workstation for KR: registers as an RM, shows the sweep, the map, "
        "targets, echoes and capture zones on a round scope, and sends settings and commands. "
        "Without an address it connects to the KR and RM it last registered with, and asks "
        "for host, port and RM number the first time or when that fails. It reconnects by "
        "itself when KR goes away. F1 lists the keys."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("[HOST:]PORT of KR's RM port; a bare PORT "
                                                "means 127.0.0.1."));
    parser.addOptions({
        {QStringLiteral("rm"), QStringLiteral("Register as RM N (1-5, default 1)."),
         QStringLiteral("N"), QStringLiteral("1")},
        {QStringLiteral("mode"),
         QStringLiteral("Mode sent in the settings on connecting: 0, 1, 3 or 4 (default 0)."),
         QStringLiteral("M"), QStringLiteral("0")},
        {QStringLiteral("map"), QStringLiteral("Choose this RM for KR's map on connecting.")},
        {QStringLiteral("range"),
         QStringLiteral("Distance at the scope's edge: 100, 200, 400, 800 or 1638.2 (default)."),
         QStringLiteral("R"), QStringLiteral("1638.2")},
        {QStringLiteral("record"),
         QStringLiteral("Write every block KR sends, with its arrival time, to FILE."),
         QStringLiteral("FILE")},
        {QStringLiteral("replay"),
         QStringLiteral("Show the recording FILE again, without KR, at 1x, 4x or 16x."),
         QStringLiteral("FILE")},
        {QStringLiteral("full-screen"), QStringLiteral("Open the window full-screen.")},
    });
    // For --help, --version and unknown options, process() prints its text and exits, so
    // everything below runs only for a real start.
    parser.process(*app);

    rm::ScopeOptions options;
    bool ok = false;
    // Each value comes back as text and falls to its default ("1", "0" or "1638.2") when the
    // option is absent, so these checks also see the defaults.
    options.rm = parser.value(QStringLiteral("rm")).toInt(&ok);
    if (!ok || options.rm < 1 || options.rm > 5) return Fail(QStringLiteral("--rm takes 1 to 5"));
    options.settings.mode = parser.value(QStringLiteral("mode")).toInt(&ok);
    if (!ok || (options.settings.mode != 0 && options.settings.mode != 1 &&
                options.settings.mode != 3 && options.settings.mode != 4)) {
        return Fail(QStringLiteral("--mode takes 0, 1, 3 or 4"));
    }
    options.takeMap = parser.isSet(QStringLiteral("map"));
    options.range = parser.value(QStringLiteral("range")).toDouble(&ok);
    // The comparison is exact: "1638.2" parses to the same double as the literal, so the default
    // passes.
    if (!ok || (options.range != 100 && options.range != 200 && options.range != 400 &&
                options.range != 800 && options.range != 1638.2)) {
        return Fail(QStringLiteral("--range takes 100, 200, 400, 800 or 1638.2"));
    }
    // Records whether --range was typed, apart from the value, which always has one.
    options.rangeGiven = parser.isSet(QStringLiteral("range"));

    const QStringList positional = parser.positionalArguments();
    const QString recordPath = parser.value(QStringLiteral("record"));
    const QString replayPath = parser.value(QStringLiteral("replay"));
    if (!replayPath.isEmpty() && (!positional.isEmpty() || !recordPath.isEmpty())) {
        return Fail(QStringLiteral("--replay takes no address and no --record"));
    }
    if (positional.size() > 1) return Fail(QStringLiteral("expected one [HOST:]PORT; see --help"));
    // The address is chosen in this order: replay needs none, an explicit address wins, then the
    // last connection (with --rm overriding its RM when given), and last the dialog, where Cancel
    // exits with 0. For example, after registering once as RM 3, a plain rm-scope reconnects as RM
    // 3, while rm-scope --rm 2 reconnects to the same host as RM 2.
    if (!replayPath.isEmpty()) {
        // The recording brings its own RM number.
    } else if (positional.size() == 1) {
        if (!rm::ParseKrAddress(positional.first(), options.host, options.port)) {
            return Fail(QStringLiteral("\"%1\" is no [HOST:]PORT").arg(positional.first()));
        }
    } else if (const auto last = rm::ReadLastConnection()) {
        options.host = last->host;
        options.port = last->port;
        options.rm = parser.isSet(QStringLiteral("rm")) ? options.rm : last->rm;
        options.askWhenRefused = true;
    } else {
        rm::ConnectDialog dialog(options.host, options.port, options.rm);
        if (dialog.exec() != QDialog::Accepted) return 0;
        options.host = dialog.host();
        options.port = dialog.port();
        options.rm = dialog.rm();
    }

    rm::ScopeWindow window(options);
    QString error;
    // Replay and recording start after the window exists but before it is shown; either failure
    // exits with status 2 and its error text.
    if (!replayPath.isEmpty() && !window.startReplay(replayPath, &error)) return Fail(error);
    if (!recordPath.isEmpty() && !window.startRecording(recordPath, &error)) return Fail(error);
    // Large enough for the scope and its panel, never larger than the screen, unless the
    // last run's geometry came back.
    if (!window.testAttribute(Qt::WA_Resized)) {
        // The size is bounded by 95% of the available area. On a 1920x1040 area that is 1824x988,
        // so the window is 1180x860; on a 1280x720 area that is 1216x684, so it is 1180x684.
        const QSize available = window.screen()->availableGeometry().size();
        window.resize(QSize(1180, 860).boundedTo(available * 0.95));
    }
    if (parser.isSet(QStringLiteral("full-screen"))) {
        window.setGeometry(window.screen()->geometry());  // also where no window manager runs
        window.showFullScreen();
    } else {
        window.show();
    }
    // start() runs after the window is shown, so connecting or replaying begins with the window on
    // screen; exec() then runs the event loop and returns its exit code.
    window.start();
    return app->exec();
}
