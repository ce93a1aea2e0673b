// The print window Print_form: a printer slot with the paper sliding out.
// (Placeholder until the print window lands.)
#pragma once

#include "trainer/console/console.h"
#include "trainer/ui/widgets.h"

namespace trainer {

class TPrint_form : public Form, public PrintView {
    Q_OBJECT
public:
    TPrint_form();

    bool isPrintVisible() const override { return isVisible(); }
    void raisePaper(int pixels) override;
    void showEndControls() override;
    void StartPrint(bool withText) override;
};

}  // namespace trainer
