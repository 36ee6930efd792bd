// The window onto the emulated PC. SDL2 shows what the card scans out and
// feeds host keys and the pointer in; virtual time follows real time: the
// program runs one frame at a time, up to the next vertical retrace, then
// the host presents, takes input and sleeps until real time catches up.
// While the program only waits, the host sleeps until input comes or the
// machine's next timed event, and the program's thread stays parked.
#include <SDL.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/common/printer_sink.h"
#include "host/common/terminal.h"
#include "host/common/pacer.h"
#include "host/common/scaling.h"
#include "host/common/turn.h"
#include "host/window/display.h"
#include "host/window/events.h"
#include "host/window/window.h"

namespace host {

namespace {

// What run_window needs across the program's restarts.
struct Host {
    const SessionOptions& opt;
    const char* name;
    std::string title;
    int scale = 1;
    bool scale_checked = false;
    PrinterSink printer;
    ConsoleEcho echo;
    TerminalKeys term;
    WindowFront front;
    explicit Host(const SessionOptions& o, const char* n)
        : opt(o), name(n), printer(o.program(), o.printer_file, o.printouts_to_files), front(n, o, term) {}
};

// Opens the window at the program's first graphics mode: SDL and the
// display are needed only then, so a program in text mode runs on a
// terminal without either.
bool open_window(Host& h, const sim::Machine& m) {
    if (!init_display()) {
        std::fprintf(stderr, "%s: no display available; run with --headless (see man tviewtm)\n", h.name);
        return false;
    }
    if (!h.scale_checked) {
        SDL_Rect r{};
        bool known = SDL_GetDisplayUsableBounds(0, &r) == 0;
        std::string msg;
        window_scale(std::getenv("TVIEWTM_SCALE"), m.mode.width, m.mode.height, known ? r.w : 0,
                     known ? r.h : 0, h.scale, msg);
        if (!msg.empty()) std::fprintf(stderr, "%s: %s\n", h.name, msg.c_str());
        h.scale_checked = true;
    }
    std::string err;
    if (!h.front.screen.open(h.title, m.mode.width, m.mode.height, h.scale, err)) {
        std::fprintf(stderr, "%s: cannot open a window (%s); run with --headless (see man tviewtm)\n", h.name,
                     err.c_str());
        return false;
    }
    return true;
}

enum class End { Exited, Restart, Off, Failed, ScriptError, ScriptEnd };

// The machine's output after each turn: notes and console text to the
// terminal, printer bytes to their files.
void pass_output(Host& h, TurnOutput& out, SessionResult& printed) {
    pass_on(out, h.opt, h.opt.echo_console ? &h.echo : nullptr, printed);
    h.printer.take(std::move(out.printer), printed.printer);
    printed = SessionResult{};
}

enum class Woke { Due, Input, Off, Restart };

// Takes the host's events until real time `due` (UINT64_MAX: no bound).
// At rest, input for the PC (or a picture to show again) ends the wait too.
Woke wait_until(Host& h, sim::Machine& m, uint64_t due, bool wants_key, bool at_rest) {
    WindowFront& front = h.front;
    const uint64_t pushed = front.queue.pushed();
    for (;;) {
        count_pass();
        SDL_Event e;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            while (SDL_PollEvent(&e))
                if (!front.handle(e)) return Woke::Off;
        if (front.restart) return Woke::Restart;
        if (wants_key && !front.screen.is_open()) front.input().take_terminal();
        front.settle();
        front.queue.deliver(m);
        uint64_t now = real_us();
        if (now >= due) return Woke::Due;
        if (at_rest && (front.queue.pushed() != pushed || front.redraw)) return Woke::Input;
        int ms = due == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>((due - now + 999) / 1000, INT_MAX));
        if (!front.screen.is_open()) {
            if (wants_key) h.term.wait(ms);  // no window: waiting on events would poll
            // Else nothing can come: a program in text mode that does not ask the BIOS reads no terminal.
            else SDL_Delay(ms < 0 ? 1000u : static_cast<uint32_t>(ms));
        } else if (ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, ms)) {
            if (!front.handle(e)) return Woke::Off;
        }
    }
}

