/*
 * Reads the "name=" setting from CONTENTS.TXT on the emulated drive, and turns it, or failing that
 * the folder's name, into a title.
 */
#include "host/common/issue_title.h"

#include <filesystem>

#include "formats/contents.h"
#include "formats/cp437.h"

namespace host {

std::string issue_name(const sim::Drive& drive) {
    sim::Drive::Handle h;
    if (!drive.open("CONTENTS.TXT", h)) return "";
    std::vector<uint8_t> bytes;
    // The file is either a host file, read to its end and closed here, or bytes the drive holds in
    // memory.
    if (h.host) {
        for (int c; (c = std::fgetc(h.host)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(h.host);
    } else {
        bytes = *h.mem;
    }
    return parse_contents("CONTENTS.TXT", bytes).name;
}

std::string issue_title(const std::string& name, const std::string& dir) {
    if (!name.empty()) return cp437_to_utf8(name);
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
    std::string folder = p.filename().string();
    // A path with no last component, such as "/", has an empty filename, so the whole path is
    // shown.
    return folder.empty() ? p.string() : folder;
}

}  // namespace host
