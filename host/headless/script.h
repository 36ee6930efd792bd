// Timed input for a headless run: one command a line, '#' starts a comment.
//   wait MS                    virtual milliseconds
//   press KEY / release KEY    a key name (esc, p, pgdn, kp3, ...) or a make code (0x51)
//   mouse X Y                  move the driver's pointer
//   button left|right|middle down|up
//   shot FILE.png              screenshot now; "FILE NAME.png" in double quotes may hold blanks
//   printer online|offline
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/keys.h"

namespace host {

struct Command {
    enum Kind { Wait, Press, Release, Mouse, Button, Shot, Printer } kind;
    int64_t a = 0, b = 0;  // ms; make code and extended flag; x, y; button, down; online
    std::string file;
    int line = 0;
};

// Parses a script; on error returns false with "line N: what" in `error`.
bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error);

}  // namespace host
