// Runs of the viewer itself on the emulated PC, for the tools that show or
// transcribe what it does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/machine.h"
#include "viewer/limits.h"

namespace tvmag {

struct ViewerRun {
    bool ok = false;
    std::string error;                       // why not, for the user
    std::vector<std::vector<uint8_t>> lines; // the printout's text lines, as sent
    std::vector<uint8_t> printer;            // every printer byte
    std::vector<std::string> notes;          // the drive's (an ambiguous name)
    std::vector<sim::Picture> shots;
};

// Prepares the machine's drive (a folder, or files in memory).
using DriveSetup = std::function<void(sim::Machine&)>;

// Starts the viewer on `article` (a name on the drive), prints once with P
// and leaves with Esc; the printout is split into its lines.
ViewerRun print_run(const DriveSetup& drive, const std::string& article);

// Starts the viewer, parks the pointer and screenshots `pages` pages,
// paging forward with Page Down between them, then prints once with P (the
// printout does not depend on the page shown) and leaves with Esc.
ViewerRun show_and_print_run(const DriveSetup& drive, const std::string& article, int pages);

// Bytes of the printout's header: its six-line box and the blank line.
constexpr size_t kBoxBytes = ::kBoxBytes;

}  // namespace tvmag
