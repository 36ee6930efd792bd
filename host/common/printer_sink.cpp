/*
 * Routes the printer's bytes to their files. take() adds each batch to the caller's copy. With a
 * capture file it either writes the batch straight into the open raw file, or gathers it in all_
 * and rewrites the whole formatted file at each form feed. With per_printout, each printout the
 * splitter hands back becomes a numbered PDF. A write that fails falls back to a file in the
 * temporary folder made by temp_file_like, and from then on the capture goes to that file alone.
 * finish() must be called at the end, so that bytes after the last form feed are still saved.
 */
#include "host/common/printer_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace host {

namespace fs = std::filesystem;

// mkstemps replaces the six X's in place and leaves the last ext.size() characters alone, so it
// needs a writable, NUL-ended buffer. For example, "out.pdf" gives "<tmp>/tviewtm-out-XXXXXX.pdf"
// with the X's filled in. The descriptor is closed at once: the file only reserves the name for
// the writer that follows.
std::string temp_file_like(const std::string& wanted, std::string& err) {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    // If the library gives no temporary directory, /tmp is used.
    if (ec) dir = "/tmp";
    fs::path w(wanted);
    std::string ext = w.extension().string();
    std::string name = (dir / ("tviewtm-" + w.stem().string() + "-XXXXXX" + ext)).string();
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    int fd = mkstemps(buf.data(), static_cast<int>(ext.size()));
    if (fd < 0) {
        err = std::strerror(errno);
        return "";
    }
    close(fd);
    return buf.data();
}

// Only a raw capture keeps a file open. A formatted capture is written whole from all_, and
// without a capture file nothing is opened.
PrinterSink::PrinterSink(const char* program, const std::string& printer_file, bool per_printout)
    : program_(program),
      per_printout_(per_printout),
      capture_(printer_file),
      format_(print_format_for(printer_file)) {
    if (capture_.empty() || format_ != PrintFormat::Raw) return;
    // The raw capture is the file as it was: opened now, every byte written
    // as it comes, so that it holds what the printer got even if the host dies.
    raw_ = std::fopen(capture_.c_str(), "wb");
    // A failed open is not reported here. raw_error_ keeps the reason, and take_raw reports it,
    // with the fallback's name, when the first bytes arrive.
    if (!raw_) raw_error_ = std::strerror(errno);
}

PrinterSink::~PrinterSink() {
    if (raw_) std::fclose(raw_);
}

// An empty batch returns at once, so it neither rewrites the capture nor reaches the splitter.
void PrinterSink::take(std::vector<uint8_t> bytes, std::vector<uint8_t>& kept) {
    if (bytes.empty()) return;
    kept.insert(kept.end(), bytes.begin(), bytes.end());
    if (!capture_.empty()) {
        if (format_ == PrintFormat::Raw) {
            take_raw(bytes);
        } else {
            all_.insert(all_.end(), bytes.begin(), bytes.end());
            dirty_ = true;
            // Written again at every form feed: the file always holds every
            // finished printout.
            for (uint8_t b : bytes)
                if (b == 0x0C) { rewrite_capture(); break; }
        }
    }
    if (!per_printout_) return;
    // Each printout the splitter hands back is written to its own numbered PDF.
    for (const auto& job : printouts_.take(bytes)) write_job(job);
}

// all_ grows even while the raw file works, because a fallback must be written whole from the
// first byte.
void PrinterSink::take_raw(const std::vector<uint8_t>& bytes) {
    all_.insert(all_.end(), bytes.begin(), bytes.end());
    if (raw_) {
        // Each batch is flushed at once. On a short write or a failed flush, the file is closed
        // for good and the reason from errno is kept.
        if (std::fwrite(bytes.data(), 1, bytes.size(), raw_) == bytes.size() && std::fflush(raw_) == 0) return;
        raw_error_ = std::strerror(errno);
        std::fclose(raw_);
        raw_ = nullptr;
    }
    // Once neither place could be written, bytes are only kept in all_, and nothing more is tried
    // or reported.
    if (given_up_) return;
    if (!fallback_.empty()) {
        std::string err;
        // With a fallback already chosen, all of all_ is written to it again each time. A failure
        // is reported, but the fallback is kept for the next batch.
        if (!write_printout_raw(fallback_, all_.data(), all_.size(), err))
            std::fprintf(stderr, "%s: cannot write %s (%s)\n", program_.c_str(), fallback_.c_str(), err.c_str());
        return;
    }
    // FILE failed: everything so far, and from now on, goes to a file in the
    // temporary folder (written whole each time: the bytes are few).
    std::string err;
    fallback_ = temp_file_like(capture_, err);
    // A fallback name that was made but could not be written is dropped, so the branch below
    // reports both reasons.
    if (!fallback_.empty() && !write_printout_raw(fallback_, all_.data(), all_.size(), err)) fallback_.clear();
    if (fallback_.empty()) {
        std::fprintf(stderr, "%s: cannot write %s (%s), nor a copy in the temporary folder (%s)\n",
                     program_.c_str(), capture_.c_str(), raw_error_.c_str(), err.c_str());
        given_up_ = true;
        return;
    }
    std::fprintf(stderr, "%s: cannot write %s (%s); the printer's output is saved as %s instead\n",
                 program_.c_str(), capture_.c_str(), raw_error_.c_str(), fallback_.c_str());
}

