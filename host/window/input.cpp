/*
 * Turns the host's devices into Input records on the shared queue, or plays a script against the
 * PC's virtual clock; make_input picks one source for the run. DeviceInput keeps the keys and
 * buttons it reported as down, so it pushes only changes the program has not seen, and release_all
 * lets go of exactly those. Scancodes are looked up in the key table by USB usage.
 */
#include "host/window/input.h"

#include "host/common/keys.h"

namespace host {

namespace {

// SDL's scancodes are the USB usages the key table is written in.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 &&
              SDL_SCANCODE_NONUSHASH == 50 && SDL_SCANCODE_KP_ENTER == 88 && SDL_SCANCODE_INTERNATIONAL3 == 137 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_RGUI == 231);

// A scancode with no row gives a default PcKey, and key() drops it because it has no make code.
PcKey make_code(SDL_Scancode sc) {
    const KeyRow* r = key_by_usb(sc);
    return r ? r->key : PcKey{};
}

}  // namespace

void DeviceInput::key(SDL_Scancode sc, bool down) {
    if (sc >= SDL_NUM_SCANCODES) return;
    if (down) {
        PcKey mk = make_code(sc);
        // A second down while the key is held is dropped, so the program sees one make code per
        // press.
        if (!mk.make || keys_[sc]) return;
        keys_[sc] = true;
        queue_.push({Input::Key, true, mk, 0, 0, 0});
    } else if (keys_[sc]) {
        keys_[sc] = false;
        queue_.push({Input::Key, false, make_code(sc), 0, 0, 0});
    }
}

void DeviceInput::button(int b, bool down) {
    if (down == buttons_[b]) return;
    buttons_[b] = down;
    queue_.push({Input::Button, down, {}, b, 0, 0});
}

// A notch is a page: the key the reader would press, typed.
void DeviceInput::wheel(int notches) {
    PcKey k = named_key(notches > 0 ? "pgup" : "pgdn");
    // For example, -3 notches give three pgdn press and release pairs.
    for (int n = notches < 0 ? -notches : notches; n > 0; --n) {
        queue_.push({Input::Key, true, k, 0, 0, 0});
        queue_.push({Input::Key, false, k, 0, 0, 0});
    }
}

void DeviceInput::pointer(int wx, int wy) {
    int x, y;
    if (screen_.width() <= 0 || screen_.height() <= 0) return;
    bool inside = screen_.to_picture(wx, wy, x, y);
    // The host cursor is hidden over the picture and shown over the border. The move is pushed
    // either way.
    SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
    queue_.push({Input::Move, false, {}, 0, x, y});
}

void DeviceInput::release_all() {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (keys_[sc]) key(static_cast<SDL_Scancode>(sc), false);
    for (int b = 0; b < 3; ++b)
        if (buttons_[b]) button(b, false);
}

// Keys typed on the terminal while no window is open.
void DeviceInput::take_terminal() {
    const PcKey shift = named_key("lshift");
    for (const Stroke& s : term_.read()) {
        const PcKey k = s.key;
        // A shifted stroke is wrapped in a left-shift press and release.
        if (s.shift) queue_.push({Input::Key, true, shift, 0, 0, 0});
        queue_.push({Input::Key, true, k, 0, 0, 0});
        queue_.push({Input::Key, false, k, 0, 0, 0});
        if (s.shift) queue_.push({Input::Key, false, shift, 0, 0, 0});
    }
}

// The script's commands before its first wait, then each when its time comes.
InputSource::Play ScriptInput::play(sim::Machine& m, std::string& error) {
    // Every command already due runs in this one call, and the end of the script is checked before
    // each advance.
    while (m.now() >= player_->due()) {
        if (player_->over()) return Play::Over;
        if (!player_->advance(m, {}, error)) return Play::Failed;
    }
    return Play::On;
}

std::unique_ptr<InputSource> make_input(const SessionOptions& opt, InputQueue& queue, const WindowScreen& screen,
                                        TerminalKeys& term) {
    if (opt.scripted) return std::make_unique<ScriptInput>(opt);
    return std::make_unique<DeviceInput>(queue, screen, term);
}

}  // namespace host
