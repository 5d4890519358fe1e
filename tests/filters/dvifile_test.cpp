// The DVI page reader on DVI files built here: pages, names, rules and
// characters where the registers put them, moves with signed parameters,
// the crop of a one-page document, font bindings per read, the page limit,
// and refusals.
#include "filters/dvifile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "filters/dvifonts.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

constexpr int32_t kPixel = 15788;   // DVI units of one pixel

// A DVI file built command by command.
struct Dvi {
    std::string bytes;
    Dvi() {
        Byte(247), Byte(2), Int(25400000, 4), Int(473628672, 4), Int(1000, 4);
        const std::string comment = " test";
        Byte(int(comment.size()));
        bytes += comment;
    }
    Dvi& Byte(int b) { bytes.push_back(char(b)); return *this; }
    Dvi& Int(int64_t v, int n) {
        for (int i = n - 1; i >= 0; i--) bytes.push_back(char(uint64_t(v) >> (8 * i)));
        return *this;
    }
    Dvi& Bop(int32_t c0) {
        Byte(139).Int(c0, 4);
        for (int i = 0; i < 10; i++) Int(0, 4);
        return *this;
    }
    Dvi& Eop() { return Byte(140); }
    Dvi& FontDef(int number, const std::string& name) {
        Byte(243).Byte(number).Int(0, 4).Int(655360, 4).Int(655360, 4).Byte(0).Byte(int(name.size()));
        bytes += name;
        return *this;
    }
    Dvi& Font(int number) { return Byte(171 + number); }
    // Moves to the absolute pixel position from the page's start (right4,
    // down4), as DVI units.
    Dvi& Right(int32_t units) { return Byte(146).Int(units, 4); }
    Dvi& Down(int32_t units) { return Byte(160).Int(units, 4); }
    Dvi& PutRule(int32_t a, int32_t b) { return Byte(137).Int(a, 4).Int(b, 4); }
    Dvi& SetRule(int32_t a, int32_t b) { return Byte(132).Int(a, 4).Int(b, 4); }
    Dvi& Post() { return Byte(248); }
};

// The page start (h 4736214, v 3553161) in pixels: column 300, row 225.
constexpr int kStartColumn = 300, kStartRow = 225;

class DviTest : public testfiles::TempFolderTest<> {
protected:
    DviTest() : TempFolderTest("dvi") {}
    // Reads the file into a new pixel document; the answer.
    uint32_t Read(const Dvi& dvi, TestDocument& document, uint16_t code = 0) {
        std::string path = (folder / "pages.dvi").string();
        testfiles::WriteWholeFile(path, dvi.bytes);
        return ReadImageFile(path, document.head, code);
    }
};

std::vector<Cell*> Pages(Cell* head) {
    std::vector<Cell*> pages;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if ((m->tag & kItemKindMask) == kItemPixelArray) pages.push_back(m);
    return pages;
}

std::string NameOf(Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    char name[64] = {};
    if (cells.name) CopyCellText(name, sizeof name, cells.name);
    return name;
}

// The box of the ink: left, top, right, bottom (inclusive); left > right
// when there is none.
struct Box {
    int left, top, right, bottom;
};
Box InkBox(const PixelBuffer* page) {
    Box box = {page->columns, page->rows, -1, -1};
    for (int y = 0; y < page->rows; y++)
        for (int x = 0; x < page->columns; x++)
            if (page->rowTable[y][x] != 255) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
    return box;
}

}  // namespace

