// The web page's side of the emulated PC, compiled to WebAssembly. The
// page's JavaScript (host/web/front.js, over the module emscripten makes of
// this file) puts the files into the drive, starts the program, forwards
// keys by KeyboardEvent.code and the mouse, and once per animation frame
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
#include "formats/printout.h"
#include "host/common/front.h"
#include "host/common/keys.h"
#include "host/common/pacer.h"
#include "host/common/issue_title.h"
#include "host/common/screen_text.h"
#include "host/common/turn.h"
#include "formats/rgb.h"
#include "sim/machine.h"
#include "sim/program.h"
#include "viewer/issuebox.h"

int tviewtm_program(int argc, char** argv);
int plomvex_program(int argc, char** argv);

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

struct Session {
    sim::Machine m;
    std::unique_ptr<sim::Program> prog;
    InputQueue queue;
    Seen seen;
    host::IdleWatch idle;
    host::Pacer pace;
    host::PrintoutSplitter split;
    std::deque<std::vector<uint8_t>> printouts;  // ended with their form feed
    std::string console;
};

std::unique_ptr<Session> g;
std::vector<uint8_t> g_rgba;           // the picture as the canvas takes it
int g_width = 0, g_height = 0;
std::string g_console;                 // handed to the page
std::vector<uint8_t> g_prn;            // the printout handed to the page
std::string g_txt;
std::string g_text;                    // the screen's text handed to the page
int g_flags = 0;                       // what the last tv_frame did

void pass_output(Session& s, host::TurnOutput& out) {
    for (auto& p : s.split.take(out.printer)) s.printouts.push_back(std::move(p));
    s.console += out.console;
}

void make_picture(const sim::Machine& m) {
    sim::Picture p = m.picture();
    g_width = p.width, g_height = p.height;
    uint8_t pal[256][4];
    std::array<host::Rgb, 256> rgb = host::dac_palette_rgb(p.dac);
    for (int i = 0; i < 256; ++i) pal[i][0] = rgb[i].r, pal[i][1] = rgb[i].g, pal[i][2] = rgb[i].b, pal[i][3] = 255;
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

// The issue's name in the printout box (UTF-8, the page's ?name=), set in
// the program's data before it starts; 0, and no name, when it has no code
// page 437 form or does not fit the box.
EMSCRIPTEN_KEEPALIVE int tv_issue_name(const char* utf8) {
    std::string cp437;
    const bool ok = utf8 && host::utf8_to_cp437(utf8, cp437) && setissuename(reinterpret_cast<const uint8_t*>(cp437.c_str()));
    if (!ok) setissuename(reinterpret_cast<const uint8_t*>(""));
    return ok ? 1 : 0;
}

// Starts the viewer on `article` (a name on the drive).
EMSCRIPTEN_KEEPALIVE void tv_start(const char* article) {
    if (!g || g->prog) return;
    g->prog = std::make_unique<sim::Program>(g->m, tviewtm_program,
                                             std::vector<std::string>{"tviewtm", article ? article : ""});
}

// Starts the magazine's main program on the issue in the drive, with the
// viewer there as TVIEWTM.EXE for it to start, built for the issue: the
// name its CONTENTS.TXT gives in the viewer's issue field (none, when it
// gives none or one the printout's box cannot hold).
EMSCRIPTEN_KEEPALIVE void tv_start_issue() {
    if (!g || g->prog) return;
    std::string name = host::issue_name(g->m.drive);
    if (!setissuename(reinterpret_cast<const uint8_t*>(name.c_str()))) setissuename(reinterpret_cast<const uint8_t*>(""));
    g->m.programs["TVIEWTM.EXE"] = tviewtm_program;
    g->prog = std::make_unique<sim::Program>(g->m, plomvex_program, std::vector<std::string>{"plomvex"});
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
    if (!s.pace.started()) s.pace.start(real, s.m.now());
    s.pace.slip(real, s.m.now());
    uint64_t due = s.pace.virtual_due(real);
    int flags = 0;
    bool running = !s.prog->finished();
    size_t output = s.console.size() + s.split.pending() + s.printouts.size();
    bool ran = false;
    while (running && s.m.now() <= due) {
        host::TurnOutput out;
        running = host::run_turn(*s.prog, s.m, sim::InputStatus::next_retrace(s.m.now()), out);
        ran = true;
        s.queue.new_turn();
        s.queue.deliver(s.m);
        pass_output(s, out);
    }
    if (!running && s.split.pending()) s.printouts.push_back(s.split.rest());
    bool changed = s.seen.changed(s.m);
    if (changed && s.m.mode.graphics) {
        make_picture(s.m);
        flags |= kPicture;
    } else if (changed) {
        g_width = g_height = 0;
        flags |= kPicture;
    }
    bool silent = !changed && output == s.console.size() + s.split.pending() + s.printouts.size();
    // Nothing happens until input comes: the page asks for no more frames
    // (front.js). A timed event of the machine's (a key's repeat) keeps them.
    if (ran && s.idle.after_turn(silent, s.m, s.queue) == UINT64_MAX && running) flags |= kIdle;
    if (!s.console.empty()) flags |= kConsole;
    if (!s.printouts.empty()) flags |= kPrintout;
    if (running) flags |= kRunning;
    if (s.m.mode.graphics) flags |= kGraphics;
    g_flags = flags;
}

EMSCRIPTEN_KEEPALIVE int tv_flags() { return g_flags; }

// The PC's virtual time in ms, for the page's tests of its pace.
EMSCRIPTEN_KEEPALIVE double tv_now_ms() { return g ? static_cast<double>(g->m.now()) / 1000.0 : 0.0; }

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

// The screen's text as the picture now shows it (host/common/screen_text.h),
// UTF-8, one line per text row; its length in tv_text_length().
EMSCRIPTEN_KEEPALIVE const char* tv_text() {
    g_text = g ? host::screen_text(g->m.picture()) : std::string();
    return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE uint32_t tv_text_length() { return static_cast<uint32_t>(g_text.size()); }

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


