/*
 * Shows a TargetForm in spin boxes, a check box and a combo box, and reads it back with form().
 * The constructor fills the widgets from `initial` and, when editing, locks the number and the
 * mark. form() then collects the widget values in TargetForm's field order, rounding level, course
 * and speed down to steps of 10. Accept and Cancel close the dialog through QDialog's accept and
 * reject.
 */
#include "rm/scope/target_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace rm {
namespace {

// Makes a named spin box that starts at 0 when it steps by more than 1 and at 1 otherwise, so
// number and kind code (step 1) start at 1, while level, course and speed (step 10) start at 0.
QSpinBox* Spin(const char* name, int max, int step, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(step > 1 ? 0 : 1, max);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

}  // namespace

TargetDialog::TargetDialog(const TargetForm& initial, bool editing, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("target_dialog"));
    setWindowTitle(editing ? tr("Edit target %1").arg(initial.number) : tr("New target"));
    auto* form = new QFormLayout(this);
    number_ = Spin("number", 15, 1, initial.number, this);
    // When editing, the number and mark stay visible but cannot be changed.
    number_->setEnabled(!editing);
    marked_ = new QCheckBox(this);
    marked_->setObjectName(QStringLiteral("marked"));
    marked_->setChecked(initial.marked);
    marked_->setEnabled(!editing);
    level_ = Spin("level", 300, 10, initial.level, this);
    course_ = Spin("course", 360, 10, initial.course, this);
    course_->setSuffix(QStringLiteral("°"));
    speed_ = Spin("speed", 2000, 10, initial.speed, this);
    speedClass_ = new QComboBox(this);
    speedClass_->setObjectName(QStringLiteral("speed_class"));
    speedClass_->addItem(QStringLiteral("1.6"), 1);
    speedClass_->addItem(QStringLiteral("3.2"), 2);
    speedClass_->addItem(QStringLiteral("6.4"), 3);
    // An out-of-range class is clamped before it picks an index: for example 5 becomes 3, which is
    // index 2 ("6.4"); the item data 1 to 3 is what form() returns.
    speedClass_->setCurrentIndex(std::clamp(initial.speedClass, 1, 3) - 1);
    kindCode_ = Spin("kind_code", 7, 1, initial.kindCode, this);
    form->addRow(tr("Number"), number_);
    form->addRow(tr("Marked"), marked_);
    form->addRow(tr("Level"), level_);
    form->addRow(tr("Course"), course_);
    form->addRow(tr("Speed (units per 1000 s)"), speed_);
    form->addRow(tr("Speed class"), speedClass_);
    form->addRow(tr("Kind code"), kindCode_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setText(editing ? tr("Change") : tr("Confirm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

TargetForm TargetDialog::form() const {
    // KR takes level, course and speed in steps of 10.
    const auto tens = [](const QSpinBox* spin) { return spin->value() / 10 * 10; };
    return {number_->value(), marked_->isChecked(), tens(level_),           tens(course_),
            tens(speed_),     speedClass_->currentData().toInt(), kindCode_->value()};
}

}  // namespace rm
