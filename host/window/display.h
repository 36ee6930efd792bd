// Finding a display for the window.
#pragma once

namespace host {

// A real display: SDL would otherwise settle for its offscreen driver,
// where a window is never seen. SDL_VIDEODRIVER, when set, is obeyed.
bool init_display();

}  // namespace host
