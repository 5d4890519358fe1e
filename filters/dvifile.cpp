// The DVI page reader. Positions are taken as DVI units without looking at
// the preamble's units or magnification, and characters are drawn at the
// design size of the built-in fonts whatever scale the file asks for: what
// is shown is a proof of the pages, not a faithful rendering.
#include "filters/dvifile.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/dvifonts.h"
#include "filters/importparts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"

namespace {

constexpr int kOpPre = 247, kOpPost = 248, kOpBop = 139, kOpEop = 140;
constexpr int kStackLimit = 20;
constexpr int kLastPageNumber = 49;      // a page numbered beyond ends the reading
constexpr int kFontNameBytes = 100;      // a longer font name binds nothing
constexpr int32_t kDviUnitsPerPixel = 15788;
constexpr int32_t kPageStartH = 4736214, kPageStartV = 3553161;   // one inch in from the corner
constexpr double kPagePixelsPerInch = 300;

struct Registers {
    int32_t h, v, w, x, y, z;
};

// Wrapping addition: the registers of a hostile file may run over.
inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

struct DviPage {
    PixelBuffer* buffer;
    int32_t number;   // the first count register
};

struct DviState {
    BufferedFile* file;
    int pageFlag;                       // bit 0: inside a page; counts the page ends
    Registers r;
    std::vector<Registers> stack;
    int fontNumbers[kDviFontCount];     // the DVI number bound to each built-in font, -1 none
    const DviFont* font;                // the current font, or null
    std::vector<DviPage> pages;
    PixelBuffer* page;                  // the page being drawn, or null
};

// Also at a read error, which leaves bytes of the file's size unread for
// good: bytes past it would read as 0, set_char 0 without end.
bool AtEnd(const DviState& s) { return PixelFileBytesLeft(s.file) <= 0 || !MoreFileBytes(s.file); }

// The next n bytes as a big-endian number, sign-extended unless unsigned;
// bytes past the end of the file read as 0.
uint32_t ReadDviBytes(DviState& s, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; i++) v = v << 8 | uint32_t(ReadFileByte(s.file));
    return v;
}
int32_t SignExtended(uint32_t v, int n) {
    int shift = 32 - 8 * n;
    return int32_t(v << shift) >> shift;
}
int32_t ReadDviU8(DviState& s) { return int32_t(ReadDviBytes(s, 1)); }
int32_t ReadDviS16(DviState& s) { return SignExtended(ReadDviBytes(s, 2), 2); }
int32_t ReadDviS24(DviState& s) { return SignExtended(ReadDviBytes(s, 3), 3); }
int32_t ReadDviS32(DviState& s) { return int32_t(ReadDviBytes(s, 4)); }
// The signed number of an operation's 1 to 4 parameter bytes.
int32_t ReadDviSigned(DviState& s, int n) {
    switch (n) {
    case 1: return SignExtended(ReadDviBytes(s, 1), 1);
    case 2: return ReadDviS16(s);
    case 3: return ReadDviS24(s);
    default: return ReadDviS32(s);
    }
}

// Passes over n bytes; false when nothing would be left to read after them.
bool SkipDviBytes(DviState& s, int64_t n) {
    int64_t left = PixelFileBytesLeft(s.file);
    if (n < 0 || n >= left) return false;
    return SeekFile(s.file, s.file->size - left + n) > 0;
}

void BindDviFont(DviState& s, int number, const char* name) {
    for (int i = 0; i < kDviFontCount; i++)
        if (std::strcmp(kDviFonts[i].name, name) == 0) {
            s.fontNumbers[i] = number;
            return;
        }
}

void SelectDviFont(DviState& s, int number) {
    for (int i = 0; i < kDviFontCount; i++)
        if (s.fontNumbers[i] == number) {
            s.font = &kDviFonts[i];
            return;
        }
}

// fnt_def1: number, checksum, scale, design size, area and name lengths,
// the area, the name.
bool ReadDviFontDef(DviState& s) {
    int number = ReadDviU8(s);
    ReadDviS32(s), ReadDviS32(s), ReadDviS32(s);
    int area = ReadDviU8(s), length = ReadDviU8(s);
    if (!SkipDviBytes(s, area)) return false;
    char name[256] = {};
    for (int i = 0; i < length; i++) name[i] = char(ReadFileByte(s.file));
    if (length < kFontNameBytes) BindDviFont(s, number, name);
    return true;
}

void SetDviPixel(PixelBuffer* page, int64_t column, int64_t row) {
    if (column >= 0 && column < page->columns && row >= 0 && row < page->rows) page->rowTable[row][column] = 0;
}

