/*
 * Reads the command line for both programs with one QCommandLineParser. The options are declared,
 * parsed, checked in order (port, then --listen and --allow, then the working folder) and gathered
 * into a KrCommandLine. Every early exit goes through the end lambda, which sets *status and
 * returns nothing: usage errors print through UsageError and give 2, folder failures give 1. The
 * folder is changed only after every option has passed, so a usage error leaves the current
 * directory as it was.
 */
#include "kr/server/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>

#include "common/user_workdir.h"
#include "kr/net/admission.h"

namespace kr {
namespace {

// The program's name in its messages.
QString Name(KrProgram program) {
    return program == KrProgram::Server ? QStringLiteral("kr-server") : QStringLiteral("kr");
}

// Prints "name: message" and a hint to run --help on stderr, and returns 2 so callers can pass it
// straight to end.
int UsageError(KrProgram program, const QString& message) {
    const QByteArray name = Name(program).toLocal8Bit();
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.constData(), qPrintable(message),
                 name.constData());
    return 2;
}

// --listen and --allow; nothing after a usage error has been printed.
std::optional<KrServerOptions> ServerOptions(KrProgram program, const QCommandLineParser& parser) {
    KrServerOptions options;
    // Each port is held bound for a second before it listens, as KR has always started.
    options.bindWaitMs = 1000;
    QString error;
    // Repeated addresses are kept once, in the order first given: "--listen ::1 --listen ::1"
    // yields one address.
    for (const QString& text : parser.values(QStringLiteral("listen"))) {
        const std::optional<QHostAddress> address = ParseListenAddress(text, &error);
        if (!address) {
            UsageError(program, QStringLiteral("--listen: %1").arg(error));
            return std::nullopt;
        }
        if (std::find(options.listen.begin(), options.listen.end(), *address) ==
            options.listen.end())
            options.listen.push_back(*address);
    }
    const std::optional<AllowList> allow =
        ParseAllowList(parser.values(QStringLiteral("allow")), &error);
    if (!allow) {
        UsageError(program, QStringLiteral("--allow: %1").arg(error));
        return std::nullopt;
    }
    options.allow = *allow;
    return options;
}

QString Description(KrProgram program) {
    // KR1_DATA_NAME is a string literal joined to the others at compile time, so the folder name
    // appears in the help text as built.
    const QString where =
        QStringLiteral("Installed, without --workdir, KR works in $XDG_DATA_HOME/" KR1_DATA_NAME
                       "/ (default\n"
                       "~/.local/share/" KR1_DATA_NAME
                       "/), made from its installed sample files on first start;\n"
                       "later starts keep every file you changed.");
    if (program == KrProgram::Server) {
        return QStringLiteral(
                   "kr-server: the KR server without any window, logging to stderr; the TCP\n"
                   "server for the RM workstations. RMs connect to port P, SYS clients to P+1.\n"
                   "It runs until SIGINT or SIGTERM.\n") +
               where;
    }
    return QStringLiteral(
               "KR: TCP server for the RM workstations. RMs connect to port P, SYS clients to "
               "P+1.\n") +
           where;
}

QString HeadlessHelp(KrProgram program) {
    if (program == KrProgram::Server) {
        return QStringLiteral("Accepted as kr takes it; kr-server always runs without windows.");
    }
    return QStringLiteral(
        "Run without any window, logging to stderr. Without it KR shows its connection dialog "
        "(skipped when --port is given) and main dialog.");
}

}  // namespace

std::optional<KrCommandLine> ParseKrCommandLine(KrProgram program, int* status, QString* reason) {
    QCommandLineParser parser;
    parser.setApplicationDescription(Description(program));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("headless"), HeadlessHelp(program)},
        {QStringLiteral("port"), QStringLiteral("RM port P (1-65534; default 2049)."),
         QStringLiteral("P"), QString::number(kDefaultServerPort)},
        {QStringLiteral("workdir"),
         QStringLiteral("Change to DIR first (map.dat, stations.txt, kr_sys.log live there)."),
         QStringLiteral("DIR")},
        {QStringLiteral("listen"),
         QStringLiteral("Listen on ADDRESS only (IPv4 or IPv6; both ports; may be given "
                        "several times). Default: every local address."),
         QStringLiteral("ADDRESS")},
        {QStringLiteral("allow"),
         QStringLiteral("Serve only peers in these networks: addresses or CIDR ranges, IPv4 or "
                        "IPv6, separated by commas (may be given several times), such as "
                        "192.168.1.0/24,fd00::/64. Others are closed at once. Default: "
                        "everyone."),
         QStringLiteral("NETWORKS")},
    });
    const auto end = [status](int code) -> std::optional<KrCommandLine> {
        *status = code;
        return std::nullopt;
    };
    // A malformed option is a usage error (status 2); process() then handles --help and
    // --version.
    if (!parser.parse(QCoreApplication::arguments())) {
        return end(UsageError(program, parser.errorText()));
    }
    // process() parses the same arguments again; since parse() has succeeded, it acts here only on
    // --help or --version, which print and end the process.
    parser.process(*QCoreApplication::instance());
    if (!parser.positionalArguments().isEmpty()) {
        return end(UsageError(
            program,
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first())));
    }
    KrCommandLine line;
    bool ok = false;
    line.port = parser.value(QStringLiteral("port")).toInt(&ok);
    // The upper bound leaves room for the SYS port P+1: 65534 gives 65535, while 65535 would pass
    // the port range. Non-numbers such as "20x9" fail toInt and get the same message.
    if (!ok || line.port < 1 || line.port > 65534) {
        return end(UsageError(program, QStringLiteral("invalid port '%1' (1-65534)")
                                           .arg(parser.value(QStringLiteral("port")))));
    }
    // An explicit "--port 2049" still counts as given, though it equals the default.
    line.portGiven = parser.isSet(QStringLiteral("port"));
    line.headless = program == KrProgram::Server || parser.isSet(QStringLiteral("headless"));
    std::optional<KrServerOptions> server = ServerOptions(program, parser);
    // ServerOptions has already printed its error, so only the status is set.
    if (!server) return end(2);
    line.server = std::move(*server);
    const QByteArray name = Name(program).toLocal8Bit();
    if (parser.isSet(QStringLiteral("workdir")) &&
        !QDir::setCurrent(parser.value(QStringLiteral("workdir")))) {
        std::fprintf(stderr, "%s: cannot change to directory '%s'\n", name.constData(),
                     qPrintable(parser.value(QStringLiteral("workdir"))));
        return end(1);
    }
    QString error;
    // Without --workdir the user's data folder is entered instead; the error is printed and also
    // handed back through reason for a windowed caller.
    if (!parser.isSet(QStringLiteral("workdir")) &&
        !common::EnterUserWorkdir(QStringLiteral(KR1_DATA_NAME), QString(), {}, &error)) {
        std::fprintf(stderr, "%s: %s\n", name.constData(), qPrintable(error));
        if (reason) *reason = error;
        return end(1);
    }
    return line;
}

}  // namespace kr
