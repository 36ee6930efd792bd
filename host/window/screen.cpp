/*
 * Owns the SDL window, its renderer and two textures. show maps the picture's indexed pixels
 * through the DAC palette to ARGB, uploads them into a streaming texture the size of the picture,
 * and draws that texture at the rectangle fit() gives. When the fit asks for smoothing, enlarge
 * first draws the picture sharp at a whole multiple into big_, which is then scaled linearly.
 * to_picture and to_window convert between window units and output pixels with ratio, then go
 * through the fit.
 */
#include "host/window/screen.h"

#include <array>

#include "formats/rgb.h"

namespace host {

bool WindowScreen::open(const std::string& title, int w, int h, int scale, std::string& error) {
    // The window opens at the picture size times scale; the minimum size is 1x.
    win_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale, h * scale,
                            SDL_WINDOW_RESIZABLE);
    if (win_) ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_PRESENTVSYNC);
    // A renderer without vsync is tried only when the vsync one fails.
    if (win_ && !ren_) ren_ = SDL_CreateRenderer(win_, -1, 0);
    if (!win_ || !ren_) {
        error = SDL_GetError();
        // close frees whichever of the window and renderer was made.
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(win_, w, h);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void WindowScreen::close() {
    if (big_) SDL_DestroyTexture(big_);
    if (tex_) SDL_DestroyTexture(tex_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    big_ = nullptr, tex_ = nullptr, ren_ = nullptr, win_ = nullptr;
    tw_ = th_ = bw_ = bh_ = 0;
    // SDL_ShowCursor needs the video subsystem, so the cursor is shown again only when it was
    // initialised.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

void WindowScreen::show(const sim::Picture* p) {
    if (p) {
        // The texture is remade only when the picture size changes, for example from 320x200 to
        // 640x480.
        if (p->width != tw_ || p->height != th_) {
            if (tex_) SDL_DestroyTexture(tex_);
            tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, p->width, p->height);
            if (tex_) SDL_SetTextureScaleMode(tex_, SDL_ScaleModeNearest);
            tw_ = p->width, th_ = p->height;
        }
        uint32_t pal[256];
        std::array<Rgb, 256> rgb = dac_palette_rgb(p->dac);
        for (int i = 0; i < 256; ++i)
            pal[i] = 0xFF000000u | uint32_t{rgb[i].r} << 16 | uint32_t{rgb[i].g} << 8 | rgb[i].b;
        argb_.resize(p->pixels.size());
        for (size_t i = 0; i < argb_.size(); ++i) argb_[i] = pal[p->pixels[i]];
        // Each ARGB8888 row is tw_*4 bytes.
        if (tex_) SDL_UpdateTexture(tex_, nullptr, argb_.data(), tw_ * 4);
    }
    SDL_SetRenderTarget(ren_, nullptr);
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    if (tex_) {
        Fit f = fit();
        SDL_Rect dst{f.x, f.y, f.w, f.h};
        // If enlarge fails, the sharp texture is scaled straight to the rectangle.
        if (f.smooth && enlarge(f.whole)) {
            SDL_RenderCopy(ren_, big_, nullptr, &dst);
        } else {
            SDL_RenderCopy(ren_, tex_, nullptr, &dst);
        }
    }
    SDL_RenderPresent(ren_);
}

void WindowScreen::toggle_fullscreen() {
    SDL_SetWindowFullscreen(win_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool WindowScreen::to_picture(int wx, int wy, int& px, int& py) const {
    double sx, sy;
    ratio(sx, sy);
    // Window units are multiplied into output pixels, which is the space fit() works in.
    return output_to_picture(fit(), tw_, th_, wx * sx, wy * sy, px, py);
}

void WindowScreen::to_window(int px, int py, int& wx, int& wy) const {
    double sx, sy, ox, oy;
    ratio(sx, sy);
    picture_to_output(fit(), tw_, th_, px, py, ox, oy);
    // Dividing by the ratio goes back to window units. For example, at ratio 2, output 800 gives
    // window 400.
    wx = static_cast<int>(ox / sx);
    wy = static_cast<int>(oy / sy);
}

Fit WindowScreen::fit() const {
    int ow = 0, oh = 0;
    if (ren_) SDL_GetRendererOutputSize(ren_, &ow, &oh);
    return fit_picture(ow, oh, tw_, th_, fullscreen());
}

void WindowScreen::ratio(double& sx, double& sy) const {
    int ow = 1, oh = 1, ww = 1, wh = 1;
    if (ren_) SDL_GetRendererOutputSize(ren_, &ow, &oh);
    if (win_) SDL_GetWindowSize(win_, &ww, &wh);
    // Zero sizes fall back to 1. For example, output 2560 over a window of 1280 gives 2.0.
    sx = ww > 0 && ow > 0 ? static_cast<double>(ow) / ww : 1.0;
    sy = wh > 0 && oh > 0 ? static_cast<double>(oh) / wh : 1.0;
}

bool WindowScreen::enlarge(int k) {
    int bw = tw_ * k, bh = th_ * k;
    if (!SDL_RenderTargetSupported(ren_)) return false;
    // big_ is reused while the multiple and the picture size are unchanged.
    if (!big_ || bw != bw_ || bh != bh_) {
        if (big_) SDL_DestroyTexture(big_);
        big_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
        if (!big_) return false;
        SDL_SetTextureScaleMode(big_, SDL_ScaleModeLinear);
        bw_ = bw, bh_ = bh;
    }
    if (SDL_SetRenderTarget(ren_, big_) != 0) return false;
    // The whole picture is copied at the nearest-pixel mode set on tex_.
    SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
    // The target goes back to the window before the caller draws big_ there.
    SDL_SetRenderTarget(ren_, nullptr);
    return true;
}

}  // namespace host
