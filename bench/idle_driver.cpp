// Holds the window host in one of the program's paced loops for a while, so that
// idle_cost.sh can measure what the host costs: the same frame copied onto the
// screen at every refresh (still), a frame that changes at every refresh
// (changing), a crosshair and a status line that move at every refresh as while an
// arrow is held (moving), a loop that only waits for a key (wait), or
// a counted wait as the title's (count).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/frame.h"
#include "platform/entry/run_on_host.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "platform/window/window_host.h"

namespace {
void fill_pattern(std::vector<std::uint8_t>& frame, int shift) {
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < FRAME_WIDTH; ++x) {
            frame[y * FRAME_WIDTH + x] = static_cast<std::uint8_t>((x + shift) / 4 + y / 8 * 16);
        }
    }
}
// A crosshair one pixel further on, and a status line of other digits.
void draw_moving(std::vector<std::uint8_t>& frame, int step) {
    const int cx = 4 + step % 312;
    for (int d = -3; d <= 3; ++d) {
        frame[100 * FRAME_WIDTH + cx + d] = 15;
        frame[(100 + d) * FRAME_WIDTH + cx] = 15;
    }
    for (int y = 184; y < 192; ++y) {
        for (int x = 0; x < 88; ++x) frame[y * FRAME_WIDTH + x] = ((x / 8 + step) * 7 + y) % 3 == 0 ? 15 : 0;
    }
}
}  // namespace

int main(int argc, char** argv) {
    const bool mute = argc == 4 && std::strcmp(argv[3], "--mute") == 0;
    const bool known = argc >= 3 && (std::strcmp(argv[1], "still") == 0 ||
                                     std::strcmp(argv[1], "wait") == 0 ||
                                     std::strcmp(argv[1], "changing") == 0 ||
                                     std::strcmp(argv[1], "moving") == 0 ||
                                     std::strcmp(argv[1], "count") == 0);
    if ((argc != 3 && !mute) || !known) {
        std::fprintf(stderr, "usage: idle_driver still|changing|moving|wait|count SECONDS [--mute]\n");
        return 2;
    }
    const std::string state = argv[1];
    const MachineTime end = std::atoi(argv[2]) * SECOND;
    std::string error;
    WindowOptions options;
    options.mute = mute;
    std::unique_ptr<Host> host = make_window_host(options, error);
    if (host == nullptr) {
        std::fprintf(stderr, "idle_driver: %s\n", error.c_str());
        return 2;
    }
    return run_on_host(std::move(host), TypedText::from_host, [&] {
        set_video_mode(MODE_13H);
        std::vector<std::uint8_t> frame(FRAME_BYTES);
        fill_pattern(frame, 0);
        copy_frame(screen, frame.data());
        const std::vector<std::uint8_t> base = frame;
        int shift = 0;
        while (machine_now() < end) {
            if (state == "wait") {
                poll_point();
                continue;
            }
            if (state == "count") {
                count_point();
                continue;
            }
            if (state == "changing") fill_pattern(frame, ++shift);
            if (state == "moving") {
                frame = base;
                draw_moving(frame, ++shift);
            }
            copy_frame(screen, frame.data());
        }
        set_video_mode(MODE_03H);
    });
}
