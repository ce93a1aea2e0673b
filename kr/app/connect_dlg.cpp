/*
 * Builds the start-up dialog that asks for the listening port and checks the entry. The host name
 * is read once in the constructor and kept in an edit that stays hidden; the port edit starts from
 * port_, and setPort changes both together. OK goes through accept, which closes the dialog only
 * for a whole number in kMinPort..kMaxPort and otherwise warns through the MessageSink and stays
 * open; Cancel rejects at once.
 */
#include "kr/app/connect_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kr/app/app_icon.h"
#include "kr/app/message_sink.h"

namespace kr {

QString LocalHostName() {
    const QString name = QHostInfo::localHostName();
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

CConnectDlg::CConnectDlg(MessageSink& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), host_(LocalHostName()) {
    setObjectName(QStringLiteral("CConnectDlg"));
    setWindowTitle(QStringLiteral("Enter connection attributes"));
    setWindowIcon(MakeProgramIcon());

    auto* hostLabel = new QLabel(QStringLiteral("Enter Your IP or host name:"), this);
    hostLabel->setObjectName(QStringLiteral("host_label"));
    hostEdit_ = new QLineEdit(host_, this);
    hostEdit_->setObjectName(QStringLiteral("host"));
    hostLabel->hide();
    hostEdit_->hide();

    portEdit_ = new QLineEdit(QString::number(port_), this);
    portEdit_->setObjectName(QStringLiteral("port"));
    // Eleven characters hold any 32-bit integer with its sign, so out-of-range numbers still reach
    // the range check.
    portEdit_->setMaxLength(11);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CConnectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(hostLabel, hostEdit_);
    form->addRow(QStringLiteral("Enter port number to listen:"), portEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CConnectDlg::setPort(int port) {
    port_ = port;
    portEdit_->setText(QString::number(port));
}

void CConnectDlg::accept() {
    bool ok = false;
    // The text is trimmed first, so " 2050 " is taken as 2050; an empty or non-numeric text leaves
    // ok false.
    const int port = portEdit_->text().trimmed().toInt(&ok);
    if (!ok || port < kMinPort || port > kMaxPort) {
        messages_.warn(this, QStringLiteral("Enter port number to listen: please enter an integer "
                                            "between %1 and %2 (the SYS channel uses the next "
                                            "port).")
                                 .arg(kMinPort)
                                 .arg(kMaxPort));
        portEdit_->setFocus();
        portEdit_->selectAll();
        return;
    }
    // port_ changes only here and in setPort, so a rejected entry keeps the earlier port.
    port_ = port;
    QDialog::accept();
}

}  // namespace kr
