// trainer_artgen OUTDIR: writes the trainer's run-time pictures into OUTDIR (the staged Img
// folder). Run by the build.
#include <QGuiApplication>
#include <cstdio>

#include "trainer/data/artwork/artwork.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: trainer_artgen OUTDIR\n");
        return 2;
    }
    QString error;
    if (!artwork::writeAll(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "trainer_artgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
