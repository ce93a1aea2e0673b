/*
 * Computes lamp levels as text from the registers and run patterns, without pictures. Idle, the
 * selected register shows at three times its value; during a run the patterns are redrawn on some
 * ticks, their codes turned into blinking levels, parity codes derived per row of eight, and
 * everything darkened when the selector is off or the P shelf is down.
 */
#include "trainer/console/lamp_levels.h"

#include <string>

namespace trainer {
namespace {

constexpr const char* kCodeTexts[] = {"0", "1", "2", "3"};

bool SelectorDark(const ConsoleState& s) {
    return s.SelectorPosition == 0 || s.SelectorPosition == 4;
}

// The idle display of one register: three times each line's value, as decimal text.
void ShowRegister(ConsoleState& s, const Lines<kLamps>& reg) {
    // Example: a register line "1" shows "3"; a non-numeric line shows "0", since LineValue gives
    // 0.
    for (int j = 0; j < kRegisterLamps; ++j)
        s.LampLevels[j] = std::to_string(3 * LineValue(reg[j]));
}

// A null result keeps whatever an earlier pattern wrote on this tick.
void WriteBlinkLevel(Line& level, const Line& code, int t) {
    if (const char* written = BlinkLevel(code, t)) level = written;
}

// Selector 0 or 4 gives no pattern, so no parity codes are derived then.
Lines<kLamps>* SelectedRunPattern(ConsoleState& s) {
    switch (s.SelectorPosition) {
        case 1:
            return &s.OrRunPattern;
        case 2:
            return &s.VrRunPattern;
        case 3:
            return &s.RrRunPattern;
        default:
            return nullptr;
    }
}

}  // namespace

bool IsIdle(const ConsoleState& s) {
    return s.RunLength == -1 || s.RunTick == -1;
}

void RememberShownLevels(ConsoleState& s) {
    if (s.RedrawAllLamps) {
        // Marking every line "1" makes RenderLamps reload each lamp whose new level is not "1".
        for (int j = 0; j < kRegisterLamps; ++j) s.ShownLevels[j] = "1";
        s.RedrawAllLamps = 0;
        return;
    }
    for (int j = 0; j < kRegisterLamps; ++j) s.ShownLevels[j] = s.LampLevels[j];
}

void FillIdleLevels(ConsoleState& s) {
    s.RunLength = -1;
    s.RunTick = -1;
    // Darkening comes first so that with PanelLit the OR display still shows at selector 0 or 4;
    // at selector 2 or 3 their register then overwrites it.
    if (SelectorDark(s)) {
        for (int j = 0; j < kRegisterLamps; ++j) s.LampLevels[j] = "0";
    }
    if (s.SelectorPosition == 1 || s.PanelLit) ShowRegister(s, s.OrRegister);
    if (s.SelectorPosition == 2) ShowRegister(s, s.VrRegister);
    if (s.SelectorPosition == 3) ShowRegister(s, s.RrRegister);
}

bool RegeneratesAt(int t) {
    // Example: t = 18 and t = 20 redraw, t = 25 does not.
    const int slot = t % 10;
    return slot == 0 || slot == 8 || slot == 9;
}

void RegeneratePatterns(ConsoleState& s, Random& random) {
    Lines<kLamps>* patterns[] = {&s.OrRunPattern, &s.VrRunPattern, &s.RrRunPattern};
    for (Lines<kLamps>* pattern : patterns) {
        for (int j = 0; j < kRegisterLamps; ++j) (*pattern)[j] = "0";
    }
    for (int j = 0; j < kRegisterLamps; ++j) {
        for (Lines<kLamps>* pattern : patterns) {
            // The draw happens even when FastBlink discards it, so every call takes 96 draws in
            // the same order.
            const int n = random.below(4);
            if (n == 3 || !s.FastBlink) (*pattern)[j] = kCodeTexts[n];
        }
    }
}

const char* BlinkLevel(const Line& code, int t) {
    if (code == "0") return "0";
    if (code == "1") return "3";
    // Codes "2" and "3" light on alternate ticks: at t = 4 code "2" writes "2" and code "3" writes
    // nothing.
    if (code == "2") return t % 2 == 0 ? "2" : nullptr;
    if (code == "3") return t % 2 != 0 ? "2" : nullptr;
    return nullptr;
}

void ApplyBlinkCodes(ConsoleState& s, int lamp, int t) {
    Line& level = s.LampLevels[lamp];
    level = "0";
    // With PanelLit at selector 2, OR codes write first and VR codes then overwrite only where
    // they write.
    if (s.SelectorPosition == 1 || s.PanelLit) WriteBlinkLevel(level, s.OrRunPattern[lamp], t);
    if (s.SelectorPosition == 2) WriteBlinkLevel(level, s.VrRunPattern[lamp], t);
    if (s.SelectorPosition == 3) WriteBlinkLevel(level, s.RrRunPattern[lamp], t);
}

void UpdateParityCodes(ConsoleState& s) {
    Lines<kLamps>* pattern = SelectedRunPattern(s);
    if (!pattern) return;
    for (int r = 0; r < 4; ++r) {
        int lit = 0;
        int count[4] = {0, 0, 0, 0};
        for (int j = 8 * r; j < 8 * r + 8; ++j) {
            const Line& code = (*pattern)[j];
            if (code != "0") ++lit;
            for (int k = 1; k <= 3; ++k) {
                if (code == kCodeTexts[k]) ++count[k];
            }
        }
        // Example: codes 1,1,2,2,0,0,0,0 give four lit lines; 1 and 2 tie at two and "2" wins. A
        // dark row ties every count at zero and gets "3".
        if (lit % 2 != 0) continue;
        Line& parity = (*pattern)[kRegisterLamps + r];
        // Checked in rising order so that the last match, the higher code, wins a tie.
        for (int k = 1; k <= 3; ++k) {
            bool most = true;
            for (int other = 1; other <= 3; ++other) most = most && count[k] >= count[other];
            if (most) parity = kCodeTexts[k];
        }
    }
}

void DarkenIfOff(ConsoleState& s) {
    if (!SelectorDark(s) && s.PShelfOn) return;
    // Parity levels 32..35 go dark as well.
    for (Line& level : s.LampLevels) level = "0";
}

}  // namespace trainer
