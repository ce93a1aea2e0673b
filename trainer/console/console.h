// The console as the shared operations see it: the state plus the two windows they drive.
// The console window implements ConsoleView (pictures of its controls, the lamp timer); the
// print window implements PrintView. Tests pass recording fakes. UI thread only.
#pragma once

#include <QString>
#include <string_view>

#include "trainer/console/console_state.h"

namespace trainer {

class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    // Loads a picture file into the named control (b17, lamp35, tumbler, Image6, ...).
    // Throws common::FileError when the file cannot be opened; the control keeps its picture.
    virtual void loadPicture(std::string_view control, const QString& path) = 0;
    // Shows or hides a control (the shelf indicators).
    virtual void setControlVisible(std::string_view control, bool visible) = 0;
    virtual void setLampTimerInterval(int ms) = 0;
};

// The print window as the lamp engine and the printer checks use it.
class PrintView {
public:
    virtual ~PrintView() = default;
    virtual bool isPrintVisible() const = 0;
    // Print_memo's top decreases by `pixels` (the paper rises).
    virtual void raisePaper(int pixels) = 0;
    // End of a run with the window open: End_Printing visible, repaint, printUP and
    // printDOWN visible.
    virtual void showEndControls() = 0;
    // Lays the window out, loads (withText) or empties the paper and shows it. Throws
    // common::FileError when "..\Print\64.txt" cannot be read in printing mode.
    virtual void StartPrint(bool withText) = 0;
};

// Told of every action on the console: before the handler's work and after it (also when the
// handler ended early on an error), with the control's name (b17, nu, start, p_tumb_on, ...).
// Must be cheap and must not throw: it runs inside every click.
class ConsoleObserver {
public:
    virtual ~ConsoleObserver() = default;
    virtual void actionStarting(std::string_view control, const ConsoleState& s) noexcept = 0;
    virtual void actionDone(std::string_view control, const ConsoleState& s) noexcept = 0;
    // ПУСК ran the recognisers and they returned `recognised` (R).
    virtual void recognised(int recognised) noexcept = 0;
};

struct Console {
    ConsoleState state;
    ConsoleView* view = nullptr;
    PrintView* print = nullptr;
    ConsoleObserver* observer = nullptr;  // none unless an exercise watches the console
};

// Lamp timer intervals.
inline constexpr int kNormalBlinkMs = 100;
inline constexpr int kFastBlinkMs = 50;

// FastBlink := 1 and the lamp timer at 50 ms.
void SetFastBlink(Console& c);
// FastBlink := 0 and the lamp timer at 100 ms.
void SetNormalBlink(Console& c);

// Picture folder of the console controls.
inline const QString kPhotoDir = QStringLiteral("../Img/Photo/");

}  // namespace trainer
