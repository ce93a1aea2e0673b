// The help window HELP_Message_form and the hidden message window MesForm.
// (Placeholder until the help windows land.)
#pragma once

#include "trainer/ui/widgets.h"

namespace trainer {

class THELP_Message_form : public Form {
    Q_OBJECT
public:
    THELP_Message_form();
    // Hides the check menus and shows the instruction file in the help window.
    void ShowHelp(const QString& fileName);
};

class TMesForm : public Form {
    Q_OBJECT
public:
    TMesForm();
};

}  // namespace trainer
