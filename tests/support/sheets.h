// Printouts as sheets of text lines: what the printer's bytes put on paper,
// and what pdftotext reads back from a PDF, for comparing the two.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tt {

std::vector<std::string> split(const std::string& s, char sep);
std::string rstrip(std::string s);

// The PDF's text, page by page, as pdftotext reads it at the printer's
// column width; the left margin (found at the header's first corner) removed.
std::vector<std::vector<std::string>> pdf_text(const std::string& pdf);

// The printer's bytes as UTF-8 lines on sheets: a new sheet for each
// printout and after 72 lines.
std::vector<std::vector<std::string>> sheets(const std::vector<uint8_t>& bytes);

}  // namespace tt
