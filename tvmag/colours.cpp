#include "tvmag/tvmag.h"
