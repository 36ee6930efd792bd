// What the host makes of the printer's bytes: the bytes themselves, UTF-8
// text, or a PDF laid out as the printer laid out its sheets. The format
// follows the file name's extension.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/limits.h"

namespace host {

enum class PrintFormat { Raw, Text, Pdf };

// ".pdf" and ".txt" (any case); every other name gets the raw bytes.
PrintFormat print_format_for(const std::string& path);

// The sheet of a 1990s dot-matrix printer on 12-inch fanfold: 80 columns at
// 10 characters per inch, 72 lines at 6 lines per inch. A line longer than
// 80 columns goes on in the next line; the 73rd line starts a new sheet.
constexpr int kPrintColumns = 80;
constexpr int kPrintLinesPerPage = kSheetLines;

// The printer's bytes as sheets of UTF-8 lines: CR returns the head (dropped,
// the printout's LF CR line ends), LF starts a line, FF ejects the sheet,
// every other byte prints its code page 437 character. Bytes after the last
// form feed make a last sheet; nothing after it makes none.
using PrintPage = std::vector<std::string>;
std::vector<PrintPage> print_pages(const uint8_t* p, size_t n);

// The printer's bytes cut into printouts as they come: each printout ends
// with its form feed.
class PrintoutSplitter {
public:
    // The printouts `bytes` finish, in order; the rest waits for its form feed.
    std::vector<std::vector<uint8_t>> take(const std::vector<uint8_t>& bytes);
    // The printout begun and not finished, handed out and forgotten.
    std::vector<uint8_t> rest();
    size_t pending() const { return job_.size(); }

private:
    std::vector<uint8_t> job_;
};

// Writes the bytes to `path` in `format`. False with a reason in `err`.
bool write_printout_raw(const std::string& path, const uint8_t* p, size_t n, std::string& err);
bool write_printout_text(const std::string& path, const uint8_t* p, size_t n, std::string& err);
// `created` (ISO 8601, "2024-05-01T12:00:00Z") dates the PDF, so that the
// same bytes give the same file; empty: now. `title` (UTF-8; empty:
// "Printout") and `subject` (empty: none) go into its metadata.
bool write_printout_pdf(const std::string& path, const uint8_t* p, size_t n, std::string& err,
                        const std::string& created = {}, const std::string& title = {}, const std::string& subject = {});
bool write_printout(const std::string& path, PrintFormat format, const uint8_t* p, size_t n, std::string& err);

}  // namespace host
