// trainer: the КР-1 engineering console trainer.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <cstdio>
#include <cstring>

#include "trainer/app.h"

namespace {

const QCommandLineOption kWorkdir(QStringLiteral("workdir"),
                                  QStringLiteral("Change to <dir> before starting."),
                                  QStringLiteral("dir"));

void describe(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("trainer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KR1_VERSION));
    parser.setApplicationDescription(QStringLiteral(
        "Console trainer of the КР-1 computer. Run it from its working folder (bin/ of the\n"
        "staged tree), whose siblings Img, help, Print, ReadWrite and Recycling hold its data."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kWorkdir);
}

// --help and --version answer without a display.
bool onlyAsksForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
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
        parser.process(app);  // prints the text and ends the program
        return 0;
    }
    QApplication app(argc, argv);
    describe(parser);
    parser.process(app);

    if (parser.isSet(kWorkdir) && !QDir::setCurrent(parser.value(kWorkdir))) {
        std::fprintf(stderr, "trainer: cannot change to working folder %s\n",
                     qPrintable(parser.value(kWorkdir)));
        return 1;
    }

    trainer::Console console;
    trainer::CreateWindows(console);
    const int status = app.exec();
    trainer::DestroyWindows();
    return status;
}
