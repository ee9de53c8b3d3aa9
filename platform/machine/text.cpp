// BIOS text output (interrupt 10h, functions 02h and 0Eh): the cursor of page 0
// and the teletype, which draws 8x8 glyphs in colour 15 on 0 into display memory
// in mode 13h and keeps the 80x25 text screen in mode 03h. What the program prints
// in text mode goes to standard output, the terminal standing for that screen.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/machine/font8x8.h"
#include "platform/machine/machine_internal.h"
#include "platform/screen_size.h"
#include "platform/services.h"
#include "platform/text_screen.h"

namespace {
// Picks the drawing, the scrolling and the row width. Only reset_text_screen changes it, and that
// also homes the cursor.
int text_mode = MODE_03H;
int cursor_column = 0;  // 0-based, as the BIOS keeps them
int cursor_row = 0;
// Rows are not zero-terminated, and they hold spaces only once reset_text_screen has run. Mode 13h
// output leaves them alone.
char text_cells[TEXT_ROWS][TEXT_COLUMNS_03H];

constexpr int GLYPH_SIZE = 8;  // pixels a side
constexpr std::uint8_t GLYPH_COLOUR = 15;
constexpr std::uint8_t CELL_COLOUR = 0;

int columns() { return text_mode == MODE_13H ? TEXT_COLUMNS_13H : TEXT_COLUMNS_03H; }

void draw_glyph(int column, int row, char character) {
    const unsigned char c = static_cast<unsigned char>(character);
    // A character outside the font draws as the glyph of 20h, and still takes up a cell.
    const std::uint8_t* glyph =
        (c >= FONT_FIRST && c <= FONT_LAST) ? font8x8[c - FONT_FIRST] : font8x8[0];
    std::uint8_t* cell = video_memory + row * GLYPH_SIZE * SCREEN_WIDTH + column * GLYPH_SIZE;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Both colours are written, so a glyph replaces whatever the cell showed before.
            cell[y * SCREEN_WIDTH + x] = (glyph[y] & (0x80 >> x)) ? GLYPH_COLOUR : CELL_COLOUR;
        }
    }
}

void scroll_up() {
    if (text_mode == MODE_13H) {
        constexpr int ROW_BYTES = GLYPH_SIZE * SCREEN_WIDTH;
        // Source and destination overlap, hence memmove. The whole picture moves up 8 pixel lines,
        // graphics included.
        std::memmove(video_memory, video_memory + ROW_BYTES, SCREEN_BYTES - ROW_BYTES);
        std::memset(video_memory + SCREEN_BYTES - ROW_BYTES, CELL_COLOUR, ROW_BYTES);
    } else {
        std::memmove(text_cells[0], text_cells[1], sizeof text_cells - sizeof text_cells[0]);
        std::memset(text_cells[TEXT_ROWS - 1], ' ', sizeof text_cells[0]);
    }
}

void line_feed() {
    // The column stays as it is; a return to the left edge takes a separate '\r'.
    if (++cursor_row >= TEXT_ROWS) {
        cursor_row = TEXT_ROWS - 1;
        scroll_up();
    }
}
}  // namespace

void reset_text_screen(int mode) {
    text_mode = mode;
    cursor_column = 0;
    cursor_row = 0;
    std::memset(text_cells, ' ', sizeof text_cells);
}

void bios_teletype(char character) {
    switch (character) {
        case '\r': cursor_column = 0; return;
        case '\n': line_feed(); return;
        // Backspace only moves the cursor, neither erasing nor going back to the row above.
        case '\b':
            if (cursor_column > 0) --cursor_column;
            return;
        case '\a': return;
        default: break;
    }
    if (text_mode == MODE_13H) {
        draw_glyph(cursor_column, cursor_row, character);
    } else {
        text_cells[cursor_row][cursor_column] = character;
    }
    // The wrap comes right after the last column is filled, so a character in the bottom right
    // cell scrolls the screen at once.
    if (++cursor_column >= columns()) {
        cursor_column = 0;
        line_feed();
    }
}

// Takes 1-based positions. Column and row fall back separately: (0, 5) puts the cursor at column 1
// of row 5. The column limit depends on the current mode.
void set_text_cursor(int column, int row) {
    cursor_column = column - 1;
    cursor_row = row - 1;
    if (cursor_column < 0 || cursor_column >= columns()) cursor_column = 0;
    if (cursor_row < 0 || cursor_row >= TEXT_ROWS) cursor_row = 0;
}

void print_text(const char* format, ...) {
    char small[256];
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses up `args`, so a second pass needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the terminator: 255 characters fit in `small`, 256 need the second
    // pass. That pass gets one extra byte for the terminator, trimmed off afterwards.
    if (static_cast<std::size_t>(length) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);

    // Traced before any character is output, so the position is where the text starts.
    trace_event("text " + std::to_string(cursor_column + 1) + " " +
                std::to_string(cursor_row + 1) + " " + trace_quote(text));
    for (const char c : text) {
        // the console writes each line break as carriage return plus line feed
        if (c == '\n') bios_teletype('\r');
        bios_teletype(c);
    }
    // The terminal gets the text as formatted, without the added carriage returns.
    if (text_mode == MODE_03H) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

// `row` counts from 1 to TEXT_ROWS, and `out` needs room for TEXT_COLUMNS_03H + 1 bytes. Trailing
// spaces are kept.
void text_screen_row(int row, char* out) {
    std::memcpy(out, text_cells[row - 1], TEXT_COLUMNS_03H);
    out[TEXT_COLUMNS_03H] = '\0';
}

void text_cursor_position(int* column, int* row) {
    *column = cursor_column + 1;
    *row = cursor_row + 1;
}
