// A printout as a PDF: the printer's sheets on A4, the text real text (cairo
// embeds the font with its Unicode map, so it can be selected and searched).
// A sheet of 12-inch fanfold is 80 columns at 10 cpi by 72 lines at 6 lpi;
// here that grid keeps its proportions (a column is 0.6 of a line) and is
// scaled to fit A4 with a small margin.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "formats/cp437.h"
#include "formats/printout.h"
#include "formats/write_file.h"
#include "tviewtm_version.h"

namespace host {

namespace {

constexpr double kA4Width = 595.276;   // points, 210 mm
constexpr double kA4Height = 841.890;  // 297 mm
constexpr double kMarginTop = 20.0;
constexpr double kPitch = (kA4Height - 2 * kMarginTop) / kPrintLinesPerPage;  // 11.1 pt a line
constexpr double kColumn = kPitch * 0.6;                                     // 6.7 pt a column
// Whole columns, so that a text extractor counting columns finds them all.
constexpr double kMarginLeft = 4 * kColumn;

// The characters a font must have for a printout to look as printed: the
// box of the printout's header and German letters. Debian's DejaVu Sans Mono
// (fonts-dejavu-core) has every character of code page 437.
constexpr char32_t kMustHave[] = {U'─', U'│', U'┌', U'┐', U'└', U'┘', U'═', U'║', U'╔', U'╗', U'╚', U'╝',
                                  U'ä', U'ö', U'ü', U'Ä', U'Ö', U'Ü', U'ß', U'░', U'█'};

cairo_font_face_t* face_found = nullptr;
std::string font_error;

// At exit: fontconfig's configuration and cairo's font caches given back,
// so that a leak checker sees only our own leaks.
void release_fonts() {
    if (face_found) cairo_font_face_destroy(face_found);
    face_found = nullptr;
    cairo_debug_reset_static_data();
    FcFini();
}

// Asks fontconfig for a monospaced font with every character of code page 437.
void find_font() {
    if (!FcInit()) {
        font_error = "fontconfig cannot start";
        return;
    }
    std::atexit(release_fonts);
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
    FcPatternAddInteger(want, FC_SPACING, FC_MONO);
    FcCharSet* all = FcCharSetCreate();
    for (char32_t c : kCp437) FcCharSetAddChar(all, c);
    FcPatternAddCharSet(want, FC_CHARSET, all);
    FcCharSetDestroy(all);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult res;
    FcPattern* got = FcFontMatch(nullptr, want, &res);
    FcPatternDestroy(want);
    if (!got) {
        font_error = "no font found";
        return;
    }
    FcCharSet* has = nullptr;
    int spacing = 0;
    bool fits = FcPatternGetCharSet(got, FC_CHARSET, 0, &has) == FcResultMatch &&
                FcPatternGetInteger(got, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO;
    for (char32_t c : kMustHave) fits = fits && FcCharSetHasChar(has, c);
    if (!fits) {
        FcPatternDestroy(got);
        font_error = "no monospaced font with box-drawing characters (install fonts-dejavu-core)";
        return;
    }
    cairo_font_face_t* f = cairo_ft_font_face_create_for_pattern(got);
    FcPatternDestroy(got);
    if (cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS) {
        font_error = cairo_status_to_string(cairo_font_face_status(f));
        cairo_font_face_destroy(f);
        return;
    }
    face_found = f;
}

// The printout's font, or null with the reason. Looked up once.
cairo_font_face_t* printer_font(std::string& why) {
    static std::once_flag once;
    std::call_once(once, find_font);
    why = font_error;
    return face_found;
}

// cairo writes the document here; the file gets it whole.
cairo_status_t write_out(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool write_printout_pdf(const std::string& path, const uint8_t* p, size_t n, std::string& err, const std::string& created,
                        const std::string& title, const std::string& subject) {
    cairo_font_face_t* face = printer_font(err);
    if (!face) return false;
    std::vector<PrintPage> pages = print_pages(p, n);
    if (pages.empty()) pages.emplace_back();  // a PDF has at least one page

    std::string doc;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_out, &doc, kA4Width, kA4Height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.empty() ? "Printout" : title.c_str());
    if (!subject.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, subject.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tviewtm " TVIEWTM_VERSION);
    // A given date replaces cairo's "now" in local time, so that the file
    // does not depend on the clock or the time zone.
    if (!created.empty()) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, created.c_str());
    cairo_t* cr = cairo_create(surface);

    // Unhinted metrics, so that a column is exactly the font's advance.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "0", &ext);
    double size = ext.x_advance > 0 ? kColumn / ext.x_advance : 11.0;
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // The baseline sits so that a full cell's ascent and descent share the pitch.
    double baseline = kPitch * fe.ascent / (fe.ascent + fe.descent);
    cairo_set_source_rgb(cr, 0, 0, 0);

    for (const PrintPage& page : pages) {
        for (size_t i = 0; i < page.size(); ++i) {
            if (page[i].empty()) continue;
            cairo_move_to(cr, kMarginLeft, kMarginTop + static_cast<double>(i) * kPitch + baseline);
            cairo_show_text(cr, page[i].c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        err = cairo_status_to_string(st);
        return false;
    }
    return write_file_whole(path, reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), err);
}

}  // namespace host
