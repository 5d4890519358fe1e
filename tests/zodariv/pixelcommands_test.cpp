// The pixel commands that make new documents, driven through the menus as
// the view drives them: Split and Combine LRGB, Pin/Barrel, Trapezoid and
// Color Align. The new documents' names, sizes and pixels, the dialogs'
// answers (played by the test), and what is refused with a beep.
#include "tests/commands/commandscript.h"

#include <map>

#include "commands/pixeledits.h"
#include "core/decode.h"
#include "format/chains.h"
#include "format/savefile.h"
#include "pixel/imageslots.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "commands/posix/editdialog_fake.h"
#include "tests/zodariv/pixeltools.h"
#include "zodariv/pixellists.h"

using namespace commandscript;
using namespace pixeltools;

namespace {

class NewImageDocuments : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetEditDialogFake();
        sky = CreateDataFile(window, "C:\\Sky\\M42.png", (uint32_t(kEditorPixel) << 16) | kFileTypePng);
        window->ActiveDataFile = sky;
    }
    void TearDown() override {
        ResetEditDialogFake();
        CommandTest::TearDown();
    }
    // A (4,8) image of the columns and rows, pixel (c, r) blue 100 + c,
    // green r, red 10 c + 5, as a PixelArray at 0, 0 of 0.1 pixels.
    Cell* Colour(int columns, int rows, Cell* doc = nullptr) {
        PixelBuffer* b = NewPixelBuffer(columns, rows, 4, 8);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < columns; c++) {
                uint8_t* p = b->rowTable[r] + 4 * c;
                p[0] = uint8_t(100 + c), p[1] = uint8_t(r), p[2] = uint8_t(10 * c + 5);
            }
        return ArrayWith(doc ? doc : sky, b);
    }
    // The documents of the window by path.
    std::map<std::string, Cell*> Documents() {
        std::map<std::string, Cell*> out;
        Cell* ring = WindowRing(window);
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
            if (m->tag == kTagDataFileNode) out[DocumentPath(m->link)] = m->link;
        return out;
    }
    static Cell* OnlyArray(Cell* doc) {
        Cell* found = nullptr;
        int n = 0;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (m->tag == kItemPixelArray) found = m, n++;
        return n == 1 ? found : nullptr;
    }
    static std::string ItemName(Cell* item) {
        PixelArrayData d{};
        DecodePixelArray(&d, item);
        char name[256] = "";
        if (d.name) CopyCellTextRaw(name, sizeof name, d.name);
        return name;
    }
    // The dialog answers `answer` and fills the values with `fill`.
    void Answer(intptr_t answer, std::function<void(PixOperationValues*)> fill = nullptr) {
        TheEditDialogFake().operation = [=](EditingWindow*, uint32_t, PixOperationValues* v) {
            if (fill) fill(v);
            return answer;
        };
    }
    static intptr_t Packed(int horizontal, int vertical) { return intptr_t(uint32_t(vertical) << 16 | (uint32_t(horizontal) & 0xFFFF)); }
    Cell* sky = nullptr;
};

