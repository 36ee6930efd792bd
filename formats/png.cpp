/*
 * Encodes a Picture as an 8-bit paletted PNG through libpng. The file is opened first, then the
 * write and info structs are made. The header and a 256-entry palette built from the DAC go out
 * next, then one row of `width` bytes per line from `pic.pixels`, and the file is closed last.
 */
#include "formats/png.h"

#include <png.h>

#include <cstdio>

namespace host {

bool write_png(const std::string& path, const sim::Picture& pic, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { error = "cannot write " + path; return false; }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports a failure by jumping back to this setjmp, so both structs are freed and the
    // file is closed on that path too.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    std::array<Rgb, 256> rgb = dac_palette_rgb(pic.dac);
    // Each 6-bit DAC component is widened here; e.g. 63 becomes 255 and 32 becomes (128 | 2) =
    // 130.
    for (int i = 0; i < 256; ++i) pal[i] = {rgb[i].r, rgb[i].g, rgb[i].b};
    png_set_PLTE(png, info, pal, 256);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&pic.pixels[static_cast<size_t>(y) * pic.width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) { error = "cannot write " + path; return false; }
    return true;
}

}  // namespace host
