#include "platform/window/window_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dac.h"
#include "platform/screen_size.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_system.h"
#include "window_icon.inc"

namespace {
constexpr int WIDTH = SCREEN_WIDTH;
constexpr int HEIGHT = SCREEN_HEIGHT;
constexpr unsigned GL_RENDERER_STRING = 0x1F01;  // GL_RENDERER
constexpr Uint32 POINTER_STILL_MS = 1500;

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

// The scale asked for, or as large as fits, and never larger than the screen: a
// window past its edges shows part of the frame and cannot be moved back.
int window_scale(int asked, bool square_pixels) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 1024, 768};
    const int fits = default_window_scale(usable.w, usable.h, square_pixels);
    if (asked <= 0) return fits;
    const int width = WIDTH * asked;
    if (width <= usable.w && frame_shown_height(width, square_pixels) <= usable.h) return asked;
    std::fprintf(stderr, "kelmosa: --scale %d makes a %dx%d window, larger than the %dx%d screen: using --scale %d\n",
                 asked, width, frame_shown_height(width, square_pixels), usable.w, usable.h, fits);
    return fits;
}

SDL_Window* create_window(int scale, bool square_pixels) {
    const int width = WIDTH * scale;
    SDL_Window* window = SDL_CreateWindow(
        "KELMOSA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
        frame_shown_height(width, square_pixels),
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return nullptr;
    SDL_SetWindowMinimumSize(window, WIDTH, frame_shown_height(WIDTH, square_pixels));
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(WINDOW_ICON_RGBA), WINDOW_ICON_SIZE,
                                                           WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return window;
}

// Whether drawing lands in 32-bit pixels of 8 bits a channel, which the scaler blends.
bool scalable(std::uint32_t format) {
    return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_BYTESPERPIXEL(format) == 4 &&
           SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_8888;
}

// GL on the processor costs about half a core for a frame changing at every refresh;
// SDL's software renderer on the window's plain X surface about 6%, and drawing on
// that surface ourselves, only the rows that changed, less again. VMs and remote
// desktops without a GPU feel it. So the window's surface where GL would run on the
// processor, told by the X server where it can, else by GL itself; a user's
// SDL_RENDER_DRIVER goes first. No vsync: the machine's own 70 Hz refresh paces
// presenting. May replace `window`; false when no window can be had. A null
// `renderer` means the window's own surface.
bool choose_renderer(SDL_Window*& window, int scale, bool square_pixels, SDL_Renderer*& renderer) {
    renderer = nullptr;
    // The window's surface stays off GL too, without SDL probing GL to decide.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen != nullptr && *chosen != '\0') {
        renderer = SDL_CreateRenderer(window, -1, 0);
        return true;
    }
    if (!window_system_lacks_gpu(window)) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (renderer != nullptr && !renders_on_processor(renderer)) return true;
        if (renderer != nullptr) {
            // Start again on a window that has never had GL.
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
            SDL_DestroyWindow(window);
            window = create_window(scale, square_pixels);
            if (window == nullptr) return false;
        }
    }
    if (!scalable(SDL_GetWindowPixelFormat(window))) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return true;
}
}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(int scale, bool square_pixels, bool fullscreen,
                                                   Scaling scaling, std::string& error) {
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
    display->scaling_ = scaling;

    scale = window_scale(scale, square_pixels);
    display->window_ = create_window(scale, square_pixels);
    if (display->window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    const bool have_window = choose_renderer(display->window_, scale, square_pixels, display->renderer_);
    if (!have_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (display->renderer_ == nullptr && !scalable(SDL_GetWindowPixelFormat(display->window_))) {
        error = std::string("cannot draw in a window: ") + SDL_GetError();
        return nullptr;
    }
    display->indexed_ = SDL_CreateRGBSurfaceWithFormatFrom(display->last_screen_, WIDTH, HEIGHT, 8, WIDTH,
                                                           SDL_PIXELFORMAT_INDEX8);
    if (display->indexed_ == nullptr) {
        error = std::string("cannot draw in a window: ") + SDL_GetError();
        return nullptr;
    }
    if (display->renderer_ != nullptr) {
        // The renderer's texture in the window's own format where it takes it, so that
        // drawing it is a plain copy.
        const std::uint32_t window_format = SDL_GetWindowPixelFormat(display->window_);
        display->texture_format_ = SDL_PIXELFORMAT_ARGB8888;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(display->renderer_, &info) == 0) {
            for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
                if (info.texture_formats[i] == window_format && scalable(window_format)) {
                    display->texture_format_ = window_format;
                }
            }
        }
    }
    return display;
}

