// The host's terminal: keys typed there reach a program that waits for one
// in text mode, the terminal is raw and silent meanwhile and itself again
// afterwards, and a console message without a line end gets one on a
// terminal only. Run on a pseudo-terminal, as a reader's shell would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/common/terminal.h"
#include "tests/support/support.h"

namespace {

using host::Stroke;

TEST(TerminalBytes, BecomeTheKeysThatTypeThem) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Stroke> want;
    };
    const Stroke shift_a{{0x1E, false}, true}, a{{0x1E, false}, false};
    const Case cases[] = {
        {"letters, shifted and not", "aA", {a, shift_a}},
        {"digits and signs", "1!/", {{{0x02, false}, false}, {{0x02, false}, true}, {{0x35, false}, false}}},
        {"enter both ways, tab, backspace, space", "\r\n\t\x7f ",
         {{{0x1C, false}, false}, {{0x1C, false}, false}, {{0x0F, false}, false}, {{0x0E, false}, false},
          {{0x39, false}, false}}},
        {"a lone escape", "\x1b", {{{0x01, false}, false}}},
        {"escape then a letter", "\x1bx", {{{0x01, false}, false}, {{0x2D, false}, false}}},
        {"cursor keys, both forms", "\x1b[A\x1bOB\x1b[1;5C\x1b[D",
         {{{0x48, true}, false}, {{0x50, true}, false}, {{0x4D, true}, false}, {{0x4B, true}, false}}},
        {"page keys, home, end", "\x1b[5~\x1b[6~\x1b[H\x1b[4~",
         {{{0x49, true}, false}, {{0x51, true}, false}, {{0x47, true}, false}, {{0x4F, true}, false}}},
        {"function keys", "\x1bOP\x1b[15~\x1b[21~\x1b[24~\x1b[[B",
         {{{0x3B, false}, false}, {{0x3F, false}, false}, {{0x44, false}, false}, {{0x58, false}, false},
          {{0x3C, false}, false}}},
        {"unknown sequences, control bytes and UTF-8 dropped", "\x1b[99~\x01\xc3\xbcz\x1b[",
         {{{0x2C, false}, false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::strokes_from_bytes(c.bytes), c.want) << c.what;
}

// A program on a pseudo-terminal: what it wrote, how it ended, and the
// terminal's settings while it waited and after it ended.
struct PtyRun {
    std::string out;
    int status = -1;
    bool echo_while_waiting = true, canonical_while_waiting = true;
    bool echo_after = false, canonical_after = false;
};

// Starts argv in `dir` on a new pseudo-terminal; once `ready(output)` holds
// (and the terminal's echo is off, when `wait_raw`), calls `before_typing`
// with the program's process and types `input`.
PtyRun run_on_pty(const std::string& dir, const std::vector<std::string>& argv, bool wait_raw,
                  const std::function<bool(const std::string&)>& ready, const std::string& input,
                  const std::function<void(pid_t)>& before_typing = {}) {
    PtyRun r;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return r;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent holds the terminal open too, to read its settings after
    // the program has gone.
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    bool typed = false;
    while (elapsed() < std::chrono::seconds(20)) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buf[512];
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            r.out.append(buf, static_cast<size_t>(n));
        }
        termios t{};
        tcgetattr(master, &t);
        if (!typed && ready(r.out) && (!wait_raw || !(t.c_lflag & ECHO))) {
            r.echo_while_waiting = t.c_lflag & ECHO;
            r.canonical_while_waiting = t.c_lflag & ICANON;
            if (before_typing) before_typing(pid);
            if (!input.empty() && write(master, input.data(), input.size()) < 0) break;
            typed = true;
        }
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            pid = -1;
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            // What is still on its way.
            while (poll(&p, 1, 50) > 0) {
                char buf[512];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                r.out.append(buf, static_cast<size_t>(n));
            }
            break;
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    termios t{};
    tcgetattr(slave >= 0 ? slave : master, &t);
    r.echo_after = t.c_lflag & ECHO;
    r.canonical_after = t.c_lflag & ICANON;
    if (slave >= 0) close(slave);
    close(master);
    return r;
}

TEST(TerminalKey, ReachesAProgramWaitingInTextModeUnechoed) {
    tt::TempDir d;
    PtyRun r = run_on_pty(d.path, {VESAMODES_BIN}, true,
                          [](const std::string& o) { return o.find("1024 x  768") != std::string::npos; }, "q");
    EXPECT_EQ(r.status, 1) << r.out;  // the listing ends with exit status 1 after the key
    EXPECT_NE(r.out.find("Vorhandene 256-Farben-Video-Modi"), std::string::npos) << r.out;
    EXPECT_FALSE(r.echo_while_waiting);
    EXPECT_FALSE(r.canonical_while_waiting);
    EXPECT_EQ(r.out.find('q'), std::string::npos) << "the key was echoed: " << r.out;
    EXPECT_TRUE(r.echo_after);
    EXPECT_TRUE(r.canonical_after);
}

TEST(TerminalKey, ComesFromStandardInputWithoutATerminal) {
    tt::TempDir d;
    std::string out;
    int status = tt::run_process("cd " + d.path + " && printf x | env -u DISPLAY " VESAMODES_BIN, out);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("640 x  480"), std::string::npos) << out;
}

