// The print window Print_form: a printer slot (Print_panel) in a pale green frame (PanelGray)
// with a sheet of paper (Print_memo) that rises out of the slot by 6 pixels on every tick of a
// running check. StartPrint lays it out and loads the test pattern "..\Print\64.txt" (printing)
// or an empty sheet (paper feed); when the run ends the lamp engine shows the end message and
// the UP/DOWN buttons, which move the paper by 5 pixels per click and every 30 ms while held.
// The frame drags the window; the close picture hides it. UI thread only.
#pragma once

#include <QPoint>
#include <QPushButton>
#include <QTimer>

#include "trainer/console/console.h"
#include "trainer/ui/drag_anchor.h"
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

    // Pixels the paper moves per click or per Timer1 tick while a button is held.
    static constexpr int kPaperClickPx = 5;
    static constexpr int kTimerMs = 30;

    bool upHeld() const { return UpHeld_; }
    bool downHeld() const { return DownHeld_; }
    QPoint dragAnchor() const { return DragAnchor_.point(); }

protected:
    // Timer1 runs while the window is shown: the buttons it serves can only be held then.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    // PanelGray's geometry; the UP/DOWN buttons keep to its bottom-left corner.
    void placeFrame(const QRect& geometry);
    void movePaper(int dy);

    // The window's event handlers: the paper buttons (a click moves the paper one step,
    // holding one lets Timer1 move it), the frame's drag and the close picture.
    void printUPClick();
    void printDOWNClick();
    void printUPMouseDown(QPoint);
    void printUPMouseUp(QPoint);
    void printDOWNMouseDown(QPoint);
    void printDOWNMouseUp(QPoint);
    void PanelGrayMouseDown(QPoint cursor);
    void PanelGrayMouseMove(QPoint cursor);
    void PanelGrayMouseUp(QPoint);
    void Timer1Timer();
    void Image1Click();

    Panel* PanelGray_ = nullptr;
    QLabel* End_Printing_ = nullptr;
    PictureControl* Image1_ = nullptr;
    QPushButton* printUP_ = nullptr;
    QPushButton* printDOWN_ = nullptr;
    Panel* Print_panel_ = nullptr;
    TextArea* Print_memo_ = nullptr;
    QTimer* Timer1_ = nullptr;
    DragAnchor DragAnchor_;
    bool UpHeld_ = false;
    bool DownHeld_ = false;
};

}  // namespace trainer
