// The toolkit's diagnostic: lists the card's 256-colour modes.
#include "platform/pc.h"
#include "vesa/modes.h"

int main(int, char**) { availableModes(); }