// While the program waits for a key, its host sleeps on the terminal: two
// seconds take a handful of passes of the loop and hand-overs at most
// (SIGUSR1 has the program's host say its counts).
TEST(TerminalKey, WaitingForOneTheHostSleeps) {
    tt::TempDir d;
    PtyRun r = run_on_pty(
        d.path, {VESAMODES_BIN}, true, [](const std::string& o) { return o.find("1024 x  768") != std::string::npos; },
        "q", [](pid_t pid) {
            usleep(300000);
            kill(pid, SIGUSR1);
            usleep(2000000);
            kill(pid, SIGUSR1);
            usleep(200000);
        });
    EXPECT_EQ(r.status, 1) << r.out;
    std::vector<unsigned long long> passes, handovers;
    for (size_t at = r.out.find("vesamodes: "); at != std::string::npos; at = r.out.find("vesamodes: ", at + 1)) {
        unsigned long long p, h;
        if (std::sscanf(r.out.c_str() + at, "vesamodes: %llu passes, %llu hand-overs", &p, &h) == 2)
            passes.push_back(p), handovers.push_back(h);
    }
    ASSERT_EQ(passes.size(), 2u) << r.out;
    EXPECT_LE(passes[1] - passes[0], 5u);
    EXPECT_LE(handovers[1] - handovers[0], 5u);
}

TEST(TerminalKey, CtrlCStillEndsTheProgramAndGivesTheTerminalBack) {
    tt::TempDir d;
    PtyRun r = run_on_pty(d.path, {VESAMODES_BIN}, true,
                          [](const std::string& o) { return o.find("1024 x  768") != std::string::npos; }, "\x03");
    EXPECT_EQ(r.status, 128 + SIGINT);
    EXPECT_TRUE(r.echo_after);
    EXPECT_TRUE(r.canonical_after);
}

// The pointer loader's message has no line end of its own.
TEST(TerminalConsoleLineEnd, IsAddedOnATerminalOnly) {
    tt::TempDir d;
    d.write("T.TXT", std::string("text\n"));
    const std::string message = "PCX-Datei kann nicht geladen werden!";
    PtyRun r = run_on_pty(d.path, {TVIEWTM_BIN, "--headless", "T.TXT"}, false,
                          [](const std::string&) { return true; }, "");
    EXPECT_EQ(r.status, 1);
    ASSERT_GE(r.out.size(), message.size() + 2) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - message.size() - 2), message + "\r\n");

    std::string out;
    int status = tt::run_process("cd " + d.path + " && " TVIEWTM_BIN " --headless T.TXT", out);
    EXPECT_EQ(status, 1);
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
}

TEST(TerminalMachineOptions, ABadWindowScaleIsAnErrorNamingIt) {
    tt::TempDir d;
    std::string out;
    int status = tt::run_process("cd " + d.path + " && TVIEWTM_SCALE=two " TVIEWTM_BIN " T.TXT 2>&1", out);
    if (out.find("has no window") != std::string::npos) TT_SKIP("a build without a window");
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("TVIEWTM_SCALE='two' is not a positive whole number"), std::string::npos) << out;
}

// Without a display the one line points to what is installed with the program.
TEST(TerminalMachineOptions, NoDisplayPointsToHeadlessAndTheManualPage) {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("T.TXT", std::string("text\n"));
    std::string out;
    int status = tt::run_process("cd " + d.path + " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " TVIEWTM_BIN
                                 " T.TXT < /dev/null 2>&1", out);
    if (out.find("has no window") != std::string::npos) TT_SKIP("a build without a window");
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("tviewtm: no display available; run with --headless (see man tviewtm)\n"), std::string::npos)
        << out;
}

TEST(TerminalScript, ShotPathMayBeQuoted) {
    struct Case {
        const char* line;
        bool ok;
        std::string file;
    };
    const Case cases[] = {
        {"shot a.png", true, "a.png"},
        {"shot \"my shots/page 1.png\"", true, "my shots/page 1.png"},
        {"shot \"with # inside.png\"  # and a comment", true, "with # inside.png"},
        {"shot \"open.png", false, ""},
        {"shot \"a\"b.png", false, ""},
        {"shot \"\"", false, ""},
        {"shot a b.png", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<host::Command> cmds;
        std::string err;
        bool ok = host::parse_script(c.line, cmds, err);
        EXPECT_EQ(ok, c.ok) << c.line << ": " << err;
        if (ok && c.ok) {
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].file, c.file);
        }
    }
    // A quoted name through a whole run.
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("T.TXT", std::string("hello\n"));
    tt::Run run = tt::run_viewer(d, {"T.TXT"}, "wait 2500\nshot \"page one.png\"\npress esc\nwait 30\nrelease esc\n");
    EXPECT_EQ(run.result.end, host::SessionResult::Exited) << run.result.error;
    EXPECT_EQ(run.shots.size(), 1u);
}

}  // namespace
