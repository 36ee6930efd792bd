/*
 * Turns what a terminal sends into PC key strokes, and keeps the terminal in raw mode while it is
 * read. strokes_from_bytes parses each buffer on its own, with nothing kept between calls.
 * TerminalKeys enters raw mode on the first wait() or read(). It copies the saved settings into
 * file-scope globals, so the exit hook and the signal handlers can put them back even after the
 * object is gone. ConsoleEcho remembers only the last byte written, so that end() knows whether a
 * line is still open.
 */
#include "host/common/terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// These strokes are never shifted. named_key treats an unknown name as a fault, so every name in
// the tables below must be a script key name.
Stroke key(const char* name) { return {named_key(name), false}; }

// CSI n ~ keys (vt220 and xterm numbering).
bool tilde_key(int n, Stroke& s) {
    // Home and end each appear twice because vt220 and xterm number them differently. Numbers with
    // no entry, such as 9, 16 or 22, give no stroke.
    static const struct { int n; const char* key; } kTilde[] = {
        {1, "home"}, {7, "home"}, {2, "insert"}, {3, "delete"}, {4, "end"}, {8, "end"},
        {5, "pgup"}, {6, "pgdn"}, {11, "f1"}, {12, "f2"}, {13, "f3"}, {14, "f4"}, {15, "f5"},
        {17, "f6"}, {18, "f7"}, {19, "f8"}, {20, "f9"}, {21, "f10"}, {23, "f11"}, {24, "f12"},
    };
    for (const auto& t : kTilde)
        if (t.n == n) { s = key(t.key); return true; }
    return false;
}

// The final letter of CSI or SS3 sequences.
bool letter_key(char c, Stroke& s) {
    static const struct { char c; const char* key; } kLetters[] = {
        {'A', "up"}, {'B', "down"}, {'C', "right"}, {'D', "left"}, {'H', "home"}, {'F', "end"},
        {'P', "f1"}, {'Q', "f2"}, {'R', "f3"}, {'S', "f4"},
    };
    for (const auto& l : kLetters)
        if (l.c == c) { s = key(l.key); return true; }
    return false;
}

// The terminal to give back its settings on the way out, for the handlers.
int g_fd = -1;
termios g_saved{};
// g_raw is volatile sig_atomic_t because on_signal reads and clears it inside a handler; it also
// keeps put_back from restoring twice.
volatile sig_atomic_t g_raw = 0;

void put_back() {
    if (g_raw) {
        tcsetattr(g_fd, TCSANOW, &g_saved);
        g_raw = 0;
    }
}

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Puts the terminal back, restores the default action, and raises the signal again, so the process
// ends as that signal would have ended it.
void on_signal(int sig) {
    put_back();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

std::vector<Stroke> strokes_from_bytes(const std::string& b) {
    std::vector<Stroke> out;
    Stroke s;
    for (size_t i = 0; i < b.size();) {
        char c = b[i];
        if (c == '\x1b') {
            // An ESC not followed by [ or O, including one at the end of the buffer, is the Esc
            // key; the bytes after it are read as ordinary keys.
            if (i + 1 >= b.size() || (b[i + 1] != '[' && b[i + 1] != 'O')) {
                out.push_back(key("esc"));
                ++i;
                continue;
            }
            // ESC [ params final, or ESC O final; the linux console's F1..F5
            // are ESC [ [ A..E.
            size_t j = i + 2;
            if (b[i + 1] == '[' && j < b.size() && b[j] == '[') {
                static const char* const kLinuxF[] = {"f1", "f2", "f3", "f4", "f5"};
                // After ESC [ [, the next byte is consumed whether or not it is A..E; any other
                // byte gives no stroke.
                if (j + 1 < b.size() && b[j + 1] >= 'A' && b[j + 1] <= 'E') out.push_back(key(kLinuxF[b[j + 1] - 'A']));
                i = j + 2;
                continue;
            }
            int first = -1;
            bool more = false;
            // Only the first parameter is kept, capped at 1000 so that long runs of digits cannot
            // overflow. Later ones are skipped: ESC [ 1 ; 5 A reads as plain Up.
            while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) {
                if (b[j] == ';') more = true;
                else if (!more) first = (first < 0 ? 0 : first) * 10 + (b[j] - '0');
                if (first > 1000) first = 1000;
                ++j;
            }
            if (j >= b.size()) break;  // cut short: dropped
            char fin = b[j];
            // With no digits, first stays -1, so ESC [ ~ matches no tilde key. An unknown final
            // byte consumes the sequence without a stroke.
            if ((fin == '~' && tilde_key(first, s)) || (fin != '~' && letter_key(fin, s))) out.push_back(s);
            i = j + 1;
            continue;
        }
        if (c == '\r' || c == '\n') out.push_back(key("enter"));
        else if (c == '\t') out.push_back(key("tab"));
        else if (c == '\x7f' || c == '\b') out.push_back(key("backspace"));
        else if (key_by_char(c, s.key, s.shift)) out.push_back(s);
        ++i;
    }
    return out;
}

