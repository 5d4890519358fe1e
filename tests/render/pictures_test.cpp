// The built-in pictures: what a word table becomes (header records, items,
// unscrambled texts and the PDF texts they carry), tables that end early,
// the nine tables of the program, and painting an editor kind's picture
// into a rectangle of a Canvas.
#include "render/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "render/strokefont.h"
#include "tests/render/image_compare.h"

namespace {

// A text as picture words, scrambled the way the tables store it.
std::vector<uint16_t> Scrambled(const std::string& text) {
    // Each byte is XORed with the plain byte before it, the first with kPictureTextKey, and two
    // bytes make a word, low byte first. The closing zero is scrambled too and an odd count is
    // padded, so "ab" and "abc" both take two words. A repeated character scrambles to 0, so a
    // zero in the table does not mark the end of a text; a byte that unscrambles to 0 does.
    std::string bytes = text + '\0';
    if (bytes.size() % 2) bytes += '\0';
    std::vector<uint16_t> words;
    uint8_t previous = kPictureTextKey;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        uint8_t a = uint8_t(uint8_t(bytes[i]) ^ previous);
        uint8_t b = uint8_t(uint8_t(bytes[i + 1]) ^ uint8_t(bytes[i]));
        previous = uint8_t(bytes[i + 1]);
        words.push_back(uint16_t(a | (b << 8)));
    }
    return words;
}

// The colour takes the low four bits, the kind the next four and p the high byte, so Header(5, 1,
// 7) is 0x0751. Nothing is masked: a colour or kind above 15 would spill into its neighbour.
uint16_t Header(int kind, int colour, int p) { return uint16_t(colour | (kind << 4) | (p << 8)); }

// No length word follows x and y: the text's own scrambled zero tells a reader where the next
// record starts.
std::vector<uint16_t> TextRecord(int colour, int p, uint16_t x, uint16_t y, const std::string& text) {
    std::vector<uint16_t> record = {Header(kPictureText, colour, p), x, y};
    std::vector<uint16_t> words = Scrambled(text);
    record.insert(record.end(), words.begin(), words.end());
    return record;
}

// Holds the ring that a table is built into. The ring closes at the address of list, which is how
// the walks know they are round, so a Picture has to stay where it was constructed. The cells that
// Items returns live as long as it does.
struct Picture {
    Cell list;
    int made;
    explicit Picture(std::vector<uint16_t> table) {
        list = {};
        MakeRingOfOne(&list);
        made = BuildBuiltInPicture(&list, table.data(), table.size());
    }
    ~Picture() { ReleaseCellTree(&list); }
    std::vector<Cell*> Items() {
        std::vector<Cell*> items;
        for (Cell* m = NextMember(&list); m != &list; m = NextMember(m))
            if (m->tag != kTagHeaderRecord) items.push_back(m);
        return items;
    }
};

// A missing sub-cell gives -999.0, which no check here expects, so the comparison fails instead of
// a null cell being read.
double Value(Cell* item, uint8_t code) {
    Cell* cell = FindSubCell(item, code);
    return cell ? GetCellValue(cell) : -999.0;
}

std::string TextOf(Cell* item) {
    TextCells cells;
    IndexTextCells(&cells, item);
    char text[256];
    CopyCellTextRaw(text, sizeof text, cells.text);
    return text;
}

class PicturesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. Label lengths are checked as measured values
    // and pictures are painted with their texts, so both stroke fonts have to exist first.
    static void SetUpTestSuite() {
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
    }
};

}  // namespace

