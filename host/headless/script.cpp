/*
 * Turns script text into a list of commands, line by line: each line is split into words, the
 * first word picks the command, and the rest are checked and stored in its two numbers or its file
 * name, with the line number kept for later messages. The first bad line stops parsing with a
 * "line N: what" message, and commands from earlier lines stay in the output.
 */
#include "host/headless/script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace host {

namespace {

// Accepts the whole string as one integer; base 0 lets strtoll read 0x51 as hex and a leading 0 as
// octal. Trailing characters or an empty string are refused.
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
            // A quoted word ends at the next double quote and has no escapes: for shot "a b.png" #
            // x the word is a b.png.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
            // Text glued to the closing quote, as in "a"b, is refused rather than split into two
            // words.
            if (i < n && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') return false;
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') word += line[i++];
        }
        out.push_back(word);
    }
}

}  // namespace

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
        // want(n) means exactly n arguments after the command word.
        auto want = [&](size_t n) { return w.size() == n + 1; };
        if (op == "wait") {
            // At most 86400000 ms, one day; the player turns it into microseconds.
            if (!want(1) || !parse_int(w[1], c.a) || c.a < 0 || c.a > 86400000)
                return fail("wait takes milliseconds from 0 to 86400000");
            c.kind = Command::Wait;
        } else if (op == "press" || op == "release") {
            PcKey k;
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
            // Buttons map to 0, 1 and 2; down is 1 and up is 0; -1 marks a word not recognized in
            // either place.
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
            // online stores 1, offline 0.
            c.a = w[1] == "online";
        } else {
            return fail("unknown command '" + op + "'");
        }
        out.push_back(c);
    }
    return true;
}

}  // namespace host
