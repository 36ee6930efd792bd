/*
 * Brings printer bytes and a PDF to one shape, sheets of text lines with trailing spaces and blank
 * lines trimmed, so tests can compare the two; pdf_text leaves pdftotext's output file beside the
 * PDF.
 */
#include "tests/support/sheets.h"

#include <gtest/gtest.h>

#include "formats/cp437.h"
#include "formats/printout.h"
#include "tests/support/support.h"

namespace tt {

std::vector<std::string> split(const std::string& s, char sep) {
    // Starting with one empty piece means n separators give n + 1 pieces: "a\fb\f" gives "a", "b"
    // and "", and "" gives one empty piece, so back() on the result is always valid.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

std::string rstrip(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s;
}

std::vector<std::vector<std::string>> pdf_text(const std::string& pdf) {
    std::string txt = pdf + ".pdftotext";
    std::string out;
    EXPECT_EQ(run_process("pdftotext -fixed 6.72 " + pdf + " " + txt, out), 0);
    std::vector<std::string> pages = split(slurp(txt), '\f');
    if (!pages.empty() && pages.back().empty()) pages.pop_back();
    std::vector<std::vector<std::string>> result;
    size_t margin = std::string::npos;
    for (const std::string& p : pages) {
        std::vector<std::string> lines = split(p, '\n');
        // The margin is the corner's byte offset on the first page whose first line has one, kept
        // for all later pages; lines no longer than it become empty.
        if (margin == std::string::npos && !lines.empty()) margin = lines[0].find("┌");
        for (std::string& l : lines) l = rstrip(l.size() > margin ? l.substr(margin) : "");
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        result.push_back(lines);
    }
    return result;
}

std::vector<std::vector<std::string>> sheets(const std::vector<uint8_t>& bytes) {
    host::PrintoutSplitter splitter;
    std::vector<std::vector<uint8_t>> printouts = splitter.take(bytes);
    // Bytes after the last complete printout form one more printout.
    if (splitter.pending()) printouts.push_back(splitter.rest());
    std::vector<std::vector<std::string>> result;
    for (const auto& p : printouts) {
        std::string text = host::printer_to_utf8(p);
        if (!text.empty() && text.back() == '\f') text.pop_back();
        std::vector<std::string> lines = split(text, '\n');
        if (lines.back().empty()) lines.pop_back();
        // With 72 lines per sheet, 150 lines give sheets of 72, 72 and 6 lines.
        for (size_t i = 0; i < lines.size(); i += host::kPrintLinesPerPage) {
            std::vector<std::string> sheet;
            for (size_t j = i; j < std::min(lines.size(), i + host::kPrintLinesPerPage); ++j)
                sheet.push_back(rstrip(lines[j]));
            while (!sheet.empty() && sheet.back().empty()) sheet.pop_back();
            result.push_back(sheet);
        }
    }
    return result;
}

}  // namespace tt
