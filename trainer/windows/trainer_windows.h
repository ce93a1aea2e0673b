// The trainer's fifteen windows, reachable by name for the life of the program (start_up.h
// creates them). Only pointers: a window that needs another one's own calls includes that
// window's header. UI thread only.
#pragma once

#include <array>

#include <QString>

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

// The eleven check-selection windows by name, in creation order.
struct CheckMenuSlot {
    CheckMenuForm* TrainerWindows::*slot;
    const char* name;
};
inline constexpr CheckMenuSlot kCheckMenuSlots[] = {
    {&TrainerWindows::Help_main, "Help_main"},
    {&TrainerWindows::UAS_CHECK, "UAS_CHECK"},
    {&TrainerWindows::AZPU_CHECK_FORM, "AZPU_CHECK_FORM"},
    {&TrainerWindows::USDK_form, "USDK_form"},
    {&TrainerWindows::Memory_write_form, "Memory_write_form"},
    {&TrainerWindows::memory_read_form, "memory_read_form"},
    {&TrainerWindows::by_test_check_form, "by_test_check_form"},
    {&TrainerWindows::CHECK_RM_FORM, "CHECK_RM_FORM"},
    {&TrainerWindows::UOI_CHECK_form, "UOI_CHECK_form"},
    {&TrainerWindows::uuv_check_form, "uuv_check_form"},
    {&TrainerWindows::usdk_check_form, "usdk_check_form"},
};

// The program's windows (all null before CreateWindows and after DestroyWindows).
TrainerWindows& Windows();

}  // namespace trainer
