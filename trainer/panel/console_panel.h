// What every control of the console window does: a plain function per handler over
// Console&, changing ConsoleState first and then loading the picture that shows the new
// state through ConsoleView. A picture that fails to load throws common::FileError and ends
// the handler there: the steps before stay done, the later ones are skipped. The console
// window routes its mouse events here; tests call these with a fake view. UI thread only.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>

#include "trainer/console/console.h"

namespace trainer {

// One picture per state of a key or switch; file names in kPhotoDir.
struct PictureFamily {
    const char* base;
    const char* pressed;     // pressed or latched while PanelLit is set
    const char* pressedOff;  // pressed or latched while PanelLit is clear
    bool darkFace;           // captions on it are white (black on a light face)
};

inline constexpr PictureFamily kDarkFamily{"autom_base.bmp", "autom_base_pressed.bmp",
                                           "autom_base_pressed_off.bmp", true};
inline constexpr PictureFamily kLightFamily{"or_adress_base.bmp", "or_adress_base_pressed.bmp",
                                            "or_adress_base_pressed_off.bmp", false};
// НУ and ОСТ have a single pressed picture.
inline constexpr PictureFamily kNuFamily{"nu_base.bmp", "nu_base_pressed.bmp",
                                         "nu_base_pressed.bmp", true};
inline constexpr PictureFamily kOstFamily{"ost_base.bmp", "ost_base_pressed.bmp",
                                          "ost_base_pressed.bmp", true};

// "../Img/Photo/" + file.
QString PhotoPath(const char* file);

inline constexpr int kBitSwitches = 32;
inline constexpr int kAddressSwitches = 4;

// Bit switches alternate dark and light group by group, like the field marks above them.
bool IsDarkBit(int bit);
const PictureFamily& BitSwitchFamily(int bit);
// Control names: "b17", "or_adress_1".."or_adress_4", "lamp35".
const std::string& BitSwitchName(int bit);
const std::string& AddressSwitchName(int index);
const std::string& LampName(int lamp);

// Latching mode switches, in the order of this table.
enum class ModeSwitch { autom, accident, chis_zap, chis_scht, by_kommand };
struct ModeSwitchSpec {
    const char* name;
    uint8_t ConsoleState::*flag;
    const PictureFamily* family;
};
inline constexpr std::array<ModeSwitchSpec, 5> kModeSwitches{{
    {"autom", &ConsoleState::AutomOn, &kDarkFamily},
    {"accident", &ConsoleState::AccidentOn, &kDarkFamily},
    {"chis_zap", &ConsoleState::ChisZapOn, &kLightFamily},
    {"chis_scht", &ConsoleState::ChisSchtOn, &kLightFamily},
    {"by_kommand", &ConsoleState::ByKommandOn, &kLightFamily},
}};

// Momentary keys: pressed picture on mouse-down, then the key's work; base picture on up.
enum class Key { tr, zap_or, zap_ssp, nu, start, stop };
struct KeySpec {
    const char* name;
    const PictureFamily* family;
};
inline constexpr std::array<KeySpec, 6> kKeys{{
    {"tr", &kDarkFamily},
    {"zap_or", &kDarkFamily},
    {"zap_ssp", &kDarkFamily},
    {"nu", &kNuFamily},
    {"start", &kLightFamily},
    {"stop", &kOstFamily},
}};

// The lamp-row selector: click area and tumbler picture for positions 0 to 4.
struct SelectorSpec {
    const char* area;
    const char* picture;
};
inline constexpr std::array<SelectorSpec, 5> kSelector{{
    {"otkl_tumbler_area", "tumbler_off.bmp"},
    {"or_tumbler_area", "tumbler_or.bmp"},
    {"vr_tumbler_area", "tumbler_vr.bmp"},
    {"rr_tumbler_area", "tumbler_rr.bmp"},
    {"right_tumbler_area", "tumbler_right_pos.bmp"},
}};

// The four power shelves. Only P touches the console state.
enum class Shelf { dzu, zu_1, zu_2, p };
struct ShelfSpec {
    const char* picture;  // the shelf photograph control
    const char* offFile;
    const char* onFile;
    const char* indicator;
    const char* onArea;
    const char* offArea;
};
inline constexpr std::array<ShelfSpec, 4> kShelves{{
    {"Image3", "Shelf_dzu_small.bmp", "Shelf_dzu_small_on.bmp", "imdzu_tumb", "dzu_tumb_on",
     "dzu_tumb_off"},
    {"Image4", "Shelf_zu_1_small.bmp", "Shelf_zu_1_small_on.bmp", "imzu_1_tumb", "zu_1_tumb_on",
     "zu_1_tumb_off"},
    {"Image5", "Shelf_zu_2_small.bmp", "Shelf_zu_2_small_on.bmp", "imzu_2_tumb", "zu_2_tumb_on",
     "zu_2_tumb_off"},
    {"Image6", "Shelf_p_small.bmp", "Shelf_p_small_on.bmp", "imp_tumb", "p_tumb_on", "p_tumb_off"},
}};

// The calls the keys make into the check programs. Tests replace them to control what the
// recognisers return; PanelCallsOverride restores the real ones when it goes.
struct PanelCalls {
    int (*recognize)(Console&);  // the 28-row recognition sweep; 1 when a row started a run
    void (*transferOr)(Console&);
};
PanelCalls& panelCalls();
class PanelCallsOverride {
public:
    explicit PanelCallsOverride(PanelCalls calls);
    ~PanelCallsOverride();
    PanelCallsOverride(const PanelCallsOverride&) = delete;
    PanelCallsOverride& operator=(const PanelCallsOverride&) = delete;

private:
    PanelCalls saved_;
};

// Start-up of the console: InitConsoleState, the four shelf indicators hidden, and the
// resting picture of every switch, key, tumbler and lamp (in that loading order).
void InitConsole(Console& c);

// What keeps ПУСК from reaching the recognisers, in the order the press meets them: the P
// shelf off, a run going (not stepping), ПОУ at ОТКЛ (the press then only restores the normal
// blink).
enum class StartBlock { PowerOff, RunGoing, PouOff };
inline constexpr StartBlock kStartBlocks[] = {StartBlock::PowerOff, StartBlock::RunGoing,
                                              StartBlock::PouOff};
bool StartBlocked(StartBlock block, const ConsoleState& s);

// The picture of a latched control: base for 0, else pressed or pressed-off by PanelLit.
const char* LatchedPicture(const PictureFamily& family, bool latched, const ConsoleState& s);

void BitSwitchClick(Console& c, int bit);
void AddressSwitchClick(Console& c, int index);  // 0..3 = or_adress_1..or_adress_4
void ModeSwitchClick(Console& c, ModeSwitch which);
void KeyMouseDown(Console& c, Key key);
void KeyMouseUp(Console& c, Key key);
void poyClick(Console& c);
void otklClick(Console& c);
void SelectorClick(Console& c, int position);
void ShelfOnClick(Console& c, Shelf shelf);
void ShelfOffClick(Console& c, Shelf shelf);

}  // namespace trainer
