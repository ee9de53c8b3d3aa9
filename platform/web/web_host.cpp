// The web host. The machine's refreshes are its heartbeat: there it sleeps until the
// wall clock catches up, and the sleep hands the thread back to the browser, which
// meanwhile delivers key events and draws the page.
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/host_support/file_notices.h"
#include "platform/machine.h"
#include "platform/host_support/png_shot.h"
#include "platform/host_support/real_time.h"
#include "platform/screen_size.h"
#include "platform/text_screen.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace {
constexpr const char* CANVAS = "#screen";
// While the page would show nothing new, only every fourth refresh waits for the
// wall clock and wakes the page. A wake-up costs the browser more than the passes of
// the program between them: open and idle, the page takes about 1.9% of a core this
// way, 3% at every other refresh, 4.5% at every refresh. A key then waits four
// refreshes (57 ms) at most.
constexpr int IDLE_REFRESHES_PER_WAKE = 4;

// A key event as the browser delivered it, or the picture losing the keys (blur).
struct KeyEvent {
    std::string code;
    std::string key;
    bool down;
    bool typed;  // a printable character without Ctrl, Alt or Meta
    bool repeat = false;
    bool blur = false;
};

class WebHost final : public Host {
public:
    WebHost() {
        emscripten_set_keydown_callback(CANVAS, this, true, on_key);
        emscripten_set_keyup_callback(CANVAS, this, true, on_key);
        emscripten_set_blur_callback(CANVAS, this, true, on_blur);
    }

    ~WebHost() override {
        emscripten_set_keydown_callback(CANVAS, nullptr, true, nullptr);
        emscripten_set_keyup_callback(CANVAS, nullptr, true, nullptr);
        emscripten_set_blur_callback(CANVAS, nullptr, true, nullptr);
        page_tone(0);
        show_text_screen();
    }

    MachineTime next_deadline() override { return keys_.next_due(); }
    // The keys that came while the page had the thread, then held-back breaks and
    // Shift+arrow steps. The keys wait for this refresh or deadline, not only for
    // the next time point: the pass of the refresh they came at may have read the
    // key tables already, and the tracker counts a tap's refresh from here.
    void poll(MachineTime now) override {
        take_events(now);
        post(keys_.due(now));
    }

    void refresh(MachineTime now) override {
        const bool drawing = machine_video_mode() == MODE_13H;
        const bool unchanged =
            (!drawing || shows_already()) && machine_speaker_hz() == tone_ && events_.empty();
        if (unchanged && ++idle_refreshes_ < IDLE_REFRESHES_PER_WAKE) return;
        idle_refreshes_ = 0;
        wait_for(now);
        if (machine_frames_presented() > 0) tell_title_missing();
        if (machine_speaker_hz() != tone_) {
            tone_ = machine_speaker_hz();
            page_tone(tone_);
        }
        if (drawing && !shows_already()) draw();
    }

    void video_mode_changed(int mode) override {
        if (mode != MODE_13H) release_all_keys(machine_now());
        shown_ = false;
    }

    // A page opened with ?trace keeps the trace's lines.
    void trace(MachineTime now, std::string_view event) override {
        if (!trace_to_page_) return;
        const std::string line = std::to_string(now / MS) + " " + std::string(event);
        page_trace(line.c_str());
    }

