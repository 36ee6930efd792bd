// The host's terminal as the PC's keyboard while a program waits for a key
// in text mode (no window is open then), and the end of its console line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <termios.h>

#include "host/common/keys.h"

namespace host {

// One key typed on the terminal, as the PC keyboard would send it.
struct Stroke {
    PcKey key;
    bool shift = false;  // typed with the left shift key held
    bool operator==(const Stroke&) const = default;
};

// The bytes a terminal sends, as PC key strokes (US layout): printable
// ASCII, Enter, Tab, Backspace, Esc, and the escape sequences of the cursor,
// page and function keys. Other bytes (control codes, UTF-8) are dropped.
// A lone ESC at the end of `bytes` is the Esc key.
std::vector<Stroke> strokes_from_bytes(const std::string& bytes);

// Standard input as a key source. A terminal is put into raw mode without
// echo (signals still work) on the first read and given back its settings
// by restore(), at destruction, at exit and on a deadly signal. Anything
// else (a pipe, a file) is read as it comes, until its end.
class TerminalKeys {
public:
    explicit TerminalKeys(int fd = 0);
    ~TerminalKeys();
    TerminalKeys(const TerminalKeys&) = delete;
    TerminalKeys& operator=(const TerminalKeys&) = delete;

    // Waits up to `ms` (< 0: without bound) for input; true when some can be read.
    bool wait(int ms);
    // Strokes typed since the last call (raw mode starts here).
    std::vector<Stroke> read();
    // Back to the terminal's own settings (until the next read).
    void restore();

private:
    void make_raw();
    int fd_;
    bool tty_ = false, raw_ = false, eof_ = false;
    termios saved_{};
};

// Console text to standard output as it comes. When the program ends
// without a line end, end() ends the line on a terminal, so that the shell's
// prompt starts on a line of its own; a capture keeps the program's bytes.
class ConsoleEcho {
public:
    void write(const char* s, size_t n);
    void end();

private:
    char last_ = '\n';
};

}  // namespace host
