// An RM's lasting link to KR, as rm-scope keeps it: one RmConnection that is opened again
// after every failure, with the pause of ReconnectPauseMs (a refused RM number is tried five
// times in the first 12 s, then every 30 s, or at once on request), and a status line for
// the operator that says where the link stands ("connecting to ...", "registering as RM n
// at ...", "connected to ... as RM n", "RM n is in use at ...; next attempt in 30 s").
// Main thread, event driven.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "rm/rm_connection.h"

namespace rm {

class RmLink : public QObject {
    Q_OBJECT
public:
    explicit RmLink(QObject* parent = nullptr);

    // Connects now and keeps reconnecting until close().
    void open(const QString& host, quint16 port, int rm);
    // The next attempt now instead of after its pause; nothing while connected.
    void retryNow();
    void close();

    RmConnection& connection() { return connection_; }
    const QString& status() const { return status_; }
    // Attempts in a row that did not reach a registered connection.
    int failures() const { return failures_; }
    // The pause before the attempt now waiting; 0 when none waits.
    int pendingPauseMs() const { return retry_.isActive() ? pauseMs_ : 0; }

Q_SIGNALS:
    // As RmConnection's: the settings go out on helloSent(), registered() confirms them.
    void helloSent();
    void registered();
    void payloadReceived(const QByteArray& payload);
    // The connection ended (what it showed is gone); the next attempt waits.
    void lost(const QString& reason);
    void statusChanged(const QString& status);

private:
    void attempt();
    void onClosed(const QString& reason);
    void setStatus(const QString& status);

    RmConnection connection_;
    QTimer retry_;
    QString host_;
    quint16 port_ = 0;
    int rm_ = 1;
    int failures_ = 0;
    int pauseMs_ = 0;
    bool open_ = false;
    QString status_;
};

}  // namespace rm
