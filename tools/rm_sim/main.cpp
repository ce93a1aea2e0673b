// rm-sim: a command-line RM workstation for operators and tests.
//   rm-sim [--rm N] [--settings K=V,...] [--command NAME[:K=V,...]] [--keep-going]
//          [--seconds S] [--count N] [--raw] [--interactive] HOST:PORT
//   rm-sim --sys HOST:PORT
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <cstdio>

#include "tools/rm_sim/codogram_args.h"
#include "tools/rm_sim/decoder.h"
#include "tools/rm_sim/rm_client.h"

namespace {

void Print(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int Fail(const QString& message, int status = 1) {
    std::fprintf(stderr, "rm-sim: %s\n", qPrintable(message));
    return status;
}

// "host:port" or "port" (local host).
bool ParseAddress(const QString& text, QString& host, quint16& port) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    host = colon < 0 ? QStringLiteral("127.0.0.1") : text.left(colon);
    bool ok = false;
    const int value = text.mid(colon + 1).toInt(&ok);
    port = quint16(value);
    return ok && value > 0 && value < 65536 && !host.isEmpty();
}

QStringList SplitKeyValues(const QString& text) {
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// One line typed in interactive mode: "settings K=V ...", "command NAME K=V ...",
// "keep-going" or "quit". Returns false for "quit" (or the end of the input).
bool RunTypedLine(rmsim::RmClient& client, const QString& line, bool raw) {
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return true;
    const QString verb = words.takeFirst();
    QString error;
    if (verb == QLatin1String("quit")) return false;
    if (verb == QLatin1String("keep-going")) {
        client.sendKeepGoing();
        Print(QStringLiteral("sent \"Oh, keep going!\""));
        return true;
    }
    kr::Codogram c;
    if (verb == QLatin1String("settings")) {
        c = rmsim::BuildSettings(words, &error);
    } else if (verb == QLatin1String("command") && !words.isEmpty()) {
        const QString name = words.takeFirst();
        c = rmsim::BuildCommand(name, words, &error);
    } else {
        error = QStringLiteral("type settings K=V ..., command NAME K=V ..., keep-going or quit");
    }
    if (!error.isEmpty()) {
        Fail(error);
        return true;
    }
    client.sendCodogram(c);
    Print(QStringLiteral("sent ") + rmsim::DescribeCodogram(c, raw));
    return true;
}

int AskSys(const QString& host, quint16 port) {
    QString error;
    const auto answer = rmsim::QuerySys(host, port, 5000, &error);
    if (!answer) return Fail(error);
    Print(rmsim::DescribeSysAnswer(*answer));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rm-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A command-line RM workstation for KR. Connects to KR's RM port, prints "
                       "the hello, registers as an RM, sends codograms and prints every block "
                       "it receives, decoded.\n\nCommands for --command:\n  ") +
        rmsim::CommandHelp().join(QStringLiteral("\n  ")));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("HOST:PORT of KR's RM port (or of its SYS "
                                                "port with --sys); a bare PORT means 127.0.0.1."));
    parser.addOptions({
        {QStringLiteral("sys"), QStringLiteral("Ask the SYS port which RMs are connected.")},
        {QStringLiteral("rm"), QStringLiteral("Register as RM N (1-5)."), QStringLiteral("N")},
        {QStringLiteral("settings"),
         QStringLiteral("Send a settings codogram: mode=0|1|3|4, optionA=0-5, optionB=1-3, "
                        "optionC=0-3|5, group=0-5, station=0-15, range=100|200|400|800, "
                        "sector=22.5|45|90|180|360, wWcC=0|1. Repeatable."),
         QStringLiteral("K=V,...")},
        {QStringLiteral("command"),
         QStringLiteral("Send a command codogram, e.g. raw:code=8,rm=3,w1c4=1. Repeatable."),
         QStringLiteral("NAME[:K=V,...]")},
        {QStringLiteral("keep-going"), QStringLiteral("Send \"Oh, keep going!\".")},
        {QStringLiteral("seconds"),
         QStringLiteral("Print received blocks for S seconds (default: until KR closes)."),
         QStringLiteral("S")},
        {QStringLiteral("count"), QStringLiteral("Stop after N received blocks."),
         QStringLiteral("N")},
        {QStringLiteral("raw"), QStringLiteral("Also print the raw bits of every codogram.")},
        {QStringLiteral("interactive"),
         QStringLiteral("Read lines from standard input while receiving: settings K=V ..., "
                        "command NAME K=V ..., keep-going, quit.")},
    });
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    QString host;
    quint16 port = 0;
    if (positional.size() != 1 || !ParseAddress(positional.first(), host, port)) {
        return Fail(QStringLiteral("expected one HOST:PORT; try 'rm-sim --help'"), 2);
    }
    if (parser.isSet(QStringLiteral("sys"))) return AskSys(host, port);

    // Build everything first, so that a typing error sends nothing.
    QList<kr::Codogram> codograms;
    QString error;
    for (const QString& settings : parser.values(QStringLiteral("settings"))) {
        codograms << rmsim::BuildSettings(SplitKeyValues(settings), &error);
        if (!error.isEmpty()) return Fail(QStringLiteral("--settings: ") + error, 2);
    }
    for (const QString& command : parser.values(QStringLiteral("command"))) {
        const qsizetype colon = command.indexOf(QLatin1Char(':'));
        codograms << rmsim::BuildCommand(
            command.left(colon), colon < 0 ? QStringList() : SplitKeyValues(command.mid(colon + 1)),
            &error);
        if (!error.isEmpty()) return Fail(QStringLiteral("--command: ") + error, 2);
    }
    const bool raw = parser.isSet(QStringLiteral("raw"));
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    const int count = parser.value(QStringLiteral("count")).toInt();

    rmsim::RmClient client;
    if (!client.connectTo(host, port, 5000, &error)) return Fail(error);
    const auto hello = client.readBlock(5000);
    if (!hello) return Fail(QStringLiteral("no hello from KR"));
    Print(QStringLiteral("hello: ") + rmsim::DescribePayload(*hello, raw));

    if (parser.isSet(QStringLiteral("rm"))) {
        const int rm = parser.value(QStringLiteral("rm")).toInt();
        if (rm < 0 || rm > 9) return Fail(QStringLiteral("--rm takes one digit"), 2);
        client.sendHello(rm);
        Print(QStringLiteral("sent hello as RM %1").arg(rm));
    }
    for (const kr::Codogram& c : codograms) {
        client.sendCodogram(c);
        Print(QStringLiteral("sent ") + rmsim::DescribeCodogram(c, raw));
    }
    if (parser.isSet(QStringLiteral("keep-going"))) client.sendKeepGoing();

    const bool interactive = parser.isSet(QStringLiteral("interactive"));
    bool typing = interactive;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(typing);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) typed.append(buffer, n);
        for (qsizetype end; (end = typed.indexOf('\n')) >= 0; typed.remove(0, end + 1)) {
            typing = typing && RunTypedLine(client, QString::fromLocal8Bit(typed.left(end)), raw);
        }
        if (n <= 0) typing = false;
        if (!typing) {
            input.setEnabled(false);
            client.disconnect();
        }
    });

    QElapsedTimer clock;
    clock.start();
    int received = 0;
    while (client.isConnected() && (count <= 0 || received < count)) {
        const qint64 left = seconds > 0 ? qint64(seconds * 1000) - clock.elapsed() : 1000;
        if (left <= 0) break;
        const auto payload = client.readBlock(int(std::min<qint64>(left, 1000)));
        if (!payload) continue;
        ++received;
        Print(QStringLiteral("%1.%2 %3")
                  .arg(clock.elapsed() / 1000)
                  .arg(clock.elapsed() % 1000, 3, 10, QLatin1Char('0'))
                  .arg(rmsim::DescribePayload(*payload, raw)));
    }
    if (!client.isConnected() && !(interactive && !typing)) {
        Print(QStringLiteral("KR closed the connection"));
    }
    return 0;
}
