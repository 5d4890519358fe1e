// The block clipboard: the ClipboardData text of a block, its way back into
// another document (layers made by name, images with their rows), and the
// clipboard pictures, well-formed and hostile.
#include "tests/commands/commandscript.h"

#include <cstring>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/posix/blockdialog_fake.h"
#include "core/pixelbuffer.h"
#include "core/undo.h"
#include "platform/posix/clipboard_fake.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

// Exercises block copy and paste through the fake clipboard, and the bitmap decoder on its own.
// Text tests mark a rectangle and a reference point in the inherited document, copy, then read the
// clipboard text or paste it into a second document. Picture tests build bitmaps byte by byte and
// hand them to the decoder or, through the fake, to the paste. The fake is global state, so it is
// reset before each test, and a copy needs its rectangle defined first. Undo is checked by walking
// the members or comparing the written text.
class BlockClipTest : public CommandTest {
protected:
    // The base SetUp has to run first, because it sets the head that AddLayer writes to. The
    // second document gets a view of the same size and zoom but none of the layers added here, so
    // a paste into it has to supply its own.
    void SetUp() override {
        CommandTest::SetUp();
        testfiles::AddLayer(head, 0, kLayerSilk, "Pad Master");
        TheClipboardFake() = ClipboardFake{};
        other.window->WindowRect = {0, 0, 808, 408};
        other.window->Zoom = 100.0;
    }
    // The first two clicks give opposite corners and the third gives the reference point. Copied
    // coordinates are relative to that third point, so with (1,1) a line from (1,1) to (2,1) is
    // written as 0,0;1,0.
    void DefineRectangle(double x0, double y0, double x1, double y1, double rx, double ry) {
        Command(CMD_BLOCK_RECTANGLE, kSourceKey);
        Click(x0, y0);
        Click(x1, y1);
        Click(rx, ry);
    }
    // Block Paste into the other document at the point, placed there.
    void PasteInOther(double x, double y) {
        // The cursor is set directly because MoveTo and Click act only on the inherited window.
        // Checking ClickStep before calling it proves that the paste is waiting for its target. A
        // failed ASSERT here leaves only this helper, so the calling test runs on.
        EditingWindow* w = other.window;
        w->CrossHairState = kCrossHairTracking;
        w->CursorPoint = {x, y};
        ASSERT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_PASTE, kSourceKey), 1);
        ASSERT_EQ(w->ClickStep, PasteTargetStep);
        w->ClickStep(w);
    }
    // Builds a 40-byte header followed by the tail, which holds the colour table and then the
    // pixel data. Fields that are not set stay 0, among them the image size and the vertical
    // resolution. A negative height keeps its two's complement bits through the cast, which marks
    // a top-down picture.
    static std::vector<uint8_t> Dib(int width, int height, int bits, uint32_t compression, int ppm,
                                    std::vector<uint8_t> tail, uint32_t colorsUsed = 0) {
        std::vector<uint8_t> d(40, 0);
        // Writes 32 bits with the low byte first whatever the host's byte order: 3780 (0xEC4)
        // becomes C4 0E 00 00.
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; i++) d[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, 40);
        put(4, uint32_t(width));
        put(8, uint32_t(height));
        d[12] = 1;
        d[14] = uint8_t(bits);
        put(16, compression);
        put(24, uint32_t(ppm));
        put(32, colorsUsed);
        d.insert(d.end(), tail.begin(), tail.end());
        return d;
    }
    // Four bytes an entry, with entry i the grey of value i. A table of 256 entries thus puts 1024
    // bytes between the header and the pixels.
    static std::vector<uint8_t> Palette(int entries) {
        std::vector<uint8_t> p;
        for (int i = 0; i < entries; i++) p.insert(p.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
        return p;
    }
    graphicdoc::GraphicDocument other;
};