TEST_F(PicturesTest, AnEmptyTableGivesTheHeaderRecordsAlone) {
    Picture picture({0});
    EXPECT_EQ(picture.made, 0);
    std::vector<uint16_t> keys;
    for (Cell* m = NextMember(&picture.list); m != &picture.list; m = NextMember(m)) keys.push_back(CellKey(m));
    EXPECT_EQ(keys, (std::vector<uint16_t>{kHeaderKeyFileName, kHeaderKeyUnits, kHeaderKeyGridsnaps,
                                           kHeaderKeyDisplay, kHeaderKeyLayer}));
    char name[32];
    CopyCellTextRaw(name, sizeof name, FindHeaderRecord(&picture.list, kHeaderKeyFileName)->link);
    EXPECT_STREQ(name, "QuorSplash");
    Cell* units = FindHeaderRecord(&picture.list, kHeaderKeyUnits);
    EXPECT_EQ(GetCellValue(FindSubCell(units, 3)), 1.0);
    EXPECT_EQ(char(FindSubCell(units, 15)->a.u), '"');
    EXPECT_DOUBLE_EQ(GetCellValue(FindHeaderSubCell(&picture.list, kHeaderKeyGridsnaps, 4)), 0.001);
    EXPECT_EQ(FindHeaderSubCell(&picture.list, kHeaderKeyDisplay, 36)->a.u, 0x909090u);
    Cell* layer = FindHeaderRecord(&picture.list, kHeaderKeyLayer);
    char layerName[16];
    CopyCellTextRaw(layerName, sizeof layerName, FindSubCell(layer, 17)->link);
    EXPECT_STREQ(layerName, "Layer");
}

// Six records give four items. Kinds 3 and 5 take up just their header word; if skipping one
// consumed more, the line or arc after it would be read from the wrong word.
TEST_F(PicturesTest, RecordsBecomeItemsAndOtherKindsAreSkippedAlone) {
    std::vector<uint16_t> table = {
        Header(kPictureLine, 2, 0), 1000, 2000, 3000, 4000,    // a filled rectangle
        Header(3, 1, 0),                                       // kind 3: the header alone
        Header(kPictureLine, 12, 10), 0, 500, 1500, 500,       // a line 0.01 wide
        Header(5, 1, 7),                                       // kind 5: the header alone
        Header(kPictureArc, 9, 20), 2000, 3000, 750, 0x4080,   // start 1/4, sweep 1/2
    };
    std::vector<uint16_t> text = TextRecord(15, 10, 100, 200, "Hi there  \t");
    table.insert(table.end(), text.begin(), text.end());
    table.push_back(0);
    Picture picture(table);
    ASSERT_EQ(picture.made, 4);
    std::vector<Cell*> items = picture.Items();
    ASSERT_EQ(items.size(), 4u);

    Cell* rect = items[0];
    EXPECT_EQ(ItemKind(rect), kItemLine);
    EXPECT_EQ(ItemLayer(rect), 0);
    EXPECT_EQ(FindSubCell(rect, kLineColor)->a.u, 0x00AA00u);
    EXPECT_FALSE(FindSubCell(rect, kLineWidth));
    EXPECT_EQ(Value(rect, kLineX1), 1.0);
    EXPECT_EQ(Value(rect, kLineY2), 4.0);
    // A vertex cell keeps x in itself and y in the cell it links to. The record's two points (1,
    // 2) and (3, 4) become four corners, along y 2 first and back along y 4.
    std::vector<std::pair<double, double>> corners;
    for (Cell* v = FirstFillVertex(rect); v; v = NextFillVertex(v)) corners.push_back({v->a.d, v->link->a.d});
    EXPECT_EQ(corners, (std::vector<std::pair<double, double>>{{1, 2}, {3, 2}, {3, 4}, {1, 4}}));

    Cell* line = items[1];
    EXPECT_EQ(FindSubCell(line, kLineColor)->a.u, 0xFF5555u);
    EXPECT_DOUBLE_EQ(Value(line, kLineWidth), 0.01);
    EXPECT_FALSE(FirstFillVertex(line));
    EXPECT_EQ(Value(line, kLineX2), 1.5);

    Cell* arc = items[2];
    EXPECT_EQ(ItemKind(arc), kItemArc);
    // Both angles share the word 0x4080 as fractions of 256: the high byte 0x40 is 64 / 256 = 0.25
    // and the low byte 0x80 is 128 / 256 = 0.5.
    EXPECT_EQ(Value(arc, kArcStart), 0.25);
    EXPECT_EQ(Value(arc, kArcSweep), 0.5);
    EXPECT_DOUBLE_EQ(Value(arc, kArcRadius), 0.75);
    EXPECT_DOUBLE_EQ(Value(arc, kArcWidth), 0.02);

    Cell* label = items[3];
    EXPECT_EQ(ItemKind(label), kItemText);
    EXPECT_EQ(TextOf(label), "Hi there");
    EXPECT_DOUBLE_EQ(Value(label, kTextHeight), 0.06);
    EXPECT_GT(Value(label, kTextLength), 0.1);   // measured, no longer 1.0
    EXPECT_NE(Value(label, kTextLength), 1.0);
    EXPECT_EQ(FindSubCell(label, kTextFormat)->a.u, 0u);   // not colour 4
}

