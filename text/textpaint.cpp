// The text painter. Glyphs come from the platform's TrueType text once per
// character and font, as coverage maps one cell wide, and are blended in the
// token's colour, so a line costs one pass over its visible columns however
// long it is.
#include "text/textpaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/docinfo.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "format/records.h"
#include "render/truetype.h"
#include "text/htmlnesting.h"
#include "text/textcolour.h"
#include "text/textedit.h"

TextFontSpec ScreenFont = {"Courier New", 16};
TextFontSpec PreviewTextFont = {"Courier New", 12};

TextFontSpec& TextFontOf(const EditingWindow* window) {
    return window && window->SubWindowMark ? PreviewTextFont : ScreenFont;
}

namespace {

constexpr double kBaseline = 0.8;   // of the cell height, from the cell's top

// Coverage maps (0 no ink .. 255 full) of one font's characters, each
// CharWidth x LineHeight, made on first use.
struct GlyphCache {
    std::string face;
    int cellHeight = 0;
    int width = 0, height = 0;
    double baseline = 0;   // from the cell's top
    bool made[256] = {};
    std::vector<uint8_t> coverage[256];
};
GlyphCache Glyphs;

// The baseline of a cell `height` pixels high: kBaseline of it, raised when
// the font's underscore would fall below the cell (small sizes of some
// faces), for program texts are full of underscores.
double BaselineOf(const TextFontSpec& font, int width, int height) {
    // The underscore drawn on a baseline at the middle of a cell twice as high.
    std::vector<uint32_t> bitmap(size_t(width) * size_t(height) * 2);
    TrueTypeText job{};
    job.face = font.face.c_str();
    job.cellHeight = font.cellHeight;
    job.pixels = bitmap.data();
    job.width = width;
    job.height = height * 2;
    job.startY = height;
    job.mono = 1;
    job.text = "_";
    RenderTrueTypeText(&job);
    constexpr uint32_t kInk = 0xC0;   // a quarter covered, or more
    int below = 0;
    for (int y = height; y < height * 2; y++)
        for (int x = 0; x < width; x++)
            if ((bitmap[size_t(y) * size_t(width) + size_t(x)] & 0xFF) < kInk) below = y - height + 1;
    return std::min(kBaseline * height, double(height - below));
}

void ResetGlyphs(const TextFontSpec& font, int width, int height) {
    Glyphs.face = font.face;
    Glyphs.cellHeight = font.cellHeight;
    Glyphs.width = width;
    Glyphs.height = height;
    Glyphs.baseline = BaselineOf(font, width, height);
    for (int i = 0; i < 256; i++) {
        Glyphs.made[i] = false;
        Glyphs.coverage[i].clear();
    }
}

const std::vector<uint8_t>& GlyphOf(unsigned char c) {
    if (Glyphs.made[c]) return Glyphs.coverage[c];
    Glyphs.made[c] = true;
    std::vector<uint32_t> bitmap(size_t(Glyphs.width) * size_t(Glyphs.height));
    char text[2] = {char(c), 0};
    TrueTypeText job{};
    job.face = Glyphs.face.c_str();
    job.cellHeight = Glyphs.cellHeight;
    job.pixels = bitmap.data();
    job.width = Glyphs.width;
    job.height = Glyphs.height;
    job.startY = Glyphs.baseline;
    job.mono = 1;
    job.text = text;
    RenderTrueTypeText(&job);
    std::vector<uint8_t>& map = Glyphs.coverage[c];
    map.resize(bitmap.size());
    for (size_t i = 0; i < bitmap.size(); i++) map[i] = uint8_t(255 - (bitmap[i] & 0xFF));
    return map;
}

void DrawGlyph(const TextCanvas& canvas, int x, int y, unsigned char c, uint32_t colour) {
    const std::vector<uint8_t>& map = GlyphOf(c);
    for (int gy = 0; gy < Glyphs.height; gy++) {
        int py = y + gy;
        if (py < 0 || py >= canvas.height) continue;
        uint32_t* row = canvas.pixels + size_t(py) * size_t(canvas.stride);
        for (int gx = 0; gx < Glyphs.width; gx++) {
            int px = x + gx;
            unsigned alpha = map[size_t(gy) * size_t(Glyphs.width) + size_t(gx)];
            if (alpha == 0 || px < 0 || px >= canvas.width) continue;
            row[px] = BlendInk(row[px], colour, alpha);
        }
    }
}

void InvertBand(const TextCanvas& canvas, int left, int right, int top, int bottom) {
    left = std::max(left, 0);
    right = std::min(right, canvas.width);
    top = std::max(top, 0);
    bottom = std::min(bottom, canvas.height);
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) canvas.pixels[size_t(y) * size_t(canvas.stride) + size_t(x)] ^= 0xFFFFFF;
}

// Inverts the part of the row of `line` that the block covers.
void InvertBlockRow(EditingWindow* w, const TextCanvas& canvas, int line, int top) {
    int32_t flags = w->Text.BlockFlags;
    if (!(flags & (kBlockStream | kBlockColumn | kBlockLines))) return;
    int l1 = w->Text.BlockStartLine, c1 = w->Text.BlockStartColumn, l2 = w->Text.BlockEndLine, c2 = w->Text.BlockEndColumn;
    int bottom = top + w->Text.LineHeight;
    auto xOf = [&](int column) { return column * w->Text.CharWidth - w->Text.ScrollPixelsX; };
    if (flags & kBlockStream) {
        if (l2 < l1 || (l2 == l1 && c2 < c1)) {
            std::swap(l1, l2);
            std::swap(c1, c2);
        }
        if (line < l1 || line > l2) return;
        int left = line == l1 ? xOf(c1) : 0;
        int right = line == l2 ? xOf(c2) : canvas.width;
        InvertBand(canvas, left, right, top, bottom);
    } else if (flags & kBlockColumn) {
        if (line < std::min(l1, l2) || line > std::max(l1, l2)) return;
        InvertBand(canvas, xOf(std::min(c1, c2)), xOf(std::max(c1, c2) + 1), top, bottom);
    } else {
        if (line < std::min(l1, l2) || line > std::max(l1, l2)) return;
        InvertBand(canvas, 0, canvas.width, top, bottom);
    }
}

}  // namespace

