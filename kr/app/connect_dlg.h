// CConnectDlg: "Enter connection attributes", asked at start-up for the port KR listens on.
// The host field stays hidden (KR always listens on every local address). Main thread only.
#pragma once

#include <QDialog>

class QLineEdit;

namespace kr {

class MessageSink;

inline constexpr int kDefaultPort = 2049;
// The SYS channel listens on the next port, so the RM port stops one short of the top.
inline constexpr int kMinPort = 1;
inline constexpr int kMaxPort = 65534;

class CConnectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConnectDlg(MessageSink& messages, QWidget* parent = nullptr);

    QString host() const { return host_; }
    int port() const { return port_; }
    void setPort(int port);

    // OK: takes the port from its edit; a value that is not a port shows a message and keeps
    // the dialog open.
    void accept() override;

private:
    MessageSink& messages_;
    QString host_;
    int port_ = kDefaultPort;
    QLineEdit* hostEdit_;
    QLineEdit* portEdit_;
};

// The computer's host name, or "localhost" when it cannot be read.
QString LocalHostName();

}  // namespace kr
