// The printer's output: either one capture file with every byte, or one
// new file per printout (a printout ends with its form feed). A printout
// file appears whole: it is written under a temporary name, then renamed.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/session.h"

namespace host {

class PrinterSink {
public:
    explicit PrinterSink(const SessionOptions& o) : opt_(o) {
        if (!o.printer_file.empty()) capture_ = std::fopen(o.printer_file.c_str(), "wb");
    }
    ~PrinterSink() { if (capture_) std::fclose(capture_); }
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;

    bool ok() const { return opt_.printer_file.empty() || capture_; }
    void take(std::vector<uint8_t> bytes, SessionResult& r) {
        if (bytes.empty()) return;
        r.printer.insert(r.printer.end(), bytes.begin(), bytes.end());
        if (capture_) { std::fwrite(bytes.data(), 1, bytes.size(), capture_); std::fflush(capture_); }
        if (!opt_.printouts_to_files) return;
        for (uint8_t b : bytes) {
            job_.push_back(b);
            if (b == 0x0C) flush_job();
        }
    }
    void finish() { if (!job_.empty()) flush_job(); }
    // The PC was switched off in the middle of a printout: no file for it.
    bool discard() { bool had = !job_.empty(); job_.clear(); return had; }

private:
    void flush_job() {
        namespace fs = std::filesystem;
        std::string name;
        for (int i = 1;; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "printout-%03d.prn", i);
            if (!fs::exists(buf)) { name = buf; break; }
        }
        std::string tmp = name + ".part";
        if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
            std::fwrite(job_.data(), 1, job_.size(), f);
            std::fclose(f);
            std::error_code ec;
            fs::rename(tmp, name, ec);
            std::fprintf(stderr, "tviewtm: printout written to %s\n", name.c_str());
        } else {
            std::fprintf(stderr, "tviewtm: cannot write printout file %s\n", name.c_str());
        }
        job_.clear();
    }
    const SessionOptions& opt_;
    FILE* capture_ = nullptr;
    std::vector<uint8_t> job_;
};

}  // namespace host
