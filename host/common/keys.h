// The PC's keys, one row each: what the keyboard sends (set-1 make code,
// E0h first for the enhanced keyboard's added keys) and how every front
// names the same place on the keyboard: the script's name, the USB usage
// (SDL's scancode), the browser's KeyboardEvent.code, the US characters a
// terminal types with it.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// A PC key: its set-1 make code, and whether it sends E0h first.
struct PcKey {
    uint8_t make = 0;  // 0: the PC keyboard has no such key
    bool extended = false;
    bool operator==(const PcKey&) const = default;
};

struct KeyRow {
    PcKey key;
    const char* script;  // the script's name, or nullptr
    uint16_t usb;        // USB HID usage (= SDL scancode), or 0
    const char* dom;     // KeyboardEvent.code, or nullptr
    char plain, shifted; // typed on a US terminal, or 0
};

// Every row, and the row for a USB usage or a KeyboardEvent.code (nullptr if none).
const KeyRow* key_rows(int& count);
const KeyRow* key_by_usb(int usage);
const KeyRow* key_by_dom(const std::string& code);

// A script's key name (any case) or a make code written as 0xNN; false if unknown.
bool key_by_name(const std::string& name, PcKey& out);
// The key a script names; a name missing from the table is a fault here.
PcKey named_key(const char* name);

// The key that types `c` on a US terminal, and whether shift is held.
bool key_by_char(char c, PcKey& out, bool& shift);

}  // namespace host