// Runs the program until it ends, the host switches the PC off, F5 asks
// for a fresh start, or the script (played from its start) ends.
End run(Host& h, sim::Machine& m, sim::Program& prog, SessionResult& result) {
    SessionResult printed;
    WindowFront& front = h.front;
    InputSource& input = front.input();
    input.start();
    Pacer pace;
    pace.start(real_us(), m.now());
    uint64_t asks = m.keyboard.asks();
    bool had_graphics = false;  // a window kept over F5 waits for the new program's mode
    int text_turns = 0;         // turns ended in text mode since the last graphics
    Seen seen;
    IdleWatch idle;
    uint64_t catch_up = 0;  // a rest ended at this timed event: the next turn runs up to it
    auto stop = [&](End how) {
        prog.kill();
        TurnOutput rest = take_output(m);
        pass_output(h, rest, printed);
        // As headless: a script's end leaves the last printout to be written.
        if (how == End::ScriptError) h.printer.discard();
        else if (how != End::ScriptEnd && h.printer.discard())
            std::fprintf(stderr, "%s: %s in the middle of a printout; it was not written\n", h.name,
                         how == End::Restart ? "started again" : "switched off");
        result.status = how == End::Failed ? 2 : 0;
        if (how == End::ScriptEnd) result.end = SessionResult::StillRunning;
        return how;
    };
    // What the input source has due by the PC's clock (a script's commands).
    auto play_due = [&] {
        switch (input.play(m, result.error)) {
            case InputSource::Play::On: return End::Exited;
            case InputSource::Play::Over: return stop(End::ScriptEnd);
            case InputSource::Play::Failed: break;
        }
        result.end = SessionResult::Error;
        return stop(End::ScriptError);
    };
    if (End how = play_due(); how != End::Exited) return how;
    for (;;) {
        front.before_turn();
        TurnOutput out;
        uint64_t until = std::max(std::min(sim::InputStatus::next_retrace(m.now()), input.due()), catch_up);
        catch_up = 0;
        bool running = run_turn(prog, m, until, out);
        front.queue.new_turn();
        bool silent = out.notes.empty() && out.console.empty() && out.printer.empty();
        pass_output(h, out, printed);
        if (!running) {
            result.status = prog.status();
            return End::Exited;
        }
        if (End how = play_due(); how != End::Exited) return how;
        front.after_turn();

        // The window exists while the card is in a graphics mode.
        had_graphics = had_graphics || m.mode.graphics;
        text_turns = m.mode.graphics ? 0 : text_turns + 1;
        if (m.mode.graphics && !front.screen.is_open()) {
            h.term.restore();
            if (!open_window(h, m)) return stop(End::Failed);
            front.sync_pointer();
            seen.forget();
            pace.start(real_us(), m.now());  // opening took real time the PC did not see
        } else if (text_turns > 1 && front.screen.is_open() && had_graphics) {
            // Text mode for a whole frame: not one program handing the
            // screen to the next it started, or back.
            input.release_all();
            front.screen.close();
            silent = false;
        }
        if (front.screen.is_open()) {
            if (seen.changed(m)) {
                sim::Picture pic = m.picture();
                front.screen.show(&pic);
                silent = false;
            } else if (front.redraw) {
                front.screen.show(nullptr);
            }
            front.redraw = false;
        }
        // A program in text mode asking the BIOS for a key reads the terminal.
        bool wants_key = input.reads_terminal() && !m.mode.graphics && m.keyboard.asks() != asks;
        asks = m.keyboard.asks();

        // Sleep until real time reaches the machine's, waking for input. At
        // rest, the program parked, until input comes or the timed event that
        // ends its wait (or the script's next command).
        uint64_t rest = idle.after_turn(silent, m, front.queue);
        if (front.settling()) rest = 0;  // the cursor is held on its spot each frame
        uint64_t wake = rest ? std::min(rest, input.due()) : m.now();
        switch (wait_until(h, m, wake == UINT64_MAX ? UINT64_MAX : pace.real_due(wake), wants_key, rest != 0)) {
            case Woke::Off: return stop(End::Off);
            case Woke::Restart: return stop(End::Restart);
            case Woke::Due: if (rest) catch_up = wake; break;
            case Woke::Input: pace.start(real_us(), m.now()); break;  // the PC's time goes on from waking
        }
        pace.slip(real_us(), m.now());
    }
}

// SIGUSR1: "PROGRAM: N passes, M hand-overs" on standard error, what the
// run loop did so far (how the tests see a window at rest).
const char* g_name = "tviewtm";
void say_counts(int) {
    char buf[128];
    size_t n = 0;
    auto put = [&](const char* s) { while (*s && n < sizeof buf) buf[n++] = *s++; };
    auto num = [&](uint64_t v) {
        char d[24];
        int k = 0;
        do d[k++] = static_cast<char>('0' + v % 10); while ((v /= 10) != 0);
        while (k > 0 && n < sizeof buf) buf[n++] = d[--k];
    };
    put(g_name), put(": "), num(passes()), put(" passes, "), num(handovers()), put(" hand-overs\n");
    ssize_t ignored = write(2, buf, n);
    (void)ignored;
}

}  // namespace

SessionResult run_window(sim::Machine& first, sim::Program::Entry entry, const SessionOptions& opt) {
    const char* name = opt.program();
    SessionResult result;
    g_name = name;
    std::signal(SIGUSR1, say_counts);
    if (const char* s = std::getenv("TVIEWTM_SCALE")) {
        int scale;
        std::string msg;
        if (!window_scale(s, 1, 1, 0, 0, scale, msg)) {
            std::fprintf(stderr, "%s: %s\n", name, msg.c_str());
            result.status = 2;
            return result;
        }
    }
    // The title is UTF-8 ("—"): SDL hands it to X11 as such only under a
    // UTF-8 locale, not the C library's default "C".
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // a window, not a game
    {
        Host h(opt, name);
        // "tviewtm — ARTICLE.TXT": the program and its first argument.
        h.title = name;
        if (!opt.title.empty()) h.title = opt.title;
        else if (opt.args.size() > 1) h.title += " \xE2\x80\x94 " + opt.args[1];
        // F5 starts the program again on a fresh PC with the same drive.
        std::unique_ptr<sim::Machine> fresh;
        sim::Machine* m = &first;
        for (;;) {
            h.front.attach(m);
            h.front.queue.clear();
            h.front.restart = false;
            End end;
            {
                sim::Program prog(*m, entry, opt.args);
                h.front.sync_pointer();
                h.front.queue.deliver(*m);
                result = SessionResult{};
                end = run(h, *m, prog, result);
            }
            h.front.attach(nullptr);
            if (end != End::Restart) break;
            auto next = std::make_unique<sim::Machine>(first.video_bios.card());
            next->drive = first.drive;
            next->programs = first.programs;
            fresh = std::move(next);
            m = fresh.get();
        }
        h.printer.finish();
        h.echo.end();
        h.term.restore();
        h.front.screen.close();
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
    return result;
}

}  // namespace host
