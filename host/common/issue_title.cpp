#include "host/common/issue_title.h"

#include <filesystem>

#include "formats/cp437.h"

namespace host {

namespace {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

std::string issue_title(const sim::Drive& drive, const std::string& dir) {
    sim::Drive::Handle h;
    if (drive.open("CONTENTS.TXT", h)) {
        std::string text;
        if (h.host) {
            for (int c; (c = std::fgetc(h.host)) != EOF;) text += static_cast<char>(c);
            std::fclose(h.host);
        } else {
            text.assign(h.mem->begin(), h.mem->end());
        }
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t eq = line.find('='), tab = line.find('\t');
            if (eq == std::string::npos || tab < eq) continue;
            std::string key = trimmed(line.substr(0, eq));
            for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            std::string value = trimmed(line.substr(eq + 1));
            if (key != "name" || value.empty()) continue;
            std::string out;
            for (unsigned char c : value) append_utf8(out, kCp437[c]);
            return out;
        }
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
    std::string name = p.filename().string();
    return name.empty() ? p.string() : name;
}

}  // namespace host
