// KR: the server for the RM workstations.
//   kr [--headless] [--port P] [--workdir DIR] [--listen ADDRESS]... [--allow NETWORKS]...
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "common/user_workdir.h"
#include "kr/app/kr_app.h"
#include "kr/headless.h"
#include "kr/net/admission.h"
#include "kr/net/kr_server.h"

namespace {

constexpr int kDefaultPort = 2049;

// The dialogs need a GUI application; headless runs and --help or --version need no display.
bool NeedsWindows(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* plain : {"--headless", "--help", "-h", "--help-all", "--version", "-v"}) {
            if (std::strcmp(argv[i], plain) == 0) return false;
        }
    }
    return true;
}

int UsageError(const QString& message) {
    std::fprintf(stderr, "kr: %s\nTry 'kr --help'.\n", qPrintable(message));
    return 2;
}

// --listen and --allow; nullopt after a usage error has been printed.
std::optional<kr::KrServerOptions> ServerOptions(const QCommandLineParser& parser) {
    kr::KrServerOptions options;
    QString error;
    for (const QString& text : parser.values(QStringLiteral("listen"))) {
        const std::optional<QHostAddress> address = kr::ParseListenAddress(text, &error);
        if (!address) {
            UsageError(QStringLiteral("--listen: %1").arg(error));
            return std::nullopt;
        }
        if (std::find(options.listen.begin(), options.listen.end(), *address) ==
            options.listen.end())
            options.listen.push_back(*address);
    }
    const std::optional<kr::AllowList> allow =
        kr::ParseAllowList(parser.values(QStringLiteral("allow")), &error);
    if (!allow) {
        UsageError(QStringLiteral("--allow: %1").arg(error));
        return std::nullopt;
    }
    options.allow = *allow;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app =
        NeedsWindows(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "KR: TCP server for the RM workstations. RMs connect to port P, SYS clients to P+1.\n"
        "Installed, without --workdir, KR works in $XDG_DATA_HOME/" KR1_DATA_NAME "/ (default\n"
        "~/.local/share/" KR1_DATA_NAME "/), made from its installed sample files on first start;\n"
        "later starts keep every file you changed."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("headless"),
         QStringLiteral("Run without any window, logging to stderr. Without it KR shows its "
                        "connection dialog (skipped when --port is given) and main dialog.")},
        {QStringLiteral("port"), QStringLiteral("RM port P (1-65534; default 2049)."),
         QStringLiteral("P"), QString::number(kDefaultPort)},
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
    // A malformed option is a usage error (status 2); process() then handles --help and
    // --version.
    if (!parser.parse(QCoreApplication::arguments())) return UsageError(parser.errorText());
    parser.process(*app);
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    }
    bool ok = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || port < 1 || port > 65534) {
        return UsageError(QStringLiteral("invalid port '%1' (1-65534)")
                              .arg(parser.value(QStringLiteral("port"))));
    }
    const std::optional<kr::KrServerOptions> server = ServerOptions(parser);
    if (!server) return 2;
    if (parser.isSet(QStringLiteral("workdir")) &&
        !QDir::setCurrent(parser.value(QStringLiteral("workdir")))) {
        std::fprintf(stderr, "kr: cannot change to directory '%s'\n",
                     qPrintable(parser.value(QStringLiteral("workdir"))));
        return 1;
    }
    QString error;
    if (!parser.isSet(QStringLiteral("workdir")) &&
        !common::enterUserWorkdir(QStringLiteral(KR1_DATA_NAME), QString(), &error)) {
        std::fprintf(stderr, "kr: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(QStringLiteral("headless"))) return kr::RunHeadless(quint16(port), *server);
    // With dialogs: a port given on the command line skips the connection dialog.
    return kr::RunWindowed(
        parser.isSet(QStringLiteral("port")) ? std::optional<int>(port) : std::nullopt, *server);
}
