// Helpers for the KR application tests: a temporary working directory, file writing, and
// driving modal dialogs from a timer while they run.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kr::test {

// Makes a fresh temporary directory the working directory for the test's lifetime.
class TempWorkDir {
public:
    TempWorkDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~TempWorkDir() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Once a modal widget whose objectName is `name` is active, calls `act` with it (which must
// close it). Gives up after a few seconds, closing whatever is modal, so a test cannot hang.
inline void WhenModal(const QString& name, std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            if (modal) modal->close();
        }
    });
    timer->start(10);
}

// A port P with P and P + 1 both free at the moment of asking (-1 when none was found).
inline int FreePortPair() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::Any, 0) || probe.serverPort() >= 65534) continue;
        QTcpServer next;
        if (next.listen(QHostAddress::Any, quint16(probe.serverPort() + 1))) {
            return probe.serverPort();
        }
    }
    return -1;
}

}  // namespace kr::test
