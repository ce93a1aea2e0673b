// A stand-in for the console window's lamp field: 36 real picture controls named lamp0 to
// lamp35 that load the staged lamp pictures, behind the ConsoleView interface. Used by the
// window tests and the lamp benchmark, so picture loading is real and counted.
#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "trainer/console/console.h"
#include "trainer/console/console_state.h"
#include "trainer/ui/widgets.h"

namespace trainer::test {

class LampPanel : public QWidget, public ConsoleView {
public:
    LampPanel() {
        setObjectName(QStringLiteral("LampPanel"));
        resize(280, 200);
        for (int i = 0; i < kLamps; ++i) {
            const int row = i < kRegisterLamps ? i / 8 : i - kRegisterLamps;
            const int left = i < kRegisterLamps ? 79 + 20 * (i % 8) : 243;
            static constexpr int kTops[] = {38, 80, 120, 160};
            lamps_[i] = new PictureControl(this, QStringLiteral("lamp%1").arg(i),
                                           QRect(left, kTops[row], 17, 17));
        }
    }

    // What the console window's start-up does: every lamp shows "lamp_A.bmp".
    void resetPictures() {
        for (PictureControl* lamp : lamps_) lamp->loadPicture(kPhotoDir + "lamp_A.bmp");
    }

    void loadPicture(std::string_view control, const QString& path) override {
        ++loads;
        lamp(std::stoi(std::string(control.substr(4))))->loadPicture(path);
    }
    void setControlVisible(std::string_view, bool) override {}
    void setLampTimerInterval(int ms) override { interval = ms; }

    PictureControl* lamp(int i) const { return lamps_.at(i); }

    long loads = 0;
    int interval = kNormalBlinkMs;

private:
    std::array<PictureControl*, kLamps> lamps_{};
};

}  // namespace trainer::test