TEST_F(BlockClipTest, ClipboardDataHeadAndLayersOfTheCopiedItems) {
    DefineRectangle(0, 0, 4, 4, 1, 1);
    EXPECT_EQ(Command(CMD_BLOCK_COPY_TO_CLIPBOARD, kSourceKey), 1);
    EXPECT_EQ(TheClipboardFake().text, "Quorvanta Clipboard Data\r\n\r\n") << "an empty block still has its head";
    EXPECT_EQ(TheClipboardFake().text.size(), 28u);

    // Layer 2 is Bottom, and this line lies within the rectangle from (0,0) to (4,4), so it alone
    // decides which layer is listed.
    Line(1, 1, 2, 1, 2);
    Line(8, 8, 9, 9, 1);   // outside: its layer is not listed
    Command(CMD_BLOCK_COPY_TO_CLIPBOARD, kSourceKey);
    const std::string& text = TheClipboardFake().text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Quorvanta Clipboard Data\r\n\r\nLayer:: ", 0), 0u) << text;
    EXPECT_NE(text.find("\"Bottom\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"Top\""), std::string::npos) << text;
    EXPECT_NE(text.find("Line:: Layer:\"Bottom\""), std::string::npos) << text;
    EXPECT_NE(text.find("0,0;1,0"), std::string::npos) << "relative to the reference point: " << text;
    EXPECT_EQ(TheClipboardFake().block, text) << "the private format holds the same";
}

TEST_F(BlockClipTest, RoundTripIntoAnotherDocumentMakesTheLayerAndKeepsTheImage) {
    Cell* line = Line(1, 1, 2, 1, 2);
    // A distinctive colour is set so that a layer made with default colours could not pass the
    // comparison after the paste.
    FindSubCell(FindLayer(head, 2), kLayerCodeScreen)->a.u = 0x123456;
    testitems::AddPixelArray(head, 3, 2, 0, 2, 2, 0.25, "logo");
    DefineRectangle(0, 0, 4, 4, 1, 1);
    Command(CMD_BLOCK_COPY_TO_CLIPBOARD, kSourceKey);
    (void)line;

    // Without this precondition the later lookup could find a layer that was there before the
    // paste.
    ASSERT_EQ(FindLayerByExactName(other.head, "Bottom"), nullptr);
    PasteInOther(5, 5);
    Cell* layer = FindLayerByExactName(other.head, "Bottom");
    ASSERT_NE(layer, nullptr) << "the missing layer was made";
    EXPECT_EQ(FindSubCell(layer, kLayerCodeScreen)->a.u, 0x123456u) << "with the copied colours";
    Cell* pasted = nullptr;
    Cell* image = nullptr;
    // Comparing the whole tag as well as the kind passes over members whose tag carries further
    // bits.
    for (Cell* m = NextMember(other.head); m != other.head; m = NextMember(m)) {
        if (ItemKind(m) == kItemLine && m->tag == kItemLine) pasted = m;
        if (ItemKind(m) == kItemPixelArray && m->tag == kItemPixelArray) image = m;
    }
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(ItemLayer(pasted), layer->value);
    // The reference point (1,1) lands on (5,5), so the ends at x 1 and 2 move by 4 to 5 and 6.
    EXPECT_DOUBLE_EQ(X(pasted, kLineX1), 5);
    EXPECT_DOUBLE_EQ(X(pasted, kLineX2), 6);
    ASSERT_NE(image, nullptr);
    Cell* slot = FindSubCell(image, kSlotCurrentImage);
    ASSERT_TRUE(slot && slot->b.ptr);
    const PixelBuffer* pixels = static_cast<const PixelBuffer*>(slot->b.ptr);
    ASSERT_EQ(pixels->columns, 3);
    ASSERT_EQ(pixels->rows, 2);
    // The sample image counts up row by row from 1, so the rows must read 1 2 3 and 4 5 6. Swapped
    // rows or a wrong row length would show.
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) EXPECT_EQ(pixels->rowTable[r][c], r * 3 + c + 1) << r << "," << c;
    // One undo step takes the whole paste back.
    ASSERT_EQ(UndoStep(other.window, 0), 1);
    for (Cell* m = NextMember(other.head); m != other.head; m = NextMember(m))
        EXPECT_EQ(m->tag, kTagHeaderRecord) << "left: kind " << int(ItemKind(m));
}

