/*
 * Drives a scripted run: ScriptPlayer applies the commands up to each wait and moves its due time
 * on, and run_session alternates that with a turn of the program up to the due time. pass_on
 * gathers each turn's notes and console text into the result, while printer bytes go through the
 * printer sink on their own. session_status turns the result into a message and an exit status.
 */
#include "host/headless/session.h"

#include <cstdio>

#include "formats/png.h"
#include "host/common/printer_sink.h"
#include "host/common/terminal.h"

namespace host {

bool ScriptPlayer::advance(sim::Machine& m, const ShotHandler& on_shot, std::string& error) {
    for (; next_ < opt_.script.size(); ++next_) {
        const Command& c = opt_.script[next_];
        switch (c.kind) {
            case Command::Wait:
                // Wait is in milliseconds and virtual time in microseconds, so wait 250 moves the
                // due time 250000 on. next_ steps past the wait here because returning skips the
                // loop's increment.
                t_ += static_cast<uint64_t>(c.a) * 1000;
                ++next_;
                return true;
            case Command::Press: m.keyboard.press(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case Command::Release: m.keyboard.release(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case Command::Mouse: m.mouse.move_to(static_cast<int>(c.a), static_cast<int>(c.b)); break;
            case Command::Button: m.mouse.button(static_cast<int>(c.a), c.b != 0); break;
            case Command::Printer: m.printer.set_online(c.a != 0); break;
            case Command::Shot: {
                sim::Picture pic = m.picture();
                std::string err;
                // A screenshot needs a graphics mode; the line number points the message at the
                // script.
                if (pic.text_mode) err = "line " + std::to_string(c.line) + ": no screenshot in text mode";
                else if (on_shot ? !on_shot(c, pic, err) : !write_png(c.file, pic, err)) {}
                if (!err.empty()) {
                    error = err;
                    return false;
                }
                break;
            }
        }
    }
    // The grace time is added once, so calling advance again after the script ended leaves due()
    // unchanged.
    if (!over_) t_ += opt_.grace_us;
    over_ = true;
    return true;
}

SessionResult run_session(sim::Machine& m, sim::Program::Entry entry, const SessionOptions& opt,
                          const ShotHandler& on_shot) {
    SessionResult r;
    PrinterSink printer(opt.program(), opt.printer_file, opt.printouts_to_files);
    ConsoleEcho echo;
    ConsoleEcho* to = opt.echo_console ? &echo : nullptr;
    // Closes the echoed console on every return, the error path included.
    struct EndLine {
        ConsoleEcho& echo;
        ~EndLine() { echo.end(); }
    } end_line{echo};
    sim::Program prog(m, entry, opt.args);
    ScriptPlayer play(opt);
    bool running = true;
    // The turn after the advance that reaches the end still runs, to the end of the grace time,
    // before the loop stops.
    while (running && !play.over()) {
        std::string err;
        if (!play.advance(m, on_shot, err)) {
            // On a failed screenshot the program is killed, and what it wrote so far still reaches
            // the result.
            prog.kill();
            r.end = SessionResult::Error;
            r.error = err;
            TurnOutput rest = take_output(m);
            pass_on(rest, opt, to, r);
            return r;
        }
        TurnOutput out;
        running = run_turn(prog, m, play.due(), out);
        pass_on(out, opt, to, r);
        printer.take(std::move(out.printer), r.printer);
    }
    // A program still running after the grace time is killed; status is read only from one that
    // ended.
    if (running) {
        prog.kill();
        r.end = SessionResult::StillRunning;
    } else {
        r.status = prog.status();
    }
    TurnOutput rest = take_output(m);
    printer.take(std::move(rest.printer), r.printer);
    printer.finish();
    pass_on(rest, opt, to, r);
    return r;
}

int session_status(const char* program, const SessionResult& r) {
    switch (r.end) {
        case SessionResult::Exited: return r.status;
        case SessionResult::StillRunning:
            std::fprintf(stderr, "%s: stopped: the program still ran 10 s after the script ended\n", program);
            return 3;
        case SessionResult::Error:
            std::fprintf(stderr, "%s: %s\n", program, r.error.c_str());
            return 2;
    }
    return 2;
}

void pass_on(TurnOutput& out, const SessionOptions& opt, ConsoleEcho* echo, SessionResult& r) {
    for (std::string& n : out.notes) {
        if (echo) std::fprintf(stderr, "%s: %s\n", opt.program(), n.c_str());
        r.notes.push_back(std::move(n));
    }
    if (echo) echo->write(out.console.data(), out.console.size());
    r.console += out.console;
}

}  // namespace host
