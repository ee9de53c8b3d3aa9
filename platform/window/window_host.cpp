// The window host: the machine's display in an SDL window, its speaker on the sound
// card and the keyboard as scan codes, all in real time. At each of the machine's
// refreshes and deadlines the host sleeps until the wall clock catches up.
#include "platform/window/window_host.h"

#include <SDL.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "platform/machine.h"
#include "platform/host_support/png_shot.h"
#include "platform/host_support/real_time.h"
#include "platform/video_modes.h"
#include "platform/window/window_display.h"
#include "platform/window/window_keys.h"
#include "platform/host_support/file_notices.h"
#include "platform/window/window_sound.h"
#include "platform/window/window_system.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr char TITLE[] = "KELMOSA";
constexpr auto TITLE_MESSAGE_TIME = std::chrono::seconds(3);

class WindowHost final : public Host {
public:
    WindowHost(std::unique_ptr<WindowDisplay> display, std::unique_ptr<SpeakerSound> sound, bool quiet)
        : display_(std::move(display)), sound_(std::move(sound)), quiet_(quiet) {
        SDL_StartTextInput();
    }

    ~WindowHost() override {
        sound_.reset();
        display_.reset();
        SDL_Quit();
    }

    MachineTime next_deadline() override { return keys_.next_due(); }

    // Machine time has reached `now`: wait for the wall clock to reach it, taking
    // input as it comes, so that a key reaches the machine at the first time point
    // after it arrives.
    void poll(MachineTime now) override {
        wait_for(now);
        display_->hide_still_pointer();
        if (closing_) machine_stop(0);
        post(keys_.due(now));
        if (sound_ != nullptr) sound_->rest_if_quiet();
        if (!title_loaded_ && machine_frames_presented() > 0) {
            title_loaded_ = true;
            tell(missing_title_notice(title_missing_, title_searched_));
        }
        if (title_message_ && Clock::now() >= title_message_until_) {
            title_message_ = false;
            display_->set_title(TITLE);
        }
    }

    // The screen as it stands at the first time point after a refresh.
    void refresh(MachineTime) override {
        if (machine_video_mode() == MODE_13H) display_->show_frame(machine_screen(), machine_dac());
    }

    void video_mode_changed(int mode) override {
        if (mode == MODE_13H) {
            display_->show();
        } else {
            release_all_keys(machine_now());
            display_->hide();
        }
    }

    void speaker_changed(double hz) override {
        if (sound_ != nullptr) sound_->speaker_changed(hz);
    }

    // The title's files load before its first frame: of those, only the missing
    // ones are told, together, once.
    void file_event(const FileEvent& event) override {
        if (!title_loaded_ && machine_frames_presented() == 0) {
            if (event.kind == FileEvent::Kind::not_opened) {
                title_missing_.emplace_back(event.name);
                title_searched_ = event.searched;
            }
            return;
        }
        std::error_code ignored;
        tell(file_event_notice(event, std::filesystem::current_path(ignored).string()));
    }

private:
    // One line on standard error (unless quiet), and in the window's title for a while.
    void tell(const std::string& line) {
        if (line.empty()) return;
        if (!quiet_) std::fprintf(stderr, "kelmosa: %s\n", line.c_str());
        display_->set_title((std::string(TITLE) + " - " + line).c_str());
        title_message_ = true;
        title_message_until_ = Clock::now() + TITLE_MESSAGE_TIME;
    }

    // Sleeps until the wall clock reaches machine time `now`, waking for each event
    // on the way. One wake-up a refresh, to the nearest millisecond: SDL's waits take
    // no finer time.
    void wait_for(MachineTime now) {
        const std::chrono::nanoseconds wall = Clock::now().time_since_epoch();
        const Clock::time_point due(
            std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(clock_.due(now, wall.count()))));
        now_ = now;
        SDL_Event event;
        while (!closing_) {
            const auto left = std::chrono::round<std::chrono::milliseconds>(due - Clock::now());
            if (left.count() <= 0) {
                while (SDL_PollEvent(&event) != 0) take_event(event);
                break;
            }
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left.count())) == 0) break;
            take_event(event);
        }
    }

    void post(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) machine_post_key_byte(byte);
    }

    void take_event(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                closing_ = true;
                break;
            case SDL_WINDOWEVENT:
                window_event(event.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key_event(event.key);
                break;
            case SDL_TEXTINPUT:
                if (!display_->shown()) break;
                for (const char* c = event.text.text; *c != '\0'; ++c) {
                    if (*c >= ' ' && *c <= '~') machine_post_text(*c);
                }
                break;
            case SDL_MOUSEMOTION:
                display_->pointer_moved();
                break;
            case SDL_RENDER_TARGETS_RESET:
                display_->needs_redraw();
                break;
            case SDL_RENDER_DEVICE_RESET:
                display_->device_reset();
                break;
            default:
                break;
        }
    }

    void window_event(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE:
                closing_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                release_all_keys(now_);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                display_->needs_redraw();
                break;
            default:
                break;
        }
    }

    void key_event(const SDL_KeyboardEvent& event) {
        if (!display_->shown()) return;
        const KeyboardTracker::Result r =
            keys_.key(event.keysym.scancode, event.keysym.sym, event.type == SDL_KEYDOWN, event.repeat != 0,
                      (event.keysym.mod & KMOD_ALT) != 0, now_);
        post(r.bytes);
        switch (r.action) {
            case KeyboardTracker::Action::save_shot:
                save_shot();
                break;
            case KeyboardTracker::Action::toggle_fullscreen:
                display_->toggle_fullscreen();
                break;
            case KeyboardTracker::Action::post:
            case KeyboardTracker::Action::none:
                break;
        }
    }

    void release_all_keys(MachineTime now) { post(keys_.release_all(now)); }

    void save_shot() {
        const std::string name = free_shot_name();
        if (name.empty()) {
            tell(shot_notice(name, false, 0));
            return;
        }
        std::error_code ignored;
        const std::string path = std::filesystem::absolute(name, ignored).string();
        errno = 0;
        const bool saved = write_indexed_png(name, machine_screen(), machine_dac());
        tell(shot_notice(path, saved, errno));
    }

    std::unique_ptr<WindowDisplay> display_;
    std::unique_ptr<SpeakerSound> sound_;
    WallClockAnchor clock_;
    MachineTime now_ = 0;  // the time point being waited for
    bool closing_ = false;
    KeyboardTracker keys_;
    bool title_message_ = false;
    Clock::time_point title_message_until_;
    bool quiet_;
    bool title_loaded_ = false;
    std::vector<std::string> title_missing_;
    std::string title_searched_;
};
}  // namespace

std::unique_ptr<Host> make_window_host(const WindowOptions& options, std::string& error) {
    std::string tried;
    if (!choose_video_driver(tried)) {
        error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    std::unique_ptr<WindowDisplay> display =
        WindowDisplay::open(options.scale, options.square_pixels, options.fullscreen,
                            options.scaling, error);
    if (display == nullptr) {
        if (!tried.empty()) error += " (" + tried + ")";
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SpeakerSound> sound = options.mute ? nullptr : SpeakerSound::open(options.volume);
    return std::make_unique<WindowHost>(std::move(display), std::move(sound), options.quiet);
}
