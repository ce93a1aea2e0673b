// What rm-scope remembers between runs (QSettings of organisation "kr1", application
// "rm-scope"): the last KR and RM it registered with, and the window's look (geometry, the
// panels, range, centre, palette, trail length, data blocks).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace rm {

struct ScopeLook {
    QByteArray geometry, state;  // QMainWindow::saveGeometry / saveState
    double range = 0;            // 0: none remembered
    double centreX = 0, centreY = 0;
    bool night = false;
    int trailSeconds = 60;
    bool dataBlocks = true;
};

struct LastConnection {
    QString host;
    quint16 port = 0;
    int rm = 1;
};

std::optional<LastConnection> ReadLastConnection();
void WriteLastConnection(const LastConnection& last);
ScopeLook ReadScopeLook();
void WriteScopeLook(const ScopeLook& look);

}  // namespace rm
