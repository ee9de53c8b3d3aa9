// The web host. The machine's refreshes are its heartbeat: there it sleeps until the
// wall clock catches up, and the sleep hands the thread back to the browser, which
// meanwhile delivers key events and draws the page.
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/host_support/png_shot.h"
#include "platform/text_screen.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace {
constexpr const char* CANVAS = "#screen";
constexpr int MAX_SHOTS = 999;
// While the page would show nothing new, only every fourth refresh waits for the
// wall clock and wakes the page. A wake-up costs the browser more than the passes of
// the program between them: open and idle, the page takes about 1.9% of a core this
// way, 3% at every other refresh, 4.5% at every refresh. A key then waits four
// refreshes (57 ms) at most.
constexpr int IDLE_REFRESHES_PER_WAKE = 4;
// Further behind than this (a background tab, a stall), the machine starts again
// from now instead of running fast to catch up.
constexpr MachineTime MAX_LAG = 100 * MS;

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
    // Held-back breaks and Shift+arrow steps; the keys themselves come at refreshes.
    void poll(MachineTime now) override { post(keys_.due(moment(now))); }

    void refresh(MachineTime now) override {
        const bool drawing = machine_video_mode() == MODE_13H;
        const bool unchanged =
            (!drawing || shows_already()) && machine_speaker_hz() == tone_ && events_.empty();
        if (unchanged && ++idle_refreshes_ < IDLE_REFRESHES_PER_WAKE) return;
        idle_refreshes_ = 0;
        wait_for(now);
        take_events(now);
        land_saves();
        if (machine_speaker_hz() != tone_) {
            tone_ = machine_speaker_hz();
            page_tone(tone_);
        }
        if (drawing && !shows_already()) draw();
    }

    void video_mode_changed(int mode) override {
        if (mode != MODE_13H) release_all_keys();
        shown_ = false;
    }

    // The trace tells of every file created; a save has landed once the file under
    // that name is a new one. A page opened with ?trace keeps the lines too.
    void trace(MachineTime now, std::string_view event) override {
        if (trace_to_page_) {
            const std::string line = std::to_string(now / MS) + " " + std::string(event);
            page_trace(line.c_str());
        }
        constexpr std::string_view CREATE = "create ";
        constexpr std::string_view OK = " ok";
        if (event.substr(0, CREATE.size()) != CREATE || event.size() < CREATE.size() + OK.size() ||
            event.substr(event.size() - OK.size()) != OK) {
            return;
        }
        const std::string name(event.substr(CREATE.size(), event.size() - CREATE.size() - OK.size()));
        pending_saves_.push_back({name, inode_of(name)});
    }

private:
    struct PendingSave {
        std::string name;
        ino_t before;  // 0: there was no such file
    };

    static ino_t inode_of(const std::string& name) {
        struct stat info {};
        return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_ino : 0;
    }

    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* self) {
        const bool plain = !event->ctrlKey && !event->altKey && !event->metaKey;
        const std::size_t length = std::strlen(event->key);
        const bool typed = type == EMSCRIPTEN_EVENT_KEYDOWN && plain && length == 1 && event->key[0] >= ' ' &&
                           event->key[0] <= '~';
        WebHost& host = *static_cast<WebHost*>(self);
        host.events_.push_back({event->code, event->key, type == EMSCRIPTEN_EVENT_KEYDOWN, typed, event->repeat != 0});
        return web_key_taken(event->code, event->key, event->ctrlKey, event->altKey);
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
        if (!anchored_) {
            anchored_ = true;
            anchor_ = wall - static_cast<double>(now) / MS;
        }
        const double due = anchor_ + static_cast<double>(now) / MS;
        if (wall - due > static_cast<double>(MAX_LAG) / MS) anchor_ = wall - static_cast<double>(now) / MS;
        emscripten_sleep(due > wall ? static_cast<unsigned>(std::ceil(due - wall)) : 0);
    }

    KeyMoment moment(MachineTime now) const { return {now, machine_frames_presented()}; }

    void post(const std::vector<std::uint8_t>& bytes) {
        for (const std::uint8_t byte : bytes) machine_post_key_byte(byte);
    }

    void take_events(MachineTime now) {
        if (machine_video_mode() != MODE_13H) {
            events_.clear();
            return;
        }
        // The tracker holds back the break of a quick tap until a frame saw its make;
        // a blur after keys that went down since the last refresh waits a refresh too,
        // so that a pass sees them held.
        bool went_down = false;
        std::size_t taken = 0;
        for (; taken < events_.size(); ++taken) {
            const KeyEvent& event = events_[taken];
            if (event.blur) {
                if (went_down) break;
                release_all_keys();
                continue;
            }
            went_down = went_down || event.down;
            const WebKeyboard::Result r = keys_.key(event.code, event.key, event.down, event.repeat, moment(now));
            post(r.bytes);
            if (r.action == WebKeyboard::Action::save_shot) save_shot();
            if (event.typed && r.action == WebKeyboard::Action::post) machine_post_text(event.key[0]);
        }
        events_.erase(events_.begin(), events_.begin() + static_cast<long>(taken));
    }

    void release_all_keys() { post(keys_.release_all()); }

    void land_saves() {
        for (const PendingSave& save : pending_saves_) {
            const ino_t now = inode_of(save.name);
            if (now != 0 && now != save.before) page_offer_download(save.name.c_str());
        }
        pending_saves_.clear();
    }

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
        for (int i = 0; i < 64000; ++i) rgba_[i] = colours[shown_screen_[i]];
        page_draw(rgba_.data());
    }

    void save_shot() {
        std::string name;
        for (int n = 1; n <= MAX_SHOTS && name.empty(); ++n) {
            char candidate[32];
            std::snprintf(candidate, sizeof candidate, "kelmosa-%03d.png", n);
            if (inode_of(candidate) == 0) name = candidate;
        }
        if (name.empty()) {
            page_message("no free kelmosa-NNN.png name left");
        } else if (write_indexed_png(name, machine_screen(), machine_dac())) {
            page_message(("saved " + name).c_str());
            page_offer_download(name.c_str());
        } else {
            page_message(("cannot save " + name).c_str());
        }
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
    std::vector<PendingSave> pending_saves_;
    bool anchored_ = false;
    double anchor_ = 0;  // the wall time of machine time 0, in milliseconds
    int idle_refreshes_ = 0;  // gone by without a wake-up since the last one
    double tone_ = 0;
    bool shown_ = false;
    std::uint8_t shown_screen_[64000] = {};
    std::uint8_t shown_dac_[768] = {};
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(64000);
};
}  // namespace

std::unique_ptr<Host> make_web_host() {
    return std::make_unique<WebHost>();
}
