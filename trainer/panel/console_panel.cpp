/*
 * Implements every console control handler over a Console: each handler opens a Watched guard,
 * changes ConsoleState, then loads the matching picture through the view. KeyMouseDown dispatches
 * by indexing kKeyDown with the Key value, so that table's order must follow the enum's order. The
 * pictures of pressed and latched controls depend on PanelLit, which is set when the P shelf is
 * switched on. Calls into the check programs go through the one static table returned by
 * panelCalls(). PanelCallsOverride replaces that table for the lifetime of a scope.
 */
#include "trainer/panel/console_panel.h"

#include "trainer/checks/checks.h"

namespace trainer {
namespace {

// Marks at compile time which of the bit switches use the dark picture family. The listed bits are
// dark and all others stay false: for example, bits 0 and 1 are dark, bits 2 to 4 are light and
// bit 5 is dark again.
constexpr std::array<bool, kBitSwitches> kDarkBits = [] {
    std::array<bool, kBitSwitches> dark{};
    for (int bit : {0, 1, 5, 6, 7, 11, 12, 16, 20, 21, 22, 26, 27, 28}) dark[bit] = true;
    return dark;
}();

// Builds N names from a prefix and consecutive numbers: numberedNames<4>("or_adress_", 1) gives
// or_adress_1 to or_adress_4.
template <std::size_t N>
std::array<std::string, N> numberedNames(const char* prefix, int first) {
    std::array<std::string, N> names;
    for (std::size_t i = 0; i < N; ++i) names[i] = prefix + std::to_string(first + int(i));
    return names;
}

// Tells the observer, if any, that an action on `control` starts and, when the handler is
// left (normally or by an error), that it is done.
class Watched {
public:
    // The observer sees the state before the handler changes it. The destructor reports it after
    // the changes, and it also runs while an exception from a picture load unwinds the handler.
    Watched(Console& c, std::string_view control) : c_(c), control_(control) {
        if (c_.observer) c_.observer->actionStarting(control_, c_.state);
    }
    ~Watched() {
        if (c_.observer) c_.observer->actionDone(control_, c_.state);
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    Console& c_;
    // Only a view of the caller's string, so the name must outlive the handler. Every caller here
    // passes a static name or a literal.
    std::string_view control_;
};

void show(Console& c, std::string_view control, const char* file) {
    c.view->loadPicture(control, PhotoPath(file));
}

// For kNuFamily and kOstFamily both branches give the same file.
const char* pressedPicture(const PictureFamily& family, const ConsoleState& s) {
    return s.PanelLit ? family.pressed : family.pressedOff;
}

const KeySpec& layout(Key key) {
    return kKeys[static_cast<std::size_t>(key)];
}

void showPressed(Console& c, Key key) {
    show(c, layout(key).name, pressedPicture(*layout(key).family, c.state));
}

void trMouseDown(Console& c) {
    c.state.TrPressed = 1;
    showPressed(c, Key::tr);
}

// The flag and picture change whatever the power state; the transfer into the check programs
// happens only while the P shelf is on.
void zap_orMouseDown(Console& c) {
    c.state.ZapOrPressed = 1;
    showPressed(c, Key::zap_or);
    if (c.state.PShelfOn) panelCalls().transferOr(c);
}

void zap_sspMouseDown(Console& c) {
    c.state.ZapSspPressed = 1;
    showPressed(c, Key::zap_ssp);
    CopySwitchesToVr(c.state);  // whether or not the power is on
}

// Clears the other three key latches and loads the reset pattern. It leaves step mode with
// StepEnable set, the same end state that ОСТ and the АВТОМ switch produce.
void nuMouseDown(Console& c) {
    ConsoleState& s = c.state;
    s.NuPressed = 1;
    s.TrPressed = s.ZapOrPressed = s.ZapSspPressed = 0;
    showPressed(c, Key::nu);
    LoadResetPattern(s);
    s.StepMode = 0;
    s.StepEnable = 1;
}

// ПУСК: accepted only with the P shelf on and the console idle or stepping; with ПОУ off it
// only restores the normal blink.
void startMouseDown(Console& c) {
    // The pressed picture shows even when the press is then refused.
    ConsoleState& s = c.state;
    showPressed(c, Key::start);
    // These two blocks return before SetNormalBlink; a press with ПОУ at ОТКЛ still gets past them
    // and restores the blink.
    if (StartBlocked(StartBlock::PowerOff, s) || StartBlocked(StartBlock::RunGoing, s)) return;
    SetNormalBlink(c);
    if (StartBlocked(StartBlock::PouOff, s)) return;
    const int recognised = panelCalls().recognize(c);
    if (c.observer) c.observer->recognised(recognised);
    // Starts a free run of 1000 ticks from tick 0. Because RunLength then differs from RunTick,
    // later presses are refused as RunGoing until the run ends.
    if (recognised == 0 && s.AutomOn == 1) {
        s.RunLength = 1000;  // free run with random patterns
        s.RunTick = 0;
    }
    // With АВТОМ off, a recognised row or existing step mode (re)enters stepping. With recognised
    // 0, AutomOn 0 and StepMode 0, only NuPressed is cleared.
    if (s.AutomOn == 0 && (recognised != 0 || s.StepMode)) {
        s.StepMode = 1;
        s.StepEnable = 1;
    }
    // Reached only when the press got past all three blocks.
    s.NuPressed = 0;
}

void stopMouseDown(Console& c) {
    showPressed(c, Key::stop);
    FreezeRun(c.state);
    c.state.StepMode = 0;
    c.state.StepEnable = 1;
}

// Indexed by Key, so the order must stay tr, zap_or, zap_ssp, nu, start, stop.
constexpr std::array<void (*)(Console&), kKeys.size()> kKeyDown{
    trMouseDown, zap_orMouseDown, zap_sspMouseDown, nuMouseDown, startMouseDown, stopMouseDown};

const ShelfSpec& layout(Shelf shelf) {
    return kShelves[static_cast<std::size_t>(shelf)];
}

}  // namespace

// RunGoing example: after the P shelf is switched on, both values are -1, so no run is going.
// After a free run starts, the values are 1000 against 0, which blocks the press unless StepMode
// is set.
bool StartBlocked(StartBlock block, const ConsoleState& s) {
    switch (block) {
        case StartBlock::PowerOff:
            return !s.PShelfOn;
        case StartBlock::RunGoing:
            return s.RunLength != s.RunTick && !s.StepMode;
        case StartBlock::PouOff:
            return !s.PouOn;
    }
    // Reached only for a value outside the enum.
    return false;
}

QString PhotoPath(const char* file) {
    return kPhotoDir + QLatin1String(file);
}

// No range check: bit must be 0 to kBitSwitches - 1.
bool IsDarkBit(int bit) {
    return kDarkBits[bit];
}

const PictureFamily& BitSwitchFamily(int bit) {
    return IsDarkBit(bit) ? kDarkFamily : kLightFamily;
}

const std::string& BitSwitchName(int bit) {
    // Built once on the first call; the returned references stay valid for the whole program,
    // which Watched relies on.
    static const auto names = numberedNames<kBitSwitches>("b", 0);
    return names[bit];
}

const std::string& AddressSwitchName(int index) {
    static const auto names = numberedNames<kAddressSwitches>("or_adress_", 1);
    return names[index];
}

const std::string& LampName(int lamp) {
    static const auto names = numberedNames<kLamps>("lamp", 0);
    return names[lamp];
}

PanelCalls& panelCalls() {
    // Holds the real functions until an override assigns over it; returning a reference lets the
    // override replace it in place.
    static PanelCalls calls{&RunRecognizers, &TransferOrRegister};
    return calls;
}

// Saves whatever table is current, an earlier override included, so nested overrides restore in
// reverse order of creation.
PanelCallsOverride::PanelCallsOverride(PanelCalls calls) : saved_(panelCalls()) {
    panelCalls() = calls;
}

PanelCallsOverride::~PanelCallsOverride() {
    panelCalls() = saved_;
}

void InitConsole(Console& c) {
    // The state is initialised before any picture loads, so a failed load leaves the state fully
    // initialised but later controls unpainted.
    InitConsoleState(c.state);
    for (const ShelfSpec& shelf : kShelves) c.view->setControlVisible(shelf.indicator, false);
    for (int bit = 0; bit < kBitSwitches; ++bit) {
        show(c, BitSwitchName(bit), BitSwitchFamily(bit).base);
    }
    for (Key key : {Key::start, Key::stop, Key::tr, Key::zap_or, Key::zap_ssp}) {
        show(c, layout(key).name, layout(key).family->base);
    }
    for (ModeSwitch m : {ModeSwitch::accident, ModeSwitch::autom, ModeSwitch::chis_zap,
                         ModeSwitch::chis_scht, ModeSwitch::by_kommand}) {
        const ModeSwitchSpec& mode = kModeSwitches[static_cast<std::size_t>(m)];
        show(c, mode.name, mode.family->base);
    }
    for (int i = 0; i < kAddressSwitches; ++i) show(c, AddressSwitchName(i), kLightFamily.base);
    show(c, "pou_otkl", "pou_otkl_up.bmp");
    show(c, "tumbler", kSelector[0].picture);
    show(c, layout(Key::nu).name, layout(Key::nu).family->base);
    for (int lamp = 0; lamp < kLamps; ++lamp) show(c, LampName(lamp), "lamp_A.bmp");
}

const char* LatchedPicture(const PictureFamily& family, bool latched, const ConsoleState& s) {
    return latched ? pressedPicture(family, s) : family.base;
}

void BitSwitchClick(Console& c, int bit) {
    const Watched watched(c, BitSwitchName(bit));
    // The picture follows the line's value after the toggle and the PanelLit value at the time of
    // the click.
    Line& line = c.state.SwitchRegister[bit];
    ToggleBit(line);
    show(c, BitSwitchName(bit),
         LatchedPicture(BitSwitchFamily(bit), LineValue(line) != 0, c.state));
}

void AddressSwitchClick(Console& c, int index) {
    const Watched watched(c, AddressSwitchName(index));
    Line& line = c.state.AddressSwitches[index];
    ToggleBit(line);
    show(c, AddressSwitchName(index), LatchedPicture(kLightFamily, LineValue(line) != 0, c.state));
}

void ModeSwitchClick(Console& c, ModeSwitch which) {
    const ModeSwitchSpec& mode = kModeSwitches[static_cast<std::size_t>(which)];
    const Watched watched(c, mode.name);
    // The pointer to member picks this switch's own state field from the table.
    uint8_t& flag = c.state.*mode.flag;
    ToggleFlag(flag);
    show(c, mode.name, LatchedPicture(*mode.family, flag == 1, c.state));
    // Toggling АВТОМ either way leaves step mode.
    if (which == ModeSwitch::autom) {
        c.state.StepMode = 0;
        c.state.StepEnable = 1;
    }
}

void KeyMouseDown(Console& c, Key key) {
    const Watched watched(c, layout(key).name);
    kKeyDown[static_cast<std::size_t>(key)](c);
}

void KeyMouseUp(Console& c, Key key) {
    // Only the picture changes: there is no Watched guard and no state change on release.
    show(c, layout(key).name, layout(key).family->base);
}

void poyClick(Console& c) {
    const Watched watched(c, "poy");
    c.state.PouOn = 1;
    show(c, "pou_otkl", "pou_otkl_up.bmp");
}

void otklClick(Console& c) {
    const Watched watched(c, "otkl");
    c.state.PouOn = 0;
    show(c, "pou_otkl", "pou_otkl_off.bmp");
}

void SelectorClick(Console& c, int position) {
    const Watched watched(c, kSelector[position].area);
    // position indexes kSelector unchecked, so it must be 0 to 4.
    c.state.SelectorPosition = position;
    show(c, "tumbler", kSelector[position].picture);
}

void ShelfOnClick(Console& c, Shelf shelf) {
    const ShelfSpec& s = layout(shelf);
    const Watched watched(c, s.onArea);
    // Only the P shelf touches the state; the other shelves change just their picture and
    // indicator.
    if (shelf == Shelf::p) c.state.PShelfOn = 1;
    show(c, s.picture, s.onFile);
    c.view->setControlVisible(s.indicator, true);
    if (shelf != Shelf::p) return;
    LoadResetPattern(c.state);
    c.state.RunLength = -1;  // a run in progress ends
    c.state.RunTick = -1;
    // Set last, so pressed pictures from now on use the lit variant.
    c.state.PanelLit = 1;
}

void ShelfOffClick(Console& c, Shelf shelf) {
    const ShelfSpec& s = layout(shelf);
    const Watched watched(c, s.offArea);
    // Cleared before the picture load, so a failing load still leaves the power off, while the
    // reset and redraw below are then skipped.
    if (shelf == Shelf::p) c.state.PShelfOn = 0;
    show(c, s.picture, s.offFile);
    c.view->setControlVisible(s.indicator, false);
    if (shelf != Shelf::p) return;
    PowerOffReset(c.state);
    c.state.RedrawAllLamps = 1;
}

}  // namespace trainer
