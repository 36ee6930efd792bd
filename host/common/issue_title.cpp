#include "host/common/issue_title.h"

#include <filesystem>

#include "formats/contents.h"
#include "formats/cp437.h"

namespace host {

std::string issue_title(const sim::Drive& drive, const std::string& dir) {
    sim::Drive::Handle h;
    if (drive.open("CONTENTS.TXT", h)) {
        std::vector<uint8_t> bytes;
        if (h.host) {
            for (int c; (c = std::fgetc(h.host)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
            std::fclose(h.host);
        } else {
            bytes = *h.mem;
        }
        Contents c = parse_contents("CONTENTS.TXT", bytes);
        if (!c.name.empty()) {
            std::string out;
            for (unsigned char ch : c.name) append_utf8(out, kCp437[ch]);
            return out;
        }
    }
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
    std::string name = p.filename().string();
    return name.empty() ? p.string() : name;
}

}  // namespace host
