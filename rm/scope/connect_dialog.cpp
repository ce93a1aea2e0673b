/*
 * Builds a form of host, port and RM number seeded from the caller's values, which the caller
 * reads back through host(), port() and rm() once exec() returns Accepted.
 */
#include "rm/scope/connect_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace rm {

ConnectDialog::ConnectDialog(const QString& host, int port, int rm, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("connect_dialog"));
    setWindowTitle(tr("Connect to KR"));
    auto* form = new QFormLayout(this);
    host_ = new QLineEdit(host, this);
    host_->setObjectName(QStringLiteral("host"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("port"));
    port_->setRange(1, 65534);  // KR's SYS channel takes the next port
    port_->setValue(port);
    rm_ = new QSpinBox(this);
    rm_->setObjectName(QStringLiteral("rm"));
    rm_->setRange(1, 5);
    rm_->setValue(rm);
    form->addRow(tr("Host"), host_);
    form->addRow(tr("RM port"), port_);
    form->addRow(tr("RM number"), rm_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Connect"));
    // Connect closes the dialog only when the host, stripped of spaces, is not empty; otherwise
    // the click does nothing and the dialog stays open, so an accepted dialog never gives an empty
    // host().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!host_->text().trimmed().isEmpty()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString ConnectDialog::host() const {
    return host_->text().trimmed();
}

quint16 ConnectDialog::port() const {
    // The spin box's range of 1 to 65534 keeps the value inside quint16, so the cast loses
    // nothing.
    return quint16(port_->value());
}

int ConnectDialog::rm() const {
    return rm_->value();
}

}  // namespace rm
