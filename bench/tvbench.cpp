// The viewer's pixel paths through the emulated PC, each beside what the same
// bytes cost the host without it: a screen of psetVESA against memset, a
// page of text against memset, the background picture against SDL2_image.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "host/headless/session.h"
#include "sim/machine.h"
#include "vesa/banked.h"
#include "vesa/modes.h"
#include "vesa/pcx.h"
#include "vesa/romfont.h"
#include "viewer/limits.h"
#include "viewer/viewer.h"

int tviewtm_program(int argc, char** argv);

namespace {

constexpr int64_t kScreenBytes = 640 * 480;
constexpr int64_t kPageBytes = 25 * 80 * 8 * 16;
const std::string kBackground = std::string(TVIEWTM_DEMO_DIR) + "/" + kScreenPicture;

// A machine in 640 x 480 x 256 whose pc.h calls come from this thread.
struct Screen {
    sim::Machine m;
    Screen() {
        sim::set_current_machine(&m);
        initVESAgrph(640, 480);
    }
    ~Screen() { sim::set_current_machine(nullptr); }
};

void BM_PsetScreen(benchmark::State& state) {
    Screen s;
    uint8_t colour = 0;
    for (auto _ : state) {
        for (int16_t y = 0; y < 480; ++y)
            for (int16_t x = 0; x < 640; ++x) psetVESA(x, y, colour);
        ++colour;
        benchmark::DoNotOptimize(s.m.vram.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_PsetScreen)->Unit(benchmark::kMillisecond);

void memset_bytes(benchmark::State& state, int64_t n) {
    std::vector<uint8_t> buf(static_cast<size_t>(n));
    uint8_t colour = 0;
    for (auto _ : state) {
        std::memset(buf.data(), colour++, buf.size());
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(memset_bytes, Screen, kScreenBytes)->Unit(benchmark::kMicrosecond);

// 25 lines of 80 printable characters, none a space or a code character.
void BM_DrawPage(benchmark::State& state) {
    Screen s;
    getfont();
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            uint8_t c = static_cast<uint8_t>('!' + (row * 80 + col) % 93);
            textlines[row][col] = c == '^' ? '#' : c;
        }
        textlines[row][80] = 0;
    }
    lastline = 24;
    for (auto _ : state) {
        drawpage(0);
        benchmark::DoNotOptimize(s.m.vram.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * kPageBytes);
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memset_bytes, Page, kPageBytes)->Unit(benchmark::kMicrosecond);

// The whole background: decoding, palette and the banked writes.
void BM_LoadPcxVESA(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        loadpcxVESA(kBackground.c_str(), 2, 0, 0);
        benchmark::DoNotOptimize(s.m.vram.bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_LoadPcxVESA)->Unit(benchmark::kMillisecond);

// The same file decoded by SDL2_image into a surface.
void BM_ImgLoadPcx(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* surface = IMG_Load(kBackground.c_str());
        if (!surface) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        benchmark::DoNotOptimize(surface->pixels);
        bool whole = surface->w == 640 && surface->h == 480;
        SDL_FreeSurface(surface);
        if (!whole) {
            state.SkipWithError("not the whole picture");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_ImgLoadPcx)->Unit(benchmark::kMillisecond);

// The demo session, headless: fade-in, 20 page changes by key (forward and
// back through the three pages), a printout, Esc and the fade-out.
std::string demo_session_script() {
    auto key = [](const char* k, int hold, int after) {
        return std::string("press ") + k + "\nwait " + std::to_string(hold) + "\nrelease " + k + "\nwait " +
               std::to_string(after) + "\n";
    };
    std::string s = "wait 1500\n";
    for (int i = 0; i < 20; ++i) s += key(i % 4 < 2 ? "pgdn" : "pgup", 60, 340);
    s += key("p", 60, 1500);
    s += key("esc", 60, 1500);
    return s;
}

void BM_Session(benchmark::State& state) {
    host::SessionOptions opt;
    opt.args = {"tviewtm", "FARBCODE.TXT"};
    std::string err;
    if (!host::parse_script(demo_session_script(), opt.script, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    opt.grace_us = 0;
    double virtual_s = 0;
    size_t printed = 0;
    for (auto _ : state) {
        sim::Machine m;
        m.drive.set_folder(TVIEWTM_DEMO_DIR);
        host::SessionResult r = host::run_session(m, tviewtm_program, opt, [](auto&&...) { return true; });
        if (r.end != host::SessionResult::Exited || r.status != 0) {
            state.SkipWithError("the demo session did not end by itself");
            break;
        }
        virtual_s += static_cast<double>(m.now()) / 1e6;
        printed = r.printer.size();
    }
    // Virtual seconds per real second.
    state.counters["realtime_x"] = benchmark::Counter(virtual_s, benchmark::Counter::kIsRate);
    state.counters["printed"] = static_cast<double>(printed);
}
// The program runs on a thread of its own: the time is the process's CPU
// time, which is the real time on an otherwise idle host.
BENCHMARK(BM_Session)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
