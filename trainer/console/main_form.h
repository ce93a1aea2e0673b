// The console window Main_form: the panel with every switch, key, lamp, legend and power
// shelf. (Placeholder until the console window lands.)
#pragma once

#include <QHash>

#include "trainer/console/console.h"
#include "trainer/ui/widgets.h"

namespace trainer {

class TMain_form : public Form, public ConsoleView {
    Q_OBJECT
public:
    explicit TMain_form(Console& console);

    void loadPicture(std::string_view control, const QString& path) override;
    void setControlVisible(std::string_view control, bool visible) override;
    void setLampTimerInterval(int ms) override;

    // Hides the check-selection windows in their closing order.
    void CloseCheckWindows();

private:
    Console& console_;
};

}  // namespace trainer
