#include "host/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {

struct Named { const char* name; uint8_t make; bool extended; };

const Named kKeys[] = {
    {"esc", 0x01, false},   {"enter", 0x1C, false}, {"space", 0x39, false},
    {"tab", 0x0F, false},   {"backspace", 0x0E, false},
    {"lshift", 0x2A, false}, {"rshift", 0x36, false}, {"ctrl", 0x1D, false}, {"alt", 0x38, false},
    {"up", 0x48, true},     {"down", 0x50, true},   {"left", 0x4B, true},   {"right", 0x4D, true},
    {"pgup", 0x49, true},   {"pgdn", 0x51, true},   {"home", 0x47, true},   {"end", 0x4F, true},
    {"insert", 0x52, true}, {"delete", 0x53, true},
    {"kp1", 0x4F, false},   {"kp2", 0x50, false},   {"kp3", 0x51, false},   {"kp4", 0x4B, false},
    {"kp5", 0x4C, false},   {"kp6", 0x4D, false},   {"kp7", 0x47, false},   {"kp8", 0x48, false},
    {"kp9", 0x49, false},   {"kp0", 0x52, false},
    {"f1", 0x3B, false},    {"f2", 0x3C, false},    {"f3", 0x3D, false},    {"f4", 0x3E, false},
    {"f5", 0x3F, false},    {"f6", 0x40, false},    {"f7", 0x41, false},    {"f8", 0x42, false},
    {"f9", 0x43, false},    {"f10", 0x44, false},   {"f11", 0x57, false},   {"f12", 0x58, false},
};

// Letters and digits by their place on the keyboard (set 1).
const char kRow[] = "1234567890";          // 02h..0Bh
const char kQ[] = "qwertyuiop";            // 10h..19h
const char kA[] = "asdfghjkl";             // 1Eh..26h
const char kZ[] = "zxcvbnm";               // 2Ch..32h

bool parse_int(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long x = std::strtoll(s.c_str(), &end, 0);
    if (*end != 0) return false;
    v = x;
    return true;
}

// Words apart by blanks; a word in double quotes may hold blanks and '#'.
// Outside quotes, '#' starts a comment.
bool split_words(const std::string& line, std::vector<std::string>& out) {
    size_t i = 0, n = line.size();
    for (;;) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i == n || line[i] == '#') return true;
        std::string word;
        if (line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
            if (i < n && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') return false;
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') word += line[i++];
        }
        out.push_back(word);
    }
}

}  // namespace

bool key_by_name(const std::string& name, Key& out) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& k : kKeys)
        if (n == k.name) { out = {k.make, k.extended}; return true; }
    if (n.size() == 1) {
        struct { const char* row; uint8_t first; } rows[] = {{kRow, 0x02}, {kQ, 0x10}, {kA, 0x1E}, {kZ, 0x2C}};
        for (const auto& r : rows)
            for (int i = 0; r.row[i]; ++i)
                if (r.row[i] == n[0]) { out = {static_cast<uint8_t>(r.first + i), false}; return true; }
    }
    int64_t v;
    if (n.rfind("0x", 0) == 0 && parse_int(n, v) && v >= 1 && v <= 0x7F) {
        out = {static_cast<uint8_t>(v), false};
        return true;
    }
    return false;
}

bool parse_script(const std::string& text, std::vector<Command>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineno = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineno) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineno;
        std::vector<std::string> w;
        if (!split_words(raw, w)) return fail("a quoted word must end in a double quote followed by a blank");
        if (w.empty()) continue;
        Command c{};
        c.line = lineno;
        const std::string& op = w[0];
        auto want = [&](size_t n) { return w.size() == n + 1; };
        if (op == "wait") {
            if (!want(1) || !parse_int(w[1], c.a) || c.a < 0 || c.a > 86400000)
                return fail("wait takes milliseconds from 0 to 86400000");
            c.kind = Command::Wait;
        } else if (op == "press" || op == "release") {
            Key k;
            if (!want(1) || !key_by_name(w[1], k)) return fail("unknown key '" + (w.size() > 1 ? w[1] : "") + "'");
            c.kind = op == "press" ? Command::Press : Command::Release;
            c.a = k.make;
            c.b = k.extended;
        } else if (op == "mouse") {
            if (!want(2) || !parse_int(w[1], c.a) || !parse_int(w[2], c.b) || c.a < -32768 ||
                c.a > 32767 || c.b < -32768 || c.b > 32767)
                return fail("mouse takes two coordinates");
            c.kind = Command::Mouse;
        } else if (op == "button") {
            if (!want(2)) return fail("button takes left|right|middle and down|up");
            c.a = w[1] == "left" ? 0 : w[1] == "right" ? 1 : w[1] == "middle" ? 2 : -1;
            c.b = w[2] == "down" ? 1 : w[2] == "up" ? 0 : -1;
            if (c.a < 0 || c.b < 0) return fail("button takes left|right|middle and down|up");
            c.kind = Command::Button;
        } else if (op == "shot") {
            if (!want(1) || w[1].empty()) return fail("shot takes a file name (in double quotes if it holds blanks)");
            c.kind = Command::Shot;
            c.file = w[1];
        } else if (op == "printer") {
            if (!want(1) || (w[1] != "online" && w[1] != "offline"))
                return fail("printer takes online or offline");
            c.kind = Command::Printer;
            c.a = w[1] == "online";
        } else {
            return fail("unknown command '" + op + "'");
        }
        out.push_back(c);
    }
    return true;
}

}  // namespace host