TerminalKeys::TerminalKeys(int fd) : fd_(fd) { tty_ = isatty(fd) != 0; }

TerminalKeys::~TerminalKeys() { restore(); }

void TerminalKeys::make_raw() {
    // Only a terminal is changed, and only once until restore(). The settings read here are what
    // restore() gives back.
    if (!tty_ || raw_ || tcgetattr(fd_, &saved_) != 0) return;
    termios t = saved_;
    // Keys one by one and unseen; Ctrl+C still stops the PC, and output
    // keeps its line ends.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    // ICRNL is cleared, so Enter arrives as a carriage return, which is read as the Enter key.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    // VMIN and VTIME of 0 make a read return at once with whatever is waiting; poll decides when
    // to read.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    g_fd = fd_;
    g_saved = saved_;
    static bool hooked = false;
    // The hooks are installed once per process. A signal that already has a handler other than the
    // default is left to that handler.
    if (!hooked) {
        hooked = true;
        std::atexit(put_back);
        for (int sig : kSignals) {
            struct sigaction old{};
            sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_DFL) signal(sig, on_signal);
        }
    }
    // g_raw is set before tcsetattr, so a signal arriving during the change still puts the
    // settings back.
    g_raw = 1;
    if (tcsetattr(fd_, TCSANOW, &t) != 0) {
        g_raw = 0;
        return;
    }
    raw_ = true;
}

void TerminalKeys::restore() {
    if (!raw_) return;
    put_back();
    raw_ = false;
}

bool TerminalKeys::wait(int ms) {
    if (eof_) {
        // At end of input, wait still takes the time asked before returning false.
        if (ms != 0) poll(nullptr, 0, ms);
        return false;
    }
    make_raw();
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, ms);
    // POLLHUP counts as readable, so the next read() sees the end.
    return r > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

std::vector<Stroke> TerminalKeys::read() {
    std::string bytes;
    if (!eof_) make_raw();
    while (!eof_) {
        pollfd p{fd_, POLLIN, 0};
        // Reading happens only while poll reports data, so read() never blocks, even on a pipe;
        // each call stops soon after 4096 bytes.
        if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
        char buf[256];
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {  // readable yet empty: the end, or the terminal hung up
            eof_ = true;
            break;
        }
        bytes.append(buf, static_cast<size_t>(n));
        if (bytes.size() > 4096) break;
    }
    return strokes_from_bytes(bytes);
}

void ConsoleEcho::write(const char* s, size_t n) {
    if (n == 0) return;
    std::fwrite(s, 1, n, stdout);
    std::fflush(stdout);
    last_ = s[n - 1];
}

void ConsoleEcho::end() {
    // The line is ended only on a terminal, so a capture of standard output gets exactly the
    // program's bytes.
    if (last_ != '\n' && isatty(1)) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    last_ = '\n';
}

}  // namespace host
