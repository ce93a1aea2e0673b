/*
 * Builds the 917 x 377 sky-blue form titled "Main module", holds the console by reference and sets
 * itself as the console's view; its overridden view operations do nothing.
 */
#include "trainer/console/main_form.h"

namespace trainer {

TMain_form::TMain_form(Console& console)
    : Form(QStringLiteral("Main_form"), {917, 377}, QColor(135, 206, 235), false), console_(console) {
    setWindowTitle(QStringLiteral("Main module"));
    console_.view = this;
}

void TMain_form::loadPicture(std::string_view, const QString&) {}
void TMain_form::setControlVisible(std::string_view, bool) {}
void TMain_form::setLampTimerInterval(int) {}
void TMain_form::CloseCheckWindows() {}

}  // namespace trainer
