/*
 * Keeps the scope's memory between runs in one QSettings store, which Store builds afresh for each
 * call. The last connection comes back only when its host, port and RM number all pass a range
 * check, so a missing or damaged entry yields no connection at all. The look is read key by key,
 * each with a default equal to ScopeLook's own starting value.
 */
#include "rm/scope/scope_settings.h"

#include <QSettings>

namespace rm {
namespace {

// Every function opens its own store under the same organisation and application names, so reads
// and writes from separate calls land in the same place.
QSettings Store() {
    return QSettings(QStringLiteral("kr1"), QStringLiteral("rm-scope"));
}

}  // namespace

std::optional<LastConnection> ReadLastConnection() {
    const QSettings s = Store();
    const QString host = s.value(QStringLiteral("kr/host")).toString();
    const int port = s.value(QStringLiteral("kr/port")).toInt();
    const int rm = s.value(QStringLiteral("kr/rm")).toInt();
    // Missing keys read as an empty host and a zero port and RM, which all fail here. A port above
    // 65534 or an RM outside 1 to 5 also gives nothing, so a stored 70000 never reaches the
    // quint16 cast.
    if (host.isEmpty() || port < 1 || port > 65534 || rm < 1 || rm > 5) return std::nullopt;
    return LastConnection{host, quint16(port), rm};
}

void WriteLastConnection(const LastConnection& last) {
    QSettings s = Store();
    s.setValue(QStringLiteral("kr/host"), last.host);
    s.setValue(QStringLiteral("kr/port"), last.port);
    s.setValue(QStringLiteral("kr/rm"), last.rm);
}

ScopeLook ReadScopeLook() {
    const QSettings s = Store();
    ScopeLook look;
    look.geometry = s.value(QStringLiteral("window/geometry")).toByteArray();
    look.state = s.value(QStringLiteral("window/state")).toByteArray();
    // A range of 0, stored or defaulted, stands for none remembered; ScopeView::setRange ignores
    // values at or below zero.
    look.range = s.value(QStringLiteral("view/range"), 0.0).toDouble();
    look.centreX = s.value(QStringLiteral("view/centre_x"), 0.0).toDouble();
    look.centreY = s.value(QStringLiteral("view/centre_y"), 0.0).toDouble();
    look.night = s.value(QStringLiteral("view/night"), false).toBool();
    look.trailSeconds = s.value(QStringLiteral("view/trail_seconds"), 60).toInt();
    look.dataBlocks = s.value(QStringLiteral("view/data_blocks"), true).toBool();
    return look;
}

void WriteScopeLook(const ScopeLook& look) {
    QSettings s = Store();
    s.setValue(QStringLiteral("window/geometry"), look.geometry);
    s.setValue(QStringLiteral("window/state"), look.state);
    s.setValue(QStringLiteral("view/range"), look.range);
    s.setValue(QStringLiteral("view/centre_x"), look.centreX);
    s.setValue(QStringLiteral("view/centre_y"), look.centreY);
    s.setValue(QStringLiteral("view/night"), look.night);
    s.setValue(QStringLiteral("view/trail_seconds"), look.trailSeconds);
    s.setValue(QStringLiteral("view/data_blocks"), look.dataBlocks);
}

}  // namespace rm
