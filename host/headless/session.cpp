#include "host/headless/session.h"

#include "formats/png.h"
#include "host/cli/printer_sink.h"
#include "host/cli/terminal.h"

namespace host {

SessionResult run_session(sim::Machine& m, sim::Program::Entry entry, const SessionOptions& opt,
                          const std::function<bool(const Command&, const sim::Picture&, std::string&)>& on_shot) {
    SessionResult r;
    PrinterSink printer(opt);
    ConsoleEcho echo;
    if (opt.echo_console) m.on_console = [&echo](const char* s, size_t n) { echo.write(s, n); };
    struct Unhook {
        sim::Machine& m;
        ConsoleEcho& echo;
        ~Unhook() { m.on_console = nullptr; echo.end(); }
    } unhook{m, echo};
    sim::Program prog(m, entry, opt.args);
    uint64_t t = 0;
    bool running = true;
    auto pump = [&](uint64_t until) {
        running = prog.run_until(until);
        printer.take(m.printer.take(), r);
    };
    for (const Command& c : opt.script) {
        if (!running) break;
        switch (c.kind) {
            case Command::Wait:
                t += static_cast<uint64_t>(c.a) * 1000;
                pump(t);
                break;
            case Command::Press: m.keyboard.press(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case Command::Release: m.keyboard.release(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case Command::Mouse: m.mouse.move_to(static_cast<int>(c.a), static_cast<int>(c.b)); break;
            case Command::Button: m.mouse.button(static_cast<int>(c.a), c.b != 0); break;
            case Command::Printer: m.printer.set_online(c.a != 0); break;
            case Command::Shot: {
                sim::Picture pic = m.picture();
                std::string err;
                if (pic.text_mode) err = "line " + std::to_string(c.line) + ": no screenshot in text mode";
                else if (on_shot ? !on_shot(c, pic, err) : !write_png(c.file, pic, err)) {}
                if (!err.empty()) {
                    prog.kill();
                    r.end = SessionResult::Error;
                    r.error = err;
                    r.console = m.take_console();
                    return r;
                }
                break;
            }
        }
    }
    if (running) pump(t + opt.grace_us);
    if (running) {
        prog.kill();
        r.end = SessionResult::StillRunning;
    } else {
        r.status = prog.status();
    }
    printer.take(m.printer.take(), r);
    printer.finish();
    r.console = m.take_console();
    return r;
}

}  // namespace host
