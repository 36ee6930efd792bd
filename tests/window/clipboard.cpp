// Prints the X clipboard's text (the window test's check of Ctrl+C).
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    SDL_Window* w = SDL_CreateWindow("clipboard", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);  // X11 asks through a window
    char* text = SDL_GetClipboardText();
    std::fputs(text ? text : "", stdout);
    SDL_free(text);
    if (w) SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
