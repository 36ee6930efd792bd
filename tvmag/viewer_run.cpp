/*
 * Runs the viewer program in a simulated machine driven by a scripted session of key presses,
 * waits, mouse moves and screenshots, and gathers its shots, printer bytes and notes into a
 * ViewerRun. run prepares the machine through the caller's drive setup, plays the script and turns
 * the way the session ended into ok or one error message. print_run waits out the fade-in, prints
 * and leaves; show_and_print_run first parks the pointer and shoots each page. When the run
 * succeeds, both then cut the printout after its fixed box into lines, failing the run if the
 * printout is not whole.
 */
#include "tvmag/viewer_run.h"

#include <cstdio>

#include "host/headless/script.h"
#include "host/headless/session.h"
#include "tvmag/tvmag.h"

// The viewer's entry point, handed to run_session as the program the session runs.
int tviewtm_program(int argc, char** argv);

namespace tvmag {

namespace {

// Long enough for the fade-in (64 retraces) to have ended.
constexpr int kStartMs = 2000;

// An empty drive setup leaves the machine as constructed.
ViewerRun run(const DriveSetup& drive, const std::string& article, const std::string& script) {
    ViewerRun r;
    host::SessionOptions opt;
    opt.args = {"tviewtm", article};
    opt.grace_us = 3'000'000;
    std::string err;
    if (!host::parse_script(script, opt.script, err)) {
        r.error = "internal script: " + err;
        return r;
    }
    sim::Machine m;
    if (drive) drive(m);
    host::SessionResult s = host::run_session(m, tviewtm_program, opt,
                                              [&](const host::Command&, const sim::Picture& p, std::string&) {
                                                  // Every shot the script asks for is appended in
                                                  // script order; returning true lets the session
                                                  // continue.
                                                  r.shots.push_back(p);
                                                  return true;
                                              });
    r.printer = std::move(s.printer);
    r.notes = std::move(s.notes);
    std::string console = s.console;
    while (!console.empty() && (console.back() == '\n' || console.back() == '\r')) console.pop_back();
    // A session error outranks a viewer that did not quit, which outranks a non-zero exit status;
    // only a clean end with status 0 is ok.
    if (s.end == host::SessionResult::Error) {
        r.error = s.error;
    } else if (s.end == host::SessionResult::StillRunning) {
        r.error = "the viewer did not end when asked to";
    } else if (s.status != 0) {
        r.error = "the viewer stopped with status " + std::to_string(s.status) +
                  (console.empty() ? std::string() : ": " + console);
    } else {
        r.ok = true;
    }
    return r;
}

// Printing: 600 lines of 90 bytes are some 55,000 bytes at 20 us each,
// about a second of the PC's time; the clock jumps over the busy waits.
const char* const kPrint = "press p\nwait 50\nrelease p\nwait 8000\n";
// Esc ends the viewer; if it is still running after the 2 s wait, run reports that it did not end.
const char* const kLeave = "press esc\nwait 50\nrelease esc\nwait 2000\n";

// The printout's text lines after its box, as sent.
bool split_printout(ViewerRun& r) {
    const auto& b = r.printer;
    // A whole printout holds at least the box plus one byte, ends in a form feed (0x0C), and its
    // box closes with LF CR.
    if (b.size() < kBoxBytes + 1 || b.back() != 0x0C || b[kBoxBytes - 2] != 0x0A || b[kBoxBytes - 1] != 0x0D) {
        r.ok = false;
        r.error = "the printout did not come out whole";
        return false;
    }
    std::vector<uint8_t> cur;
    // Stops before the last byte, the closing form feed.
    for (size_t i = kBoxBytes; i + 1 < b.size(); ++i) {
        // Each LF ends a line, and a CR right after it is skipped, so the LF CR pairs the printer
        // receives do not leave stray bytes in the lines.
        if (b[i] == 0x0A) {
            r.lines.push_back(cur);
            cur.clear();
            if (i + 1 < b.size() && b[i + 1] == 0x0D) ++i;
        } else {
            cur.push_back(b[i]);
        }
    }
    return true;
}

// The pages' part of a script: park the pointer, a shot of each page.
std::string shots_script(int pages) {
    // The first shot waits kStartMs for the fade-in, then parks the pointer out of the text.
    std::string s = "wait " + std::to_string(kStartMs) + "\nmouse " + std::to_string(kParkX) + " " +
                    std::to_string(kParkY) + "\nwait 100\n";
    for (int p = 1; p <= pages; ++p) {
        // Each later page is reached with PgDn and given 500 ms to draw before its shot.
        if (p > 1) s += "press pgdn\nwait 50\nrelease pgdn\nwait 500\n";
        char name[32];
        std::snprintf(name, sizeof name, "page-%02d.png", p);
        s += std::string("shot ") + name + "\n";
    }
    return s;
}

}  // namespace

ViewerRun print_run(const DriveSetup& drive, const std::string& article) {
    ViewerRun r = run(drive, article, "wait " + std::to_string(kStartMs) + "\n" + kPrint + kLeave);
    if (r.ok) split_printout(r);
    return r;
}

ViewerRun show_and_print_run(const DriveSetup& drive, const std::string& article, int pages) {
    ViewerRun r = run(drive, article, shots_script(pages) + kPrint + kLeave);
    // Fewer shots than pages means the viewer ended before the script reached them all.
    if (r.ok && static_cast<int>(r.shots.size()) != pages) {
        r.ok = false;
        r.error = "the viewer ended before every page was shown";
    }
    if (r.ok) split_printout(r);
    return r;
}

}  // namespace tvmag
