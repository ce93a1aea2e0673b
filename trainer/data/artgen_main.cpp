// trainer_artgen OUTDIR: writes the trainer's run-time pictures into OUTDIR (the staged Img
// folder). Run by the build.
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

#include "trainer/data/artwork/artwork.h"
#include "trainer/data/artwork/artwork_icons.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: trainer_artgen OUTDIR\n"
            "Draws the trainer's console pictures into OUTDIR/Photo/ and the menu highlight\n"
            "pictures into OUTDIR/ (Windows bitmaps). Needs no display.\n"
            "trainer_artgen --icons OUTDIR draws the programs' icons into OUTDIR/hicolor/.\n");
        return 0;
    }
    const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: trainer_artgen OUTDIR (see --help)\n");
        return 2;
    }
    // Text is drawn through the GUI module, which needs a platform; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString error;
    if (icons ? !artwork::WriteIcons(QString::fromLocal8Bit(argv[2]), &error)
              : !artwork::WriteAll(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "trainer_artgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
