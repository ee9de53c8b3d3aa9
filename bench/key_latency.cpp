// Key to screen: sends real X key events to KELMOSA's window (XTest, stamped after
// XSync) and times each until the window's pixels show the crosshair moved. The
// picture must be all colour 0, so that the crosshair is all there is to see.
//
// usage: key_latency WINDOW rest|moving COUNT
//   rest:   from rest, a press of Right or Left, until the crosshair moves
//   moving: while Right or Left is held, a press of Down or Up, until it moves
//           up or down
// Prints one line: the count, the median and the worst in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Box {
    int left = -1, top = -1;
    bool operator==(const Box&) const = default;
};

Display* display = nullptr;
Window window = 0;

// Where the crosshair is: the top-left of the window's non-black pixels, leaving
// out the bottom tenth, where the status line is.
Box crosshair() {
    XWindowAttributes a;
    XGetWindowAttributes(display, window, &a);
    const int height = a.height * 9 / 10;
    XImage* image = XGetImage(display, window, 0, 0, a.width, height, AllPlanes, ZPixmap);
    Box box;
    if (image == nullptr) return box;
    if (image->bits_per_pixel != 32) {
        std::fprintf(stderr, "key_latency: needs a 32-bit visual\n");
        std::exit(2);
    }
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < a.width; ++x) {
            if ((row[x] & 0xFFFFFF) == 0) continue;
            if (box.top < 0) box.top = y;
            if (box.left < 0 || x < box.left) box.left = x;
        }
    }
    XDestroyImage(image);
    return box;
}

void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
    XSync(display, False);
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Milliseconds from now until `moved` holds for the crosshair, or -1 after 1 s.
template <typename Moved>
double until(Clock::time_point start, Moved moved) {
    for (;;) {
        const Box now = crosshair();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (moved(now)) return ms;
        if (ms > 1000) return -1;
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "rest") != 0 && std::strcmp(argv[2], "moving") != 0)) {
        std::fprintf(stderr, "usage: key_latency WINDOW rest|moving COUNT\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_latency: no display\n");
        return 2;
    }
    window = std::strtoul(argv[1], nullptr, 0);
    const bool moving = std::strcmp(argv[2], "moving") == 0;
    const int count = std::atoi(argv[3]);
    std::vector<double> times;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        // Alternate the directions so that the crosshair stays in the middle, and
        // vary the pause so that keys land at every point of a refresh.
        const KeySym across = i % 2 == 0 ? XK_Right : XK_Left;
        const KeySym upright = i % 2 == 0 ? XK_Down : XK_Up;
        double ms = 0;
        if (!moving) {
            const Box before = crosshair();
            key(across, true);
            const Clock::time_point start = Clock::now();
            ms = until(start, [&](const Box& b) { return b.left != before.left; });
            key(across, false);
        } else {
            key(across, true);
            pause_ms(120);
            const Box before = crosshair();
            key(upright, true);
            const Clock::time_point start = Clock::now();
            ms = until(start, [&](const Box& b) { return b.top != before.top; });
            key(upright, false);
            key(across, false);
        }
        if (ms < 0) {
            ++lost;
        } else {
            times.push_back(ms);
        }
        pause_ms(60 + (i * 37) % 50);
    }
    // What one look at the window costs: the resolution of the figures.
    const Clock::time_point look = Clock::now();
    for (int i = 0; i < 20; ++i) crosshair();
    const double look_ms = std::chrono::duration<double, std::milli>(Clock::now() - look).count() / 20;
    std::sort(times.begin(), times.end());
    if (times.empty()) {
        std::printf("%s: no key was seen\n", argv[2]);
        return 1;
    }
    std::printf("%-7s %d keys: median %.1f ms, worst %.1f ms (one look at the window: %.1f ms)%s\n", argv[2],
                static_cast<int>(times.size()), times[times.size() / 2], times.back(), look_ms,
                lost != 0 ? " (some not seen in 1 s)" : "");
    XCloseDisplay(display);
    return 0;
}