// Draws glyph c of the current font with its reference point at (h, v);
// answers its advance, 0 without a font.
int32_t DrawDviChar(DviState& s, int32_t h, int32_t v, int c) {
    if (!s.font) return 0;
    const DviGlyph& g = s.font->glyphs[c & 127];
    if (s.page && uint64_t(g.offset) + uint64_t(g.width) * g.height <= uint64_t(s.font->bitBytes) * 8) {
        int64_t left = int64_t(DviPixels(h)) - g.hoff, top = int64_t(DviPixels(v)) - g.voff;
        uint32_t bit = g.offset;
        for (int j = 0; j < g.height; j++)
            for (int i = 0; i < g.width; i++, bit++)
                if (s.font->bits[bit >> 3] & (0x80 >> (bit & 7))) SetDviPixel(s.page, left + i, top + j);
    }
    return g.advance;
}

// A rule of height a and width b rising from the baseline at (h, v), cut to
// the page.
void FillDviRule(PixelBuffer* page, int32_t h, int32_t v, int32_t a, int32_t b) {
    int64_t x0 = DviPixels(h), y1 = DviPixels(v);
    int64_t x1 = x0 + DviPixels(b), y0 = y1 - DviPixels(a);
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > page->columns) x1 = page->columns;
    if (y1 > page->rows) y1 = page->rows;
    for (int64_t y = y0; y < y1; y++)
        if (x1 > x0) std::memset(page->rowTable[y] + x0, 0, size_t(x1 - x0));
}

PixelBuffer* NewDviPage() {
    PixelBuffer* page = NewPixelBuffer(kDviPageColumns, kDviPageRows, 1, 8);
    if (!page) return nullptr;
    SetGreyPalette(page);
    for (int r = 0; r < page->rows; r++) std::memset(page->rowTable[r], 255, size_t(page->columns));
    page->state = kBufferStateNew;
    return page;
}

// bop: the page starts; false when the reading ends there.
bool BeginDviPage(DviState& s) {
    s.pageFlag |= 1;
    int32_t count[10];
    for (int32_t& c : count) c = ReadDviS32(s);
    ReadDviS32(s);   // the previous page
    s.r = {kPageStartH, kPageStartV, 0, 0, 0, 0};
    s.stack.clear();
    if (count[0] > kLastPageNumber || int(s.pages.size()) >= kDviPageLimit) return false;
    s.page = NewDviPage();
    if (!s.page) return false;
    s.pages.push_back({s.page, count[0]});
    return true;
}

// eop: only a document of one page is cut to its ink.
void EndDviPage(DviState& s) {
    s.pageFlag++;
    if (s.pageFlag == 2 && PeekFileByte(s.file) != kOpBop && !s.pages.empty()) {
        s.pages.back().buffer = CropDviPage(s.pages.back().buffer);
        if (!s.pages.back().buffer) s.pages.pop_back();
    }
    s.page = nullptr;
}

// Runs the commands to the end of the file, a post, or a command that ends
// the reading.
void RunDviCommands(DviState& s) {
    Registers& r = s.r;
    while (!AtEnd(s)) {
        int op = ReadFileByte(s.file);
        if (op <= 127) {                     // set_char
            if (!(s.pageFlag & 1)) return;
            r.h = Add(r.h, DrawDviChar(s, r.h, r.v, op));
        } else if (op == 132 || op == 137) { // set_rule, put_rule
            int32_t a = ReadDviS32(s), b = ReadDviS32(s);
            if (a > 0 && b > 0 && s.page) FillDviRule(s.page, r.h, r.v, a, b);
            if (op == 132) r.h = Add(r.h, b);
        } else if (op == kOpBop) {
            if (!BeginDviPage(s)) return;
        } else if (op == kOpEop) {
            EndDviPage(s);
        } else if (op == 141) {              // push
            if (int(s.stack.size()) < kStackLimit) s.stack.push_back(r);
        } else if (op == 142) {              // pop
            if (!s.stack.empty()) r = s.stack.back(), s.stack.pop_back();
        } else if (op >= 143 && op <= 146) { // right1-4
            r.h = Add(r.h, ReadDviSigned(s, op - 142));
        } else if (op == 147) {              // w0
            r.h = Add(r.h, r.w);
        } else if (op >= 148 && op <= 151) { // w1-4
            r.w = ReadDviSigned(s, op - 147), r.h = Add(r.h, r.w);
        } else if (op == 152) {              // x0
            r.h = Add(r.h, r.x);
        } else if (op >= 153 && op <= 156) { // x1-4
            r.x = ReadDviSigned(s, op - 152), r.h = Add(r.h, r.x);
        } else if (op >= 157 && op <= 160) { // down1-4
            r.v = Add(r.v, ReadDviSigned(s, op - 156));
        } else if (op == 161) {              // y0
            r.v = Add(r.v, r.y);
        } else if (op >= 162 && op <= 165) { // y1-4
            r.y = ReadDviSigned(s, op - 161), r.v = Add(r.v, r.y);
        } else if (op == 166) {              // z0
            r.v = Add(r.v, r.z);
        } else if (op >= 167 && op <= 170) { // z1-4
            r.z = ReadDviSigned(s, op - 166), r.v = Add(r.v, r.z);
        } else if (op >= 171 && op <= 234) { // fnt_num_0-63
            SelectDviFont(s, op - 171);
        } else if (op >= 239 && op <= 242) { // xxx1-4: a special, passed over
            int n = op - 238;
            int64_t length = n == 1 ? ReadDviU8(s) : ReadDviSigned(s, n);
            if (!SkipDviBytes(s, length)) return;
        } else if (op == 243) {              // fnt_def1
            if (!ReadDviFontDef(s)) return;
        } else if (op == kOpPre) {
            ReadDviBytes(s, 1), ReadDviBytes(s, 4), ReadDviBytes(s, 4), ReadDviBytes(s, 4);
            if (!SkipDviBytes(s, ReadDviU8(s))) return;
        } else if (op == kOpPost) {
            return;
        }
        // Every other opcode is passed over alone; its parameters follow as
        // opcodes.
    }
}

}  // namespace

