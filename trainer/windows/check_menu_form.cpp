#include "trainer/windows/check_menu_form.h"

namespace trainer {

CheckMenuForm::CheckMenuForm(const QString& name) : Form(name, {300, 200}, Qt::red, true) {}

void CheckMenuForm::ShowMenu() { show(); }

}  // namespace trainer
