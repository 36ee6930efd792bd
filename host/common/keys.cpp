/*
 * Maps host keys onto PC make codes through a single table, whose rows give the make code and E0h
 * flag, the script name, the USB HID usage, the browser's key code and the plain and shifted
 * character. Every lookup scans the rows in order and returns the first that matches, so row order
 * settles duplicates: both backslash rows give make code 2Bh.
 */
#include "host/common/keys.h"

#include <cctype>
#include <cstdlib>

namespace host {

namespace {

constexpr bool N = false, E = true;  // sends E0h first

// By make code; keys with E0h after the ones they double.
const KeyRow kRows[] = {
    {{0x01, N}, "esc", 41, "Escape", 0, 0},
    {{0x02, N}, "1", 30, "Digit1", '1', '!'},
    {{0x03, N}, "2", 31, "Digit2", '2', '@'},
    {{0x04, N}, "3", 32, "Digit3", '3', '#'},
    {{0x05, N}, "4", 33, "Digit4", '4', '$'},
    {{0x06, N}, "5", 34, "Digit5", '5', '%'},
    {{0x07, N}, "6", 35, "Digit6", '6', '^'},
    {{0x08, N}, "7", 36, "Digit7", '7', '&'},
    {{0x09, N}, "8", 37, "Digit8", '8', '*'},
    {{0x0A, N}, "9", 38, "Digit9", '9', '('},
    {{0x0B, N}, "0", 39, "Digit0", '0', ')'},
    {{0x0C, N}, nullptr, 45, "Minus", '-', '_'},
    {{0x0D, N}, nullptr, 46, "Equal", '=', '+'},
    {{0x0E, N}, "backspace", 42, "Backspace", 0, 0},
    {{0x0F, N}, "tab", 43, "Tab", 0, 0},
    {{0x10, N}, "q", 20, "KeyQ", 'q', 'Q'},
    {{0x11, N}, "w", 26, "KeyW", 'w', 'W'},
    {{0x12, N}, "e", 8, "KeyE", 'e', 'E'},
    {{0x13, N}, "r", 21, "KeyR", 'r', 'R'},
    {{0x14, N}, "t", 23, "KeyT", 't', 'T'},
    {{0x15, N}, "y", 28, "KeyY", 'y', 'Y'},
    {{0x16, N}, "u", 24, "KeyU", 'u', 'U'},
    {{0x17, N}, "i", 12, "KeyI", 'i', 'I'},
    {{0x18, N}, "o", 18, "KeyO", 'o', 'O'},
    {{0x19, N}, "p", 19, "KeyP", 'p', 'P'},
    {{0x1A, N}, nullptr, 47, "BracketLeft", '[', '{'},
    {{0x1B, N}, nullptr, 48, "BracketRight", ']', '}'},
    {{0x1C, N}, "enter", 40, "Enter", 0, 0},
    {{0x1C, E}, nullptr, 88, "NumpadEnter", 0, 0},
    {{0x1D, N}, "ctrl", 224, "ControlLeft", 0, 0},
    {{0x1D, E}, nullptr, 228, "ControlRight", 0, 0},
    {{0x1E, N}, "a", 4, "KeyA", 'a', 'A'},
    {{0x1F, N}, "s", 22, "KeyS", 's', 'S'},
    {{0x20, N}, "d", 7, "KeyD", 'd', 'D'},
    {{0x21, N}, "f", 9, "KeyF", 'f', 'F'},
    {{0x22, N}, "g", 10, "KeyG", 'g', 'G'},
    {{0x23, N}, "h", 11, "KeyH", 'h', 'H'},
    {{0x24, N}, "j", 13, "KeyJ", 'j', 'J'},
    {{0x25, N}, "k", 14, "KeyK", 'k', 'K'},
    {{0x26, N}, "l", 15, "KeyL", 'l', 'L'},
    {{0x27, N}, nullptr, 51, "Semicolon", ';', ':'},
    {{0x28, N}, nullptr, 52, "Quote", '\'', '"'},
    {{0x29, N}, nullptr, 53, "Backquote", '`', '~'},
    {{0x2A, N}, "lshift", 225, "ShiftLeft", 0, 0},
    {{0x2B, N}, nullptr, 49, "Backslash", '\\', '|'},
    {{0x2B, N}, nullptr, 50, nullptr, 0, 0},  // the same place on ISO boards
    {{0x2C, N}, "z", 29, "KeyZ", 'z', 'Z'},
    {{0x2D, N}, "x", 27, "KeyX", 'x', 'X'},
    {{0x2E, N}, "c", 6, "KeyC", 'c', 'C'},
    {{0x2F, N}, "v", 25, "KeyV", 'v', 'V'},
    {{0x30, N}, "b", 5, "KeyB", 'b', 'B'},
    {{0x31, N}, "n", 17, "KeyN", 'n', 'N'},
    {{0x32, N}, "m", 16, "KeyM", 'm', 'M'},
    {{0x33, N}, nullptr, 54, "Comma", ',', '<'},
    {{0x34, N}, nullptr, 55, "Period", '.', '>'},
    {{0x35, N}, nullptr, 56, "Slash", '/', '?'},
    {{0x35, E}, nullptr, 84, "NumpadDivide", 0, 0},
    {{0x36, N}, "rshift", 229, "ShiftRight", 0, 0},
    {{0x37, N}, nullptr, 85, "NumpadMultiply", 0, 0},
    {{0x37, E}, nullptr, 70, "PrintScreen", 0, 0},
    {{0x38, N}, "alt", 226, "AltLeft", 0, 0},
    {{0x38, E}, nullptr, 230, "AltRight", 0, 0},
    {{0x39, N}, "space", 44, "Space", ' ', 0},
    {{0x3A, N}, nullptr, 57, "CapsLock", 0, 0},
    {{0x3B, N}, "f1", 58, "F1", 0, 0},
    {{0x3C, N}, "f2", 59, "F2", 0, 0},
    {{0x3D, N}, "f3", 60, "F3", 0, 0},
    {{0x3E, N}, "f4", 61, "F4", 0, 0},
    {{0x3F, N}, "f5", 62, "F5", 0, 0},
    {{0x40, N}, "f6", 63, "F6", 0, 0},
    {{0x41, N}, "f7", 64, "F7", 0, 0},
    {{0x42, N}, "f8", 65, "F8", 0, 0},
    {{0x43, N}, "f9", 66, "F9", 0, 0},
    {{0x44, N}, "f10", 67, "F10", 0, 0},
    {{0x45, N}, nullptr, 83, "NumLock", 0, 0},
    {{0x46, N}, nullptr, 71, "ScrollLock", 0, 0},
    {{0x47, N}, "kp7", 95, "Numpad7", 0, 0},
    {{0x47, E}, "home", 74, "Home", 0, 0},
    {{0x48, N}, "kp8", 96, "Numpad8", 0, 0},
    {{0x48, E}, "up", 82, "ArrowUp", 0, 0},
    {{0x49, N}, "kp9", 97, "Numpad9", 0, 0},
    {{0x49, E}, "pgup", 75, "PageUp", 0, 0},
    {{0x4A, N}, nullptr, 86, "NumpadSubtract", 0, 0},
    {{0x4B, N}, "kp4", 92, "Numpad4", 0, 0},
    {{0x4B, E}, "left", 80, "ArrowLeft", 0, 0},
    {{0x4C, N}, "kp5", 93, "Numpad5", 0, 0},
    {{0x4D, N}, "kp6", 94, "Numpad6", 0, 0},
    {{0x4D, E}, "right", 79, "ArrowRight", 0, 0},
    {{0x4E, N}, nullptr, 87, "NumpadAdd", 0, 0},
    {{0x4F, N}, "kp1", 89, "Numpad1", 0, 0},
    {{0x4F, E}, "end", 77, "End", 0, 0},
    {{0x50, N}, "kp2", 90, "Numpad2", 0, 0},
    {{0x50, E}, "down", 81, "ArrowDown", 0, 0},
    {{0x51, N}, "kp3", 91, "Numpad3", 0, 0},
    {{0x51, E}, "pgdn", 78, "PageDown", 0, 0},
    {{0x52, N}, "kp0", 98, "Numpad0", 0, 0},
    {{0x52, E}, "insert", 73, "Insert", 0, 0},
    {{0x53, N}, nullptr, 99, "NumpadDecimal", 0, 0},
    {{0x53, E}, "delete", 76, "Delete", 0, 0},
    {{0x56, N}, nullptr, 100, "IntlBackslash", 0, 0},
    {{0x57, N}, "f11", 68, "F11", 0, 0},
    {{0x58, N}, "f12", 69, "F12", 0, 0},
    {{0x5B, E}, nullptr, 227, "MetaLeft", 0, 0},
    {{0x5C, E}, nullptr, 231, "MetaRight", 0, 0},
    {{0x5D, E}, nullptr, 101, "ContextMenu", 0, 0},
    {{0x73, N}, nullptr, 135, "IntlRo", 0, 0},
    {{0x7D, N}, nullptr, 137, "IntlYen", 0, 0},
};

}  // namespace

// count is set to the number of rows in the table.
const KeyRow* key_rows(int& count) {
    count = static_cast<int>(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

// A usage of 0 or below matches no row.
const KeyRow* key_by_usb(int usage) {
    for (const KeyRow& r : kRows)
        if (usage > 0 && r.usb == usage) return &r;
    return nullptr;
}

// Rows without a browser code are skipped, and the comparison is case-sensitive.
const KeyRow* key_by_dom(const std::string& code) {
    for (const KeyRow& r : kRows)
        if (r.dom && code == r.dom) return &r;
    return nullptr;
}

// Names ignore case, and script names are tried first. Otherwise "0x" and hex digits give a plain
// make code from 1 to 7Fh: "0x51" is kp3, while "pgdn" is 51h with E0h. Trailing junk such as
// "0x5g" and a bare "0x" are refused.
bool key_by_name(const std::string& name, PcKey& out) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyRow& r : kRows)
        if (r.script && n == r.script) { out = r.key; return true; }
    if (n.rfind("0x", 0) == 0 && n.size() > 2) {
        char* end = nullptr;
        long long v = std::strtoll(n.c_str(), &end, 0);
        if (*end == 0 && v >= 1 && v <= 0x7F) { out = {static_cast<uint8_t>(v), false}; return true; }
    }
    return false;
}

// An unknown name aborts, so this is only for names the calling code itself spells out.
PcKey named_key(const char* name) {
    PcKey k;
    if (!key_by_name(name, k)) std::abort();
    return k;
}

// NUL is refused, since most rows hold 0 as their plain or shifted character. shift tells whether
// c was the shifted character: 'A' gives make code 1Eh with shift, '1' gives 02h without.
bool key_by_char(char c, PcKey& out, bool& shift) {
    if (c == 0) return false;
    for (const KeyRow& r : kRows) {
        if (r.plain == c || r.shifted == c) {
            out = r.key;
            shift = r.shifted == c;
            return true;
        }
    }
    return false;
}

}  // namespace host
