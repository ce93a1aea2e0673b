/*
 * Hands out the one TrainerWindows record, created on first call, and reads its check-selection
 * windows through the kCheckMenuSlots member-pointer table, either all in table order or by name.
 */
#include "trainer/windows/trainer_windows.h"


namespace trainer {

TrainerWindows& Windows() {
    static TrainerWindows windows;
    return windows;
}

std::array<CheckMenuForm*, 11> TrainerWindows::checkMenus() const {
    std::array<CheckMenuForm*, 11> menus{};
    for (std::size_t i = 0; i < menus.size(); ++i) menus[i] = this->*kCheckMenuSlots[i].slot;
    return menus;
}

CheckMenuForm* TrainerWindows::checkMenu(const QString& name) const {
    for (const CheckMenuSlot& menu : kCheckMenuSlots) {
        // The name must match exactly, case included.
        if (name == QLatin1String(menu.name)) return this->*menu.slot;
    }
    return nullptr;
}

}  // namespace trainer
