// The web page's side of the emulated PC, compiled to WebAssembly. The
// page's JavaScript (host/web/front.js, over tviewtm.js) puts the files into the drive, starts
// the program, forwards keys and the mouse, and once per animation frame
// asks for the next emulated retrace; this file holds virtual time to real
// time as the window does, and hands out the picture, the console text and
// each printout.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "formats/cp437.h"
#include "host/common/front.h"
#include "host/common/keys.h"
#include "formats/png.h"  // widen6: the screenshots' colours
#include "sim/machine.h"
#include "sim/program.h"

int tviewtm_program(int argc, char** argv);

namespace {

using host::Input;
using host::InputQueue;
using host::Seen;

// The program's console text for the page: code page 437, line ends kept.
std::string console_to_utf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r' || c == 0x07) continue;
        if (c == '\n' || c == '\t') out += static_cast<char>(c);
        else host::append_utf8(out, host::kCp437[c]);
    }
    return out;
}

// What tv_frame did (tv_flags).
enum : int {
    kRunning = 1,     // the program has not ended
    kPicture = 2,     // a new picture in tv_pixels()
    kConsole = 4,     // new console text in tv_console()
    kPrintout = 8,    // a printout waits in tv_printout_*()
    kGraphics = 16,   // the card is in a graphics mode
    kIdle = 32,       // the program only polls: nothing happens before new input
};

// The program spent the frame reading the keyboard's latch and the mouse
// driver's state, always with the same answers, and wrote nothing: it waits
// for input, and until some arrives, running it changes nothing it can see.
// No key is held (its typematic repeat would be new input). What this cannot
// see is the program's own memory: a loop that counts its polls looks the
// same, so the page still runs a frame now and then (web/front.js).
bool only_polled(const sim::Machine& m) {
    if (m.keyboard.held()) return false;
    const auto& e = m.record.entries;
    if (e.empty()) return false;
    int latch = -1;
    for (const auto& r : e) {
        if (r.kind == sim::RecordEntry::In) {
            if (r.where != 0x60 || (latch >= 0 && r.value != latch)) return false;
            latch = r.value;
        } else if (r.kind == sim::RecordEntry::Int) {
            uint8_t ah = static_cast<uint8_t>(r.regs.ax >> 8);
            bool mouse_state = r.where == 0x33 && r.regs.ax == 0x0003;
            bool key_check = r.where == 0x16 && (ah == 0x01 || ah == 0x11);
            if (!mouse_state && !key_check) return false;
        } else {
            return false;
        }
    }
    return true;
}

struct Session {
    sim::Machine m;
    std::unique_ptr<sim::Program> prog;
    InputQueue queue;
    Seen seen;
    bool started_clock = false;
    bool watch = false;                        // record the next frame's accesses
    uint64_t real0 = 0, virt0 = 0;
    std::vector<uint8_t> job;                  // the printout being sent
    std::deque<std::vector<uint8_t>> printouts;  // ended with their form feed
    std::string console;
};

std::unique_ptr<Session> g;
std::vector<uint8_t> g_rgba;           // the picture as the canvas takes it
int g_width = 0, g_height = 0;
std::string g_console;                 // handed to the page
std::vector<uint8_t> g_prn;            // the printout handed to the page
std::string g_txt;
int g_flags = 0;                       // what the last tv_frame did

void take_output(Session& s) {
    for (uint8_t b : s.m.printer.take()) {
        s.job.push_back(b);
        if (b == 0x0C) s.printouts.push_back(std::move(s.job)), s.job.clear();
    }
    s.console += s.m.take_console();
}

void make_picture(const sim::Machine& m) {
    sim::Picture p = m.picture();
    g_width = p.width, g_height = p.height;
    uint8_t pal[256][4];
    for (int i = 0; i < 256; ++i) {
        pal[i][0] = host::widen6(p.dac[3 * i]);
        pal[i][1] = host::widen6(p.dac[3 * i + 1]);
        pal[i][2] = host::widen6(p.dac[3 * i + 2]);
        pal[i][3] = 255;
    }
    g_rgba.resize(p.pixels.size() * 4);
    uint8_t* o = g_rgba.data();
    for (uint8_t px : p.pixels) {
        std::copy(pal[px], pal[px] + 4, o);
        o += 4;
    }
}

}  // namespace