TEST_F(PicturesTest, TextsOfEveryLengthComeBackWhole) {
    // The lengths cover both paddings, "aa" and "aaaa" put zeros among the scrambled words, and
    // the last text has bytes above 0x7F, which would go wrong if widened as signed characters.
    for (std::string text : {"", "a", "ab", "abc", "aa", "aaaa", "Quorvanta 6.0", "\xE9t\xE9"}) {
        std::vector<uint16_t> table = TextRecord(1, 30, 0, 0, text);
        table.push_back(Header(kPictureLine, 1, 5));
        table.insert(table.end(), {0, 0, 10, 10, 0});
        Picture picture(table);
        ASSERT_EQ(picture.made, 2) << text;   // the record after the text is read as a record
        EXPECT_EQ(TextOf(picture.Items()[0]), text);
    }
}

TEST_F(PicturesTest, SignedTextsGoToThePdfTexts) {
    // Both are globals that an earlier build may have filled.
    PdfCreatorText.clear();
    PdfAuthorText.clear();
    std::vector<uint16_t> table = TextRecord(4, 20, 0, 0, std::string(kVersionTextSignature) + "Build 7");
    // The tall owner text stands before the shorter one, so PdfAuthorText must end up with the
    // later record's words. The space after the signature is not kept.
    std::vector<uint16_t> tall = TextRecord(4, 21, 0, 0, std::string(kOwnerTextSignature) + " someone tall");
    std::vector<uint16_t> owner = TextRecord(4, 12, 0, 0, std::string(kOwnerTextSignature) + " the user");
    table.insert(table.end(), tall.begin(), tall.end());
    table.insert(table.end(), owner.begin(), owner.end());
    table.push_back(0);
    Picture picture(table);
    EXPECT_EQ(PdfCreatorText, "Build 7");
    EXPECT_EQ(PdfAuthorText, "the user");
    // Colour 4 at p 20 and below is centred on its point; taller is not.
    EXPECT_EQ(FindSubCell(picture.Items()[0], kTextFormat)->a.u, 1u);
    EXPECT_EQ(FindSubCell(picture.Items()[1], kTextFormat)->a.u, 0u);
}

