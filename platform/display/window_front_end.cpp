#include "display/window_front_end.h"

#include "display/sdl_library.h"
#include "display/typed_text.h"
#include "win16/user.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace display {

namespace {

int virtual_key_of(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

uint8_t modifiers_of(Uint16 mod) {
    uint8_t result = 0;
    if (mod & KMOD_SHIFT)
        result |= user::modifier::kShift;
    if (mod & KMOD_CTRL)
        result |= user::modifier::kControl;
    if (mod & KMOD_ALT)
        result |= user::modifier::kAlt;
    return result;
}

// Keys whose character the text input reports (so that é and other layouts come right).
bool gives_text(SDL_Keycode key, Uint16 mod) {
    if (mod & (KMOD_CTRL | KMOD_ALT))
        return false;
    return key >= 32 && key < 127 && key != SDLK_DELETE;
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The video drivers that can work here, in SDL's own order, so that SDL does not probe one
// the environment cannot have: a Wayland probe without a runtime folder prints its
// "XDG_RUNTIME_DIR is invalid" complaint to the terminal before SDL moves on.
std::string usable_video_drivers() {
    std::string drivers;
    if (named("DISPLAY"))
        drivers = "x11";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && (wayland[0] == '/' || named("XDG_RUNTIME_DIR")))
        drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// SDL's calls, once the first window loaded the library; every other use follows an open.
const SdlLibrary* api = nullptr;

} // namespace

struct WindowFrontEnd::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~Sdl() {
        if (texture)
            api->DestroyTexture(texture);
        if (renderer)
            api->DestroyRenderer(renderer);
        if (window)
            api->DestroyWindow(window);
        api->QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::open(int width, int height,
                                                     const std::string& title, int scale_asked,
                                                     std::string* error) {
    api = sdl_library(error);
    if (!api)
        return nullptr;
    // An environment variable, when set, still wins over these hints.
    if (const std::string drivers = usable_video_drivers(); !drivers.empty())
        api->SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // Closing the window asks the session to end; it does not end the process by itself.
    api->SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Ctrl+C and SIGTERM are the launcher's to take: a close from outside is no window's quit.
    api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (api->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = std::string("no display server answers (") + api->GetError() + ")";
        return nullptr;
    }
    auto sdl = std::make_unique<Sdl>();
    // Without a display server that answers, SDL falls back to drivers that show nothing; a
    // window nobody can see must fail, unless such a driver was asked for by name.
    const char* driver = api->GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!driver || ((!asked || !*asked) &&
                    (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))) {
        if (error)
            *error = "no display server answers";
        return nullptr;
    }
    // The factor asked for, else the largest whole one that leaves the window inside the
    // usable desktop.
    int scale = scale_asked;
    SDL_Rect usable;
    if (scale < 1) {
        scale = 1;
        if (api->GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::clamp(std::min((usable.w - 16) / width, (usable.h - 48) / height), 1, 4);
    }
    sdl->window = api->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width * scale, height * scale, SDL_WINDOW_RESIZABLE);
    if (sdl->window)
        sdl->renderer = api->CreateRenderer(sdl->window, -1, 0);
    if (sdl->renderer)
        sdl->texture = api->CreateTexture(sdl->renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!sdl->texture) {
        if (error)
            *error = api->GetError();
        return nullptr;
    }
    // Whatever size the window is given, the screen stays at a whole factor, centred, with
    // bars where it does not fill the window; SDL maps the mouse back to screen pixels.
    api->RenderSetLogicalSize(sdl->renderer, width, height);
    api->RenderSetIntegerScale(sdl->renderer, SDL_TRUE);
    api->SetWindowMinimumSize(sdl->window, width, height);
    api->ShowCursor(SDL_DISABLE); // the session draws its own cursor, the wait cursor included
    api->StartTextInput();
    return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(std::move(sdl), width, height));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<Sdl> sdl, int width, int height)
    : m_sdl(std::move(sdl)), m_width(width), m_height(height) {}

WindowFrontEnd::~WindowFrontEnd() = default;

bool WindowFrontEnd::wants_frame() {
    return m_pacer.wants_frame(FramePacer::Clock::now());
}

void WindowFrontEnd::present(const gdi::Surface& frame) {
    m_pacer.presented(FramePacer::Clock::now());
    if (frame.width() != m_width || frame.height() != m_height)
        return;
    api->UpdateTexture(m_sdl->texture, nullptr, frame.data(), m_width * 4);
    redraw();
}

void WindowFrontEnd::redraw() {
    api->RenderClear(m_sdl->renderer);
    api->RenderCopy(m_sdl->renderer, m_sdl->texture, nullptr, nullptr);
    api->RenderPresent(m_sdl->renderer);
}

uint32_t WindowFrontEnd::window_id() const {
    return api->GetWindowID(m_sdl->window);
}

int WindowFrontEnd::scale() const {
    int output_w = 0;
    int output_h = 0;
    if (api->GetRendererOutputSize(m_sdl->renderer, &output_w, &output_h) != 0)
        return 1;
    return std::max(1, std::min(output_w / m_width, output_h / m_height));
}

bool WindowFrontEnd::full_screen() const {
    return (api->GetWindowFlags(m_sdl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void WindowFrontEnd::toggle_full_screen() {
    api->SetWindowFullscreen(m_sdl->window, full_screen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

bool WindowFrontEnd::read_back(gdi::Surface& out) {
    // The back buffer is undefined after a present, so it is drawn again before reading.
    api->RenderClear(m_sdl->renderer);
    api->RenderCopy(m_sdl->renderer, m_sdl->texture, nullptr, nullptr);
    int output_w = 0;
    int output_h = 0;
    if (api->GetRendererOutputSize(m_sdl->renderer, &output_w, &output_h) != 0)
        return false;
    gdi::Surface full(output_w, output_h);
    if (api->RenderReadPixels(m_sdl->renderer, nullptr, SDL_PIXELFORMAT_RGB888, full.data(),
                              output_w * 4) != 0)
        return false;
    api->RenderPresent(m_sdl->renderer);
    // SDL reads from the corner of the viewport, where the screen starts whatever bars the
    // window has around it; each screen pixel is scale x scale there.
    float scale_x = 1;
    float scale_y = 1;
    api->RenderGetScale(m_sdl->renderer, &scale_x, &scale_y);
    const int scale = std::max(1, static_cast<int>(scale_x));
    out.resize(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            out.set_pixel(x, y,
                          full.pixel(x * scale + scale / 2, y * scale + scale / 2) & 0xFFFFFF);
    return true;
}

void WindowFrontEnd::queue(const user::InputEvent& event) {
    // Moves in a row mean only where the mouse is now, as a Windows queue keeps them.
    if (event.kind == user::InputKind::MouseMove && !m_pending.empty() &&
        m_pending.back().kind == user::InputKind::MouseMove)
        m_pending.back() = event;
    else
        m_pending.push_back(event);
}

void WindowFrontEnd::translate(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    auto point = [this](int x, int y) {
        return POINT{static_cast<int16_t>(std::clamp(x, 0, m_width - 1)),
                     static_cast<int16_t>(std::clamp(y, 0, m_height - 1))};
    };
    // The modifiers as they stood at this event, not as they stand now: events taken in a burst
    // (a fast typist, a busy session, a tool typing Alt+Tab) would otherwise lose them.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        m_sdl_modifiers = event.key.keysym.mod;
    const uint8_t mods = modifiers_of(m_sdl_modifiers);
    switch (event.type) {
    case SDL_QUIT:
        // Not the window's close button (that is SDL_WINDOWEVENT_CLOSE): the desktop asks
        // every program to quit, the session closed from outside.
        m_closed = true;
        break;
    case SDL_MOUSEMOTION:
        queue(user::mouse_event(user::InputKind::MouseMove, point(event.motion.x, event.motion.y),
                                mods));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT)
            break;
        // Presses and releases only, with SDL's time: USER decides what a double click is.
        const user::InputKind kind =
            event.type == SDL_MOUSEBUTTONUP ? user::InputKind::MouseUp : user::InputKind::MouseDown;
        auto e = user::mouse_event(kind, point(event.button.x, event.button.y), mods,
                                   event.button.timestamp);
        e.button = event.button.button == SDL_BUTTON_LEFT ? user::MouseButton::Left
                                                          : user::MouseButton::Right;
        m_pending.push_back(e);
        break;
    }
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
            // Alt+Enter is the window's, as for a DOS box on Windows: full screen and back.
            if (!event.key.repeat)
                toggle_full_screen();
            m_swallowed_key = key;
            break;
        }
        const int vk = virtual_key_of(key);
        if (gives_text(key, event.key.keysym.mod)) {
            m_key_awaiting_text = vk != 0 ? vk : ' ';
            break;
        }
        if (vk != 0)
            m_pending.push_back(user::key_event(user::InputKind::KeyDown, vk, mods));
        break;
    }
    case SDL_TEXTINPUT: {
        // Character by character: one that cp1252 lacks is dropped with a beep, and the rest
        // of the text still arrives.
        const TypedText typed = typed_text(event.text.text);
        m_dropped_characters += typed.dropped;
        for (char c : typed.cp1252) {
            const int vk = m_key_awaiting_text != 0 ? m_key_awaiting_text : 0;
            m_pending.push_back(user::key_event(user::InputKind::KeyDown, vk, mods, c));
            m_key_awaiting_text = 0;
        }
        m_key_awaiting_text = 0;
        break;
    }
    case SDL_KEYUP: {
        if (event.key.keysym.sym == m_swallowed_key) {
            m_swallowed_key = 0;
            break;
        }
        const int vk = virtual_key_of(event.key.keysym.sym);
        if (vk != 0)
            m_pending.push_back(user::key_event(user::InputKind::KeyUp, vk, mods));
        break;
    }
    case SDL_WINDOWEVENT:
        // The texture keeps the last frame: an uncovered or resized window shows it again at
        // once.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            redraw();
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            user::InputEvent close;
            close.kind = user::InputKind::CloseDisplay;
            m_pending.push_back(close);
        }
        break;
    default:
        break;
    }
}

std::optional<user::InputEvent> WindowFrontEnd::next_event(user::WaitKind wait) {
    if (wait == user::WaitKind::Idle) {
        m_pacer.idle_wait();
        return wait_for_event(std::nullopt);
    }
    return take_pending();
}

std::optional<user::InputEvent> WindowFrontEnd::take_pending() {
    // Everything SDL holds first, so that moves in a row are merged.
    SDL_Event event;
    while (api->PollEvent(&event))
        translate(&event);
    for (; m_dropped_characters > 0; --m_dropped_characters)
        MessageBeep(0);
    if (!m_pending.empty()) {
        auto next = m_pending.front();
        m_pending.pop_front();
        m_modifiers = next.modifiers;
        return next;
    }
    if (m_closed || m_closed_from_outside) {
        user::InputEvent end;
        end.kind = user::InputKind::EndSession;
        return end;
    }
    return std::nullopt;
}

std::optional<user::InputEvent>
WindowFrontEnd::next_event_before(std::chrono::steady_clock::time_point deadline) {
    m_pacer.idle_wait();
    return wait_for_event(deadline);
}

std::optional<user::InputEvent>
WindowFrontEnd::wait_for_event(std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        if (auto event = take_pending())
            return event;
        int timeout_ms = 100;
        if (deadline) {
            // Rounded up, so that the wait never ends before the moment it waits for.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            timeout_ms = static_cast<int>(std::min<long long>(left.count(), timeout_ms));
        }
        if (m_pacer.stale()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                m_pacer.refresh_due() - FramePacer::Clock::now());
            if (left.count() <= 0) {
                // The last frame was refused: a move where the cursor stands makes the
                // session show the screen as it is, as Windows moves the mouse in place.
                POINT cursor{};
                GetCursorPos(&cursor);
                return user::mouse_event(user::InputKind::MouseMove, cursor, m_modifiers);
            }
            timeout_ms = std::min(timeout_ms, static_cast<int>(left.count()) + 1);
        }
        if (SDL_Event event; api->WaitEventTimeout(&event, timeout_ms))
            translate(&event);
    }
}

void WindowFrontEnd::clipboard_changed(const std::string& text) {
    m_clipboard_seen = text;
    api->SetClipboardText(text.c_str());
}

std::optional<std::string> WindowFrontEnd::newer_host_text() {
    // Asked only when a program reaches for the clipboard, so a copy made elsewhere costs the
    // session nothing until then.
    char* raw = api->GetClipboardText();
    if (!raw)
        return std::nullopt;
    std::string text(raw);
    api->free(raw);
    if (text.empty() || text == m_clipboard_seen)
        return std::nullopt;
    m_clipboard_seen = text;
    return text;
}

} // namespace display
