#include "trainer/windows/help_windows.h"

namespace trainer {

THELP_Message_form::THELP_Message_form()
    : Form(QStringLiteral("HELP_Message_form"), {727, 326}, QColor(0, 128, 0), false) {}

void THELP_Message_form::ShowHelp(const QString&) {}

TMesForm::TMesForm() : Form(QStringLiteral("MesForm"), {115, 206}, Qt::red, false) {}

}  // namespace trainer
