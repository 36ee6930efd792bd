/*
 * Turns the printer's bytes into a file in one of three forms, and cuts them into sheets for the
 * PDF. print_format_for picks the form from the extension and write_printout dispatches on it.
 * print_pages feeds each byte through one line buffer and a column count, and closes a sheet at
 * each form feed and at the end.
 */
#include "formats/printout.h"

#include <cctype>
#include <algorithm>
#include <filesystem>

#include "formats/cp437.h"
#include "formats/write_file.h"

namespace host {

PrintFormat print_format_for(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") return PrintFormat::Pdf;
    if (ext == ".txt") return PrintFormat::Text;
    return PrintFormat::Raw;
}

std::vector<PrintPage> print_pages(const uint8_t* p, size_t n) {
    std::vector<PrintPage> pages;
    std::vector<std::string> lines;  // of the sheet being fed, before the 72-line cut
    std::string line;
    int cols = 0;
    bool fed = false;                // anything since the last form feed
    // Takes a pending partial line, then cuts the sheet's lines into pages.
    auto end_sheet = [&] {
        if (cols > 0) lines.push_back(line);
        // One sheet for every 72 lines; a form feed on an empty sheet ejects it blank.
        size_t i = 0;
        // A do-while, so an empty sheet still gives one blank page; e.g. 150 lines give pages of
        // 72, 72 and 6 lines.
        do {
            size_t end = std::min(lines.size(), i + kPrintLinesPerPage);
            pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                               lines.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        } while (i < lines.size());
        lines.clear();
        line.clear();
        cols = 0;
    };
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = p[i];
        // CR is skipped before `fed` is set, so input of nothing but CRs makes no page.
        if (b == '\r') continue;
        fed = true;
        if (b == '\n') {
            lines.push_back(line);
            line.clear();
            cols = 0;
        } else if (b == 0x0C) {
            end_sheet();
            fed = false;
        } else {
            // The wrap comes before the 81st character, so a line of exactly 80 followed by LF
            // adds no empty line.
            if (cols == kPrintColumns) {  // the head is at the right margin: on in the next line
                lines.push_back(line);
                line.clear();
                cols = 0;
            }
            append_utf8(line, kCp437[b]);
            ++cols;
        }
    }
    // Input that ends in a form feed makes no extra sheet.
    if (fed) end_sheet();
    return pages;
}

bool write_printout_raw(const std::string& path, const uint8_t* p, size_t n, std::string& err) {
    return write_file_whole(path, p, n, err);
}

bool write_printout(const std::string& path, PrintFormat format, const uint8_t* p, size_t n, std::string& err) {
    switch (format) {
        case PrintFormat::Pdf: return write_printout_pdf(path, p, n, err);
        case PrintFormat::Text: return write_printout_text(path, p, n, err);
        case PrintFormat::Raw: break;
    }
    return write_printout_raw(path, p, n, err);
}

}  // namespace host