TEST_F(DviTest, PagesAreNamedAndOnlyOnePageIsCropped) {
    struct Case {
        const char* name;
        std::vector<int32_t> numbers;
        std::vector<std::string> names;
        int width, height;   // of every page
    } cases[] = {
        {"one page: cut to a 10 x 20 rule and the margin", {7}, {"Page_7"}, 10 + 50, 20 + 50},
        {"two pages: whole", {1, -3}, {"Page_1", "Page_-3"}, kDviPageColumns, kDviPageRows},
        {"a page numbered 50 ends the reading", {2, 50, 3}, {"Page_2"}, kDviPageColumns, kDviPageRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dvi dvi;
        for (int32_t n : c.numbers) dvi.Bop(n).PutRule(20 * kPixel, 10 * kPixel).Eop();
        dvi.Post();
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        ASSERT_EQ(Read(dvi, document), 0x74456u);
        std::vector<Cell*> pages = Pages(document.head);
        ASSERT_EQ(pages.size(), c.names.size());
        for (size_t i = 0; i < pages.size(); i++) {
            EXPECT_EQ(NameOf(pages[i]), c.names[i]);
            PixelBuffer* page = PlacedImage(pages[i]);
            EXPECT_EQ(page->columns, c.width);
            EXPECT_EQ(page->rows, c.height);
            EXPECT_EQ(page->channels, 1);
            EXPECT_EQ(page->bits, 8);
            EXPECT_EQ(page->palette[200], 0xC8C8C8u);
        }
    }
}

// Rules put where the registers say: each case draws on the first of two
// pages (so nothing is cut) and names the ink box it must leave.
TEST_F(DviTest, RulesAndMovesPlaceInk) {
    // The page start rounds to column 300, row 225; 8080 units further
    // right h lies exactly on the rounding boundary to column 301.
    constexpr Box kNone = {1, 0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(Dvi&)> draw;
        Box ink;
    } cases[] = {
        {"a rule rises from the baseline", [](Dvi& d) { d.PutRule(4 * kPixel, 6 * kPixel); },
         {kStartColumn, kStartRow - 4, kStartColumn + 5, kStartRow - 1}},
        {"set_rule moves h; a rule of no height draws nothing",
         [](Dvi& d) { d.SetRule(0, 30 * kPixel).PutRule(2 * kPixel, 2 * kPixel); },
         {kStartColumn + 30, kStartRow - 2, kStartColumn + 31, kStartRow - 1}},
        {"on the rounding boundary", [](Dvi& d) { d.Right(8080).PutRule(kPixel, kPixel); },
         {kStartColumn + 1, kStartRow - 1, kStartColumn + 1, kStartRow - 1}},
        {"right1 0xFB moves h back by 5 units", [](Dvi& d) { d.Right(8080).Byte(143).Byte(0xFB).PutRule(kPixel, kPixel); },
         {kStartColumn, kStartRow - 1, kStartColumn, kStartRow - 1}},
        {"right3 with the sign bit moves left", [](Dvi& d) { d.Byte(145).Int(-100 * kPixel, 3).PutRule(kPixel, kPixel); },
         {kStartColumn - 100, kStartRow - 1, kStartColumn - 100, kStartRow - 1}},
        {"push and pop restore the position", [](Dvi& d) { d.Byte(141).Down(50 * kPixel).Byte(142).PutRule(kPixel, kPixel); },
         {kStartColumn, kStartRow - 1, kStartColumn, kStartRow - 1}},
        {"w and y remember their moves",
         [](Dvi& d) { d.Byte(151).Int(7 * kPixel, 4).Byte(147).Byte(165).Int(3 * kPixel, 4).Byte(161).PutRule(kPixel, kPixel); },
         {kStartColumn + 14, kStartRow + 5, kStartColumn + 14, kStartRow + 5}},
        {"x and z remember their moves",
         [](Dvi& d) { d.Byte(155).Int(10 * kPixel, 3).Byte(152).Byte(169).Int(-4 * kPixel, 3).Byte(166).PutRule(kPixel, kPixel); },
         {kStartColumn + 20, kStartRow - 9, kStartColumn + 20, kStartRow - 9}},
        {"ink off the page is dropped", [](Dvi& d) { d.Right(-400 * kPixel).PutRule(kPixel, 90 * kPixel); }, kNone},
        {"a huge rule is cut to the page", [](Dvi& d) { d.PutRule(0x7FFFFFFF, 0x7FFFFFFF); },
         {kStartColumn, 0, kDviPageColumns - 1, kStartRow - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dvi dvi;
        dvi.Bop(1);
        c.draw(dvi);
        dvi.Eop().Bop(2).Eop().Post();
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        ASSERT_EQ(Read(dvi, document), 0x74456u);
        std::vector<Cell*> pages = Pages(document.head);
        ASSERT_EQ(pages.size(), 2u);
        Box box = InkBox(PlacedImage(pages[0]));
        if (c.ink.left > c.ink.right) {
            EXPECT_GT(box.left, box.right) << "no ink";
            continue;
        }
        EXPECT_EQ(box.left, c.ink.left);
        EXPECT_EQ(box.top, c.ink.top);
        EXPECT_EQ(box.right, c.ink.right);
        EXPECT_EQ(box.bottom, c.ink.bottom);
    }
}

// Characters come from the font the file binds by name and selects: "A" of
// cmr10 is 28 x 29 pixels and advances 491521 units; an unknown font binds
// nothing, and bindings do not outlive the file that made them.
TEST_F(DviTest, CharactersFromBoundFonts) {
    const DviGlyph& a = kDviFonts[0].glyphs['A'];
    ASSERT_STREQ(kDviFonts[0].name, "cmr10");
    EXPECT_EQ(a.width, 28);
    EXPECT_EQ(a.height, 29);
    EXPECT_EQ(a.advance, 491521);

    struct Case {
        const char* name;
        std::function<void(Dvi&)> draw;
        int width, height;   // of the ink; 0 for none
        int font = 0;        // whose "A" sits on the baseline
    } cases[] = {
        {"one A", [](Dvi& d) { d.FontDef(3, "cmr10").Font(3).Byte('A'); }, 28, 29},
        {"two A side by side", [](Dvi& d) { d.FontDef(3, "cmr10").Font(3).Byte('A').Byte('A'); },
         DviPixels(kStartColumn * 0 + 491521) + 28, 29},
        {"no font selected", [](Dvi& d) { d.FontDef(3, "cmr10").Byte('A'); }, 0, 0},
        {"a font that is not built in", [](Dvi& d) { d.FontDef(4, "cmr12").Font(4).Byte('A'); }, 0, 0},
        {"an unknown font keeps the current one",
         [](Dvi& d) { d.FontDef(3, "cmr10").FontDef(4, "cmr12").Font(3).Font(4).Byte('A'); }, 28, 29},
        {"a bold A is wider", [](Dvi& d) { d.FontDef(0, "cmbx10").Font(0).Byte('A'); }, kDviFonts[3].glyphs['A'].width,
         kDviFonts[3].glyphs['A'].height, 3},
        {"font 3 left bound by an earlier file", [](Dvi& d) { d.Font(3).Byte('A'); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dvi dvi;
        dvi.Bop(1);
        c.draw(dvi);
        dvi.Eop().Bop(2).Eop().Post();
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        ASSERT_EQ(Read(dvi, document), 0x74456u);
        std::vector<Cell*> pages = Pages(document.head);
        ASSERT_EQ(pages.size(), 2u);
        Box box = InkBox(PlacedImage(pages[0]));
        if (!c.width) {
            EXPECT_GT(box.left, box.right) << "no ink";
            continue;
        }
        EXPECT_EQ(box.right - box.left + 1, c.width);
        EXPECT_EQ(box.bottom - box.top + 1, c.height);
        EXPECT_EQ(box.top, kStartRow - kDviFonts[c.font].glyphs['A'].voff);   // on the baseline
    }
}

TEST_F(DviTest, AOnePageDocumentWithoutInkKeepsItsLastCorner) {
    Dvi dvi;
    dvi.Bop(1).Eop().Post();
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    ASSERT_EQ(Read(dvi, document), 0x74456u);
    std::vector<Cell*> pages = Pages(document.head);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(PlacedImage(pages[0])->columns, 25);
    EXPECT_EQ(PlacedImage(pages[0])->rows, 25);
}

// The crop keeps the margin around the outermost ink of any row: the left
// edge from a lower row than the top, the right edge from a row between.
TEST(DviCrop, KeepsTheMarginAroundTheOutermostInk) {
    struct Dot { int x, y; };
    const struct {
        std::vector<Dot> dots;
        int left, top, right, bottom;   // of the page, kept
    } cases[] = {
        {{{500, 400}}, 475, 375, 525, 425},
        {{{500, 400}, {300, 900}, {800, 600}}, 275, 375, 825, 925},
        {{{0, 0}, {kDviPageColumns - 1, kDviPageRows - 1}}, 0, 0, kDviPageColumns - 1, kDviPageRows - 1},
        {{{10, 3000}, {2540, 3000}}, 0, 2975, kDviPageColumns - 1, 3025},
    };
    for (const auto& c : cases) {
        PixelBuffer* page = NewPixelBuffer(kDviPageColumns, kDviPageRows, 1, 8);
        ASSERT_NE(page, nullptr);
        for (int r = 0; r < page->rows; r++) std::memset(page->rowTable[r], 255, size_t(page->columns));
        for (const Dot& d : c.dots) page->rowTable[d.y][d.x] = 0;
        PixelBuffer* cut = CropDviPage(page);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->columns, c.right - c.left + 1);
        EXPECT_EQ(cut->rows, c.bottom - c.top + 1);
        for (const Dot& d : c.dots) EXPECT_EQ(cut->rowTable[d.y - c.top][d.x - c.left], 0);
        FreePixelBuffer(cut);
    }
}

// Pages of 8 MB each: a file of many small pages is read to the limit.
TEST_F(DviTest, PagesBeyondTheLimitAreNotRead) {
    Dvi dvi;
    for (int i = 0; i < kDviPageLimit + 5; i++) dvi.Bop(1).Eop();
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    ASSERT_EQ(Read(dvi, document), 0x74456u);
    EXPECT_EQ(Pages(document.head).size(), size_t(kDviPageLimit));
}

TEST_F(DviTest, RecognitionAndRefusals) {
    Dvi good;
    good.Bop(1).Eop().Post();
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t code;
        uint32_t answer;
        size_t pages;
    } cases[] = {
        {"by content", good.bytes, 0, 0x74456u, 1},
        {"asked for as DVI", good.bytes, kFileTypeDvi, 0x74456u, 1},
        {"asked for as another format", good.bytes, kFileTypeBmp, 0, 0},
        {"the astro callers' code", good.bytes, kPixelCodeAstro, 0, 0},
        {"no bop after the comment", good.bytes.substr(0, 20) + std::string(1, char(140)) + good.bytes.substr(21), 0, 0, 0},
        {"not a preamble", "\x01" + good.bytes.substr(1), 0, 0, 0},
        {"cut inside the preamble", good.bytes.substr(0, 12), 0, 0, 0},
        {"a character between pages ends the reading", good.bytes.substr(0, good.bytes.size() - 1) + "A" + Dvi().Bop(2).Eop().bytes.substr(20), 0, 0x74456u, 1},
        {"ends inside a page", good.bytes.substr(0, 30), 0, 0x74456u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dvi dvi;
        dvi.bytes = c.bytes;
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        EXPECT_EQ(Read(dvi, document, c.code), c.answer);
        EXPECT_EQ(Pages(document.head).size(), c.pages);
    }
}