TEST_F(PicturesTest, TablesThatEndEarlyStopWithoutReadingOn) {
    struct Case {
        const char* name;
        std::vector<uint16_t> table;
        int made;
    };
    // "abc" with its zero fills two words; dropping the second removes the c and the zero and
    // leaves "ab" without an end. That must give no item, not a shortened text.
    std::vector<uint16_t> unended = TextRecord(1, 10, 0, 0, "abc");
    unended.pop_back();   // the word that ends the text is missing
    // A record cut short gives nothing while the records before it stay. Running out of words just
    // after a complete record counts as a proper end, so the last case still makes its line.
    const Case cases[] = {
        {"line cut", {Header(kPictureLine, 1, 0), 1, 2, 3}, 0},
        {"arc cut", {Header(kPictureLine, 1, 0), 1, 2, 3, 4, Header(kPictureArc, 1, 1), 5}, 1},
        {"text without words", {Header(kPictureText, 1, 1), 5}, 0},
        {"text never ends", unended, 0},
        {"no closing zero", {Header(kPictureLine, 1, 3), 1, 2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        // Copied into a table of exactly its size, so a read past it is caught.
        std::vector<uint16_t> exact(c.table);
        Picture picture(exact);
        EXPECT_EQ(picture.made, c.made) << c.name;
    }
}

TEST_F(PicturesTest, TheProgramsPicturesAreBuiltAndPainted) {
    // Fills the global BuiltInPictures and also sets both PDF texts, replacing what an earlier
    // test left there.
    BuildBuiltInPictures();
    for (int k = 0; k < kBuiltInPictureCount; k++) {
        int items = 0;
        for (Cell* m = NextMember(&BuiltInPictures[k]); m != &BuiltInPictures[k]; m = NextMember(m))
            items += m->tag != kTagHeaderRecord;
        EXPECT_GT(items, 3) << "picture " << k;
    }
    EXPECT_EQ(PdfCreatorText, "Quorvanta 6.0");
    EXPECT_EQ(PdfAuthorText, "the Quorvanta user");
    // Pictures 1 to 8 belong to the kinds of the same number; 0 and 9, just outside that range,
    // fall back to picture 1.
    EXPECT_EQ(BuiltInPictureOfKind(0), &BuiltInPictures[1]);
    EXPECT_EQ(BuiltInPictureOfKind(9), &BuiltInPictures[1]);
    EXPECT_EQ(BuiltInPictureOfKind(8), &BuiltInPictures[8]);

    constexpr int kWidth = 300, kHeight = 200;
    constexpr uint32_t kUntouched = 0x123456;
    std::set<std::vector<uint32_t>> seen;
    for (int kind = 1; kind <= 8; kind++) {
        std::vector<uint32_t> store(kWidth * kHeight, kUntouched);
        Canvas canvas = {0, -1, store.data(), kHeight - 1, kWidth - 1, kWidth * 4};
        // Right and bottom are not part of the rectangle: columns 20 to 279 and rows 10 to 189 may
        // be painted, 46800 of the 60000 pixels.
        ScreenRect rect = {20, 10, 280, 190};
        ASSERT_EQ(PaintBuiltInPicture(&canvas, kind, rect), 1);
        int background = 0, white = 0;
        for (int row = 0; row < kHeight; row++)
            for (int column = 0; column < kWidth; column++) {
                uint32_t pixel = store[row * kWidth + column];
                bool inside = column >= rect.left && column < rect.right && row >= rect.top && row < rect.bottom;
                if (!inside) ASSERT_EQ(pixel, kUntouched) << "kind " << kind << " at " << row << "," << column;
                background += pixel == 0x909090;
                white += pixel == 0xFFFFFF;
            }
        EXPECT_GT(background, kWidth * kHeight / 4) << kind;
        EXPECT_GT(white, 200) << kind;   // the frame and the name of picture 0
        seen.insert(store);
        if (kind == kEditorPcb) {
            // The golden image is upright: the Canvas counts its rows upwards.
            std::vector<uint32_t> upright(store.size());
            for (int row = 0; row < kHeight; row++)
                std::copy_n(&store[row * kWidth], kWidth, &upright[(kHeight - 1 - row) * kWidth]);
            EXPECT_TRUE(MatchesGolden("builtin_picture_pcb", upright.data(), kWidth, kHeight, kWidth));
        }
    }
    EXPECT_EQ(seen.size(), 8u);   // every kind has a picture of its own

    // The rectangle lies within these 4 x 4 pixels, so it is the right edge equal to the left that
    // makes the call return 0 and write nothing.
    std::vector<uint32_t> store(16, kUntouched);
    Canvas small = {0, -1, store.data(), 3, 3, 16};
    EXPECT_EQ(PaintBuiltInPicture(&small, 2, ScreenRect{2, 2, 2, 4}), 0);   // empty rectangle
    EXPECT_EQ(std::count(store.begin(), store.end(), kUntouched), 16);
}
