// The printer on the parallel port at 378h.
#pragma once
#include "platform/pc.h"

void prnchar(uint8_t c);
void prnstring(const char* s);
