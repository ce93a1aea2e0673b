// trainer: the КР-1 engineering console trainer.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

#include "trainer/app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trainer"));
    QApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Console trainer of the КР-1 computer. Run it from its working folder (bin/ of the\n"
        "staged tree), whose siblings Img, help, Print, ReadWrite and Recycling hold its data."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption workdir(QStringLiteral("workdir"),
                                     QStringLiteral("Change to <dir> before starting."),
                                     QStringLiteral("dir"));
    parser.addOption(workdir);
    parser.process(app);

    if (parser.isSet(workdir) && !QDir::setCurrent(parser.value(workdir))) {
        std::fprintf(stderr, "trainer: cannot change to working folder %s\n",
                     qPrintable(parser.value(workdir)));
        return 1;
    }

    trainer::Console console;
    trainer::CreateWindows(console);
    const int status = app.exec();
    trainer::DestroyWindows();
    return status;
}
