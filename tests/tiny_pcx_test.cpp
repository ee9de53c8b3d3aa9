// A PCX that ends inside its 128-byte header: the editor reads the rest of the header
// as 0 and the picture as colour 255, and kelmosa-cut's --frame must read it the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/pcx.h"
#include "gfx/frame.h"
#include "support/bytes_match.h"
#include "support/png_reader.h"
#include "support/run_binary.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The first 60 bytes of a 320x200 picture's header: 0Ah, version 5, run-length,
// 8 bits, the window, then bytes that the palette is taken from.
Bytes tiny_pcx() {
    Bytes file = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0x3F, 0x01, 0xC7, 0};
    for (int i = static_cast<int>(file.size()); i < 60; ++i) file.push_back(static_cast<std::uint8_t>(i * 3));
    return file;
}

TEST(TinyPcx, FrameReadsItAsTheEditorsDecoderDoes) {
    ScratchDir dir;
    const Bytes file = tiny_pcx();
    dir.write("tiny.pcx", file);
    const RunResult run = run_cutter(dir, {"cut", "--frame", "tiny.pcx", "--rect", "320x200+0+0", "-o", "frame.raw"});
    ASSERT_EQ(run.status, 0) << run.err;
    Bytes editor(FRAME_BYTES);
    decode_pcx(file.data(), file.size(), editor.data());
    EXPECT_TRUE(bytes_match(dir.read("frame.raw"), editor));
    EXPECT_NE(run.err.find("tiny.pcx: warning: it ends inside its header; the rest is read as 0, as in the editor\n"),
              std::string::npos) << run.err;

    // The palette: the file's first bytes, the rest 0.
    ASSERT_EQ(run_cutter(dir, {"convert", "--frame", "tiny.pcx", "-o", "tiny.png"}).status, 0);
    const auto png = read_indexed_png(dir.file("tiny.png"));
    ASSERT_TRUE(png.has_value());
    Bytes palette(768, 0);
    std::copy(file.begin(), file.end(), palette.begin());
    EXPECT_TRUE(bytes_match(png->rgb, palette));
}

bool traced(const RunResult& run, const std::string& text) {
    for (const std::string& line : run.trace) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(TinyPcx, TheEditorAndTheCutterCutTheSameBox) {
    ScratchDir dir;
    dir.write("tiny.pcx", tiny_pcx());
    // A 1x1 box where the crosshair starts, saved by the editor...
    const std::string script = std::string(SKIP_TITLE) + "tap L\nwait 100\ntype tiny.pcx\\n\nwait 100\n" +
                               "tap Space\nwait 2 frames\ntap Space\nwait 2 frames\n" +
                               "down S\nwait 100\nup S\ntype editor.spr\\n\nwait 1000\n" +
                               "down Esc\nwait 100\nup Esc\nwait 100\n" + QUIT;
    const RunResult editor = run_kelmosa(dir, script);
    ASSERT_EQ(editor.status, 0) << editor.err;
    ASSERT_TRUE(traced(editor, "open tiny.pcx ok"));
    ASSERT_TRUE(traced(editor, "X1:161 Y1:134 X2:161 Y2:134"));
    // ...and by the cutter, from the box the status line showed.
    const RunResult cutter = run_cutter(dir, {"cut", "--frame", "tiny.pcx", "--box", "161,134,161,134", "-o", "cut.spr"});
    ASSERT_EQ(cutter.status, 0) << cutter.err;
    EXPECT_TRUE(bytes_match(dir.read("cut.spr"), dir.read("editor.spr")));
    EXPECT_EQ(dir.read("cut.spr"), (Bytes{1, 0, 1, 0, 255}));
}

// Without --frame, a careful reader still refuses it, in one line.
TEST(TinyPcx, WithoutFrameItIsRefused) {
    ScratchDir dir;
    dir.write("tiny.pcx", tiny_pcx());
    const RunResult run = run_cutter(dir, {"cut", "tiny.pcx", "--rect", "1x1+0+0", "-o", "out.spr"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelmosa-cut: tiny.pcx: a PCX file that ends inside its header\n");
    EXPECT_FALSE(dir.exists("out.spr"));
}
}  // namespace