TEST_F(BlockClipTest, PlainTextOfAnotherProgramIsReadLineByLine) {
    // The text mixes a lone CR, LF pairs and CR LF as line ends. Only the Line record yields an
    // item; the words before and after it are passed over without ending the paste.
    TheClipboardFake().hasText = true;
    TheClipboardFake().text = "hello\rLine:: Layer:\"Top\" Width:.01 Vertices:0,0;1,0\n\nnonsense:: x\r\n";
    window->CrossHairState = kCrossHairTracking;
    MoveTo(2, 2);
    EXPECT_EQ(PasteBlockFromClipboard(window), kPasteText);
    ASSERT_EQ(Carried(), 1);
    Cell* node = NextMember(&window->GrabList);
    EXPECT_EQ(node->tag & 0xF0, kGrabWhole);
    // The record starts at x 0 and the cursor stands at x 2, so the carried item already has its
    // place at the cursor.
    EXPECT_DOUBLE_EQ(X(node, kLineX1), 2);
    TheClipboardFake() = ClipboardFake{};
    EXPECT_EQ(PasteBlockFromClipboard(window), kPasteNothing);
}

TEST_F(BlockClipTest, PicturesDecode) {
    struct Case {
        const char* name;
        std::vector<uint8_t> dib;
        int width, height;
        std::vector<std::vector<uint8_t>> rows;   // buffer rows, top first
    } cases[] = {
        {"1 bit, width 1: rows of 4 bytes", Dib(1, 2, 1, 0, 0, [] {
             // Rows are stored bottom first, so 0x80 belongs to the lower row and gives 1, while
             // 0x7F gives 0 above it. The unused bits hold the opposite value, so taking a pixel
             // from the wrong bit fails.
             auto t = Palette(2);
             t.insert(t.end(), {0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0});
             return t;
         }()),
         1, 2, {{0}, {1}}},
        {"4 bits, high nibble first", Dib(3, 1, 4, 0, 0, [] {
             // 0x12 0x30 splits into 1, 2, 3 and a spare nibble past the width, and two zero bytes
             // pad the row to four.
             auto t = Palette(16);
             t.insert(t.end(), {0x12, 0x30, 0, 0});
             return t;
         }()),
         3, 1, {{1, 2, 3}}},
        {"RLE8 runs, literal and end of line", Dib(4, 2, 8, 1, 0, [] {
             // The pairs read as three 7s, end of line, a literal of three bytes 1 2 3 with one
             // pad byte to keep the count even, and end of bitmap. The 7s come first and so form
             // the bottom row; the fourth pixel of both rows is never written and stays 0.
             auto t = Palette(256);
             t.insert(t.end(), {3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1});
             return t;
         }()),
         4, 2, {{1, 2, 3, 0}, {7, 7, 7, 0}}},
        {"RLE8 end of bitmap leaves the other rows 0", Dib(2, 3, 8, 1, 0, [] {
             // After two 9s the pair 0 1 ends the bitmap, so the 5 5 behind it must not reach the
             // next row.
             auto t = Palette(256);
             t.insert(t.end(), {2, 9, 0, 1, 5, 5});
             return t;
         }()),
         2, 3, {{0, 0}, {0, 0}, {9, 9}}},
        {"a shorter colour table", Dib(2, 1, 8, 0, 0, [] {
             // With a used-colour count of 2 the pixels start 8 bytes after the header. Assuming
             // 256 entries would look for them beyond the data.
             auto t = Palette(2);
             t.insert(t.end(), {1, 0, 0, 0});
             return t;
         }(), 2),
         2, 1, {{1, 0}}},
        {"top-down", Dib(2, -2, 8, 0, 0, [] {
             // The height of -2 makes the first stored row the top one, and the decoder reports
             // the height as 2.
             auto t = Palette(256);
             t.insert(t.end(), {1, 2, 0, 0, 3, 4, 0, 0});
             return t;
         }()),
         2, 2, {{1, 2}, {3, 4}}},
        {"24 bits become 4 bytes a pixel", Dib(1, 1, 24, 0, 0, {10, 20, 30, 0}), 1, 1, {{10, 20, 30, 0}}},
    };
    for (const Case& c : cases) {
        DibImage dib;
        // This has to be an ASSERT: a refused picture has no image, and the loop below reads its
        // rows.
        ASSERT_EQ(DecodeClipboardDib(c.dib.data(), c.dib.size(), &dib), kDibDecoded) << c.name;
        EXPECT_EQ(dib.width, c.width) << c.name;
        EXPECT_EQ(dib.height, c.height) << c.name;
        // The inner loop counts bytes, not pixels: the 24-bit case is one pixel wide but compares
        // four bytes.
        for (int r = 0; r < c.height; r++)
            for (size_t x = 0; x < c.rows[size_t(r)].size(); x++)
                EXPECT_EQ(dib.image->rowTable[r][x], c.rows[size_t(r)][x]) << c.name << " row " << r << " byte " << x;
        // The caller owns the decoded image and has to free it.
        FreePixelBuffer(dib.image);
    }
}