uint32_t BlendInk(uint32_t under, uint32_t ink, unsigned alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned a = (under >> shift) & 0xFF, b = (ink >> shift) & 0xFF;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

void MeasureTextFont(EditingWindow* window, const TextFontSpec& font) {
    int height = std::clamp(font.cellHeight, kSmallestFontHeight, kLargestFontHeight);
    // The platform draws the cell height at 72 dots per inch on a screen of
    // 96: a line takes a third more, and a pixel of leading.
    int lineHeight = height + height / 3 + 1;
    // The first face of the list whose 'i' and 'm' are equally wide: a
    // system without the asked-for face substitutes one of its own, which
    // need not be of fixed pitch.
    std::string chosen = font.face;
    int width = 0;
    const std::string candidates[] = {font.face, "Courier New", "DejaVu Sans Mono", "Liberation Mono"};
    for (const std::string& face : candidates) {
        double advance[3] = {};
        const char* probes[3] = {"i", "m", "x"};
        for (int i = 0; i < 3; i++) {
            std::vector<uint32_t> scratch(size_t(lineHeight) * size_t(lineHeight) * 2);
            TrueTypeText job{};
            job.face = face.c_str();
            job.cellHeight = height;
            job.pixels = scratch.data();
            job.width = lineHeight * 2;
            job.height = lineHeight;
            job.startY = kBaseline * lineHeight;
            job.text = probes[i];
            job.mono = i == 2;   // the mean advance of the letters
            RenderTrueTypeText(&job);
            advance[i] = job.widest;
        }
        if (width == 0) width = std::max(1, int(std::lround(advance[2])));
        if (advance[0] > 0 && std::fabs(advance[0] - advance[1]) < 0.5) {
            chosen = face;
            width = std::max(1, int(std::lround(advance[1])));
            break;
        }
    }
    window->Text.CharWidth = width;
    window->Text.LineHeight = lineHeight;
    if (Glyphs.face != chosen || Glyphs.cellHeight != height || Glyphs.width != width || Glyphs.height != lineHeight)
        ResetGlyphs(TextFontSpec{chosen, height}, width, lineHeight);
}

int PaintTextWindow(EditingWindow* window, const TextCanvas& canvas) {
    for (int y = 0; y < canvas.height; y++)
        std::fill_n(canvas.pixels + size_t(y) * size_t(canvas.stride), canvas.width, kTextBackground);
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    // The glyphs are made for one font at a time; a window of the other
    // font has them made anew.
    if (window->Text.LineHeight <= 0 || window->Text.CharWidth <= 0 || Glyphs.width != window->Text.CharWidth ||
        Glyphs.height != window->Text.LineHeight)
        MeasureTextFont(window, TextFontOf(window));
    int height = window->Text.LineHeight, width = window->Text.CharWidth;

    Cell* line = window->Text.TopLineCell;
    if (!line) {
        line = head;
        for (int i = 0; i <= window->Text.TopLineIndex; i++)
            if (!NextItem(line)) return 0;
        window->Text.TopLineCell = line;
    }

    ColourState state = ColourStateAtLine(line, TextSyntaxKind(head));
    std::vector<TextSpan> spans;
    int index = window->Text.TopLineIndex;
    // HTML lines start in the mode of the element they begin inside.
    uint8_t nesting[kHtmlStateLines];
    bool html = TextSyntaxKind(head) == kSyntaxHtml;
    if (html) HtmlNestingState(window, index, canvas.height / height + 1, nesting);
    int firstColumn = std::max(0, window->Text.ScrollPixelsX / width);
    int lastColumn = (window->Text.ScrollPixelsX + canvas.width) / width + 1;
    for (int top = 0; top < canvas.height; top += height, index++) {
        if (index == window->Text.CaretLineIndex) window->Text.CaretLineCell = line;
        if (window->Text.TextLineCount < index) window->Text.TextLineCount = index;
        // A document of another kind shows each member as its record line.
        std::string text;
        if (line && line != head && line->tag != kTagTextLine) WriteElementString(WindowRing(window), line, text, 0.0, 0.0, 0);
        text = ExpandTabs(line && line->tag == kTagTextLine ? TextLineString(line).c_str() : text.c_str());
        if (html) {
            // Script lines carry a block comment on from the line above.
            int mode = HtmlLineMode(nesting[std::min(index - window->Text.TopLineIndex, kHtmlStateLines - 1)]);
            state = ColourState{mode, false, state.blockComment && mode == kSyntaxCLike};
        }
        ColourTextLine(text.c_str(), state, spans);
        size_t span = 0;
        int end = std::min(lastColumn, int(text.size()));
        for (int column = firstColumn; column < end; column++) {
            unsigned char c = (unsigned char)text[size_t(column)];
            if (c == ' ') continue;
            while (span < spans.size() && spans[span].start + spans[span].length <= column) span++;
            uint32_t colour = 0;
            if (span < spans.size() && spans[span].start <= column) colour = SyntaxColors[spans[span].colour];
            DrawGlyph(canvas, column * width - window->Text.ScrollPixelsX, top, c, colour);
        }
        InvertBlockRow(window, canvas, index, top);
        if (!NextItem(line)) break;
    }
    return 0;
}
