#include "trainer/windows/print_form.h"

namespace trainer {

TPrint_form::TPrint_form() : Form(QStringLiteral("Print_form"), {545, 760}, Qt::black, true) {}

void TPrint_form::raisePaper(int) {}
void TPrint_form::showEndControls() {}
void TPrint_form::StartPrint(bool) {}

}  // namespace trainer
