#include "platform/window/window_display.h"

#include <SDL_syswm.h>

#include <cstring>

#include "platform/dac.h"
#include "platform/window/window_layout.h"

namespace {
constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr unsigned GL_RENDERER_STRING = 0x1F01;  // GL_RENDERER

// True when the GL renderer SDL chose draws on the processor (Mesa's llvmpipe).
bool renders_on_processor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return false;
    const char* name = reinterpret_cast<const char*>(get_string(GL_RENDERER_STRING));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
        if (std::strstr(name, soft) != nullptr) return true;
    }
    return false;
}

// An X server that offers none of the extensions through which a GL client reaches a
// GPU (DRI3, DRI2, NVIDIA's own) leaves GL nothing but the processor: Xvfb, most VMs.
// Asking costs a round trip; loading GL to find out costs about 80 ms.
bool x_server_has_no_gpu(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(wm.info.x11.display, extension, &opcode, &event, &error)) return false;
    }
    return true;
}

SDL_Window* create_window(int scale, bool square_pixels) {
    if (scale <= 0) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1024, 768};
        scale = default_window_scale(usable.w, usable.h, square_pixels);
    }
    const int width = WIDTH * scale;
    SDL_Window* window = SDL_CreateWindow(
        "KELMOSA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
        frame_shown_height(width, square_pixels),
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window != nullptr) SDL_SetWindowMinimumSize(window, WIDTH, frame_shown_height(WIDTH, square_pixels));
    return window;
}

// GL on the processor costs about half a core for a frame changing at every refresh,
// SDL's software renderer on the window's plain X surface about 6%: VMs and
// remote desktops without a GPU feel it. So the software renderer where GL would run
// on the processor, told by the X server where it can, else by GL itself; a user's
// SDL_RENDER_DRIVER goes first. No vsync: the machine's own 70 Hz refresh paces
// presenting. May replace `window`, with a null one when that fails.
SDL_Renderer* create_renderer(SDL_Window*& window, int scale, bool square_pixels) {
    // A software renderer's surface stays off GL too, without SDL probing GL to decide.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen != nullptr && *chosen != '\0') return SDL_CreateRenderer(window, -1, 0);
    if (!x_server_has_no_gpu(window)) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer != nullptr && !renders_on_processor(renderer)) return renderer;
        if (renderer != nullptr) {
            // Start again on a window that has never had GL.
            SDL_DestroyRenderer(renderer);
            SDL_DestroyWindow(window);
            window = create_window(scale, square_pixels);
            if (window == nullptr) return nullptr;
        }
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}
}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(int scale, bool square_pixels, bool fullscreen,
                                                   std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // With no display at all SDL falls back on windows no one can see; only a user
    // who asks for one of those (SDL_VIDEODRIVER) gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                                 std::strcmp(driver, "dummy") == 0 ||
                                                 std::strcmp(driver, "evdev") == 0);
    if (invisible && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "cannot open a window: no display (is DISPLAY or WAYLAND_DISPLAY set?)";
        return nullptr;
    }
    std::unique_ptr<WindowDisplay> display(new WindowDisplay());
    display->square_pixels_ = square_pixels;
    display->fullscreen_ = fullscreen;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    display->window_ = create_window(scale, square_pixels);
    if (display->window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    display->renderer_ = create_renderer(display->window_, scale, square_pixels);
    if (display->window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (display->renderer_ == nullptr) {
        error = std::string("cannot draw in a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!display->create_texture()) {
        error = std::string("cannot draw in a window: ") + SDL_GetError();
        return nullptr;
    }
    return display;
}

WindowDisplay::~WindowDisplay() {
    SDL_FreeSurface(indexed_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A streaming texture in the window's own format where the renderer takes it, so
// that drawing it is a plain scaled copy. SDL's blit fills any RGB format.
bool WindowDisplay::create_texture() {
    if (texture_format_ == 0) {
        const std::uint32_t window_format = SDL_GetWindowPixelFormat(window_);
        SDL_RendererInfo info;
        texture_format_ = SDL_PIXELFORMAT_ARGB8888;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                if (info.texture_formats[i] == window_format) texture_format_ = window_format;
            }
        }
    }
    if (indexed_ == nullptr) {
        indexed_ = SDL_CreateRGBSurfaceWithFormatFrom(last_screen_, WIDTH, HEIGHT, 8, WIDTH,
                                                      SDL_PIXELFORMAT_INDEX8);
        if (indexed_ == nullptr) return false;
    }
    texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, WIDTH, HEIGHT);
    if (texture_ == nullptr) return false;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    have_frame_ = false;
    redraw_ = true;
    return true;
}

void WindowDisplay::show() {
    if (shown_) return;
    SDL_ShowWindow(window_);
    if (!ever_shown_) {
        ever_shown_ = true;
        if (fullscreen_) {
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
            SDL_ShowCursor(SDL_DISABLE);
        }
    }
    shown_ = true;
    redraw_ = true;
}

void WindowDisplay::hide() {
    if (!shown_) return;
    SDL_HideWindow(window_);
    shown_ = false;
}

void WindowDisplay::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    redraw_ = true;
}

void WindowDisplay::set_title(const char* title) { SDL_SetWindowTitle(window_, title); }

void WindowDisplay::device_reset() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    create_texture();
}

bool WindowDisplay::shows_already(const std::uint8_t* screen, const std::uint8_t* dac) const {
    return have_frame_ && !redraw_ && std::memcmp(screen, last_screen_, sizeof last_screen_) == 0 &&
           std::memcmp(dac, last_dac_, sizeof last_dac_) == 0;
}

void WindowDisplay::show_frame(const std::uint8_t* screen, const std::uint8_t* dac) {
    if (!shown_ || texture_ == nullptr) return;
    const bool dac_changed = !have_frame_ || std::memcmp(dac, last_dac_, sizeof last_dac_) != 0;
    const bool screen_changed = !have_frame_ || std::memcmp(screen, last_screen_, sizeof last_screen_) != 0;
    if (dac_changed) {
        std::memcpy(last_dac_, dac, sizeof last_dac_);
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = {dac_to_8bit(dac[i * 3] & 0x3F), dac_to_8bit(dac[i * 3 + 1] & 0x3F),
                          dac_to_8bit(dac[i * 3 + 2] & 0x3F), 255};
        }
        SDL_SetPaletteColors(indexed_->format->palette, colours, 0, 256);
    }
    if (dac_changed || screen_changed) {
        std::memcpy(last_screen_, screen, sizeof last_screen_);
        have_frame_ = convert();
        if (!have_frame_) return;
        redraw_ = true;
    }
    if (redraw_) draw();
}

// last_screen_ in the DAC's colours into the texture, by SDL's own blit.
bool WindowDisplay::convert() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, WIDTH, HEIGHT, SDL_BITSPERPIXEL(texture_format_), pitch, texture_format_);
    const bool done = target != nullptr && SDL_BlitSurface(indexed_, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(target);
    SDL_UnlockTexture(texture_);
    return done;
}

void WindowDisplay::draw() {
    redraw_ = false;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    const FrameRect r = letterbox(width, height, square_pixels_);
    const SDL_Rect target{r.x, r.y, r.width, r.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}
