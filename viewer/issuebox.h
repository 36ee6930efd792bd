// The issue's name in the printout's box. The name is part of the program's
// data, as the magazine built its viewer for each issue: the host sets the
// field before the program runs, a tool may patch it into the .EXE, found
// by its signature. Empty: the box as it always was.
#pragma once
#include "platform/pc.h"

enum { kIssueSignatureBytes = 16, kIssueNameBytes = 32, kBoxTextBytes = 76 };
// Every name of up to 20 characters fits the box (21 when it ends in a full
// stop of its own, ! or ?), and no longer one does:
// the box's words leave that much room in its four lines.
enum { kIssueNameFits = 20 };

struct IssueField {
    char signature[kIssueSignatureBytes];  // "tviewtm:issue=", NUL-padded
    uint8_t name[kIssueNameBytes];         // code page 437, NUL-terminated; empty: no name
};
// Volatile: nothing in the program writes it, yet it is not a constant.
extern volatile IssueField issuefield;

// The box's four text lines between its borders, 76 bytes each, for `name`
// (NUL-terminated code page 437; empty gives the lines as they always were).
// False when the name does not fit: a word of more than 76 characters, or
// more text than four lines hold.
bool issueboxlines(const uint8_t* name, uint8_t lines[4][kBoxTextBytes]);

// Sets the field; false (and the field left as it was) when the name is
// longer than the field or does not fit the box.
bool setissuename(const uint8_t* name);
