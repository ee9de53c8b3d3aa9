// What the web host asks of the page (platform/web/kelmosa.html): drawing, sound,
// downloads and the text screen. The page's script holds the other side.
#pragma once

#include <cstdint>

// Written in JavaScript (web_page.cpp), so with C names.
extern "C" {
// Puts 320x200 RGBA pixels on the canvas.
void page_draw(const std::uint32_t* rgba);
// The speaker at `hz`, or silent at 0; the page starts its audio at the first key.
void page_tone(double hz);
// Offers the file at `path` of the folder as a download, and lists the folder anew.
void page_offer_download(const char* path);
// A line about a file: beside the canvas for a few seconds, and in the page's log.
void page_notice(const char* text);
// The program left mode 13h: the canvas gives way to the text screen.
void page_show_text(const char* rows);
// Whether the page was opened with ?trace: it then keeps the trace's lines.
int page_wants_trace();
void page_trace(const char* line);
}
