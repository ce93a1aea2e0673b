/*
 * Keeps one RmConnection reopening: each closed() computes a pause from the failure count and
 * starts the single-shot retry timer, which calls attempt(). A registration resets the count, and
 * close() stops everything, so no further signal arrives to reschedule.
 */
#include "rm/rm_link.h"

namespace rm {

RmLink::RmLink(QObject* parent) : QObject(parent) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &RmLink::attempt);
    connect(&connection_, &RmConnection::helloSent, this, [this] {
        setStatus(tr("registering as RM %1 at %2").arg(rm_).arg(connection_.peer()));
        Q_EMIT helloSent();
    });
    connect(&connection_, &RmConnection::registered, this, [this] {
        // Only a registered connection ends a failure run; connects that fail later in the
        // handshake keep counting.
        failures_ = 0;
        setStatus(tr("connected to %1 as RM %2").arg(connection_.peer()).arg(rm_));
        Q_EMIT registered();
    });
    connect(&connection_, &RmConnection::payloadReceived, this, &RmLink::payloadReceived);
    connect(&connection_, &RmConnection::closed, this, &RmLink::onClosed);
}

void RmLink::open(const QString& host, quint16 port, int rm) {
    host_ = host;
    port_ = port;
    rm_ = rm;
    failures_ = 0;
    open_ = true;
    attempt();
}

void RmLink::retryNow() {
    // A retry is skipped while an attempt is in flight or after close().
    if (open_ && retry_.isActive()) attempt();
}

void RmLink::close() {
    open_ = false;
    retry_.stop();
    // RmConnection::close() emits no closed(), so onClosed() does not schedule another attempt.
    connection_.close();
    setStatus(tr("not connected"));
}

void RmLink::attempt() {
    retry_.stop();
    setStatus(tr("connecting to %1").arg(KrAddressText(host_, port_)));
    connection_.open(host_, port_, rm_);
}

void RmLink::onClosed(const QString& reason) {
    const bool refused = connection_.lastCause() == RmConnection::Cause::Refused;
    // Post-increment: the first failure passes 0 and waits 500 ms; the next one passes 1 and waits
    // 1000 ms.
    pauseMs_ = ReconnectPauseMs(failures_++, refused);
    setStatus(refused ? tr("%1; next attempt in %2 s").arg(reason).arg(pauseMs_ / 1000.0)
                      : tr("not connected: %1; next attempt in %2 s").arg(reason).arg(pauseMs_ / 1000.0));
    retry_.start(pauseMs_);
    Q_EMIT lost(reason);
}

void RmLink::setStatus(const QString& status) {
    // Repeated texts are dropped, so statusChanged() fires only on a real change.
    if (status == status_) return;
    status_ = status;
    Q_EMIT statusChanged(status_);
}

}  // namespace rm
