/*
 * Builds the About box: the program icon at 48 pixels beside a version line, above a lone OK
 * button that accepts the dialog. The text label is named "version" so it can be found by name.
 */
#include "kr/app/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kr/app/app_icon.h"

namespace kr {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About KR"));
    setWindowIcon(MakeProgramIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(MakeProgramIcon().pixmap(48, 48));
    auto* text = new QLabel(
        QStringLiteral("KR Version %1\nServer for the RM workstations").arg(KR1_VERSION), this);
    text->setObjectName(QStringLiteral("version"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Taken after both layouts are in place, so the fixed size fits the icon, text and button.
    setFixedSize(sizeHint());
}

}  // namespace kr
