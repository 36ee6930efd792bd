// Random sessions: random articles, random keys, mouse moves and clicks, and
// after every event the screen compared with the page and pointer it should
// show. The run ends on Esc or the right button, with the whole fade-out.
//   SOAK_RUNS   runs (default 150)
//   SOAK_SEED   seed of the first run (default 1); run i uses SOAK_SEED + i
// A failing run's script and article are written to SOAK_FAILURE_DIR (or
// the temporary directory) for replay with `tviewtm --headless --script`.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/soak/model.h"
#include "tests/support/support.h"
#include "viewer/limits.h"

namespace {

using model::Line;

// Shared by every run: one folder with a noise background and the pointer picture. The expected
// screen is built from the background's pixels, the pointer's pixels and the 6-bit palette.
struct Fixture {
    tt::TempDir dir;
    pcx::Image bg;
    std::vector<uint8_t> pointer = tt::pointer_image().pixels;
    std::vector<uint8_t> pal6 = tt::fixture_palette6();
    Fixture() {
        // Noise, so that any pixel put back in the wrong place shows.
        bg = {640, 480, std::vector<uint8_t>(640 * 480), tt::background_image().palette};
        // A fixed seed keeps the noise the same from run to run, so a failure replays identically.
        std::mt19937 r(7);
        for (auto& p : bg.pixels) p = static_cast<uint8_t>(r());
        pcx::write_file(dir.path + "/" + kScreenPicture, bg);
        pcx::write_file(dir.path + "/" + kPointerPicture, tt::pointer_image());
    }
};

// What the screen should show after an event.
struct State {
    int mx = 0, my = 0;     // the driver's pointer position
    size_t top = 0;         // first line of the page
    bool redrawn = false;   // the picture above row 401 has been cleared
    bool flashed = false;   // palette entry 2 is now (63, 42, 0)
};

// The generated session: `body` holds the events, each followed by a shot, and `quit` holds the
// ending. `shots[i]` is the state expected at the i-th shot, and `printer` holds the bytes all
// print commands should produce.
struct Plan {
    std::string body, quit;        // the script: events with shots, then the end
    std::vector<State> shots;      // one per shot in `body`
    std::vector<uint8_t> printer;  // every printout, in order
    int events = 0;
};

// All choices come from one mt19937 seeded per run. Calling `article` and then `plan` on a new Gen
// with the same seed rebuilds the identical session, and the failure replay relies on this.
class Gen {
public:
    explicit Gen(uint32_t seed) : r_(seed) {}
    // Modulo gives a slightly uneven spread, which is harmless for test generation; `n` must be
    // positive.
    int below(int n) { return static_cast<int>(r_() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

    std::string article() {
        int kind = below(10);
        // The length mix is 20% up to 29 lines, 50% 30–200 and 30% 200–650. Short, one-page and
        // many-page articles all occur.
        int lines = kind < 2 ? below(30) : kind < 7 ? between(30, 200) : between(200, 650);
        std::string out;
        for (int l = 0; l < lines; ++l) {
            // About one line in ten is 91–150 bytes long, past the 80 columns drawn.
            int len = chance(10) ? between(91, 150) : below(86);
            std::string s;
            while (static_cast<int>(s.size()) < len) {
                // Byte mix: 68% printable ASCII, 8% ^ with a following character, 4% 0xF8 with a
                // plain byte, and 4% the ^01/^00 or 0xF8 01/00 pairs. Another 10% are high bytes
                // and 6% control bytes.
                int k = below(100);
                if (k < 68) s += static_cast<char>(between(' ', '~'));
                else if (k < 76) { s += '^'; s += static_cast<char>(between('0', 'z')); }
                else if (k < 80) { s += '\xF8'; s += static_cast<char>(plain_byte()); }
                else if (k < 84) s += chance(50) ? (chance(50) ? "^01" : "^00") : (chance(50) ? "\xF8" "01" : "\xF8" "00");
                else if (k < 94) s += static_cast<char>(between(0x80, 0xFF));
                else s += static_cast<char>(control_byte());
            }
            if (chance(3)) s += '^';  // a code with no colour after it
            if (chance(3)) s.insert(s.begin() + below(static_cast<int>(s.size()) + 1), '\r');
            if (chance(1) && !s.empty()) s[below(static_cast<int>(s.size()))] = '\0';
            out += s + "\n";
        }
        if (chance(10)) out += chance(50) ? std::string("ohne Zeilenende") : std::string(between(85, 200), 'Z');
        // A 0x1A byte dropped anywhere, including into the middle of a line.
        if (chance(3) && !out.empty()) out.insert(out.begin() + below(static_cast<int>(out.size())), '\x1A');
        return out;
    }

    // Walks the events while tracking the State the screen should then show. It predicts page
    // moves, the palette flash and printouts from the article's line slots.
    Plan plan(const std::vector<Line>& slots) {
        Plan p;
        std::ostringstream s;
        State st;
        // The last slot's index, or −1 for an empty article.
        const long last = static_cast<long>(slots.size()) - 1;
        auto shot = [&] {
            s << "shot s.png\n";
            p.shots.push_back(st);
        };
        // 3% of runs press Esc during the fade-in and take no shots, so only the quit checks
        // apply.
        if (chance(3)) {  // Esc held down from the middle of the fade-in
            p.body = "wait " + std::to_string(between(100, 1000)) + "\n";
            p.quit = "press esc\nwait 30\n";
            return p;
        }
        s << "wait 1500\n";
        shot();
        // Every command sets the flash. Forward moves only while another page exists, so with 30
        // lines (last index 29) top goes 0 → 25 because 24 ≤ 29, then stays since 49 > 29. Back
        // stops at 0.
        auto command = [&](int what) {  // 1 forward, 2 back, 3 print
            st.flashed = true;
            if (what == 1 && static_cast<long>(st.top) + 24 <= last) st.top += 25, st.redrawn = true;
            if (what == 2 && st.top != 0) st.top -= 25, st.redrawn = true;
            if (what == 3) {
                Line body = model::printout_body(slots);
                p.printer.insert(p.printer.end(), kBox.begin(), kBox.end());
                p.printer.insert(p.printer.end(), body.begin(), body.end());
                // A printout needs extra settling time: 150 ms plus 30 ms per 1000 bytes. For
                // example, 482 + 1000 bytes gives 150 + 44 = 194 ms.
                return 150 + static_cast<int>((kBox.size() + body.size()) * 30 / 1000);
            }
            return 150;
        };
        p.events = between(1, 30);
        for (int i = 0; i < p.events; ++i) {
            int k = below(100);
            if (k < 30) {
                auto [x, y] = target();
                s << "mouse " << x << " " << y << "\nwait 20\n";
                // The state keeps the position clamped to 0–631 and 0–463, which is where the
                // pointer is expected to be drawn.
                st.mx = std::clamp(x, 0, 631), st.my = std::clamp(y, 0, 463);
            } else if (k < 50) {
                int settle = 20, what = area(st.mx, st.my);
                if (what) settle = command(what);
                s << "button left down\nwait 30\nbutton left up\nwait " << settle << "\n";
            } else if (k < 58) {
                auto [x, y] = target();
                int bx = std::clamp(x, 0, 631), by = std::clamp(y, 0, 463);
                // In a drag the button under the press point acts. Only when the press is on no
                // button does the release point's button count.
                int what = area(st.mx, st.my) ? area(st.mx, st.my) : area(bx, by), settle = 20;
                if (what) settle = command(what);
                s << "button left down\nwait 30\nmouse " << x << " " << y << "\nwait 30\nbutton left up\nwait "
                  << settle << "\n";
                st.mx = bx, st.my = by;
            } else if (k < 94) {
                static const struct { const char* name; int what; } kCmd[] = {
                    {"pgdn", 1}, {"kp3", 1}, {"down", 1}, {"kp2", 1}, {"up", 2}, {"kp8", 2},
                    {"pgup", 2}, {"kp9", 2}, {"p", 3}, {"d", 3}};
                const char* key = other_key();
                int what = 0;
                if (chance(60)) {
                    // 60% of key events are commands. Of those, 8% are print keys (indexes 8–9)
                    // and the rest are among the eight paging keys.
                    const auto& c = kCmd[chance(8) ? between(8, 9) : below(8)];
                    key = c.name;
                    what = c.what;
                }
                int settle = what ? command(what) : 20;
                s << "press " << key << "\nwait 30\nrelease " << key << "\nwait " << settle << "\n";
            } else {
                // Middle clicks and stray releases must change nothing on the screen.
                static const char* const kNoise[] = {"button middle down\nwait 30\nbutton middle up\n",
                                                     "button left up\n", "button right up\n"};
                s << kNoise[below(3)] << "wait 20\n";
            }
            shot();
        }
        p.body = s.str();
        // The session ends with Esc 60% of the time, otherwise with a right click.
        p.quit = chance(60) ? "press esc\nwait 30\nrelease esc\n" : "button right down\nwait 30\nbutton right up\n";
        return p;
    }

    // The box every printout starts with, learnt from the program once.
    static inline Line kBox;

private:
    // Line feeds, carriage returns and 0x1A are excluded, so a generated byte never splits or ends
    // a line by accident.
    int control_byte() {
        for (;;) {
            int b = between(1, 31);
            if (b != '\n' && b != '\r' && b != 0x1A) return b;
        }
    }
    int plain_byte() {
        for (;;) {
            int b = between(1, 255);
            if (b != '\n' && b != '\r' && b != 0x1A) return b;
        }
    }
    // 1 page forward, 2 page back, 3 print, 0 none.
    static int area(int x, int y) {
        // The same strict bounds the printout test checks: the print button, then the page-back
        // and page-forward buttons.
        if (12 < x && x < 136 && 419 < y && y < 457) return 3;
        if (464 < x && x < 525 && 401 < y && y < 478) return 2;
        if (562 < x && x < 623 && 401 < y && y < 478) return 1;
        return 0;
    }
    std::pair<int, int> target() {
        int k = below(100);
        // 10% of targets are extreme 16-bit coordinates, to test clamping.
        if (k < 10) return {chance(50) ? -32768 : 32767, chance(50) ? -32768 : 32767};
        if (k < 45) {  // into a button, often onto its edge
            static const int kBoxes[3][4] = {{12, 136, 419, 457}, {464, 525, 401, 478}, {562, 623, 401, 478}};
            // One button target in ten is the print button. 30% of coordinates land within one
            // pixel of an edge, on either side of the strict bounds.
            const int* b = kBoxes[below(10) == 0 ? 0 : between(1, 2)];
            int x = chance(30) ? (chance(50) ? b[0] + below(2) : b[1] - below(2)) : between(b[0], b[1]);
            int y = chance(30) ? (chance(50) ? b[2] + below(2) : b[3] - below(2)) : between(b[2], b[3]);
            return {x, y};
        }
        return {between(-60, 700), between(-60, 540)};
    }
    const char* other_key() {
        static const char* const kOther[] = {"enter", "space", "tab", "backspace", "lshift", "rshift", "ctrl",
                                             "alt", "left", "right", "home", "end", "insert", "delete", "kp1",
                                             "kp4", "kp5", "kp6", "kp7", "kp0", "f1", "f10", "f12", "a", "q",
                                             "z", "0", "9", "0x02", "0x1c", "0x35", "0x47", "0x4b", "0x7f"};
        return kOther[below(sizeof kOther / sizeof *kOther)];
    }
    std::mt19937 r_;
};

// The fade-out as the DAC goes through it: the palette after each step
// (a step starts by writing entry 0), and at the mode switch after it.
struct FadeWatch {
    // Mirrors the DAC from recorded port writes. A write to 0x3C8 sets the index, and each three
    // writes to 0x3C9 fill one entry's 6-bit components before the index advances. A write of
    // index 0 starts a fade step, so the palette so far is saved. A VESA set-mode call (INT 10h,
    // AX 4F02) saves the final palette and ends the watch.
    std::array<uint8_t, 768> shadow{};
    uint8_t index = 0, sub = 0;
    std::vector<std::array<uint8_t, 768>> steps;
    bool mode_switched = false;
    void scan(sim::Record& rec) {
        for (const auto& e : rec.entries) {
            if (mode_switched) break;
            if (e.kind == sim::RecordEntry::Out && e.where == 0x3C8) {
                if (e.value == 0) steps.push_back(shadow);
                index = e.value;
                sub = 0;
            } else if (e.kind == sim::RecordEntry::Out && e.where == 0x3C9) {
                shadow[index * 3 + sub] = e.value & 0x3F;
                if (++sub == 3) sub = 0, ++index;
            } else if (e.kind == sim::RecordEntry::Int && e.where == 0x10 && e.regs.ax == 0x4F02) {
                steps.push_back(shadow);
                mode_switched = true;
            }
        }
        // Emptying the log after each scan keeps it from growing during the quit.
        rec.clear();
    }
};

struct Totals {
    int runs = 0, events = 0, shots = 0, failures = 0;
};

// Rebuilds the expected screen: the noise background, then rows 0–400 cleared once a page move
// happened, then the page's text and the pointer. It reports the number of differing pixels and
// the first one. For the DAC, only the first wrong byte is reported; entry 2 (bytes 6–8) must read
// 63, 42, 0 after a flash.
std::string describe(const sim::Picture& pic, const State& e, const Fixture& fx, const std::vector<Line>& slots) {
    if (pic.text_mode) return "text mode";
    if (pic.width != 640 || pic.height != 480) return "wrong screen size";
    std::vector<uint8_t> want = fx.bg.pixels;
    if (e.redrawn) std::fill(want.begin(), want.begin() + 401 * 640, 0);
    model::draw_page(want, slots, e.top);
    model::draw_pointer(want, fx.pointer, e.mx, e.my);
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (pic.pixels[i] != want[i] && diff++ == 0) first = i;
    std::ostringstream o;
    if (diff)
        o << diff << " pixels differ, first at (" << first % 640 << "," << first / 640 << "): "
          << int(pic.pixels[first]) << " for " << int(want[first]) << "; ";
    for (int i = 0; i < 768; ++i) {
        uint8_t w = fx.pal6[i];
        if (i / 3 == 2 && e.flashed) w = i == 6 ? 63 : i == 7 ? 42 : 0;
        if (pic.dac[i] != w) {
            o << "DAC byte " << i << " is " << int(pic.dac[i]) << " for " << int(w) << "; ";
            break;
        }
    }
    std::string s = o.str();
    if (!s.empty())
        s += "expected page " + std::to_string(e.top) + (e.redrawn ? " redrawn" : " on the picture") +
             ", pointer at " + std::to_string(e.mx) + "," + std::to_string(e.my);
    return s;
}

// Switches the working directory for its lifetime and restores it on destruction, because the
// program opens "a.txt" by relative name.
struct Cwd {
    std::filesystem::path old = std::filesystem::current_path();
    explicit Cwd(const std::string& p) { std::filesystem::current_path(p); }
    ~Cwd() { std::filesystem::current_path(old); }
};

// One session; returns what went wrong, empty when nothing did.
std::string run_one(uint32_t seed, const Fixture& fx, Totals& tot) {
    Gen g(seed);
    std::string text = g.article();
    fx.dir.write("a.txt", text);
    std::vector<Line> slots = model::read_slots(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Plan plan = g.plan(slots);
    std::vector<host::Command> body, quit;
    std::string err;
    if (!host::parse_script(plan.body, body, err) || !host::parse_script(plan.quit, quit, err))
        return "bad script: " + err;

    Cwd cwd(fx.dir.path);
    sim::Machine m;
    sim::Program prog(m, tviewtm_program, {"tviewtm", "a.txt"});
    uint64_t t = 0;
    bool running = true;
    std::vector<uint8_t> printed;
    FadeWatch fade;
    std::string fail;
    size_t shot = 0;
    // Time is in microseconds. While recording, the run advances in 5000 µs slices so each scan
    // sees a short log. Printer output is drained after every slice.
    auto run_to = [&](uint64_t until) {
        // While the DAC is watched, in slices, so that the log stays short.
        while (running && t < until) {
            t = m.record.enabled ? std::min(t + 5000, until) : until;
            running = prog.run_until(t);
            if (m.record.enabled) fade.scan(m.record);
            auto b = m.printer.take();
            printed.insert(printed.end(), b.begin(), b.end());
        }
    };
    auto play = [&](const host::Command& c) {
        switch (c.kind) {
            // Script waits are in milliseconds, and the clock counts microseconds.
            case host::Command::Wait: run_to(t + static_cast<uint64_t>(c.a) * 1000); break;
            case host::Command::Press: m.keyboard.press(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case host::Command::Release: m.keyboard.release(static_cast<uint8_t>(c.a), c.b != 0, m.now()); break;
            case host::Command::Mouse: m.mouse.move_to(static_cast<int>(c.a), static_cast<int>(c.b)); break;
            case host::Command::Button: m.mouse.button(static_cast<int>(c.a), c.b != 0); break;
            case host::Command::Printer: m.printer.set_online(c.a != 0); break;
            case host::Command::Shot: {
                ++tot.shots;
                std::string d = describe(m.picture(), plan.shots[shot], fx, slots);
                if (!d.empty() && fail.empty()) fail = "after event " + std::to_string(shot) + ": " + d;
                ++shot;
                break;
            }
        }
    };
    // Stops at the first wrong screen or as soon as the program ends.
    for (const auto& c : body)
        if (running && fail.empty()) play(c);
    tot.events += plan.events;
    if (fail.empty()) {
        if (!running) return "the viewer ended before its quit event";
        // Seeding the shadow with the live palette means writes to only some entries still yield
        // complete snapshots.
        fade.shadow = m.dac.palette();
        m.record.enabled = true;
        for (const auto& c : quit) play(c);
        run_to(t + 5'000'000);
        if (running) return "still running 5 s after the quit event";
        if (prog.status() != 0) return "exit status " + std::to_string(prog.status());
        if (!fade.mode_switched || fade.steps.size() < 64) return "no fade-out before the mode switch";
        // The last 64 snapshots must step the palette down by one per step. At step k each byte is
        // its fixture value minus k, but not below 0: a 40 becomes 30 at step 10, and a 5 becomes
        // 0.
        for (int k = 0; k < 64; ++k) {
            const auto& step = fade.steps[fade.steps.size() - 64 + k];
            for (int i = 0; i < 768; ++i)
                if (step[i] != (fx.pal6[i] > k ? fx.pal6[i] - k : 0))
                    return "fade-out step " + std::to_string(k) + " has DAC byte " + std::to_string(i) + " = " +
                           std::to_string(step[i]);
        }
        if (m.mode.graphics || m.mode.number != 3) return "not back in text mode 3";
        if (printed != plan.printer)
            return "printer got " + std::to_string(printed.size()) + " bytes for " +
                   std::to_string(plan.printer.size());
        std::string console = m.take_console();
        if (!console.empty()) return "console: " + console;
    }
    return fail;
}

// Unset or empty gives the fallback. A non-numeric value becomes 0 through atoi.
int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The box heading the printout of an empty article.
Line learn_box() {
    tt::TempDir d;
    tt::write_pictures(d);
    d.write("leer.txt", "");
    auto run = tt::run_viewer(d, {"leer.txt"}, "wait 1500\npress p\nwait 30\nrelease p\nwait 500\npress esc\n");
    Line p = run.result.printer;
    // An empty article must print exactly the box plus a form feed. Anything else yields an empty
    // box, and the size assertion in the test then fails.
    if (!model::starts_with_box(p) || p.size() != model::kBoxBytes + 1) return {};
    p.pop_back();  // the form feed
    return p;
}

TEST(Soak, RandomSessionsShowTheRightPageAndPointer) {
    Fixture fx;
    Gen::kBox = learn_box();
    ASSERT_EQ(Gen::kBox.size(), model::kBoxBytes);
    const int runs = env_int("SOAK_RUNS", 150);
    const uint32_t seed0 = static_cast<uint32_t>(env_int("SOAK_SEED", 1));
    Totals tot;
    // Run i uses seed SOAK_SEED + i.
    for (int i = 0; i < runs; ++i) {
        uint32_t seed = seed0 + static_cast<uint32_t>(i);
        std::string fail = run_one(seed, fx, tot);
        ++tot.runs;
        if (fail.empty()) continue;
        ++tot.failures;
        // Rebuilds the same article and plan from the seed to write the replay files.
        Gen g(seed);
        std::string text = g.article();
        auto slots = model::read_slots(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        Plan plan = g.plan(slots);
        const char* dir = std::getenv("SOAK_FAILURE_DIR");
        std::string base = std::string(dir && *dir ? dir : std::filesystem::temp_directory_path().c_str()) +
                           "/soak-" + std::to_string(seed);
        std::ofstream(base + ".txt", std::ios::binary) << text;
        // Body and quit together form a complete script for `tviewtm --headless --script`.
        std::ofstream(base + ".script") << plan.body << plan.quit;
        ADD_FAILURE() << "seed " << seed << ": " << fail << " (replay: " << base << ".script with " << base
                      << ".txt)";
    }
    std::printf("soak: %d runs, %d events, %d screens compared, %d failures\n", tot.runs, tot.events, tot.shots,
                tot.failures);
    EXPECT_EQ(tot.failures, 0);
}

}  // namespace
