// The help window HELP_Message_form, which shows the instruction file of a check in a large
// read-only text area (opening it hides every check-selection window), and the message
// window MesForm, a small animated marker that start-up creates hidden. UI thread only.
#pragma once

#include <QPoint>
#include <QTimer>

#include "trainer/ui/drag_anchor.h"
#include "trainer/ui/widgets.h"

namespace trainer {

class THELP_Message_form : public Form {
    Q_OBJECT
public:
    THELP_Message_form();

    // Hides the check menus, moves the window to its place and shows the file's text
    // (Windows-1251; CR LF, a lone CR or a lone LF ends a line). Throws common::FileError
    // when the file cannot be read: the menus are then hidden and the window moved, but its
    // text and its visibility are as they were.
    void ShowHelp(const QString& fileName);

    static constexpr QPoint kPlace{250, 400};
    // The cursor's screen position at the last drag step; (-1, -1) when no drag is going on.
    trainer::DragAnchor DragAnchor;

private:
    void Image1Click();

    TextArea* Memo1_;
};

class TMesForm : public Form {
    Q_OBJECT
public:
    TMesForm();

    // One step of the ring animation (Timer1, every 100 ms for the life of the program).
    void Timer1Timer();

    int RingRadius = 0;
    int MirrorRadius = 0;
    bool RingShrinking = false;
    QTimer* Timer1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureControl* Image1_;
};

}  // namespace trainer
