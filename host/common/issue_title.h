// An issue's name as the fronts need it: the "name=" setting of its
// CONTENTS.TXT, for the viewer's issue field (code page 437) and for a
// window's or a page's title (UTF-8, else the issue folder's name).
#pragma once
#include <string>

#include "sim/drive.h"

namespace host {
// Code page 437; empty when the contents file names none (or is not there).
std::string issue_name(const sim::Drive& drive);
// `name` (code page 437) in UTF-8, else the name of the folder `dir`.
std::string issue_title(const std::string& name, const std::string& dir);
}  // namespace host
