// The input language of the codogram interpreter fuzzer, shared with the seed writer: a
// sequence of steps, each an operation byte and its payload.
//   op % 8 = 0..3  a well-formed codogram from the next 104 bytes (4 words of 26): each of
//                  the 24 bit characters is '1' when its byte is odd; the 25th byte, when its
//                  top bit is set, stays as a 25th text character. 1 forces kind 1
//                  (settings), 2 and 3 force kind 2 (command), 0 keeps what the bits say.
//          4       a raw codogram: the next 104 bytes as they are (the well-formedness test)
//          5       target maintenance
//          6       the sweep at angle (next two bytes, big-endian) mod 720
//          7       next byte: the session's RM number (byte % 8 - 1); then the model clock
//                  advances by the following byte in seconds
//   op / 8 % 3     which of the three sessions the step belongs to.
// A codogram written with '0'/'1' characters reads back the same way, so records built by
// the codogram builders go in as they are.
#pragma once

#include <QByteArray>

#include "wire/codogram.h"

namespace fuzz {

enum InterpreterOp : uint8_t {
    kOpAsIs = 0,
    kOpSettings = 1,
    kOpCommand = 2,
    kOpRaw = 4,
    kOpMaintain = 5,
    kOpSweep = 6,
    kOpSession = 7,
};
inline constexpr int kCodogramBytes = 4 * kr::kWordField;

inline QByteArray EncodeStep(uint8_t op, int session, const kr::Codogram& c) {
    QByteArray out(1, char(op + 8 * session));
    for (const auto& w : c.words) out.append(w.data(), kr::kWordField);
    return out;
}

}  // namespace fuzz
