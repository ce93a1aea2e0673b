#include "trainer/console/lamp_engine.h"

#include <array>
#include <string>

#include "trainer/console/lamp_levels.h"
#include "trainer/console/random.h"

namespace trainer {
namespace {

const std::array<std::string, kLamps>& LampNames() {
    static const std::array<std::string, kLamps> names = [] {
        std::array<std::string, kLamps> result;
        for (int i = 0; i < kLamps; ++i) result[i] = "lamp" + std::to_string(i);
        return result;
    }();
    return names;
}

// Picture paths by level "0".."3": register lamps, then parity lamps.
const std::array<std::array<QString, 4>, 2>& PicturePaths() {
    static const std::array<std::array<QString, 4>, 2> paths = {{
        {kPhotoDir + "lamp_A.bmp", kPhotoDir + "lamp_A_soft_light.bmp",
         kPhotoDir + "lamp_A_middle_light.bmp", kPhotoDir + "lamp_A_sharp_light.bmp"},
        {kPhotoDir + "lamp_A.bmp", kPhotoDir + "lamp_A_soft_light_green.bmp",
         kPhotoDir + "lamp_A_middle_light_green.bmp", kPhotoDir + "lamp_A_sharp_light_green.bmp"},
    }};
    return paths;
}

// Loads the picture of `level` into a lamp; a parity lamp remembers the level it shows.
void LoadLamp(Console& c, int lamp, const Line& level) {
    const QString path = LampPicture(lamp, level);
    if (path.isEmpty()) return;  // "6", "9": no picture for that level
    if (c.view) c.view->loadPicture(LampNames()[lamp], path);
    if (lamp >= kRegisterLamps) c.state.ParityPictures[lamp - kRegisterLamps] = level;
}

// The parity lamps light at a random brightness while their code shows; the generator is
// reseeded from the clock first, so the run's later patterns no longer repeat between starts.
void LightParityLamps(ConsoleState& s, int t) {
    static constexpr const char* kLit[] = {"1", "2", "3"};
    Random& random = Random::instance();
    for (int j = kRegisterLamps; j < kLamps; ++j) {
        ApplyBlinkCodes(s, j, t);
        if (s.LampLevels[j] != "0") {
            random.reseedFromClock();
            s.LampLevels[j] = kLit[random.below(3)];
        }
    }
}

// RunTick := t + 1; at the run's length the run ends (and the print window, when open, shows
// its end controls). The open print window's paper rises on every advancing tick.
void AdvanceRun(Console& c, int t) {
    ConsoleState& s = c.state;
    s.RunTick = t + 1;
    // A run whose counter has already passed its length (a length stored below the counter
    // mid-run) ends too instead of counting on for ever.
    const bool ended = s.RunTick >= s.RunLength;
    if (ended) {
        s.RunTick = -1;
        s.RunLength = -1;
        s.PanelLit = 0;
        s.StepMode = 0;
        s.StepEnable = 1;
        if (c.print && c.print->isPrintVisible()) c.print->showEndControls();
    }
    if (c.print && c.print->isPrintVisible()) c.print->raisePaper(kPaperStepPx);
}

}  // namespace

QString LampPicture(int lamp, const Line& level) {
    if (level.size() != 1 || level[0] < '0' || level[0] > '3') return QString();
    return PicturePaths()[lamp >= kRegisterLamps ? 1 : 0][level[0] - '0'];
}

void ComputeLampLevels(Console& c) {
    ConsoleState& s = c.state;
    RememberShownLevels(s);
    if (IsIdle(s)) {
        FillIdleLevels(s);
        return;
    }
    if (!s.StepEnable) return;  // step mode waiting for ПУСК: the lamps hold still
    if (s.StepMode) s.StepEnable = 0;
    const int t = s.RunTick;
    if (RegeneratesAt(t)) RegeneratePatterns(s, Random::instance());
    for (int j = 0; j < kRegisterLamps; ++j) ApplyBlinkCodes(s, j, t);
    UpdateParityCodes(s);
    LightParityLamps(s, t);
    AdvanceRun(c, t);
}

void UpdateParityLamps(Console& c) {
    ConsoleState& s = c.state;
    if (s.RunLength != s.RunTick) return;
    const bool registerShown = s.SelectorPosition >= 1 && s.SelectorPosition <= 3 && s.PShelfOn;
    if (!registerShown) {
        for (int j = kRegisterLamps; j < kLamps; ++j) s.LampLevels[j] = "0";
        for (int j = kRegisterLamps; j < kLamps; ++j) LoadLamp(c, j, "0");
        return;
    }
    for (int r = 0; r < 4; ++r) {
        int lit = 0;
        for (int j = 8 * r; j < 8 * r + 8; ++j) lit += s.LampLevels[j] != "0" ? 1 : 0;
        Line& parity = s.LampLevels[kRegisterLamps + r];
        const char* wanted = lit % 2 == 0 ? "3" : "0";
        // A picture left over from a run (its level already "0") is repainted too.
        if (parity != wanted || s.ParityPictures[r] != wanted) {
            parity = wanted;
            LoadLamp(c, kRegisterLamps + r, parity);
        }
    }
}

void RenderLamps(Console& c) {
    const ConsoleState& s = c.state;
    for (int i = 0; i < kLamps; ++i) {
        if (s.ShownLevels[i] != s.LampLevels[i]) LoadLamp(c, i, s.LampLevels[i]);
    }
}

void LampsTick(Console& c) {
    ComputeLampLevels(c);
    UpdateParityLamps(c);
    DarkenIfOff(c.state);
    RenderLamps(c);
}

}  // namespace trainer
