// CheckMenuForm: the eleven check-selection windows, one class configured by name.
// (Placeholder until the check menus land.)
#pragma once

#include "trainer/ui/widgets.h"

namespace trainer {

class CheckMenuForm : public Form {
    Q_OBJECT
public:
    explicit CheckMenuForm(const QString& name);
    // Places the window beside Main_form, shows it and enables it.
    void ShowMenu();
};

}  // namespace trainer
