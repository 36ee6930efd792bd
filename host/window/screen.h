// The window's screen: the SDL window, its renderer and the picture's texture.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/scaling.h"
#include "sim/machine.h"

namespace host {

// The host window, its renderer and the texture the picture goes into.
// The picture is placed by fit_picture: whole multiples in a window; in
// fullscreen, sharp up to a whole multiple, then smoothly down to fill the
// screen's height.
class WindowScreen {
public:
    ~WindowScreen() { close(); }

    bool open(const std::string& title, int w, int h, int scale, std::string& error);
    void close();

    bool is_open() const { return win_ != nullptr; }
    SDL_Window* window() const { return win_; }
    int width() const { return tw_; }
    int height() const { return th_; }
    bool fullscreen() const { return win_ && (SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

    // A new picture, or nullptr to show the last one again.
    void show(const sim::Picture* p);
    void toggle_fullscreen();

    // Window coordinates (as events give them) to the picture and back.
    bool to_picture(int wx, int wy, int& px, int& py) const;
    void to_window(int px, int py, int& wx, int& wy) const;

private:
    Fit fit() const;
    // Output pixels per window unit (more than 1 on a high-density display).
    void ratio(double& sx, double& sy) const;
    // The picture drawn sharp at k times into big_, for a smooth downscale.
    bool enlarge(int k);

    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    SDL_Texture* big_ = nullptr;
    int tw_ = 0, th_ = 0, bw_ = 0, bh_ = 0;
    std::vector<uint32_t> argb_;
};

}  // namespace host
