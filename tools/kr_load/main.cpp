// kr-load: a bounded load and fault run against a KR server on 127.0.0.1.
//   kr-load --port P [--seconds S] [--churn N] ...      a server that is already running
//   kr-load --launch path/to/kr [options]                starts kr --headless on a free port
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "tools/kr_load/load_run.h"
#include "tools/kr_load/server_process.h"
#include "wire/session_limits.h"

namespace {

// Reads and range-checks the options, then either starts the server on a free port through
// ServerProcess (--launch) or takes the RM port given with --port. It runs one LoadRun inside the
// Qt event loop until its done() quits the loop, prints the report and returns the exit status.
// Every integer option comes from one table that pairs its name with a LoadOptions member pointer
// and a range, and that table is used both to declare and to parse the options. Usage errors print
// to stderr and return 2. A failed run or a failed launch returns 1, and with --launch the server
// must also stop cleanly on SIGTERM for a 0.
int UsageError(const QString& message) {
    std::fprintf(stderr, "kr-load: %s\nTry 'kr-load --help'.\n", qPrintable(message));
    return 2;
}

// A bounded integer option: the option's name, its member and its range.
struct IntOption {
    const char* name;
    const char* help;
    // Pointer to the LoadOptions field the parsed value is written to.
    int krload::LoadOptions::*member;
    // Inclusive bounds; a value outside them is a usage error.
    int min, max;
};

const IntOption kIntOptions[] = {
    {"seconds", "How long the well-behaved RMs run (default 45).", &krload::LoadOptions::seconds, 1,
     3600},
    {"rms", "Well-behaved RMs, 0-5 (default 5).", &krload::LoadOptions::rms, 0, 5},
    {"commands-per-tick", "Commands each RM sends per tick (default 2).",
     &krload::LoadOptions::commandsPerTick, 0, 100},
    {"churn", "Connect-and-drop cycles on the RM and SYS ports (default 400).",
     &krload::LoadOptions::churn, 0, 100000},
    {"churn-parallel", "Churn connections open at once (default 8).",
     &krload::LoadOptions::churnParallel, 1, 32},
    {"garbage", "Clients sending garbage bytes (default 20).", &krload::LoadOptions::garbage, 0,
     1000},
    {"oversized", "Clients sending an oversized header (default 10).",
     &krload::LoadOptions::oversized, 0, 1000},
    {"split", "Clients sending a header split over seconds (default 2).",
     &krload::LoadOptions::split, 0, 16},
    {"split-step-ms", "Pause between the header's bytes (default 1000).",
     &krload::LoadOptions::splitStepMs, 10, 10000},
    {"idle", "Clients that connect and send nothing (default 4).", &krload::LoadOptions::idle, 0,
     16},
    {"idle-flood", "Idle connections per port, 0 for none (default 100).",
     &krload::LoadOptions::idleFlood, 0, 2000},
    {"flood-addresses",
     "Addresses the idle flood comes from, dealt round: 127.0.0.2, 127.0.0.3, ... (default 1).",
     &krload::LoadOptions::floodAddresses, 1, 4000},
    {"fresh-rms", "RMs that register one after the other during the idle flood (default 10).",
     &krload::LoadOptions::freshRms, 1, 100},
    {"never-reading", "RM clients that never read (default 1).", &krload::LoadOptions::nonReaders,
     0, 4},
    {"flood", "Codograms of the flood from one RM, 0 for none (default 20000).",
     &krload::LoadOptions::flood, 0, 1000000},
    {"flood-burst", "Flood codograms per 100 ms (default 2000).", &krload::LoadOptions::floodBurst,
     1, 4096},
    {"hello-timeout-ms", "The server's hello timeout (default 5000).",
     &krload::LoadOptions::helloTimeoutMs, 100, 600000},
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr-load"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Load and fault run against KR on 127.0.0.1: five well-behaved RMs checking every "
        "answer and their tick period, connection churn, garbage, oversized and split headers, "
        "idle and never-reading clients, idle floods from 127.0.0.2 on while fresh RMs register, "
        "and a codogram flood; then a check that the server still serves. Prints a table; exit "
        "status 0 when no answer was missing or wrong, "
        "every bad client was handled and the server still serves, 1 otherwise, 2 on a usage "
        "error."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("The server's RM port P (SYS is P+1)."),
         QStringLiteral("P")},
        {QStringLiteral("host"), QStringLiteral("Only 127.0.0.1 is accepted."),
         QStringLiteral("HOST"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("pid"),
         QStringLiteral("The server's process id (default: found from the port)."),
         QStringLiteral("PID")},
        {QStringLiteral("launch"),
         QStringLiteral("Start PROGRAM --headless on a free port for the run and stop it after."),
         QStringLiteral("PROGRAM")},
        {QStringLiteral("workdir"),
         QStringLiteral("Working folder for --launch (default: a fresh temporary one)."),
         QStringLiteral("DIR")},
    });
    // Every table entry becomes an option that takes a value named N.
    for (const IntOption& o : kIntOptions) {
        parser.addOption(
            {QString::fromLatin1(o.name), QString::fromLatin1(o.help), QStringLiteral("N")});
    }
    // The Qt parser handles --help and --version itself and exits on an unknown option.
    parser.process(app);

    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    const QString host = parser.value(QStringLiteral("host"));
    if (host != QStringLiteral("127.0.0.1")) {
        return UsageError(
            QStringLiteral("refusing host '%1': kr-load runs on 127.0.0.1 only").arg(host));
    }
    krload::LoadOptions options;
    // The server's own limits are the defaults; --hello-timeout-ms below may still replace the
    // hello timeout.
    options.helloTimeoutMs = kr::SessionLimits{}.helloTimeoutMs;
    options.maxPendingIncoming = kr::SessionLimits{}.maxPendingIncoming;
    for (const IntOption& o : kIntOptions) {
        const QString name = QString::fromLatin1(o.name);
        if (!parser.isSet(name)) continue;
        bool ok = false;
        // A value that is not a number fails toInt. For example, --rms 7 is a number but prints
        // "--rms must be 0 to 5, not '7'" and returns 2.
        const int value = parser.value(name).toInt(&ok);
        if (!ok || value < o.min || value > o.max) {
            return UsageError(QStringLiteral("--%1 must be %2 to %3, not '%4'")
                                  .arg(name)
                                  .arg(o.min)
                                  .arg(o.max)
                                  .arg(parser.value(name)));
        }
        // Writes through the member pointer into the field named by the table entry.
        options.*o.member = value;
    }
    if (parser.isSet(QStringLiteral("pid"))) {
        bool ok = false;
        options.pid = parser.value(QStringLiteral("pid")).toLongLong(&ok);
        if (!ok || options.pid <= 0) return UsageError(QStringLiteral("invalid --pid"));
    }

    krload::ServerProcess server;
    // Declared here so that the temporary folder outlives the run and the server using it.
    QTemporaryDir tempDir;
    const bool launch = parser.isSet(QStringLiteral("launch"));
    if (launch) {
        if (parser.isSet(QStringLiteral("port")))
            return UsageError(QStringLiteral("--launch chooses the port itself; drop --port"));
        const QString workDir = parser.isSet(QStringLiteral("workdir"))
                                    ? parser.value(QStringLiteral("workdir"))
                                    : tempDir.path();
        QString error;
        if (!server.start(parser.value(QStringLiteral("launch")), workDir, &error)) {
            std::fprintf(stderr, "kr-load: %s\n", qPrintable(error));
            return 1;
        }
        // The launched server's own port and pid replace any --pid given.
        options.port = server.port();
        options.pid = server.pid();
    } else {
        bool ok = false;
        const int port = parser.value(QStringLiteral("port")).toInt(&ok);
        // 65534 is the highest port allowed, since the SYS port P+1 must still fit.
        if (!ok || port < 1 || port > 65534)
            return UsageError(QStringLiteral("give the server's RM port with --port (1-65534)"));
        options.port = quint16(port);
    }

    krload::LoadRun run(options);
    QObject::connect(&run, &krload::LoadRun::done, &app, &QCoreApplication::quit);
    // start() only begins the run; everything then happens in the event loop, which done() ends.
    run.start();
    QCoreApplication::exec();

    // The report is printed even when the run failed, and before a launched server is stopped.
    std::fputs(qPrintable(krload::FormatReport(run.report())), stdout);
    bool ok = run.report().success();
    if (launch) {
        const bool clean = server.stop();
        std::printf("Server stopped cleanly on SIGTERM: %s\n", clean ? "yes" : "NO");
        ok = ok && clean;
    }
    return ok ? 0 : 1;
}
