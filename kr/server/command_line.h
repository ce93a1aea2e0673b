// The command line of kr and kr-server: --port, --workdir, --listen, --allow and --headless,
// with --help and --version as on any Linux program. Main thread, once at start, after the
// Qt application exists.
#pragma once

#include <optional>

#include "kr/net/kr_server.h"

namespace kr {

// Which program reads the command line: the windowed kr (which also runs headless on
// --headless) or kr-server (always headless; --headless is accepted and changes nothing).
enum class KrProgram { Windowed, Server };

inline constexpr int kDefaultServerPort = 2049;

struct KrCommandLine {
    int port = kDefaultServerPort;
    bool portGiven = false;  // --port was on the command line
    bool headless = false;   // run without windows
    KrServerOptions server;  // listen addresses, allowed networks
};

// Parses the application's arguments (--help and --version print and exit) and enters the
// working folder: --workdir, or the user's data folder made from the installed sample files.
// Nothing, with *status set, when the program is to end: 2 after a usage error (printed),
// 1 when the working folder cannot be entered (printed, and the reason in *reason when given,
// for a program that can also show it in a window).
std::optional<KrCommandLine> ParseKrCommandLine(KrProgram program, int* status,
                                                QString* reason = nullptr);

}  // namespace kr
