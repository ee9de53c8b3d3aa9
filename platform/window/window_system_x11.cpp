#include "platform/window/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
bool is_set(const char* value) { return value != nullptr && value[0] != '\0'; }

// A kernel sound card of any kind, as ALSA would find it.
bool has_sound_card() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ignored)) {
        if (entry.path().filename().string().rfind("pcmC", 0) == 0) return true;
    }
    return false;
}
}  // namespace

// An X server that offers none of the extensions through which a GL client reaches a
// GPU (DRI3, DRI2, NVIDIA's own) leaves GL nothing but the processor: Xvfb, most VMs.
// Asking costs a round trip; loading GL to find out costs about 80 ms.
bool window_system_lacks_gpu(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return false;
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(wm.info.x11.display, extension, &opcode, &event, &error)) return false;
    }
    return true;
}

// The size the X server gives the window. Without a window manager, fullscreen
// changes SDL's idea of it and its surface, not the window: only this part shows.
// Zero where the window is not an X one.
void window_system_size(SDL_Window* window, int& width, int& height) {
    width = 0;
    height = 0;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(wm.info.x11.display, wm.info.x11.window, &attributes) == 0) return;
    width = attributes.width;
    height = attributes.height;
}

// SDL is asked for the one window system whose display is named, so that it never
// probes one that is not there: a probe of Wayland without it prints a stray line.
// False when none is named. `tried` names the displays, for a message.
bool choose_video_driver(std::string& tried) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (is_set(x11)) tried = std::string("DISPLAY=") + x11;
    if (is_set(wayland)) tried += (tried.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr) return true;
    if (!is_set(x11) && !is_set(wayland)) return false;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland_session = session != nullptr && std::strcmp(session, "wayland") == 0;
    if (!is_set(wayland)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    } else if (!is_set(x11)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    } else {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_session ? "wayland,x11" : "x11,wayland");
    }
    return true;
}

void choose_audio_driver() {
    // ALSA's own probe of a machine without a sound card prints its failure on
    // stderr: it is tried only when there is a card.
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER) == nullptr) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, has_sound_card() ? "pipewire,pulseaudio,alsa" : "pipewire,pulseaudio");
    }
}