TEST_F(NewImageDocuments, SplitMakesFourOneChannelDocumentsAndCombineGivesTheColoursBack) {
    Cell* array = Colour(3, 2);
    MoveTo(0.1, 0.05);
    EXPECT_EQ(Command(CMD_ARRAY_SPLIT_LRGB, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(window->ActiveDataFile, sky) << "the new documents are not made active";
    std::map<std::string, Cell*> docs = Documents();
    const char* names[4] = {"L_M42.png", "R_M42.png", "G_M42.png", "B_M42.png"};
    Cell* parts[4];
    for (int i = 0; i < 4; i++) {
        Cell* doc = docs[std::string("C:\\Sky\\") + names[i]];
        ASSERT_TRUE(doc) << names[i];
        EXPECT_EQ(doc->value, kFileTypeFits);
        EXPECT_EQ(doc->link->value, kFileTypeFits);
        Cell* item = OnlyArray(doc);
        ASSERT_TRUE(item) << names[i];
        EXPECT_EQ(ItemName(item), names[i]);
        PixelBuffer* image = GetCurrentImage(item);
        EXPECT_EQ(image->channels, 1);
        EXPECT_EQ(image->bits, 8);
        EXPECT_EQ(image->columns, 3);
        EXPECT_EQ(image->rows, 2);
        parts[i] = doc;
    }
    // Pixel (2, 1): blue 102, green 1, red 25; L their mean, truncated.
    EXPECT_EQ(GetCurrentImage(OnlyArray(parts[0]))->rowTable[1][2], (102 + 1 + 25) / 3);
    EXPECT_EQ(GetCurrentImage(OnlyArray(parts[1]))->rowTable[1][2], 25);
    EXPECT_EQ(GetCurrentImage(OnlyArray(parts[2]))->rowTable[1][2], 1);
    EXPECT_EQ(GetCurrentImage(OnlyArray(parts[3]))->rowTable[1][2], 102);
    // Split again: the names are taken, so each gets "_1".
    EXPECT_EQ(Command(CMD_ARRAY_SPLIT_LRGB, kSourceKey), 1);
    EXPECT_TRUE(Documents().count("C:\\Sky\\B_M42_1.png"));

    // Combine red, green and blue: named after the green frame without its
    // prefix ("M42.png" is the source, so "M42_1.png").
    Answer(0x7, [&](PixOperationValues* v) { v->frames[0] = parts[1], v->frames[1] = parts[2], v->frames[2] = parts[3]; });
    EXPECT_EQ(Command(CMD_ARRAY_COMBINE_LRGB, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(TheEditDialogFake().opened.back(), uint32_t(CMD_ARRAY_COMBINE_LRGB));
    Cell* combined = Documents()["C:\\Sky\\M42_1.png"];
    ASSERT_TRUE(combined);
    Cell* item = OnlyArray(combined);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemName(item), "M42_1.png");
    PixelBuffer* back = GetCurrentImage(item);
    PixelBuffer* source = GetCurrentImage(array);
    ASSERT_EQ(back->columns, 3);
    ASSERT_EQ(back->rows, 2);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) {
            for (int k = 0; k < 3; k++) EXPECT_EQ(back->rowTable[r][4 * c + k], source->rowTable[r][4 * c + k]) << c << "," << r;
            EXPECT_EQ(back->rowTable[r][4 * c + 3], 0);
        }
}

TEST_F(NewImageDocuments, LrgbRefusals) {
    // No pixel array: a beep; a grey one splits into nothing, silently.
    EXPECT_EQ(Command(CMD_ARRAY_SPLIT_LRGB, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    ArrayWith(sky, GreyPicture({"12", "34"}));
    const size_t before = Documents().size();
    EXPECT_EQ(Command(CMD_ARRAY_SPLIT_LRGB, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    // Not a pixel array at all: the message box.
    EXPECT_EQ(SplitLrgb(window, nullptr), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Image Color Processing");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text.rfind("The selected source image is contains no RGB color information.", 0), 0u);

    // Combine: escaped, nothing; 16-bit frames, which no colour type holds, beep.
    EXPECT_EQ(Command(CMD_ARRAY_COMBINE_LRGB, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    Cell* deep = CreateDataFile(window, "C:\\Sky\\R_deep.fit", (uint32_t(kEditorAstro) << 16) | kFileTypeFits);
    ArrayWith(deep, NewPixelBuffer(2, 2, 1, 16));
    Answer(0x7, [&](PixOperationValues* v) { v->frames[0] = v->frames[1] = v->frames[2] = deep; });
    EXPECT_EQ(Command(CMD_ARRAY_COMBINE_LRGB, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    // Frames without a pixel array: nothing to combine.
    Cell* empty[5] = {CreateDataFile(window, "C:\\Sky\\G_x.fit", 0), nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(CombineLrgb(window, empty), 0);
    EXPECT_EQ(Documents().size(), before + 2) << "only the two documents of the test";

    // Without a document every one of them is silent.
    window->ActiveDataFile = nullptr;
    for (uint32_t code : {uint32_t(CMD_ARRAY_SPLIT_LRGB), uint32_t(CMD_ARRAY_COMBINE_LRGB), uint32_t(CMD_ARRAY_PIN_BARREL)})
        EXPECT_EQ(Command(code, kSourceKey), 1) << code;
    EXPECT_TRUE(Sounds().empty());
    // An 'A' code this program does not have plays Beop.
    EXPECT_EQ(Command(uint32_t('A') << 8 | 'Q', kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

TEST_F(NewImageDocuments, DistortionsMakeZDocumentsOfTheWidenedSize) {
    Cell* first = Colour(20, 10);
    Cell* other = Colour(20, 10);
    SelectPixelArray(window, first);
    // Pin/Barrel -3, 5: both halves signed; the array under the cross-hair
    // (both lie there: the picked one) becomes current.
    Answer(Packed(-3, 5));
    MoveTo(0.5, 0.5);
    EXPECT_EQ(Command(CMD_ARRAY_PIN_BARREL, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(TheEditDialogFake().opened, std::vector<uint32_t>{CMD_ARRAY_PIN_BARREL});
    Cell* picked = window->CurrentPixelArray;
    EXPECT_TRUE(picked == first || picked == other);
    Cell* z = Documents()["C:\\Sky\\Z_M42.fit"];
    ASSERT_TRUE(z);
    EXPECT_EQ(z->value, kFileTypeFits);
    EXPECT_EQ(window->ActiveDataFile, sky);
    Cell* item = OnlyArray(z);
    ASSERT_TRUE(item);
    EXPECT_EQ(ItemName(item), "Z_M42.fit");
    PixelBuffer* out = GetCurrentImage(item);
    EXPECT_EQ(out->columns, 26);
    EXPECT_EQ(out->rows, 20);
    EXPECT_EQ(out->channels, 4);
    EXPECT_EQ(out->bits, -32);
    PixelArrayData d{};
    DecodePixelArray(&d, item);
    EXPECT_DOUBLE_EQ(d.resolution, 0.1);
    EXPECT_DOUBLE_EQ(d.x1, 0);
    EXPECT_DOUBLE_EQ(d.y1, 0);

    // Trapezoid 10 on 20 columns: 40 columns, named Z_M42_1.fit.
    Answer(Packed(5, 0));
    EXPECT_EQ(Command(CMD_EDIT_TRAPEZOID, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    Cell* z1 = Documents()["C:\\Sky\\Z_M42_1.fit"];
    ASSERT_TRUE(z1);
    EXPECT_EQ(ItemName(OnlyArray(z1)), "Z_M42.fit") << "the item keeps the name before it was made unique";
    EXPECT_EQ(GetCurrentImage(OnlyArray(z1))->columns, 30);

    // Escaped (or both amounts 0): nothing. A keystone of half the width
    // against the profile, or a result too wide: a beep and no document.
    const size_t before = Documents().size();
    Answer(0);
    EXPECT_EQ(Command(CMD_EDIT_TRAPEZOID, kSourceKey), 1);
    EXPECT_EQ(Command(CMD_ARRAY_PIN_BARREL, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    for (intptr_t answer : {Packed(-10, 0), Packed(32767, 0)}) {
        Answer(answer);
        EXPECT_EQ(Command(CMD_EDIT_TRAPEZOID, kSourceKey), 1);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << answer;
    }
    EXPECT_EQ(Documents().size(), before);

    // A read-only source is left alone, so it may still be corrected.
    sky->subType |= kDocReadOnly;
    Answer(Packed(1, 1));
    EXPECT_EQ(Command(CMD_EDIT_TRAPEZOID, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(Documents().size(), before + 1);
}

TEST_F(NewImageDocuments, ColourAlignMovesOnlyTheRedChannel) {
    Cell* array = Colour(8, 4);
    MoveTo(0.3, 0.2);
    // All nine 0: an exact float copy, and no point pairs.
    Answer(1);
    EXPECT_EQ(Command(CMD_EDIT_COLOR_ALIGN, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(window->CurrentPixelArray, array);
    Cell* k = Documents()["C:\\Sky\\K_M42.fit"];
    ASSERT_TRUE(k);
    PixelBuffer* copy = GetCurrentImage(OnlyArray(k));
    ASSERT_EQ(copy->bits, -32);
    EXPECT_EQ(Sample<float>(copy, 5, 2, 2), 55.0f);
    EXPECT_EQ(Sample<float>(copy, 5, 2, 0), 105.0f);
    EXPECT_EQ(Sample<float>(copy, 5, 2, 3), 0.0f);
    EXPECT_EQ(window->ReferencePoints, nullptr);

    // Red 2 pixels to the right: its first two columns fall off the source.
    Answer(1, [](PixOperationValues* v) { v->colourAlign[0] = 2; });
    EXPECT_EQ(Command(CMD_EDIT_COLOR_ALIGN, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    Cell* k1 = Documents()["C:\\Sky\\K_M42_1.fit"];
    ASSERT_TRUE(k1);
    PixelBuffer* out = GetCurrentImage(OnlyArray(k1));
    ASSERT_EQ(out->columns, 8);
    ASSERT_EQ(out->rows, 4);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 8; c++) {
            EXPECT_NEAR(Sample<float>(out, c, r, 2), c < 2 ? 0.0 : 10.0 * (c - 2) + 5, 1e-3) << c << "," << r;
            EXPECT_NEAR(Sample<float>(out, c, r, 1), r, 1e-6);
            EXPECT_NEAR(Sample<float>(out, c, r, 0), 100 + c, 1e-6);
        }
    // The pairs of the red move stay in the window: four corners.
    int cells = 0;
    for (Cell* c = window->ReferencePoints; c; c = c->link) cells++;
    EXPECT_EQ(cells, 16);
    WarpTransform t{};
    EXPECT_EQ(FitTranslation(&t, window->ReferencePoints), kTransformShift);

    // Nothing to align: a beep.
    window->CurrentPixelArray = nullptr;
    ReleaseCellTree(array);
    EXPECT_EQ(Command(CMD_EDIT_COLOR_ALIGN, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

}  // namespace

namespace {

TEST_F(NewImageDocuments, ImageProcessingOpensOnTheArrayUnderTheCursorAndClosesWhenOpen) {
    Command(CMD_EDIT_IMAGE_EDITOR, kSourceKey);
    EXPECT_TRUE(TheEditDialogFake().imageProcessing.empty()) << "no pixel array";
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    Cell* array = Colour(3, 2);
    MoveTo(0.1, 0.05);
    Command(CMD_EDIT_IMAGE_EDITOR, kSourceKey);
    EXPECT_EQ(TheEditDialogFake().imageProcessing, std::vector<Cell*>{array});
    // While the dialog is open the command closes it: nothing opens again.
    window->ToolWindows[kZodArivWindow] = reinterpret_cast<WindowHandle>(window);
    Command(CMD_EDIT_IMAGE_EDITOR, kSourceKey);
    window->ToolWindows[kZodArivWindow] = nullptr;
    EXPECT_EQ(TheEditDialogFake().imageProcessing.size(), 1u);
}

}  // namespace

namespace {

TEST_F(NewImageDocuments, ImageMenuRowsChangeTheTargetInPlace) {
    Cell* array = Colour(3, 2);
    MoveTo(0.1, 0.05);
    // Colour depth rows convert; Floating Point Color is (4, -32).
    EXPECT_EQ(Command(CMD_ARRAY_DEPTH_FLOAT_COLOR, kSourceKey), 1);
    ASSERT_NE(GetCurrentImage(array), nullptr);
    EXPECT_EQ(GetCurrentImage(array)->bits, -32);
    EXPECT_TRUE(Sounds().empty());
    // Profile View marks the image, a second turns it off.
    Command(CMD_ARRAY_PROFILE_VIEW, kSourceKey);
    EXPECT_EQ(GetCurrentImage(array)->state, kBufferStateProfile);
    Command(CMD_ARRAY_PROFILE_VIEW, kSourceKey);
    EXPECT_EQ(GetCurrentImage(array)->state, 0);
    // Alternate and Mask Image swap with their slot; without one, a beep.
    Command(CMD_ARRAY_ALTERNATE_IMAGE, kSourceKey);
    Command(CMD_ARRAY_MASK_IMAGE, kSourceKey);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Beep", "Beep"}));
    const PixelBuffer* before = GetCurrentImage(array);
    AlternateImageSlot(array, kSlotNew);
    Command(CMD_ARRAY_ALTERNATE_IMAGE, kSourceKey);
    EXPECT_NE(GetCurrentImage(array), before);
    EXPECT_EQ(AlternateImageSlot(array, kSlotOwn), before);
    // A read-only document refuses them and keeps its image.
    SetReadOnly(sky, 1);
    const PixelBuffer* kept = GetCurrentImage(array);
    Command(CMD_ARRAY_DEPTH_U16, kSourceKey);
    EXPECT_EQ(GetCurrentImage(array), kept);
    EXPECT_EQ(GetCurrentImage(array)->bits, -32);
    SetReadOnly(sky, 0);
    Command(CMD_ARRAY_DEPTH_U16, kSourceKey);
    EXPECT_EQ(GetCurrentImage(array)->bits, 16);
}

}  // namespace

namespace {

TEST_F(NewImageDocuments, SubtractionAndDivisionByTheChosenImage) {
    // Unsigned 16-bit grey images of the samples given.
    auto grey16 = [&](std::vector<int> samples, int columns) {
        PixelBuffer* b = NewPixelBuffer(columns, int(samples.size()) / columns, 1, 16);
        for (size_t i = 0; i < samples.size(); i++)
            reinterpret_cast<uint16_t*>(b->rowTable[i / columns])[i % columns] = uint16_t(samples[i]);
        return ArrayWith(sky, b);
    };
    auto samples = [](Cell* item) {
        const PixelBuffer* b = GetCurrentImage(item);
        std::vector<int> out;
        for (int r = 0; r < b->rows; r++)
            for (int c = 0; c < b->columns; c++) out.push_back(reinterpret_cast<const uint16_t*>(b->rowTable[r])[c]);
        return out;
    };
    const std::vector<int> original = {900, 800, 700, 600, 500, 400, 300, 200};
    Cell* target = grey16(original, 4);
    Cell* other = grey16({100, 100, 100, 100, 200, 200, 200, 200}, 4);
    Cell* small = grey16({1, 1}, 2);
    Cell* deep = ArrayWith(sky, NewPixelBuffer(4, 2, 1, -32));
    for (Cell* away : {other, small, deep}) {   // only the target under the cursor
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, away);
        cells.x->a.d = 50;
    }
    MoveTo(0.1, 0.05);
    const struct {
        intptr_t chosen;
        uint32_t code;
        const char* caption;   // the refusal's box, or null
        bool beep;
    } cases[] = {
        {0, CMD_ARRAY_SUBTRACTION, nullptr, false},               // escaped
        {-1, CMD_ARRAY_SUBTRACTION, nullptr, true},               // the none row
        {intptr_t(target), CMD_ARRAY_SUBTRACTION, "Image Subtraction", false},
        {intptr_t(target), CMD_ARRAY_DIVISION, "Image Division", false},
        {intptr_t(small), CMD_ARRAY_DIVISION, "Image Division", false},
        {intptr_t(deep), CMD_ARRAY_SUBTRACTION, "Image Subtraction", false},   // another format
    };
    for (const auto& c : cases) {
        ResetMessageBoxFake();
        ResetSoundFake();
        TheEditDialogFake().selection = [&](EditingWindow*) { return c.chosen; };
        EXPECT_EQ(Command(c.code, kSourceKey), 1);
        EXPECT_EQ(samples(target), original) << c.chosen;
        EXPECT_EQ(TheMessageBoxFake().shown.size(), c.caption ? 1u : 0u) << c.chosen;
        if (c.caption && !TheMessageBoxFake().shown.empty()) {
            EXPECT_EQ(TheMessageBoxFake().shown[0].caption, c.caption);
        }
        EXPECT_EQ(Sounds().size(), c.beep ? 1u : 0u) << c.chosen;
    }
    TheEditDialogFake().selection = [&](EditingWindow*) { return intptr_t(other); };
    EXPECT_EQ(Command(CMD_ARRAY_SUBTRACTION, kSourceKey), 1);
    EXPECT_EQ(samples(target), (std::vector<int>{800, 700, 600, 500, 300, 200, 100, 0}));
    // Dividing by an image of another type is the divisor's business.
    TheEditDialogFake().selection = [&](EditingWindow*) { return intptr_t(deep); };
    ResetMessageBoxFake();
    Command(CMD_ARRAY_DIVISION, kSourceKey);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(NewImageDocuments, BayerRowsMakeAFloatColourDocumentFromAOneChannelFrame) {
    Cell* colour = Colour(4, 4);
    MoveTo(0.1, 0.05);
    const std::map<std::string, Cell*> before = Documents();
    Command(CMD_ARRAY_BAYER_GRBG, kSourceKey);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << "a colour image is no frame";
    EXPECT_EQ(Documents().size(), before.size());
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, colour);
    FreePixelBuffer(static_cast<PixelBuffer*>(cells.currentImage->b.ptr));
    cells.currentImage->b = WordOfPtr(NewPixelBuffer(4, 4, 1, 16));
    Command(CMD_ARRAY_BAYER_GRBG, kSourceKey);
    std::map<std::string, Cell*> docs = Documents();
    ASSERT_EQ(docs.size(), before.size() + 1);
    EXPECT_EQ(window->ActiveDataFile, sky) << "not made active";
    Cell* made = nullptr;
    for (auto& [path, doc] : docs)
        if (!before.count(path)) made = doc;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(DocumentPath(made), DocumentPath(sky)) << "the name made unique";
    Cell* madeArray = OnlyArray(made);
    ASSERT_NE(madeArray, nullptr) << DocumentPath(made);
    const PixelBuffer* out = GetCurrentImage(madeArray);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->channels, 4);
    EXPECT_EQ(out->bits, -32);
    EXPECT_EQ(out->columns, 4);
}

}  // namespace

namespace {

TEST_F(NewImageDocuments, FlattenMakesANewDocumentOfTheDrawingUnderTheImage) {
    Command(CMD_ARRAY_FLATTEN, kSourceKey);
    EXPECT_EQ(Sounds().back(), "Beep") << "no image to flatten";
    Colour(10, 8);
    const size_t before = Documents().size();
    Command(CMD_ARRAY_FLATTEN, kSourceKey);
    EXPECT_EQ(Documents().size(), before + 1);
    EXPECT_NE(window->ActiveDataFile, sky);
}

}  // namespace

namespace {

// Stack-Up opens its list on a document that may change; the dialog
// stores the order itself, so the command's answer is the same either way.
TEST_F(NewImageDocuments, StackUpOpensTheListOnlyOnAWritableDocument) {
    Colour(3, 2);
    Colour(4, 2);
    int shown = 0;
    TheEditDialogFake().stackup = [&](EditingWindow* w) {
        shown = int(PixStackupRows(w).size());
        return intptr_t(1);
    };
    for (int readOnly : {1, 0}) {
        SetReadOnly(sky, readOnly);
        TheEditDialogFake().opened.clear();
        shown = 0;
        Sounds();
        Command(CMD_EDIT_STACK_UP, kSourceKey);
        EXPECT_EQ(TheEditDialogFake().opened, readOnly ? std::vector<uint32_t>{} : std::vector<uint32_t>{CMD_EDIT_STACK_UP});
        EXPECT_EQ(shown, readOnly ? 0 : 2);
    }
    EXPECT_EQ(Sounds(), std::vector<std::string>{}) << "no Beop";
}

}  // namespace
