// Start-up of the trainer: the fifteen windows, created once in a fixed order (the console
// window first and shown, all others hidden) and reachable by name for the life of the
// program. UI thread only.
#pragma once

#include <array>

#include "trainer/console/console.h"

namespace trainer {

class TMain_form;
class TMesForm;
class CheckMenuForm;
class THELP_Message_form;
class TPrint_form;

struct TrainerWindows {
    TMain_form* Main_form = nullptr;
    TMesForm* MesForm = nullptr;
    CheckMenuForm* Help_main = nullptr;
    CheckMenuForm* UAS_CHECK = nullptr;
    CheckMenuForm* AZPU_CHECK_FORM = nullptr;
    CheckMenuForm* USDK_form = nullptr;
    CheckMenuForm* Memory_write_form = nullptr;
    CheckMenuForm* memory_read_form = nullptr;
    CheckMenuForm* by_test_check_form = nullptr;
    CheckMenuForm* CHECK_RM_FORM = nullptr;
    CheckMenuForm* UOI_CHECK_form = nullptr;
    CheckMenuForm* uuv_check_form = nullptr;
    CheckMenuForm* usdk_check_form = nullptr;
    THELP_Message_form* HELP_Message_form = nullptr;
    TPrint_form* Print_form = nullptr;

    // The eleven check-selection windows in creation order.
    std::array<CheckMenuForm*, 11> checkMenus() const;
    // A check-selection window by its name, or nullptr.
    CheckMenuForm* checkMenu(const QString& name) const;
};

// The program's windows (all null before CreateWindows and after DestroyWindows).
TrainerWindows& Windows();

// Creates the fifteen windows in order and shows Main_form (centred on the desktop).
void CreateWindows(Console& console);
// Destroys them (program end, or between tests).
void DestroyWindows();

}  // namespace trainer
