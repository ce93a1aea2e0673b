// rm-sim: a command-line RM workstation for operators and tests.
//   rm-sim [--rm N] [--keep-going] [--seconds S] [--count N] [--raw] [--quiet]
//          [--interactive] HOST:PORT [--settings K=V ...] [--command NAME K=V ...] ...
//   rm-sim --sys HOST:PORT
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <cstdio>

#include "rm/codogram_args.h"
#include "rm/decoder.h"
#include "rm/rm_client.h"
#include "rm/rm_connection.h"

namespace {

// After this long without a block a registered rm-sim says why that may be.
constexpr qint64 kSilenceNoteMs = 2000;

// Flushes after every line, so each line reaches a pipe or file at once instead of when the stdio
// buffer fills.
void Print(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Returns the status so that callers can write "return Fail(...)". The default is 1, and main
// passes 2 for mistakes in the arguments.
int Fail(const QString& message, int status = 1) {
    std::fprintf(stderr, "rm-sim: %s\n", qPrintable(message));
    return status;
}

// One codogram to send, as typed: "settings K=V ..." or "command NAME K=V ...".
struct Action {
    bool settings = false;
    QString name;  // command name
    QStringList keyValues;
};

// Takes every "--settings K=V ..." and "--command NAME K=V ..." out of the arguments, in the
// order given; the words that follow such an option and contain '=' are its keys.
QList<Action> TakeActions(QStringList& args) {
    QList<Action> actions;
    for (qsizetype i = 1; i < args.size();) {
        QString arg = args[i];
        const bool settings = arg == u"--settings" || arg.startsWith(u"--settings=");
        const bool command = arg == u"--command" || arg.startsWith(u"--command=");
        if (!settings && !command) {
            ++i;
            continue;
        }
        args.removeAt(i);
        Action action;
        action.settings = settings;
        QStringList words;
        if (arg.contains(u'=')) words << arg.mid(arg.indexOf(u'=') + 1);
        // The word after a bare --command is its name even though it has no '='. It is not taken
        // when it starts with '-' or when the name came as --command=NAME.
        if (command && words.isEmpty() && i < args.size() && !args[i].startsWith(u'-')) {
            words << args.takeAt(i);
        }
        // Collection stops at the first word without '=', such as HOST:PORT, or at the next
        // option.
        while (i < args.size() && args[i].contains(u'=') && !args[i].startsWith(u'-')) {
            words << args.takeAt(i);
        }
        // For --command=NAME the text after '=' becomes the name, and every later word a key.
        if (command && !words.isEmpty()) action.name = words.takeFirst();
        action.keyValues = words;
        actions << action;
    }
    return actions;
}

// Builds codograms from actions. A command without "mode=" carries the mode of the last
// settings built, as an RM's commands carry its current mode (a command's mode bits set the
// session's mode in KR).
class Builder {
public:
    // The same Builder serves the command-line actions and the interactive lines, so a typed
    // command inherits the mode of the last settings, whether given on the command line or typed.
    // build decides success by whether *error is empty afterwards, so each caller passes a fresh
    // string.
    std::optional<kr::Codogram> build(const Action& action, QString* error) {
        QStringList words = action.keyValues;
        if (action.settings) {
            const kr::Codogram c = rm::BuildSettings(words, error);
            if (!error->isEmpty()) return std::nullopt;
            // Each settings starts again from mode=0. If it carries several mode= words, the last
            // one wins. After any settings mode_ is non-empty, so every later command without its
            // own mode= gets one.
            mode_ = QStringLiteral("mode=0");
            for (const QString& word : words) {
                if (word.startsWith(u"mode=")) mode_ = word;
            }
            return c;
        }
        if (action.name.isEmpty()) {
            *error = QStringLiteral("a command needs a name; see rm-sim --help");
            return std::nullopt;
        }
        const bool hasMode = std::any_of(words.begin(), words.end(),
                                         [](const QString& w) { return w.startsWith(u"mode="); });
        // Before any settings mode_ is empty, and the command is built with only the keys typed.
        if (!hasMode && !mode_.isEmpty()) words << mode_;
        const kr::Codogram c = rm::BuildCommand(action.name, words, error);
        if (!error->isEmpty()) {
            *error = action.name + QStringLiteral(": ") + *error;
            return std::nullopt;
        }
        return c;
    }

private:
    QString mode_;  // "mode=N" of the last settings, empty before any
};

// A command prints as "sent NAME as codogram ...", and a settings codogram prints as "sent
// codogram ...".
QString SentLine(const Action& action, const kr::Codogram& c, bool raw) {
    const QString what = rm::DescribeCodogram(c, raw);
    return action.settings ? QStringLiteral("sent ") + what
                           : QStringLiteral("sent %1 as %2").arg(action.name, what);
}

// One line typed in interactive mode: "settings K=V ...", "command NAME K=V ...",
// "keep-going" or "quit". Returns false for "quit".
bool RunTypedLine(rm::RmClient& client, Builder& builder, const QString& line, bool raw) {
    // Words are split on spaces with empty parts skipped, so a blank line does nothing. Errors go
    // to stderr but the function still returns true, so one bad line does not end the session.
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return true;
    const QString verb = words.takeFirst();
    if (verb == u"quit") return false;
    if (verb == u"keep-going") {
        client.sendKeepGoing();
        Print(QStringLiteral("sent \"Oh, keep going!\""));
        return true;
    }
    if (verb != u"settings" && verb != u"command") {
        Fail(QStringLiteral("type settings K=V ..., command NAME K=V ..., keep-going or quit"));
        return true;
    }
    Action action;
    action.settings = verb == u"settings";
    // "command" with no further word leaves the name empty, and build reports that a command needs
    // a name.
    if (!action.settings && !words.isEmpty()) action.name = words.takeFirst();
    action.keyValues = words;
    QString error;
    const auto c = builder.build(action, &error);
    if (!c) {
        Fail(error);
        return true;
    }
    client.sendCodogram(*c);
    Print(SentLine(action, *c, raw));
    return true;
}

int AskSys(const QString& host, quint16 port) {
    QString error;
    // The SYS query waits up to 5000 ms. A failure exits with status 1.
    const auto answer = rm::QuerySys(host, port, 5000, &error);
    if (!answer) return Fail(error);
    Print(rm::DescribeSysAnswer(*answer));
    return 0;
}

// Built at run time because it includes the help lines produced by the settings and command
// builders.
QString Description() {
    return QStringLiteral(
               "A command-line RM workstation for KR. Connects to KR's RM port, prints the "
               "hello, registers as an RM, sends codograms and prints every block it receives, "
               "decoded, with the seconds since the start in front.\n\n"
               "Codograms are sent in the order given, after the hello:\n"
               "  --settings K=V ...        a settings codogram\n"
               "  --command NAME K=V ...    a command codogram\n"
               "Every codogram also takes wWcC=0|1 to set one raw bit (word W 0-3, character "
               "C 0-23). A command without mode= carries the mode of the last --settings.\n\n"
               "Settings keys:\n  ") +
           rm::SettingsHelp().join(QStringLiteral("\n  ")) +
           QStringLiteral("\n\nCommands (az in degrees, d in distance units 0-1638.2):\n  ") +
           rm::CommandHelp().join(QStringLiteral("\n  ")) +
           QStringLiteral(
               "\nAny command also takes mode= and confirm=1 (also confirm the target being "
               "composed).\n\nExamples:\n"
               "  rm-sim --rm 1 127.0.0.1:2049 --settings mode=1 c=3 \\\n"
               "      --command zone-start az=350 d=100 --command zone-end az=10 d=200\n"
               "  rm-sim --sys 127.0.0.1:2050");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rm-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QStringList args = QCoreApplication::arguments();
    // Actions are removed before parser.process, which exits on --help, --version or an unknown
    // option. The settings and command options are registered below only so that they appear in
    // --help.
    const QList<Action> actions = TakeActions(args);

    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("HOST:PORT of KR's RM port (or of its SYS "
                                                "port with --sys); a bare PORT means 127.0.0.1."));
    parser.addOptions({
        {QStringLiteral("sys"), QStringLiteral("Ask the SYS port which RMs are connected.")},
        {QStringLiteral("rm"), QStringLiteral("Register as RM N (1-5)."), QStringLiteral("N")},
        {QStringLiteral("settings"), QStringLiteral("Send a settings codogram (see above)."),
         QStringLiteral("K=V ...")},
        {QStringLiteral("command"), QStringLiteral("Send a command codogram (see above)."),
         QStringLiteral("NAME K=V ...")},
        {QStringLiteral("keep-going"), QStringLiteral("Send \"Oh, keep going!\".")},
        {QStringLiteral("seconds"),
         QStringLiteral("Print received blocks for S seconds (default: until KR closes)."),
         QStringLiteral("S")},
        {QStringLiteral("count"), QStringLiteral("Stop after N received blocks."),
         QStringLiteral("N")},
        {QStringLiteral("raw"), QStringLiteral("Also print the raw bits of every codogram.")},
        {QStringLiteral("quiet"),
         QStringLiteral("Do not print the texts and markers that KR repeats on every tick.")},
        {QStringLiteral("interactive"),
         QStringLiteral("Read lines from standard input while receiving: settings K=V ..., "
                        "command NAME K=V ..., keep-going, quit.")},
    });
    parser.process(args);

    const QStringList positional = parser.positionalArguments();
    QString host;
    quint16 port = 0;
    // ParseKrAddress fills host and port from the one positional word, and an address that does
    // not parse exits with status 2.
    if (positional.size() != 1 || !rm::ParseKrAddress(positional.first(), host, port)) {
        return Fail(QStringLiteral("expected one HOST:PORT; try 'rm-sim --help'"), 2);
    }
    // With --sys, no RM connection is made and the built actions are never sent.
    if (parser.isSet(QStringLiteral("sys"))) return AskSys(host, port);

    // Build everything first, so that a typing error sends nothing.
    Builder builder;
    QList<std::pair<Action, kr::Codogram>> codograms;
    for (const Action& action : actions) {
        QString error;
        const auto c = builder.build(action, &error);
        if (!c) {
            // The error from a command already starts with its name, giving "--command zone-start:
            // ...". A command without a name gets no prefix, because its message already points to
            // --help.
            const QString option = action.settings         ? QStringLiteral("--settings: ")
                                   : action.name.isEmpty() ? QString()
                                                           : QStringLiteral("--command ");
            return Fail(option + error, 2);
        }
        codograms.append({action, *c});
    }
    int rm = -1;
    if (parser.isSet(QStringLiteral("rm"))) {
        bool ok = false;
        rm = parser.value(QStringLiteral("rm")).toInt(&ok);
        // Any single digit 0-9 is accepted here. The line printed after sending the hello tells
        // the operator that a number outside 1-5 leaves the connection unregistered.
        if (!ok || rm < 0 || rm > 9) return Fail(QStringLiteral("--rm takes one digit"), 2);
    }
    const bool raw = parser.isSet(QStringLiteral("raw"));
    const bool quiet = parser.isSet(QStringLiteral("quiet"));
    // An absent option gives an empty string, so seconds and count become 0, which means no limit.
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
    const int count = parser.value(QStringLiteral("count")).toInt();

    rm::RmClient client;
    QString error;
    // KR's hello must be the first block. A failure the client recorded takes precedence over the
    // timeout message, which hints at the SYS port.
    if (!client.connectTo(host, port, rm::kConnectTimeoutMs, &error)) return Fail(error);
    const auto hello = client.readBlock(rm::kHelloTimeoutMs);
    if (!hello) {
        return Fail(!client.failure().isEmpty()
                        ? client.failure()
                        : QStringLiteral("%1 sent no KR hello within %2 s (KR's SYS port is the "
                                         "RM port + 1)")
                              .arg(rm::KrAddressText(host, port))
                              .arg(rm::kHelloTimeoutMs / 1000));
    }
    if (!rm::HelloAnswer(*hello, 0)) return Fail(rm::NotKrHelloText(rm::KrAddressText(host, port), *hello));
    Print(QStringLiteral("hello: ") + rm::DescribePayload(*hello, raw));

    // Without --rm, no hello is sent and the connection stays unregistered. In that case noted
    // starts true, so the silence note is never printed.
    if (rm >= 0) {
        client.sendHello(rm);
        Print(QStringLiteral("sent hello as RM %1 (no answer comes; if the number is in use "
                             "or not 1-5, this connection stays unregistered and silent)")
                  .arg(rm));
    }
    // Codograms go out in the order they were given, after the RM hello and before any keep-going.
    for (const auto& [action, c] : codograms) {
        client.sendCodogram(c);
        Print(SentLine(action, c, raw));
    }
    if (parser.isSet(QStringLiteral("keep-going"))) client.sendKeepGoing();

    const bool interactive = parser.isSet(QStringLiteral("interactive"));
    // typing stays true while typed input is live. Each activation reads up to 4096 bytes and
    // keeps a partial line in typed until its newline arrives.
    bool typing = interactive;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(typing);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) typed.append(buffer, n);
        for (qsizetype end; (end = typed.indexOf('\n')) >= 0; typed.remove(0, end + 1)) {
            // Once a line returns false (quit), the && skips RunTypedLine, so the remaining lines
            // in the buffer are dropped but still removed.
            typing = typing &&
                     RunTypedLine(client, builder, QString::fromLocal8Bit(typed.left(end)), raw);
        }
        // A read result of 0 or less, at end of input or on a read error, also ends typing.
        if (n <= 0) typing = false;
        // Ending the input disconnects the client, which ends the receive loop below.
        if (!typing) {
            input.setEnabled(false);
            client.disconnect();
        }
    });

    QElapsedTimer clock;
    clock.start();
    rm::BlockPrinter printer(raw);
    // Prefixes seconds.milliseconds since the start, e.g. 2345 ms elapsed gives "2.345".
    const auto stamped = [&clock](const QString& line) {
        Print(QStringLiteral("%1.%2 %3")
                  .arg(clock.elapsed() / 1000)
                  .arg(clock.elapsed() % 1000, 3, 10, QLatin1Char('0'))
                  .arg(line));
    };
    int received = 0;
    bool noted = rm < 0;
    while (client.isConnected() && (count <= 0 || received < count)) {
        // Printed at most once, only when registered, after 2 s with no block received.
        if (!noted && received == 0 && clock.elapsed() >= kSilenceNoteMs) {
            noted = true;
            Print(
                QStringLiteral("note: nothing received yet; KR sends nothing to an RM whose "
                               "mode is not set (send --settings mode=0, 1, 3 or 4) and "
                               "nothing to a connection left unregistered"));
        }
        // Without --seconds, each wait is 500 ms, so the loop keeps checking the connection, the
        // count and the note. With --seconds 2.5 and 2300 ms elapsed, left is 200, and the read
        // waits 200 ms.
        const qint64 left = seconds > 0 ? qint64(seconds * 1000) - clock.elapsed() : 1000;
        if (left <= 0) break;
        const auto payload = client.readBlock(int(std::min<qint64>(left, 500)));
        // A wait that ends without a block just goes round the loop again.
        if (!payload) continue;
        // The count includes blocks that --quiet hides.
        ++received;
        if (quiet && rm::IsRepeatedEveryTick(*payload)) continue;
        // take returns the lines for one payload, which may be none. After the loop, flush returns
        // any lines the printer still has.
        for (const QString& line : printer.take(*payload)) stamped(line);
    }
    for (const QString& line : printer.flush()) stamped(line);
    // A failure the client recorded gives exit status 1, even after blocks were received.
    if (!client.failure().isEmpty()) return Fail(client.failure());
    // When the operator ended an interactive session by quit or end of input, rm-sim closed the
    // connection itself, so the KR message is not printed. A loop ended by the time or count limit
    // still returns 0.
    if (!client.isConnected() && !(interactive && !typing)) {
        Print(QStringLiteral("KR closed the connection"));
    }
    return 0;
}