int32_t DviPixels(int32_t p) { return int32_t((int64_t(p) + kDviUnitsPerPixel / 2) / kDviUnitsPerPixel); }

PixelBuffer* CropDviPage(PixelBuffer* page) {
    if (!page) return nullptr;
    const int width = page->columns, height = page->rows;
    // Most of a page is white: each row is compared whole with a white row,
    // and only rows with ink are walked, for ink beyond the edges found so far.
    const std::vector<uint8_t> white(size_t(width), 255);
    auto inkInRow = [&](int y) { return std::memcmp(page->rowTable[y], white.data(), size_t(width)) != 0; };
    int top = 0;
    while (top < height && !inkInRow(top)) top++;
    int bottom = height - 1;
    while (bottom > top && !inkInRow(bottom)) bottom--;
    if (bottom < top) bottom = top;
    int left = width, right = -1;
    for (int y = top; y <= bottom && y < height; y++) {
        if (!inkInRow(y)) continue;
        const uint8_t* row = page->rowTable[y];
        int x = 0;
        while (x < left && row[x] == 255) x++;
        left = x;
        x = width - 1;
        while (x > right && row[x] == 255) x--;
        right = x;
    }
    if (right < left) right = left;
    auto clamp = [](int v, int high) { return v < 0 ? 0 : v > high ? high : v; };
    left = clamp(left - kDviCropMargin, width - 1), top = clamp(top - kDviCropMargin, height - 1);
    right = clamp(right + kDviCropMargin, width - 1), bottom = clamp(bottom + kDviCropMargin, height - 1);
    if (left == 0 && top == 0 && right == width - 1 && bottom == height - 1) return page;
    PixelBuffer* cut = NewPixelBuffer(right - left + 1, bottom - top + 1, 1, 8);
    if (cut) {
        CopyPixelHeader(cut, page);
        cut->state = kBufferStateNew;
        for (int y = top; y <= bottom; y++) std::memcpy(cut->rowTable[y - top], page->rowTable[y] + left, size_t(cut->columns));
    }
    FreePixelBuffer(page);
    return cut;
}

uint32_t ReadDviPages(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                      uint16_t code) {
    // Only asked for by content or by name: the astro callers never want pages.
    if ((code != 0 && code != kFileTypeDvi) || !file || !target) return 0;
    // The preamble: pre, then the comment's length at offset 14, and the
    // first page's bop right after the comment.
    const uint8_t* head = file->buffer + file->position;
    int available = file->count - file->position;
    if (available < 16 || head[0] != kOpPre || available < 16 + head[14] || head[15 + head[14]] != kOpBop) return 0;
    int64_t start = file->offset - file->count + file->position;
    if (!SeekFile(file, start + 15 + head[14])) return 0;

    DviState s = {};
    s.file = file;
    for (int& number : s.fontNumbers) number = -1;
    ImportTally tally = StartImportTally(file);
    RunDviCommands(s);
    if (!ImportWhole(&tally, file)) {
        for (DviPage& page : s.pages) FreePixelBuffer(page.buffer);
        SeekFile(file, 0);
        return 0;
    }

    double pixelSize = PixelSizeOfDensity(window, kPagePixelsPerInch);
    bool intoItem = (target->tag & kItemKindMask) != 0;
    size_t placed = 0;
    for (; placed < s.pages.size(); placed++) {
        if (intoItem && placed == 1) break;   // an item holds one page
        DviPage& page = s.pages[placed];
        page.buffer->resolution = pixelSize;
        std::string name = "Page_" + std::to_string(page.number);
        if (!PlacePixelImage(window, target, page.buffer, name.c_str(), 6)) {
            placed++;   // PlacePixelImage freed the page it refused
            break;
        }
    }
    for (; placed < s.pages.size(); placed++) FreePixelBuffer(s.pages[placed].buffer);
    return KindAndCode(kEditorPixel, kFileTypeDvi);
}
