// A printout as UTF-8 text: LF line ends, the form feeds kept, as text tools
// (pr, less, editors) expect a printer's page breaks.
#include "formats/cp437.h"
#include "formats/printout.h"

namespace host {

bool write_printout_text(const std::string& path, const uint8_t* p, size_t n, std::string& err) {
    std::string text = printer_to_utf8(p, n);
    return write_printout_raw(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), err);
}

}  // namespace host