TEST_F(BlockClipTest, PixelsPerInchFromTheHeader) {
    // Pixels per metre times 0.0254 gives pixels per inch, rounded: 3780 gives 96.01, so 96, and
    // 39370 gives 1000. A missing value becomes 100, 1000 (25.4 per inch) also comes out as 100,
    // and 100000 (2540 per inch) is held to 1000.
    struct Case {
        int ppm, ppi;
    } cases[] = {{0, 100}, {3780, 96}, {1000, 100}, {39370, 1000}, {100000, 1000}};
    for (const Case& c : cases) {
        std::vector<uint8_t> d = Dib(1, 1, 32, 0, c.ppm, {1, 2, 3, 4});
        DibImage dib;
        ASSERT_EQ(DecodeClipboardDib(d.data(), d.size(), &dib), kDibDecoded);
        EXPECT_EQ(dib.pixelsPerInch, c.ppi) << c.ppm;
        FreePixelBuffer(dib.image);
    }
}

TEST_F(BlockClipTest, HostilePicturesAreRefused) {
    // The expected code also fixes the order of the checks. The picture 40000 wide has no pixel
    // data at all, yet must fail for its size and not as truncated. INT32_MIN stands apart from
    // other negative heights because its positive counterpart does not fit in 32 bits. The header
    // of 39 bytes is one short of the smallest accepted here.
    struct Case {
        const char* name;
        std::vector<uint8_t> dib;
        int refusal;
    } cases[] = {
        {"rows larger than the data", Dib(100, 100, 8, 0, 0, Palette(256)), kDibTruncated},
        {"colour table past the end", Dib(1, 1, 8, 0, 0, {1, 2, 3}), kDibTruncated},
        {"negative height, compressed", Dib(2, -2, 8, 1, 0, Palette(256)), kDibBadSize},
        {"the lowest height", Dib(2, INT32_MIN, 8, 0, 0, Palette(256)), kDibBadSize},
        {"wider than an image can be", Dib(40000, 1, 32, 0, 0, {}), kDibBadSize},
        {"zero width", Dib(0, 1, 32, 0, 0, {}), kDibBadSize},
        {"16 bits", Dib(1, 1, 16, 0, 0, {0, 0, 0, 0}), kDibBadHeader},
        {"RLE8 with 4 bits", Dib(1, 1, 4, 1, 0, Palette(16)), kDibBadHeader},
        {"RLE4", Dib(1, 1, 4, 2, 0, Palette(16)), kDibBadHeader},
        {"short header", std::vector<uint8_t>(39, 0), kDibBadHeader},
    };
    for (const Case& c : cases) {
        DibImage dib;
        EXPECT_EQ(DecodeClipboardDib(c.dib.data(), c.dib.size(), &dib), c.refusal) << c.name;
        // A refusal leaves the image pointer null, so there is nothing for the caller to free.
        EXPECT_EQ(dib.image, nullptr) << c.name;
    }
    // A run-length picture whose data stops mid-pair reads only what is there.
    std::vector<uint8_t> cut = Dib(4, 2, 8, 1, 0, Palette(256));
    // The run of four 6s fills the bottom row, which is row 1 of the buffer. The single 0 after it
    // lacks its second byte, so decoding stops and row 0 stays 0. Uncompressed data that is too
    // short is refused instead.
    cut.insert(cut.end(), {4, 6, 0});
    DibImage dib;
    ASSERT_EQ(DecodeClipboardDib(cut.data(), cut.size(), &dib), kDibDecoded);
    EXPECT_EQ(dib.image->rowTable[1][3], 6);
    EXPECT_EQ(dib.image->rowTable[0][0], 0);
    FreePixelBuffer(dib.image);
}

