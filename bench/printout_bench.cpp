// Writing the printout of the demo issue's colour-code article as a file:
// the PDF (laid out in sheets, the font subset embedded) and the UTF-8 text,
// beside the raw capture of the same bytes. The printout comes from the
// viewer itself on the emulated PC.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/printout.h"
#include "host/headless/script.h"
#include "host/headless/session.h"
#include "sim/machine.h"

int tviewtm_program(int argc, char** argv);

namespace {

const std::vector<uint8_t>& demo_printout() {
    static const std::vector<uint8_t> bytes = [] {
        sim::Machine m;
        m.drive.set_folder(TVIEWTM_DEMO_DIR);
        host::SessionOptions opt;
        opt.args = {"tviewtm", "FARBCODE.TXT"};
        std::string err;
        host::parse_script("wait 1500\npress p\nwait 100\nrelease p\nwait 500\n"
                           "press esc\nwait 50\nrelease esc\nwait 3000\n",
                           opt.script, err);
        return host::run_session(m, tviewtm_program, opt).printer;
    }();
    return bytes;
}

void write_printout(benchmark::State& state, host::PrintFormat format, const char* ext) {
    const std::vector<uint8_t>& bytes = demo_printout();
    std::string path = std::filesystem::temp_directory_path() / ("tvbench-printout-" + std::to_string(getpid()) + ext);
    std::string err;
    if (bytes.empty() || !host::write_printout(path, format, bytes.data(), bytes.size(), err)) {
        state.SkipWithError(("no printout: " + err).c_str());
        return;
    }
    for (auto _ : state) {
        if (!host::write_printout(path, format, bytes.data(), bytes.size(), err)) state.SkipWithError(err.c_str());
    }
    state.counters["printer_bytes"] = static_cast<double>(bytes.size());
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(write_printout, Pdf, host::PrintFormat::Pdf, ".pdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(write_printout, Text, host::PrintFormat::Text, ".txt")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(write_printout, Raw, host::PrintFormat::Raw, ".prn")->Unit(benchmark::kMicrosecond);

}  // namespace
