// The pictures the viewer is tested with, drawn by code: one set for the
// unit and story tests and the window test, one for the DOS end-to-end run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pcx_write.h"

namespace fixtures {

// The test set: a 10 x 20 pointer (colour 0 transparent, body 15, outline
// 7) and a 640 x 480 background of colour 1 with rows 400..479 in colour 9;
// palette entry i is (i/4, (i*3)/4 % 64, 63 - i/4) * 4.
std::vector<uint8_t> palette();  // 768 bytes, 8-bit components as in the file
pcx::Image pointer();
pcx::Image background();

// The DOS end-to-end set. Its pointer's outline, colour 7, is the only
// entry of the palette with (40, 40, 40), so a window capture shows where
// the pointer is (its outline box is 10 x 17); the background holds the
// three buttons in colour 2, and a dotted band of bytes C0h and up, which
// the file can only hold as runs of one.
std::vector<uint8_t> dos_palette();
pcx::Image dos_pointer();
pcx::Image dos_background();

// The viewer's picture files in `dir`: plomvex3.vxg (the pointer) and
// plomvex4.vxg (the background), of the test set or the DOS set.
bool write_pictures(const std::string& dir);
bool write_dos_pictures(const std::string& dir);

}  // namespace fixtures
