// The issue's name for a window's or a page's title: the "name=" setting of
// its CONTENTS.TXT (code page 437, made UTF-8), else its folder's name.
#pragma once
#include <string>

#include "formats/contents.h"
#include "sim/drive.h"

namespace host {
std::string issue_title(const sim::Drive& drive, const std::string& dir);
// The issue's CONTENTS.TXT as the PC's drive finds it (any case); nothing
// when there is none.
Contents drive_contents(const sim::Drive& drive);
}
