// The window and what draws in it: SDL's blit turns the paletted frame into the
// window's colours, the scaler sizes it, and either a renderer or, where a renderer
// would only draw on the processor anyway, the window's own surface shows it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen_size.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_scale.h"

class WindowDisplay {
public:
    // Null with `error` set when no window or renderer can be had. The window starts
    // hidden; the first show puts it up, fullscreen when `fullscreen`.
    static std::unique_ptr<WindowDisplay> open(int scale, bool square_pixels, bool fullscreen,
                                               Scaling scaling, std::string& error);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void show();
    void hide();
    bool shown() const { return shown_; }
    void toggle_fullscreen();
    void set_title(const char* title);
    // The pointer shows while it moves, and hides once it has been still over the
    // window for a moment: it would cover the crosshair's pixels.
    void pointer_moved();
    void hide_still_pointer();

    // Draws the frame when screen memory or the DAC has changed since the last one
    // drawn, or when the window needs drawing again anyway.
    void show_frame(const std::uint8_t* screen, const std::uint8_t* dac);
    // The window was resized, uncovered or lost its contents: draw it again.
    void needs_redraw() { redraw_ = true; }
    // True when showing this screen and DAC would change nothing in the window.
    bool shows_already(const std::uint8_t* screen, const std::uint8_t* dac) const;
    // The renderer lost its textures.
    void device_reset();

private:
    using Bands = std::vector<std::pair<int, int>>;  // frame rows, first and last

    WindowDisplay() = default;
    bool colours_in(std::uint32_t format);
    bool lay_out(int width, int height);
    void draw(const Bands& bands);
    void draw_on_surface(const Bands& bands);
    void draw_with_renderer(const Bands& bands);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // null: the window's own surface
    SDL_Texture* texture_ = nullptr;    // the scaled frame, for the renderer
    std::uint32_t texture_format_ = 0;
    // The frame as SDL sees it: last_screen_ as an INDEX8 surface with the DAC's
    // colours, blitted into colours_ in the format drawn.
    SDL_Surface* indexed_ = nullptr;
    SDL_Surface* colours_ = nullptr;
    std::uint8_t last_screen_[SCREEN_BYTES] = {};
    std::uint8_t last_dac_[768] = {};
    bool have_frame_ = false;  // last_screen_ and last_dac_ hold what the window shows
    bool redraw_ = true;
    // The layout for the output size last drawn at.
    int window_width_ = 0;  // as the X server has it, 0 when unknown
    int window_height_ = 0;
    int output_width_ = 0;
    int output_height_ = 0;
    FrameRect target_;
    FrameScaler scaler_;
    Scaling scaling_ = Scaling::sharp;
    bool square_pixels_ = false;
    bool fullscreen_ = false;
    bool shown_ = false;
    bool ever_shown_ = false;
    bool pointer_shown_ = true;
    Uint32 pointer_moved_at_ = 0;
};
