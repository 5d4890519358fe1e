// Fuzz target for stroke-font files: the input (after a first byte whose
// low bit chooses the program's own font file, which replaces glyphs of the
// default font, or another one, which fills a free slot) is written as the
// only ".qvf" file beside a program in the target's scratch folder and read
// by LoadFontFiles. Every glyph the file gave its slot is then drawn
// into a small back buffer, turned, mirrored and at a skewed aspect, so
// that the renderer meets every glyph the reader can store. Nothing may
// crash, hang or touch memory it does not own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/fonttable.h"
#include "core/geometry.h"
#include "render/backbuffer.h"
#include "render/strokefont.h"
#include "scratch.h"
#include "core/editwindow.h"
#include "shell/resourcetext.h"
#include "shell/startup.h"

namespace {

constexpr int kSide = 64;   // the back buffer's width and height

// Draws the characters whose glyphs the font file gave the font, turned,
// mirrored and narrowed too.
void DrawNewGlyphs(EditingWindow* window, int font, Cell* const (&before)[256]) {
    const struct {
        double rotation, aspect;
        uint8_t mirror, mode;
    } kPlacements[] = {{0, 0, 0, kStrokeWithPen}, {0.125, 0.5, 1, 0}};
    for (const auto& p : kPlacements) {
        TextDrawRecord r{};
        r.mode = p.mode;
        r.colour = 0xFFFFFF;
        r.height = 0.5;
        r.penWidth = r.height / 6;
        r.x = 0.1;
        r.y = 0.2;
        r.font = uint8_t(font);
        r.aspect = p.aspect;
        r.mirror = p.mirror;
        r.rotation = p.rotation;
        TurnSinCos(&r.sine, &r.cosine, p.rotation);
        for (int c = 32; c < 256; c++) {
            if (!FontTable[font].glyphs[c] || FontTable[font].glyphs[c] == before[c]) continue;
            r.character = uint8_t(c);
            DrawStrokeChar(window, &r);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static EditingWindow* window = [] {
        SetProgramPathStem(fuzzscratch::Path("fontfiles", "Quorvanta.exe").c_str());
        if (!RebuildBackBuffer({0, 0, kSide, kSide}) || AcquireSpinLock(&ScreenLock, 1000) != 0) std::abort();
        ClipRect = {0, 0, kSide - 1, kSide - 1};
        EditingWindow* w = NewEditingWindowRecord(kEditorPcb, 0);
        if (!w) std::abort();
        w->WindowRect = {0, 0, kSide, kSide};
        w->Zoom = 96.0;
        if (!BuildDefaultStrokeFont() || !BuildLegacyStrokeFont()) std::abort();
        return w;
    }();
    const bool own = data[0] & 1;
    const std::string path = fuzzscratch::Path("fontfiles", own ? "Quorvanta.qvf" : "Script.qvf");
    std::remove(fuzzscratch::Path("fontfiles", own ? "Script.qvf" : "Quorvanta.qvf").c_str());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);

    // The built-in fonts are built once; the slots a file fills are freed
    // for every input, so that each file finds the table alike.
    for (int font = 1; font < kLegacyFont; font++) ReleaseFont(font);
    const int slot = own ? 0 : 1;
    Cell* before[256];
    std::memcpy(before, FontTable[slot].glyphs, sizeof before);
    if (LoadFontFiles() != 1) std::abort();
    DrawNewGlyphs(window, slot, before);
    return 0;
}
