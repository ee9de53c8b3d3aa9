// The window, its renderer and the texture that SDL blits the paletted frame into.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

class WindowDisplay {
public:
    // Null with `error` set when no window or renderer can be had. The window starts
    // hidden; the first show puts it up, fullscreen when `fullscreen`.
    static std::unique_ptr<WindowDisplay> open(int scale, bool square_pixels, bool fullscreen,
                                               std::string& error);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void show();
    void hide();
    bool shown() const { return shown_; }
    void toggle_fullscreen();
    void set_title(const char* title);

    // Converts and draws the frame when screen memory or the DAC has changed since
    // the last one drawn, or when the window needs drawing again anyway.
    void show_frame(const std::uint8_t* screen, const std::uint8_t* dac);
    // The window was resized, uncovered or lost its contents: draw it again.
    void needs_redraw() { redraw_ = true; }
    // True when showing this screen and DAC would change nothing in the window.
    bool shows_already(const std::uint8_t* screen, const std::uint8_t* dac) const;
    // The renderer lost its textures.
    void device_reset();

private:
    WindowDisplay() = default;
    bool create_texture();
    bool convert();
    void draw();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t texture_format_ = 0;
    // The frame as SDL sees it: last_screen_ as an INDEX8 surface with the DAC's colours.
    SDL_Surface* indexed_ = nullptr;
    std::uint8_t last_screen_[64000] = {};
    std::uint8_t last_dac_[768] = {};
    bool have_frame_ = false;  // last_screen_ and last_dac_ hold what the texture shows
    bool redraw_ = true;
    bool square_pixels_ = false;
    bool fullscreen_ = false;
    bool shown_ = false;
    bool ever_shown_ = false;
};
