// The small form that composes or edits a target: number 1-15, marked, level and course,
// speed, speed class and kind code. Editing keeps the number and the mark (KR cannot change
// them). Main thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace rm {

struct TargetForm {
    int number = 1;
    bool marked = false;
    int level = 0;       // 0-300, steps of 10
    int course = 0;      // 0-360, steps of 10
    int speed = 0;       // 0-2000, steps of 10
    int speedClass = 1;  // 1, 2, 3: 1.6, 3.2, 6.4
    int kindCode = 1;    // 1-7
};

class TargetDialog : public QDialog {
    Q_OBJECT
public:
    // `editing`: the number and the mark are shown but fixed.
    TargetDialog(const TargetForm& initial, bool editing, QWidget* parent = nullptr);
    TargetForm form() const;

private:
    QSpinBox* number_;
    QCheckBox* marked_;
    QSpinBox* level_;
    QSpinBox* course_;
    QSpinBox* speed_;
    QComboBox* speedClass_;
    QSpinBox* kindCode_;
};

}  // namespace rm
