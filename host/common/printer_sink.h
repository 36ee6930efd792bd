// The printer's output. With a file named (--printer FILE), everything the
// printer receives goes to that one file, in the format its extension asks
// for (formats/printout.h); else every printout (ending with its form feed)
// becomes a new file printout-NNN.pdf in the current directory. A file that
// cannot be written is said on standard error, and the printout is saved in
// the system's temporary folder instead: a printout is never lost.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "formats/printout.h"

namespace host {

class PrinterSink {
public:
    // `program` begins the messages; `per_printout` without a `printer_file`
    // writes a file per printout.
    PrinterSink(const char* program, const std::string& printer_file, bool per_printout);
    ~PrinterSink();
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;

    // The printer's new bytes: kept at the end of `kept`, and written.
    void take(std::vector<uint8_t> bytes, std::vector<uint8_t>& kept);
    // The session ended: the last printout is written even without its form feed.
    void finish();
    // The PC was switched off in the middle of a printout: no file for it.
    bool discard() { return !printouts_.rest().empty(); }

private:
    void take_raw(const std::vector<uint8_t>& bytes);
    void rewrite_capture();
    void write_job(const std::vector<uint8_t>& job);
    // Writes `bytes` to `path`, or else to a new file in the temporary folder.
    // Returns the file written ("" when none could be).
    std::string save(const std::string& path, PrintFormat format, const std::vector<uint8_t>& bytes,
                     const char* what);

    std::string program_;
    bool per_printout_;
    std::string capture_;         // --printer FILE
    PrintFormat format_;
    std::string fallback_;        // where the capture goes since FILE failed
    FILE* raw_ = nullptr;
    std::string raw_error_;       // why FILE could not be opened
    bool given_up_ = false;       // neither FILE nor a temporary copy could be written
    std::vector<uint8_t> all_;    // every byte, for a capture that must be written again
    bool dirty_ = false;          // bytes since the capture file was last written
    PrintoutSplitter printouts_;  // one file each
};

// A new file in the system's temporary folder named after `wanted`:
// "<tmp>/tviewtm-<stem>-XXXXXX<ext>". "" and a reason if none can be made.
std::string temp_file_like(const std::string& wanted, std::string& err);

}  // namespace host
