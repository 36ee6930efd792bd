// tvmag convert: code page 437 <-> UTF-8 through the C library's iconv.
// OUT appears whole or not at all: nothing is written unless every character
// converted, and then through host::write_file_whole.
#include <errno.h>
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formats/write_file.h"
#include "tvmag/tvmag.h"

namespace tvmag {

namespace {

namespace fs = std::filesystem;

int utf8_len(const std::vector<uint8_t>& b, size_t i) {
    uint8_t c = b[i];
    int n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > b.size()) return 0;
    for (int k = 1; k < n; ++k)
        if ((b[i + static_cast<size_t>(k)] & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

int convert_main(const Args& args, std::ostream& out, std::ostream& err) {
    (void)out;
    std::string to, in_path, out_path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size()) to = args[++i];
        else if (args[i].rfind("--to=", 0) == 0) to = args[i].substr(5);
        else if (args[i].rfind("-", 0) == 0) return bad_usage("convert", err);
        else if (in_path.empty()) in_path = args[i];
        else if (out_path.empty()) out_path = args[i];
        else return bad_usage("convert", err);
    }
    for (char& c : to) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (to == "utf8") to = "utf-8";
    if ((to != "cp437" && to != "utf-8") || in_path.empty() || out_path.empty()) return bad_usage("convert", err);
    std::error_code ec;
    std::ifstream in(in_path, std::ios::binary);
    if (fs::is_directory(in_path, ec) || !in) {
        err << "tvmag: cannot read " << in_path << "\n";
        return 2;
    }
    std::vector<uint8_t> src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool to_cp437 = to == "cp437";
    size_t start = 0;
    // An editor's byte order mark is no character of the text.
    if (to_cp437 && src.size() >= 3 && src[0] == 0xEF && src[1] == 0xBB && src[2] == 0xBF) start = 3;

    iconv_t cd = iconv_open(to_cp437 ? "CP437" : "UTF-8", to_cp437 ? "UTF-8" : "CP437");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        err << "tvmag: the C library has no conversion between code page 437 and UTF-8\n";
        return 2;
    }
    std::string result;
    int errors = 0, line = 1, col = 1;
    size_t counted = start;  // line and column are known up to here
    auto advance_to = [&](size_t pos) {
        for (; counted < pos; ++counted) {
            uint8_t c = src[counted];
            if (c == '\n') { line++; col = 1; }
            else if (!to_cp437 || (c & 0xC0) != 0x80) col++;
        }
    };
    size_t pos = start;
    char buf[4096];
    while (pos < src.size()) {
        char* ip = reinterpret_cast<char*>(src.data() + pos);
        size_t il = src.size() - pos;
        char* op = buf;
        size_t ol = sizeof buf;
        size_t rc = iconv(cd, &ip, &il, &op, &ol);
        int e = errno;
        result.append(buf, static_cast<size_t>(op - buf));
        pos = static_cast<size_t>(reinterpret_cast<uint8_t*>(ip) - src.data());
        if (rc != static_cast<size_t>(-1) || e == E2BIG) continue;
        // A character iconv cannot take: name it and go on after it.
        advance_to(pos);
        int n = to_cp437 ? utf8_len(src, pos) : 1;
        char code[16];
        if (n == 0) {
            std::snprintf(code, sizeof code, "%02Xh", src[pos]);
            err << in_path << ":" << line << ":" << col << ": error: byte " << code << " is not UTF-8\n";
            n = 1;
        } else if (to_cp437) {
            std::string ch(reinterpret_cast<const char*>(src.data() + pos), static_cast<size_t>(n));
            uint32_t cp = n == 1 ? src[pos] : src[pos] & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k) cp = cp << 6 | (src[pos + static_cast<size_t>(k)] & 0x3F);
            std::snprintf(code, sizeof code, "U+%04X", cp);
            err << in_path << ":" << line << ":" << col << ": error: \"" << ch << "\" (" << code
                << ") has no code page 437 form\n";
        } else {
            std::snprintf(code, sizeof code, "%02Xh", src[pos]);
            err << in_path << ":" << line << ":" << col << ": error: byte " << code << " has no UTF-8 form\n";
        }
        ++errors;
        pos += static_cast<size_t>(n);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    if (errors > 0) {
        err << in_path << ": " << errors << (errors == 1 ? " error" : " errors") << ", " << out_path
            << " not written\n";
        return 1;
    }
    std::string why;
    if (!host::write_file_whole(out_path, reinterpret_cast<const uint8_t*>(result.data()), result.size(), why)) {
        err << "tvmag: cannot write " << out_path << " (" << why << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace tvmag