extern "C" {

// A fresh machine whose drive holds only files in memory; any program on
// the old one is switched off.
EMSCRIPTEN_KEEPALIVE void tv_reset() {
    g.reset();
    g = std::make_unique<Session>();
    g->m.drive.use_memory();
    g_console.clear();
}

EMSCRIPTEN_KEEPALIVE void tv_put(const char* name, const uint8_t* bytes, uint32_t n) {
    if (!g || !name) return;
    g->m.drive.put(name, std::vector<uint8_t>(bytes, bytes + n));
}

// Starts the viewer on `article` (a name on the drive).
EMSCRIPTEN_KEEPALIVE void tv_start(const char* article) {
    if (!g || g->prog) return;
    g->prog = std::make_unique<sim::Program>(g->m, tviewtm_program,
                                             std::vector<std::string>{"tviewtm", article ? article : ""});
}

// Runs the program for the animation frame at real time `now_ms`: up to
// the next emulated retrace once real time has reached the machine's, so
// the picture changes once per retrace and virtual time keeps to real time.
// What happened is in tv_flags(): a call that swaps fibers returns to the
// page before its own return value exists.
EMSCRIPTEN_KEEPALIVE void tv_frame(double now_ms) {
    g_flags = 0;
    if (!g || !g->prog) return;
    Session& s = *g;
    uint64_t real = static_cast<uint64_t>(now_ms * 1000.0);
    if (!s.started_clock) s.started_clock = true, s.real0 = real, s.virt0 = s.m.now();
    // Far behind (a hidden tab, a stopped debugger): the PC's time slips
    // rather than racing to catch up.
    if (real > s.real0 + (s.m.now() - s.virt0) + 100000) s.real0 = real, s.virt0 = s.m.now();
    uint64_t due = s.virt0 + (real - s.real0);
    int flags = 0;
    bool running = !s.prog->finished();
    size_t output = s.console.size() + s.job.size() + s.printouts.size();
    bool ran = false;
    s.m.record.clear();
    s.m.record.enabled = s.watch;
    while (running && s.m.now() <= due) {
        running = s.prog->run_until(sim::InputStatus::next_retrace(s.m.now()));
        ran = true;
        s.queue.new_turn();
        s.queue.deliver(s.m);
        take_output(s);
    }
    if (!running && !s.job.empty()) s.printouts.push_back(std::move(s.job)), s.job.clear();
    bool changed = s.seen.changed(s.m);
    if (changed && s.m.mode.graphics) {
        make_picture(s.m);
        flags |= kPicture;
    } else if (changed) {
        g_width = g_height = 0;
        flags |= kPicture;
    }
    bool silent = !changed && output == s.console.size() + s.job.size() + s.printouts.size();
    if (ran && running && silent && s.watch && only_polled(s.m)) flags |= kIdle;
    // A frame that showed nothing new: watch what the program does in the next.
    if (ran) s.watch = silent;
    s.m.record.enabled = false;
    s.m.record.clear();
    if (!s.console.empty()) flags |= kConsole;
    if (!s.printouts.empty()) flags |= kPrintout;
    if (running) flags |= kRunning;
    if (s.m.mode.graphics) flags |= kGraphics;
    g_flags = flags;
}

EMSCRIPTEN_KEEPALIVE int tv_flags() { return g_flags; }

EMSCRIPTEN_KEEPALIVE int tv_status() { return g && g->prog ? g->prog->status() : 0; }

// Input from the page. Keys come by their place on the keyboard
// (KeyboardEvent.code); tv_is_key tells whether the PC has that key.
EMSCRIPTEN_KEEPALIVE int tv_is_key(const char* code) { return code && host::key_by_dom(code) ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void tv_key(const char* code, int down) {
    const host::KeyRow* row = code ? host::key_by_dom(code) : nullptr;
    if (!g || !row) return;
    Input in;
    in.kind = Input::Key;
    in.key = row->key;
    in.down = down != 0;
    g->queue.push(in);
    g->queue.deliver(g->m);
}

// In the picture's pixels; the driver keeps it within the program's ranges.
EMSCRIPTEN_KEEPALIVE void tv_mouse(int x, int y) {
    if (!g) return;
    Input in;
    in.kind = Input::Move;
    in.x = x, in.y = y;
    g->queue.push(in);
    g->queue.deliver(g->m);
}

EMSCRIPTEN_KEEPALIVE void tv_button(int button, int down) {
    if (!g || button < 0 || button > 2) return;
    Input in;
    in.kind = Input::Button;
    in.button = button;
    in.down = down != 0;
    g->queue.push(in);
    g->queue.deliver(g->m);
}

EMSCRIPTEN_KEEPALIVE const uint8_t* tv_pixels() { return g_rgba.data(); }
EMSCRIPTEN_KEEPALIVE int tv_width() { return g_width; }
EMSCRIPTEN_KEEPALIVE int tv_height() { return g_height; }

// The console text written since the last call, as UTF-8; its length in
// tv_console_length().
EMSCRIPTEN_KEEPALIVE const char* tv_console() {
    g_console = g ? console_to_utf8(g->console) : std::string();
    if (g) g->console.clear();
    return g_console.c_str();
}
EMSCRIPTEN_KEEPALIVE uint32_t tv_console_length() { return static_cast<uint32_t>(g_console.size()); }

// Takes the next printout: its bytes exactly as sent (tv_printout_prn) and
// the same as UTF-8 text (tv_printout_txt). Returns false if there is none.
EMSCRIPTEN_KEEPALIVE int tv_printout_take() {
    if (!g || g->printouts.empty()) return 0;
    g_prn = std::move(g->printouts.front());
    g->printouts.pop_front();
    g_txt = host::printer_to_utf8(g_prn);
    return 1;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tv_printout_prn() { return g_prn.data(); }
EMSCRIPTEN_KEEPALIVE uint32_t tv_printout_prn_length() { return static_cast<uint32_t>(g_prn.size()); }
EMSCRIPTEN_KEEPALIVE const char* tv_printout_txt() { return g_txt.c_str(); }
EMSCRIPTEN_KEEPALIVE uint32_t tv_printout_txt_length() { return static_cast<uint32_t>(g_txt.size()); }

}  // extern "C"


