// The settings (kind 1) and command (kind 2) codograms that RMs send: their fields decoded
// into plain values, and the same values written back into a record. The interpreter decodes
// with these; the answers of modes 3 and 4 and the command builder encode with them. Pure
// functions; safe from any thread.
#pragma once

#include <array>

#include "wire/codogram.h"

namespace kr {

struct SettingsFields {
    int optionA = 5;         // 0-4, 5 for none
    double rangeScale = 0;   // 100, 200, 400, 800; 0 for none
    double sectorWidth = 0;  // 22.5 ... 360.0; 0 for none
    int mode = 0;            // 0, 1, 3, 4
    int optionB = 3;         // 1, 2; 3 for none
    int optionC = 5;         // 0-3, 5 for none
    int targetGroup = 0;     // 1-5, 0 for none
    int station = 0;         // word 0 chars 5-8
    // Flags: word 0 char 16, word 2 chars 22 and 23, word 3 chars 2 and 3.
    bool flag0c16 = false, flag2c22 = false, flag2c23 = false, flag3c2 = false, flag3c3 = false;
};

SettingsFields DecodeSettings(const Codogram& c);
// A fresh kind-1 record carrying the values (tag: the station number).
Codogram EncodeSettings(const SettingsFields& s);

struct CommandFields {
    double azimuth = 0, distance = 0;  // polar position
    int code = 0;                      // word 0 chars 1-4
    int rmField = 0;                   // word 0 chars 5-8
    int mode = 0;                      // from word 1 chars 22-23: 0, 1, 3, 4
    // Flag bits as read: word 0 chars 16-23, word 1 chars 0-7, word 2 chars 0-7, and word 2
    // char 22.
    uint32_t flags0 = 0, flags1 = 0, flags2 = 0;
    bool flag2c22 = false;
    // The six number digits D0..D5 as raw 4-bit codes (least significant first).
    std::array<int, 6> digits{};

    // Whether flag character ch of word (0: chars 16-23; 1, 2: chars 0-7; 2: char 22) is set.
    bool flag(int word, int ch) const;
    void setFlag(int word, int ch, bool on = true);
    // The six-digit number; digit code 10 stands for 0.
    int number() const;
    // Sets the digits from a number 0-999999.
    void setNumber(int n);
};

CommandFields DecodeCommand(const Codogram& c);
// A fresh kind-2 record carrying the values (tag: the RM number field). The position is
// written without the form character.
Codogram EncodeCommand(const CommandFields& f);

// Mode from word 1 chars 22-23 and back: 0 "00", 1 "10", 3 "01", 4 "11".
int DecodeMode(const Codogram& c);
void EncodeMode(Codogram& c, int mode);

}  // namespace kr
