// kr-server: KR without any window, for servers and the service; it links no GUI library.
//   kr-server [--port P] [--workdir DIR] [--listen ADDRESS]... [--allow NETWORKS]...
#include <QCoreApplication>

#include "kr/server/command_line.h"
#include "kr/server/headless.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));
    int status = 0;
    const std::optional<kr::KrCommandLine> line =
        kr::ParseKrCommandLine(kr::KrProgram::Server, &status);
    if (!line) return status;
    return kr::RunHeadless(quint16(line->port), line->server);
}