// dirty_ is cleared first, so finish() rewrites only when bytes came after the last form feed.
void PrinterSink::rewrite_capture() {
    dirty_ = false;
    std::string err;
    if (!fallback_.empty()) {
        if (write_printout(fallback_, format_, all_.data(), all_.size(), err)) return;
        std::fprintf(stderr, "%s: cannot write %s (%s)\n", program_.c_str(), fallback_.c_str(), err.c_str());
        return;
    }
    // save() returns the path it wrote. If that is FILE itself, there is no fallback. If it is a
    // temporary copy, that copy gets every later rewrite. If it is "", nothing could be written,
    // fallback_ stays empty, and the next rewrite tries FILE again.
    fallback_ = save(capture_, format_, all_, "the printer's output is");
    if (fallback_ == capture_) fallback_.clear();
}

// The first free number from 1 up names the file: printout-001.pdf, then printout-002.pdf when 001
// exists. A dangling link counts as taken, so no existing name is reused.
void PrinterSink::write_job(const std::vector<uint8_t>& job) {
    std::string name;
    for (int i = 1;; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "printout-%03d.pdf", i);
        std::error_code ec;
        if (!fs::exists(buf, ec) && !fs::is_symlink(buf, ec)) { name = buf; break; }
    }
    // The message is printed only when the file went where it was asked to go; save() has already
    // reported a temporary copy or a failure.
    if (save(name, PrintFormat::Pdf, job, "the printout was") == name)
        std::fprintf(stderr, "%s: printout written to %s\n", program_.c_str(), name.c_str());
}

// Falls back in two steps: first the same format under a temporary name, then the bare bytes in a
// temporary .prn file. why keeps the first failure's reason, because later attempts overwrite err.
std::string PrinterSink::save(const std::string& path, PrintFormat format, const std::vector<uint8_t>& bytes,
                              const char* what) {
    std::string err;
    if (write_printout(path, format, bytes.data(), bytes.size(), err)) return path;
    // Not lost: the same in the temporary folder, or at least its bytes.
    std::string why = err;
    std::string copy = temp_file_like(path, err);
    if (!copy.empty() && !write_printout(copy, format, bytes.data(), bytes.size(), err)) {
        std::error_code ec;
        // The copy that could not be written is removed before the raw attempt.
        fs::remove(copy, ec);
        copy = temp_file_like(fs::path(path).stem().string() + ".prn", err);
        if (!copy.empty() && !write_printout_raw(copy, bytes.data(), bytes.size(), err)) copy.clear();
    }
    if (copy.empty()) {
        std::fprintf(stderr, "%s: cannot write %s (%s), nor a copy in the temporary folder (%s)\n",
                     program_.c_str(), path.c_str(), why.c_str(), err.c_str());
        return "";
    }
    std::fprintf(stderr, "%s: cannot write %s (%s); %s saved as %s instead\n", program_.c_str(), path.c_str(),
                 why.c_str(), what, copy.c_str());
    return copy;
}

// A formatted capture is rewritten only when bytes arrived since its last write, and the
// splitter's unfinished tail is written as one last printout.
void PrinterSink::finish() {
    if (!capture_.empty() && format_ != PrintFormat::Raw && dirty_) rewrite_capture();
    if (printouts_.pending()) write_job(printouts_.rest());
}

}  // namespace host
