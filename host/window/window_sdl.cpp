// The window onto the emulated PC. SDL2 shows what the card scans out and
// feeds host keys and the pointer in; virtual time follows real time: the
// program runs one frame at a time, up to the next vertical retrace, then
// the host presents, takes input and sleeps until real time catches up.
#include <SDL.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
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
#include "host/window/display.h"
#include "host/window/events.h"
#include "host/window/screen.h"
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
    explicit Host(const SessionOptions& o, const char* n) : opt(o), name(n), printer(o.program(), o.printer_file, o.printouts_to_files), front(n) {}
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
void take_output(Host& h, sim::Machine& m, SessionResult& out) {
    pull_output(m, h.opt, h.opt.echo_console ? &h.echo : nullptr, out);
    h.printer.take(m.printer.take(), out.printer);
    out = SessionResult{};
}

// Runs the program until it ends, the host switches the PC off, F5 asks
// for a fresh start, or the script (played from its start) ends.
End run(Host& h, sim::Machine& m, sim::Program& prog, SessionResult& result) {
    SessionResult printed;
    ScriptPlayer play(h.opt);
    const bool scripted = h.opt.scripted;
    WindowFront& front = h.front;
    Pacer pace;
    pace.start(real_us(), m.now());
    uint64_t asks = m.keyboard.asks();
    bool had_graphics = false;  // a window kept over F5 waits for the new program's mode
    int text_turns = 0;         // turns ended in text mode since the last graphics
    Seen seen;
    auto stop = [&](End how) {
        prog.kill();
        take_output(h, m, printed);
        // As headless: a script's end leaves the last printout to be written.
        if (how == End::ScriptError) h.printer.discard();
        else if (how != End::ScriptEnd && h.printer.discard())
            std::fprintf(stderr, "%s: %s in the middle of a printout; it was not written\n", h.name,
                         how == End::Restart ? "started again" : "switched off");
        result.status = how == End::Failed ? 2 : 0;
        if (how == End::ScriptEnd) result.end = SessionResult::StillRunning;
        return how;
    };
    // The script's commands before its first wait, then each when its time comes.
    auto play_due = [&] {
        while (scripted && m.now() >= play.due()) {
            if (play.over()) return stop(End::ScriptEnd);
            if (!play.advance(m, {}, result.error)) {
                result.end = SessionResult::Error;
                return stop(End::ScriptError);
            }
        }
        return End::Exited;
    };
    if (End how = play_due(); how != End::Exited) return how;
    for (;;) {
        front.before_turn();
        uint64_t until = sim::InputStatus::next_retrace(m.now());
        bool running = prog.run_until(scripted ? std::min(until, play.due()) : until);
        front.queue.new_turn();
        take_output(h, m, printed);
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
            front.release_all();
            front.screen.close();
        }
        if (front.screen.is_open()) {
            if (seen.changed(m)) {
                sim::Picture pic = m.picture();
                front.screen.show(&pic);
            } else if (front.redraw) {
                front.screen.show(nullptr);
            }
            front.redraw = false;
        }
        // A program in text mode asking the BIOS for a key reads the terminal.
        bool wants_key = !scripted && !m.mode.graphics && m.keyboard.asks() != asks;
        asks = m.keyboard.asks();

        // Sleep until real time reaches the machine's, waking for input.
        uint64_t due = pace.real_due(m.now());
        for (;;) {
            SDL_Event e;
            if (SDL_WasInit(SDL_INIT_VIDEO))
                while (SDL_PollEvent(&e))
                    if (!front.handle(e)) return stop(End::Off);
            if (front.restart) return stop(End::Restart);
            if (wants_key && !front.screen.is_open()) front.type(h.term.read());
            front.settle();
            front.queue.deliver(m);
            uint64_t now = real_us();
            if (now >= due) break;
            int ms = static_cast<int>((due - now + 999) / 1000);
            if (!front.screen.is_open()) {
                if (wants_key) h.term.wait(ms);  // no window: waiting on events would poll
                else SDL_Delay(static_cast<uint32_t>(ms));
            } else if (SDL_WaitEventTimeout(&e, ms)) {
                if (!front.handle(e)) return stop(End::Off);
            }
        }
        pace.slip(real_us(), m.now());
    }
}

}  // namespace

SessionResult run_window(sim::Machine& first, sim::Program::Entry entry, const SessionOptions& opt) {
    const char* name = opt.program();
    SessionResult result;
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
        h.front.scripted = opt.scripted;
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
