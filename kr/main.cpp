// KR: the server for the RM workstations, with its dialogs or, on --headless, without.
//   kr [--headless] [--port P] [--workdir DIR] [--listen ADDRESS]... [--allow NETWORKS]...
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstring>
#include <memory>

#include "kr/app/kr_app.h"
#include "kr/server/command_line.h"
#include "kr/server/headless.h"

namespace {

// The dialogs need a GUI application; headless runs and --help or --version need no display.
bool NeedsWindows(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        for (const char* plain : {"--headless", "--help", "-h", "--help-all", "--version", "-v"}) {
            if (std::strcmp(argv[i], plain) == 0) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app =
        NeedsWindows(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));
    int status = 0;
    QString reason;
    const std::optional<kr::KrCommandLine> line =
        kr::ParseKrCommandLine(kr::KrProgram::Windowed, &status, &reason);
    // Started from the menu, no terminal shows stderr: the reason is shown in a window too.
    if (!line && !reason.isEmpty() && ::isatty(STDIN_FILENO) == 0 && ::isatty(STDERR_FILENO) == 0 &&
        qobject_cast<QApplication*>(app.get())) {
        QMessageBox::critical(nullptr, QStringLiteral("kr"), reason);
    }
    if (!line) return status;
    if (line->headless) return kr::RunHeadless(quint16(line->port), line->server);
    // With dialogs: a port given on the command line skips the connection dialog.
    return kr::RunWindowed(line->portGiven ? std::optional<int>(line->port) : std::nullopt,
                           line->server);
}