TEST_F(BlockClipTest, PastedPictureIsANamedPixelArrayInOneUndoStep) {
    // An image already in the document makes the pasted one number 2, and the line behind it shows
    // that the paste goes in after the leading image and not at the end.
    testitems::AddPixelArray(head, 1, 1, 0, 0, 0, 0.1, "first");
    Line(0, 0, 1, 1);
    std::vector<uint8_t> d = Dib(2, 1, 8, 0, 3780, [] {
        auto t = Palette(256);
        t.insert(t.end(), {5, 6, 0, 0});
        return t;
    }());
    TheClipboardFake().hasPicture = true;
    TheClipboardFake().picture.assign(d.begin(), d.end());
    std::string before = Text();
    EXPECT_EQ(PasteBlockFromClipboard(window), kPastePicture);
    Cell* first = nullptr;
    for (Cell* m = NextMember(head); m != head && !first; m = NextMember(m))
        if (m->tag == kItemPixelArray) first = m;
    ASSERT_NE(first, nullptr);
    Cell* pasted = NextMember(first);
    ASSERT_EQ(ItemKind(pasted), kItemPixelArray) << "behind the leading PixelArray";
    char name[32];
    CopyCellText(name, sizeof name, FindSubCell(pasted, 0));
    EXPECT_STREQ(name, "Image #2");
    // The header's 3780 pixels per metre become 96 per inch, and the item stores the size of one
    // pixel, 1/96.
    EXPECT_NEAR(X(pasted, kPixResolution), 1.0 / 96, 1e-12);
    EXPECT_EQ(window->CurrentPixelArray, pasted);
    // Undo takes the picture out; the choice of current image stays.
    auto withoutChoice = [](std::string t) {
        // Cuts the record from its keyword through its line end, or returns the text unchanged
        // when there is none. The text taken before the paste is compared uncut, so no current
        // image may have been chosen by then.
        size_t at = t.find("DefaultPix::");
        return at == std::string::npos ? t : t.erase(at, t.find("\r\n", at) + 2 - at);
    };
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(withoutChoice(Text()), before);

    // A refused picture pastes nothing and still reports a picture.
    before = Text();
    // 45 bytes leave the whole header but only 5 of the 1024 colour table bytes, so the decoder
    // refuses the picture.
    TheClipboardFake().picture.resize(45);
    EXPECT_EQ(PasteBlockFromClipboard(window), kPastePicture);
    EXPECT_EQ(Text(), before);
}

}  // namespace
