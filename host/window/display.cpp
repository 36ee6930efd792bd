/*
 * Starts SDL's video once, taking a driver named in SDL_VIDEODRIVER if set, else trying each
 * compiled-in driver in SDL's order until one initialises.
 */
#include "host/window/display.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace host {

bool init_display() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (std::getenv("SDL_VIDEODRIVER")) return SDL_Init(SDL_INIT_VIDEO) == 0;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string d = SDL_GetVideoDriver(i);
        // Skipped drivers are never tried; if no remaining driver starts, the result is false.
        if (d == "offscreen" || d == "dummy" || d == "evdev") continue;
        if (d == "wayland" && !std::getenv("WAYLAND_DISPLAY")) continue;  // would only complain
        SDL_SetHint(SDL_HINT_VIDEODRIVER, d.c_str());
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

}  // namespace host