    // Each file call's line shows on the page; a save is offered as a download. The
    // title's files load before its first frame: of those, only the missing ones are
    // told, together, once.
    void file_event(const FileEvent& event) override {
        if (!title_loaded_ && machine_frames_presented() == 0) {
            if (event.kind == FileEvent::Kind::not_opened) {
                title_missing_.emplace_back(event.name);
                title_searched_ = event.searched;
            }
            return;
        }
        tell_title_missing();
        page_notice(file_event_notice(event, WEB_FOLDER).c_str());
        if (event.kind == FileEvent::Kind::saved) page_offer_download(std::string(event.path).c_str());
    }

private:
    void tell_title_missing() {
        if (title_loaded_) return;
        title_loaded_ = true;
        const std::string line = missing_title_notice(title_missing_, title_searched_);
        if (!line.empty()) page_notice(line.c_str());
    }

    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* self) {
        const bool plain = !event->ctrlKey && !event->altKey && !event->metaKey;
        const std::size_t length = std::strlen(event->key);
        const bool typed = type == EMSCRIPTEN_EVENT_KEYDOWN && plain && length == 1 && event->key[0] >= ' ' &&
                           event->key[0] <= '~';
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        const bool taken = web_key_taken(event->code, event->key, event->ctrlKey, event->altKey, event->metaKey);
        // A press that is the browser's never reaches the program; every key's up
        // does, so that nothing stays down.
        if (down && !taken) return false;
        WebHost& host = *static_cast<WebHost*>(self);
        host.events_.push_back({event->code, event->key, down, typed, event->repeat != 0});
        return taken;
    }

    // In order with the keys: what went down before the blur is let go after it.
    static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<WebHost*>(self)->events_.push_back({{}, {}, false, false, false, true});
        return false;
    }

    // Sleeps until the wall clock reaches machine time `now`, and always hands the
    // thread to the browser for a moment, even when late.
    void wait_for(MachineTime now) {
        const double wall = emscripten_get_now();  // milliseconds
        const double due = static_cast<double>(clock_.due(now, static_cast<std::int64_t>(wall * MS))) / MS;
        emscripten_sleep(due > wall ? static_cast<unsigned>(std::ceil(due - wall)) : 0);
    }

    void post(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) machine_post_key_byte(byte);
    }

    void take_events(MachineTime now) {
        if (machine_video_mode() != MODE_13H) {
            events_.clear();
            return;
        }
        for (const KeyEvent& event : events_) {
            if (event.blur) {
                release_all_keys(now);
                continue;
            }
            const WebKeyboard::Result r = keys_.key(event.code, event.key, event.down, event.repeat, now);
            post(r.bytes);
            if (r.action == WebKeyboard::Action::save_shot) save_shot();
            if (event.typed && r.action == WebKeyboard::Action::post) machine_post_text(event.key[0]);
        }
        events_.clear();
    }

    void release_all_keys(MachineTime now) { post(keys_.release_all(now)); }

    bool shows_already() const {
        return shown_ && std::memcmp(shown_screen_, machine_screen(), sizeof shown_screen_) == 0 &&
               std::memcmp(shown_dac_, machine_dac(), sizeof shown_dac_) == 0;
    }

    void draw() {
        std::memcpy(shown_screen_, machine_screen(), sizeof shown_screen_);
        std::memcpy(shown_dac_, machine_dac(), sizeof shown_dac_);
        shown_ = true;
        std::uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            // RGBA in memory order, as ImageData takes it
            colours[i] = dac_to_8bit(shown_dac_[i * 3]) | (dac_to_8bit(shown_dac_[i * 3 + 1]) << 8) |
                         (dac_to_8bit(shown_dac_[i * 3 + 2]) << 16) | 0xFF000000u;
        }
        for (int i = 0; i < SCREEN_BYTES; ++i) rgba_[i] = colours[shown_screen_[i]];
        page_draw(rgba_.data());
    }

    void save_shot() {
        const std::string name = free_shot_name();
        if (name.empty()) {
            page_notice(shot_notice(name, false, 0).c_str());
            return;
        }
        const std::string path = std::string(WEB_FOLDER) + "/" + name;
        errno = 0;
        const bool saved = write_indexed_png(name, machine_screen(), machine_dac());
        page_notice(shot_notice(path, saved, errno).c_str());
        if (saved) page_offer_download(name.c_str());
    }

    static void show_text_screen() {
        std::string rows;
        for (int row = 1; row <= TEXT_ROWS; ++row) {
            char line[TEXT_COLUMNS_03H + 1];
            text_screen_row(row, line);
            rows += line;
            rows += '\n';
        }
        page_show_text(rows.c_str());
    }

    const bool trace_to_page_ = page_wants_trace() != 0;
    std::vector<KeyEvent> events_;  // as the browser delivered them, not yet posted
    WebKeyboard keys_;
    bool title_loaded_ = false;
    std::vector<std::string> title_missing_;
    std::string title_searched_;
    WallClockAnchor clock_;
    int idle_refreshes_ = 0;  // gone by without a wake-up since the last one
    double tone_ = 0;
    bool shown_ = false;
    std::uint8_t shown_screen_[SCREEN_BYTES] = {};
    std::uint8_t shown_dac_[768] = {};
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(SCREEN_BYTES);
};
}  // namespace

std::unique_ptr<Host> make_web_host() {
    return std::make_unique<WebHost>();
}