WindowDisplay::~WindowDisplay() {
    SDL_FreeSurface(indexed_);
    SDL_FreeSurface(colours_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowDisplay::show() {
    if (shown_) return;
    SDL_ShowWindow(window_);
    if (!ever_shown_) {
        ever_shown_ = true;
        if (fullscreen_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        pointer_moved();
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
    redraw_ = true;
}

void WindowDisplay::set_title(const char* title) { SDL_SetWindowTitle(window_, title); }

void WindowDisplay::pointer_moved() {
    pointer_moved_at_ = SDL_GetTicks();
    if (!pointer_shown_) SDL_ShowCursor(SDL_ENABLE);
    pointer_shown_ = true;
}

void WindowDisplay::hide_still_pointer() {
    if (pointer_shown_ && SDL_GetTicks() - pointer_moved_at_ >= POINTER_STILL_MS) {
        SDL_ShowCursor(SDL_DISABLE);
        pointer_shown_ = false;
    }
}

void WindowDisplay::device_reset() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    output_width_ = 0;
    redraw_ = true;
}

bool WindowDisplay::shows_already(const std::uint8_t* screen, const std::uint8_t* dac) const {
    return have_frame_ && !redraw_ && std::memcmp(screen, last_screen_, sizeof last_screen_) == 0 &&
           std::memcmp(dac, last_dac_, sizeof last_dac_) == 0;
}

void WindowDisplay::show_frame(const std::uint8_t* screen, const std::uint8_t* dac) {
    if (!shown_) return;
    const bool dac_changed = !have_frame_ || std::memcmp(dac, last_dac_, sizeof last_dac_) != 0;
    if (dac_changed) {
        std::memcpy(last_dac_, dac, sizeof last_dac_);
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = {dac_to_8bit(dac[i * 3] & 0x3F), dac_to_8bit(dac[i * 3 + 1] & 0x3F),
                          dac_to_8bit(dac[i * 3 + 2] & 0x3F), 255};
        }
        SDL_SetPaletteColors(indexed_->format->palette, colours, 0, 256);
    }
    // The frame rows that changed, in bands; a few rows alike between two changes cost
    // less drawn than a second band.
    constexpr int JOIN = 8;
    Bands bands;
    for (int y = 0; y < HEIGHT; ++y) {
        const int at = y * WIDTH;
        if (std::memcmp(screen + at, last_screen_ + at, WIDTH) == 0) continue;
        std::memcpy(last_screen_ + at, screen + at, WIDTH);
        if (!bands.empty() && y - bands.back().second <= JOIN) {
            bands.back().second = y;
        } else {
            bands.emplace_back(y, y);
        }
    }
    if (dac_changed) bands.assign(1, {0, HEIGHT - 1});
    if (bands.empty() && !redraw_) return;
    if (!bands.empty()) {
        have_frame_ = false;
        const std::uint32_t format = renderer_ != nullptr ? texture_format_ : SDL_GetWindowPixelFormat(window_);
        if (!colours_in(format) || SDL_BlitSurface(indexed_, nullptr, colours_, nullptr) != 0) return;
        have_frame_ = true;
    }
    draw(bands);
}

// colours_ in `format`, made again when the format drawn in changes.
bool WindowDisplay::colours_in(std::uint32_t format) {
    if (colours_ != nullptr && colours_->format->format == format) return true;
    SDL_FreeSurface(colours_);
    colours_ = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, format);
    redraw_ = true;
    return colours_ != nullptr;
}

// The frame's place and taps for an output of this size; true when they changed.
bool WindowDisplay::lay_out(int width, int height) {
    if (width == output_width_ && height == output_height_) return false;
    output_width_ = width;
    output_height_ = height;
    target_ = place_frame(width, height, square_pixels_, scaling_);
    scaler_.set_taps(axis_taps(WIDTH, target_.width, scaling_), axis_taps(HEIGHT, target_.height, scaling_));
    return true;
}

void WindowDisplay::draw(const Bands& bands) {
    if (renderer_ != nullptr) {
        draw_with_renderer(bands);
    } else {
        draw_on_surface(bands);
    }
}

// Only the window rows showing changed frame rows are drawn and sent, and the
// letterbox is cleared only when it moves: at 4K a whole window is 33 MB a frame.
void WindowDisplay::draw_on_surface(const Bands& bands) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || !scalable(surface->format->format)) return;
    if (!colours_in(surface->format->format)) return;
    if (redraw_) window_system_size(window_, window_width_, window_height_);
    const int width = window_width_ > 0 ? std::min(surface->w, window_width_) : surface->w;
    const int height = window_height_ > 0 ? std::min(surface->h, window_height_) : surface->h;
    const bool whole = lay_out(width, height) || redraw_;
    redraw_ = false;
    if (whole && SDL_BlitSurface(indexed_, nullptr, colours_, nullptr) != 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // The target lies inside the surface but when the surface is smaller than the frame.
    const FrameRect& t = target_;
    const bool inside = t.x >= 0 && t.y >= 0 && t.x + t.width <= width && t.y + t.height <= height;
    std::vector<SDL_Rect> sent;
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        sent.push_back({0, 0, width, height});
    }
    const Bands all{{0, HEIGHT - 1}};
    for (const auto& [first, last] : whole ? all : bands) {
        int begin = 0;
        int end = 0;
        scaler_.rows_showing(first, last, begin, end);
        if (!inside || begin >= end) continue;
        auto* out = static_cast<unsigned char*>(surface->pixels) + static_cast<std::ptrdiff_t>(t.y + begin) * surface->pitch +
                    t.x * 4;
        scaler_.scale(static_cast<const std::uint32_t*>(colours_->pixels), begin, end, out, surface->pitch);
        if (!whole) sent.push_back({t.x, t.y + begin, t.width, end - begin});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
}

// A renderer's buffers may hold anything after a present, so every present draws
// the whole window; the scaled frame is a texture of the target's size, copied whole.
void WindowDisplay::draw_with_renderer(const Bands& bands) {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
    bool whole = lay_out(width, height) || redraw_ || texture_ == nullptr;
    redraw_ = false;
    if (target_.width <= 0 || target_.height <= 0) return;
    if (texture_ != nullptr) {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(texture_, nullptr, nullptr, &w, &h);
        if (w != target_.width || h != target_.height) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
    }
    if (texture_ == nullptr) {
        texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, target_.width,
                                     target_.height);
        if (texture_ == nullptr) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        whole = true;
    }
    const Bands all{{0, HEIGHT - 1}};
    for (const auto& [first, last] : whole ? all : bands) {
        int begin = 0;
        int end = 0;
        scaler_.rows_showing(first, last, begin, end);
        if (begin >= end) continue;
        const SDL_Rect rows{0, begin, target_.width, end - begin};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) != 0) return;
        scaler_.scale(static_cast<const std::uint32_t*>(colours_->pixels), begin, end, pixels, pitch);
        SDL_UnlockTexture(texture_);
    }
    const SDL_Rect target{target_.x, target_.y, target_.width, target_.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
}
