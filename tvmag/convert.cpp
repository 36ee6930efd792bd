// tvmag convert: code page 437 <-> UTF-8 (by the code page's one table),
// stand-ins for characters code page 437 lacks, tabs to blanks. OUT appears
// whole or not at all: nothing is written unless every character converted,
// and then through host::write_file_whole.
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "formats/write_file.h"
#include "tvmag/encoding.h"
#include "tvmag/tvmag.h"

namespace tvmag {

// Checks every option before reading IN, converts, then writes OUT in one call; returns 2 when
// options fail to parse or IN cannot be read, 1 when conversion errors or the write stop it.
int convert_main(const Args& args, std::ostream& out, std::ostream& err) {
    (void)out;
    Parsed p;
    if (!parse_args("convert", args, p, err)) return 2;
    if (args.empty()) return bad_usage("convert", err);
    std::string to = p.get("--to");
    const bool translit = p.has("--translit");
    int tab = 0;
    if (p.has("--expand-tabs")) {
        const std::string n = p.get("--expand-tabs", "8");
        // An empty value means 8; one or two characters starting and ending with a digit go
        // through stoi; anything else becomes 0 and is refused, so "0" and "100" both fail.
        tab = n.empty() ? 8
              : n.size() < 3 && std::isdigit(static_cast<unsigned char>(n[0])) &&
                      std::isdigit(static_cast<unsigned char>(n.back()))
                  ? std::stoi(n)
                  : 0;
        if (tab < 1) return bad_usage("convert", err, "--expand-tabs=" + n + ": N is a number of columns from 1 to 99");
    }
    // Lower-cased so UTF8, Utf-8 and CP437 are accepted; utf8 is then spelt utf-8.
    for (char& c : to) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (to == "utf8") to = "utf-8";
    if (p.has("--to") && to != "cp437" && to != "utf-8")
        return bad_usage("convert", err, "--to " + p.get("--to") + ": it writes cp437 or utf-8");
    if (to.empty() && tab == 0)
        return bad_usage("convert", err,
                         "--to cp437 or --to utf-8 is missing (or --expand-tabs alone, which keeps code page 437)");
    if (translit && to != "cp437")
        return bad_usage("convert", err, "--translit goes with --to cp437: its stand-ins are for characters code page 437 lacks");
    Replacements replace;
    // Each --replace in the order given; a later one for the same character overwrites the
    // earlier, and any of them without --to cp437 is refused.
    for (const auto& [name, value] : p.given) {
        std::string why;
        if (name != "--replace") continue;
        if (to != "cp437") return bad_usage("convert", err, "--replace goes with --to cp437");
        if (!add_replacement(value, replace, why)) return bad_usage("convert", err, why);
    }
    if (p.operands.size() != 2)
        return bad_usage("convert", err,
                         p.operands.empty() ? "IN and OUT are missing"
                         : p.operands.size() == 1 ? "OUT is missing: the file to write"
                                                  : "one IN and one OUT only: " + p.operands[2] + " is one too many");
    const std::string in_path = p.operands[0], out_path = p.operands[1];
    std::error_code ec;
    std::vector<uint8_t> src;
    // A directory is refused before reading, with the same message as an unreadable file.
    if (std::filesystem::is_directory(in_path, ec) || !read_file(in_path, src)) {
        err << "tvmag: cannot read " << in_path << "\n";
        return 2;
    }
    auto refuse = [&](int errors) {
        err << in_path << ": " << plural(errors, "error", "errors") << ", " << out_path << " not written\n";
        return 1;
    };

    // With --to utf-8 or --expand-tabs alone the input is never checked as UTF-8; only --to cp437
    // replaces these bytes below.
    std::vector<uint8_t> text = src;  // as code page 437
    if (to == "cp437") {
        FromUtf8 conv = from_utf8(in_path, src, translit, replace);
        // The -1 sentinel means every byte was UTF-8; otherwise only the first stray byte is
        // reported.
        if (conv.not_utf8 != static_cast<size_t>(-1)) {
            char b[8];
            std::snprintf(b, sizeof b, "%02Xh", src[conv.not_utf8]);
            err << in_path << ":" << conv.not_utf8_at.line << ":" << conv.not_utf8_at.col
                << ": error: the file is not UTF-8 (byte " << b
                << " here is no UTF-8 character): it may be code page 437 already, which `tvmag check` reads as it is\n";
            return refuse(1);
        }
        int errors = 0;
        // Notes are printed too but only errors count; a single error means nothing is written.
        for (const auto& f : conv.findings) {
            err << format(f) << "\n";
            errors += f.kind == Finding::Error;
        }
        if (errors > 0) return refuse(errors);
        text = std::move(conv.bytes);
    }
    if (tab > 0) {
        int tabs = 0;
        // Tabs are expanded after the UTF-8 conversion, so columns are counted on code page 437
        // characters, one per byte.
        text = expand_tabs(text, tab, tabs);
        err << in_path << ": " << plural(tabs, "tab", "tabs") << " turned into blanks\n";
    }
    std::string result(text.begin(), text.end());
    // UTF-8 output is made last, from the tab-expanded code page 437 bytes.
    if (to == "utf-8") result = to_utf8(text);
    std::string why;
    if (!host::write_file_whole(out_path, reinterpret_cast<const uint8_t*>(result.data()), result.size(), why)) {
        err << "tvmag: cannot write " << out_path << " (" << why << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace tvmag
