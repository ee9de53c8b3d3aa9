// The page's side of the web host, as JavaScript inside the module. Each call works
// on the elements and the functions that kelmosa.html gives Module.
#include "platform/web/web_page.h"

#include <emscripten.h>

// The page's image is the screen's size: its bytes are the frame's.
EM_JS(void, page_draw, (const std::uint32_t* rgba), {
    const page = Module.page;
    page.image.data.set(HEAPU8.subarray(rgba, rgba + page.image.data.length));
    page.frame.putImageData(page.image, 0, 0);
    page.present();
});

EM_JS(void, page_tone, (double hz), { Module.page.tone(hz); });
EM_JS(void, page_offer_download, (const char* path), { Module.page.offerDownload(UTF8ToString(path)); });
EM_JS(void, page_notice, (const char* text), { Module.page.notice(UTF8ToString(text)); });
EM_JS(void, page_show_text, (const char* rows), { Module.page.showText(UTF8ToString(rows)); });

EM_JS(int, page_wants_trace, (), { return Module.page.trace ? 1 : 0; });
EM_JS(void, page_trace, (const char* line), { Module.page.trace.push(UTF8ToString(line)); });
