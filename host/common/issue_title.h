// The issue's name for a window's or a page's title: the "name=" setting of
// its CONTENTS.TXT (code page 437, made UTF-8), else its folder's name.
#pragma once
#include <string>

#include "sim/drive.h"

namespace host {
std::string issue_title(const sim::Drive& drive, const std::string& dir);
}
