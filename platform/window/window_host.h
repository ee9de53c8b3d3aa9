// The window host: an SDL2 window with sound, in real time, for people.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/window/window_layout.h"

struct WindowOptions {
    int scale = 0;              // 0: as large as fits the desktop
    bool square_pixels = false; // false: 4:3, as on a VGA monitor
    Scaling scaling = Scaling::sharp;
    bool fullscreen = false;
    bool mute = false;
    int volume = 50;            // percent
    bool quiet = false;         // no lines on standard error about files
};

// Null with `error` set when no window can be opened. Its text comes through its
// own text input: attach it with TypedText::from_host.
std::unique_ptr<Host> make_window_host(const WindowOptions& options, std::string& error);
