// The dialog rm-scope shows when started without an address: KR's host, its RM port and the
// RM number 1-5 to register as. Main thread only.
#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace rm {

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    ConnectDialog(const QString& host, int port, int rm, QWidget* parent = nullptr);

    QString host() const;
    quint16 port() const;
    int rm() const;

private:
    QLineEdit* host_;
    QSpinBox* port_;
    QSpinBox* rm_;
};

}  // namespace rm
