// Tests of the Gerber and Excellon importers: coordinate forms, the blocks
// and lines as tables of files and the items they give, millimetres and
// arcs, the new layer's number, role and colour, the prompts answered from
// a script (and refused without a window or in a preview), and damaged
// numbers (negative or huge D codes and tools) that must stay in bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "filters/camimport.h"
#include "filters/posix/camprompt_fake.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using importtests::Layers;
using Lines = std::vector<std::string>;

// Runs small in-memory files through the two importers and compares the answer code and a text
// listing of the resulting items or layers with expected values. Each case builds an
// ImportDocument, hands the text to ReadBytes with a reader function, then lists what hangs off
// doc.head. Passing a file type makes the importer read short texts as asked; leaving it out, or
// passing 0, puts the text through the content test first. Prompts go to the object behind
// TheCamPromptFake(), which hands out queued answers and records what was asked. That object and
// the settings are shared by the tests, so a test that changes them puts them back.
constexpr uint32_t kGerberAnswer = 0x24750;
// The answers are compared whole, not masked: an additional bit such as kCamAnswerUndefined fails
// a plain comparison, and the preview tests have to add it by hand. A refused file answers 0.
constexpr uint32_t kExcellonAnswer = 0x24544;

// Enough plain blocks to pass the content test after the lines of a case.
std::string Padded(const std::string& text) {
    std::string s = text;
    // Neither block makes an item: G04 is a comment and D02 only moves. As they follow the text of
    // the case, its items and their order stay as they were. One call adds 16 blocks, each ended
    // by "*", which the drill content test at the end also relies on.
    for (int i = 0; i < 8; i++) s += "G04 filler*\nX0Y0D02*\n";
    return s;
}

TEST(CamCoordinates, GerberAndExcellonForms) {
    // digitCount is the number of fraction digits for leading-zero Gerber, and of integer digits
    // for trailing-zero Gerber and for Excellon. A negative count means the same number of digits,
    // but in millimetres.
    struct Case {
        const char* name;
        const char* text;
        int digitCount;
        int trailing;   // -1: Excellon
        double expected;
    };
    // Gerber "12500" with 4 fraction digits is 12500 / 10^4 = 1.25. With 2 integer digits the
    // point falls after the second digit, so "125" is 12.5 and a lone "5" is 50. "25400" with -3
    // is 25.4 mm, so 1 inch. The run of twenty nines stops at 2147483647 as a number, but all 20
    // digits still count for the scale: 10^(2-20) = 1e-18.
    const Case cases[] = {
        {"leading 4 fraction digits", "12500", 4, 0, 1.25},
        {"trailing 2 integer digits", "125", 2, 1, 12.5},
        {"trailing, one digit", "5", 2, 1, 50},
        {"trailing, sign not counted", "-125", 2, 1, -12.5},
        {"leading, millimetres", "25400", -3, 0, 1},
        {"excellon default", "012500", 2, -1, 1.25},
        {"excellon negative", "-005000", 2, -1, -0.5},
        {"excellon with its point", "1.5", 2, -1, 1.5},
        {"excellon millimetres with point", "25.4", -3, -1, 1},
        {"huge digit run stays finite", "99999999999999999999", 2, -1, 2147483647e-18},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        // Both parsers move p past what they read, so it has to be a separate variable that starts
        // at the text of the case.
        double v = c.trailing < 0 ? ParseExcellonCoordinate(p, c.digitCount)
                                  : ParseGerberCoordinate(p, c.digitCount, c.trailing);
        // The tolerance is 1e-9 absolute up to 1 and relative above that, so large values are not
        // failed for ordinary rounding.
        EXPECT_NEAR(v, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.name;
        // The whole number must be consumed. Digits left behind would be taken by the importer as
        // the start of the next word of the block.
        EXPECT_EQ(*p, 0) << c.name;
    }
}

TEST(GerberImport, BlocksGiveLinesArcsAndPads) {
    // An item is one line of text. A Line gives layer, width and its two ends; a Pad gives layer,
    // style (t5 round or oval, t6 rectangular), size, hole and centre; an Arc gives layer, width,
    // centre, radius, then start and sweep as fractions of a turn. Sizes are in inches whatever
    // the unit of the file.
    struct Case {
        const char* name;
        const char* text;
        Lines items;
    };
    const Case cases[] = {
        {"aperture then draw", "%ADD10C,0.010*%D10*X0Y0D02*X1000Y0D01*", {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"draw stays on until a G code",
         "%ADD10C,0.010*%D10*X0Y0D02*X1000Y0D01*X2000Y0*G01X3000Y0*",
         {"Line 1 w0.01 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(2,0)"}},
        // A draw that ends where it starts exposes its aperture once.
        {"a draw that stays put is a dot", "%ADD10C,0.02*%D10*X1000Y0D02*X1000Y0D01*", {"Pad 1 t5 0.02x0.02 h0 (1,0)"}},
        {"a rectangular aperture's dot is rectangular", "%ADD11R,0.03X0.01*%D11*X0Y0D02*D01*",
         {"Pad 1 t6 0.03x0.01 h0 (0,0)"}},
        {"an obround aperture's dot is round", "%ADD12O,0.03X0.02*%D12*X0Y0D02*X0Y0D01*", {"Pad 1 t5 0.03x0.03 h0 (0,0)"}},
        {"an undefined aperture's dot has the draw width", "D78*X0Y0D02*X0Y0D01*", {"Pad 1 t5 0.01x0.01 h0 (0,0)"}},
        {"a circular draw around its own start is a dot",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G75*X1000Y0D02*G03X1000Y0I0J0D01*", {"Pad 1 t5 0.02x0.02 h0 (1,0)"}},
        {"a modal draw to the same point", "%ADD10C,0.02*%D10*X0Y0D02*X1000Y0D01*X1000Y0*",
         {"Line 1 w0.02 (0,0)-(1,0)", "Pad 1 t5 0.02x0.02 h0 (1,0)"}},
        {"definitions and modes after a draw are no dots",
         "%ADD10C,0.02*%D10*X0Y0D02*X1000Y0D01*%LPC*%%ADD12C,0.05*%%IPPOS*%%AMBOX*21,1,1,1,0,0,0*%",
         {"Line 1 w0.02 (0,0)-(1,0)"}},
        {"flash once", "%ADD11R,0.02X0.01*%D11*X0Y0D03*X1000Y0*", {"Pad 1 t6 0.02x0.01 h0 (0,0)"}},
        {"obround flashes as oval", "%ADD12O,0.03X0.02*%D12*X1000Y1000D03*", {"Pad 1 t5 0.03x0.02 h0 (1,1)"}},
        {"undefined aperture: square default pad", "D77*X0Y0D03*", {"Pad 1 t6 0.032x0.032 h0 (0,0)"}},
        {"undefined aperture: default draw width", "D78*X0Y0D02*X0Y1000D01*", {"Line 1 w0.01 (0,0)-(0,1)"}},
        {"D code above 2047 uses the last entry", "%ADD3000C,0.02*%D2047*X0Y0D03*", {"Pad 1 t5 0.02x0.02 h0 (0,0)"}},
        {"negative D code selects nothing", "%ADD10C,0.02*%D10*D-5*X0Y0D03*", {"Pad 1 t5 0.02x0.02 h0 (0,0)"}},
        {"negative D code defines nothing", "%ADD-3C,0.05*%D3*X0Y0*", {"Pad 1 t6 0.032x0.032 h0 (0,0)"}},
        {"format block, leading", "%FSLAX24Y24*%%ADD10C,0.01*%D10*X0Y0D02*X12500Y0D01*", {"Line 1 w0.01 (0,0)-(1.25,0)"}},
        {"format block, trailing", "%FSTAX24Y24*%%ADD10C,0.01*%D10*X0Y0D02*X125Y0D01*", {"Line 1 w0.01 (0,0)-(12.5,0)"}},
        {"format block without its zero letter", "%FSAX24Y24*%%ADD10C,0.01*%D10*X0Y0D02*X12500Y0D01*",
         {"Line 1 w0.01 (0,0)-(1.25,0)"}},
        {"incremental", "%FSLIX24Y24*%%ADD10C,0.01*%D10*X10000Y0D02*X10000Y0D01*", {"Line 1 w0.01 (1,0)-(2,0)"}},
        {"millimetres after the format block",
         "%FSLAX33Y33*%%MOMM*%%ADD10C,0.254*%D10*X0Y0D02*X25400Y0D01*",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"millimetres before the format block",
         "%MOMM*%%FSLAX33Y33*%%ADD10C,0.254*%D10*X0Y0D02*X25400Y0D01*",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"a second MOMM stays in millimetres",
         "%FSLAX33Y33*%%MOMM*%%MOMM*%%ADD10C,0.254*%D10*X0Y0D02*X25400Y0D01*",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"MOIN after MOMM is inches again",
         "%FSLAX33Y33*%%MOMM*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D02*X1000Y0D01*",
         {"Line 1 w0.01 (0,0)-(1,0)"}},
        {"counter-clockwise arc by I and J",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G75*X1000Y0D02*G03X-1000Y0I-1000J0D01*",
         {"Arc 1 w0.02 c(0,0) r1 s0 sw0.5"}},
        {"clockwise arc by I and J",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G75*X1000Y0D02*G02X0Y-1000I-1000J0D01*",
         {"Arc 1 w0.02 c(0,0) r1 s0.75 sw0.25"}},
        {"single quadrant arc picks its centre",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G74*X1000Y0D02*G03X0Y1000I1000J0D01*",
         {"Arc 1 w0.02 c(0,0) r1 s0 sw0.25"}},
        {"full circle in multi quadrant mode",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G75*X1000Y0D02*G03X1000Y0I-1000J0D01*",
         {"Arc 1 w0.02 c(0,0) r1 s0 sw0"}},
        {"linear after an arc",
         "%FSLAX33Y33*%%ADD10C,0.02*%D10*G75*X1000Y0D02*G03X-1000Y0I-1000J0D01*G01X-1000Y1000D01*",
         {"Arc 1 w0.02 c(0,0) r1 s0 sw0.5", "Line 1 w0.02 (-1,0)-(-1,1)"}},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, since a further file read into the same one would go to
        // the next layer and the expected "1" would no longer hold.
        ImportDocument doc(kEditorPcb);
        // The file type is passed because most of these texts are a few blocks long and state too
        // little to be recognised by their content.
        EXPECT_EQ(doc.ReadBytes(ImportGerber, "case.gbr", c.text, kFileTypeGerber), kGerberAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(GerberImport, NewLayerNumberRoleAndColour) {
    // A setting is a role code and a colour, looked up by extension. The key is in capitals, yet
    // ".top" in a file name has to match it too.
    SetSetting("Gerber Import .TOP", "CT,AA0000");
    SetSetting("Gerber Import .BOT", "CB,0000AA");
    struct Case {
        const char* name;
        const char* file;
        Lines layers;
    };
    // A copper layer on an outside face brings an isolation layer with it, coloured like the layer
    // but with the middle byte set to FF: AA0000 gives AAFF00, 0000AA gives 00FFAA. Inner layers
    // and drawings get none. In "board.top.gbr" the last extension says nothing, so the one before
    // it decides.
    const Case cases[] = {
        {"setting names the extension", "board.BOT",
         {"0 t0 AA00AA Pad Master", "1 t10 0000AA board.BOT", "2 t15 00FFAA Bottom Iso"}},
        {"name before a second extension", "board.top.gbr",
         {"0 t0 AA00AA Pad Master", "1 t2 AA0000 board.top.gbr", "2 t7 AAFF00 Top Iso"}},
        {"inner layer name", "board.ml2.gbr", {"0 t0 AA00AA Pad Master", "1 t2 AA0000 board.ml2.gbr"}},
        {"copper in the name", "CopperBottom.gbr",
         {"0 t0 AA00AA Pad Master", "1 t10 AA0000 CopperBottom.gbr", "2 t15 AAFF00 Bottom Iso"}},
        {"other names are drawings", "board.gtl", {"0 t0 AA00AA Pad Master", "1 t7 AA0000 board.gtl"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportGerber, c.file, "X0Y0D03*", kFileTypeGerber), kGerberAnswer) << c.name;
        EXPECT_EQ(Layers(doc.head), c.layers) << c.name;
    }
    // The settings outlive the documents and would change the layers of later tests. The checks
    // above are EXPECTs, which do not leave the test on failure, so these two lines still run.
    DeleteSetting("Gerber Import .TOP");
    DeleteSetting("Gerber Import .BOT");

    // A second file added into the board goes one layer up; the board keeps
    // its settings (no second set-up).
    ImportDocument doc(kEditorPcb);
    doc.ReadBytes(ImportGerber, "a.gtl", "X0Y0D03*", kFileTypeGerber);
    Cell* display = FindHeaderRecord(doc.head, kHeaderKeyDisplay);
    // An ASSERT, because the next lines write through the pointer.
    ASSERT_TRUE(display);
    // A value put there only as a mark: a second set-up of the board would overwrite it, and the
    // check for 7 below would fail.
    display->value = 7;
    doc.ReadBytes(ImportGerber, "b.gbl", "X0Y0D03*", kFileTypeGerber);
    // The second layer also takes another default colour, 00AA00 after AA0000, so the colour
    // follows the layer number.
    EXPECT_EQ(Layers(doc.head), (Lines{"0 t0 AA00AA Pad Master", "1 t7 AA0000 a.gtl", "2 t7 00AA00 b.gbl"}));
    EXPECT_EQ(FindHeaderRecord(doc.head, kHeaderKeyDisplay)->value, 7);
    EXPECT_EQ(Items(doc.head), (Lines{"Pad 1 t6 0.032x0.032 h0 (0,0)", "Pad 2 t6 0.032x0.032 h0 (0,0)"}));
}

TEST(GerberImport, LayersNeverWrapOntoLayerZeroOrTheRatnest) {
    // Layers 0 to 0xFFFD taken: the next files share layer 0xFFFE, never
    // the Ratnest's 0xFFFF nor a wrapped 0.
    ImportDocument doc(kEditorPcb);
    // Adds bare layer records instead of importing 65,534 files. The loop stops at 0xFFFD so that
    // exactly one usable number, 0xFFFE, is left below the Ratnest's.
    for (uint32_t n = 0; n <= 0xFFFD; n++)
        ASSERT_TRUE(ListAppendTagged(doc.head, MakeItemTagWord(kTagHeaderRecord, 0x15, uint16_t(n))));
    doc.ReadBytes(ImportGerber, "b.gbl", "X0Y0D03*", kFileTypeGerber);
    doc.ReadBytes(ImportGerber, "c.gbl", "X0Y0D03*", kFileTypeGerber);
    // Both pads land on 65534, which is 0xFFFE: the first file takes the last free number and the
    // second has to share it.
    EXPECT_EQ(Items(doc.head), (Lines{"Pad 65534 t6 0.032x0.032 h0 (0,0)", "Pad 65534 t6 0.032x0.032 h0 (0,0)"}));
    EXPECT_EQ(FindLayer(doc.head, 0xFFFF), nullptr);
}

TEST(GerberImport, ContentTestAndFormatPrompt) {
    // Coordinates and D codes but no format block and no aperture: asks.
    // (A D code counts only as a block of its own.)
    const std::string bare = Padded("D02*X1000Y0D01*");
    // One import for each way the format question can end. The field asked lists the commands the
    // fake must have received, in order, so an empty list also proves that nothing was asked.
    struct Case {
        const char* name;
        bool window;
        int preview;   // SubWindowMark
        std::deque<CamPromptAnswer> answers;
        uint32_t answer;
        std::vector<uint32_t> asked;
    };
    // Stands in for a user who types 4 as the number of digits. The buffer is a fixed array, hence
    // snprintf with its size.
    auto confirm4 = [](CamPromptFields* f) { std::snprintf(f->digits, sizeof f->digits, "4"); };
    Case cases[] = {
        {"no window refuses", false, 0, {}, 0, {}},
        {"preview refuses without asking", true, 2, {}, 0, {}},
        {"escape refuses", true, 0, {{0, nullptr}}, 0, {kCamGerberFormat}},
        {"confirm reads the file", true, 0, {{1, confirm4}}, kGerberAnswer, {kCamGerberFormat}},
    };
    for (Case& c : cases) {
        // Clears the commands recorded by the case before, which would otherwise be added to those
        // of this one.
        TheCamPromptFake() = {};
        TheCamPromptFake().answers = c.answers;
        ImportDocument doc(kEditorPcb, c.window);
        // This runs in the windowless case too, so ImportDocument must hold a window object
        // whatever its second argument is.
        doc.window->SubWindowMark = SubWindowMarks(c.preview);
        // Starts at -1 so that the check for 0 below fails if the importer never sets it. A
        // refusal must report position 0, so that another importer can read the file from its
        // start.
        int64_t position = -1;
        EXPECT_EQ(doc.ReadBytes(ImportGerber, "bare.gbr", bare, 0, &position), c.answer) << c.name;
        EXPECT_EQ(TheCamPromptFake().commands, c.asked) << c.name;
        if (c.answer == 0) {
            EXPECT_EQ(position, 0) << c.name;
            // A refusal must also leave the document untouched: the units record would show that
            // the board set-up had already run.
            EXPECT_FALSE(FindHeaderRecord(doc.head, kHeaderKeyUnits)) << c.name;
        } else {
            // 4 fraction digits as confirmed, D01 from (0,0).
            EXPECT_EQ(Items(doc.head).front(), "Line 1 w0.01 (0,0)-(0.1,0)") << c.name;
        }
    }
    TheCamPromptFake() = {};

    // Files that are not Gerber.
    const char* others[] = {"plain text that is not a photo plot at all\n", "G04 only comments*G04 x*G04 y*",
                            "", "%FSLAX24Y24*%"};
    for (const char* text : others) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportGerber, "x.gbr", text), 0u) << text;
    }
}

TEST(GerberImport, AperturePromptAndPreviewBit) {
    // D10 is defined and D22 is not, but D22 is selected twice, with a flash after each. This is
    // what tells "asked once" from "asked at each use".
    const std::string file = "%FSLAX24Y24*%%ADD10C,0.01*%D10*X0Y0D02*X10000Y0D01*D22*X0Y0D03*D22*X10000Y0D03*";
    // Asked once with the block's text; the answer defines the D code.
    TheCamPromptFake() = {};
    // The sizes are typed in mils and may be fractions: "40" gives 0.04 inch and "1/2" gives
    // 0.0005.
    TheCamPromptFake().answers = {{1, [](CamPromptFields* f) {
                                       std::snprintf(f->xMils, sizeof f->xMils, "40");
                                       std::snprintf(f->yMils, sizeof f->yMils, "1/2");
                                       f->apertureChoice = kCamChoiceRectangle;
                                   }}};
    {
        ImportDocument doc(kEditorPcb, true);
        EXPECT_EQ(doc.ReadBytes(ImportGerber, "a.gbr", Padded(file)), kGerberAnswer);
        EXPECT_EQ(TheCamPromptFake().commands, (std::vector<uint32_t>{kCamGerberAperture}));
        EXPECT_EQ(TheCamPromptFake().shownTexts, (std::vector<std::string>{"D22"}));
        Lines items = Items(doc.head);
        // An ASSERT, since the next lines index the list. Item 0 is the line drawn with D10.
        ASSERT_GE(items.size(), 3u);
        EXPECT_EQ(items[1], "Pad 1 t6 0.04x0.0005 h0 (0,0)");
        EXPECT_EQ(items[2], "Pad 1 t6 0.04x0.0005 h0 (1,0)");
    }
    // Escape leaves it undefined: asked again at the next use, until the
    // defaults box is checked once.
    TheCamPromptFake() = {};
    // The first D22 takes the Escape and the second the defaults box. D23 and D24 must then pass
    // silently, so two commands are expected for four selections.
    TheCamPromptFake().answers = {{0, nullptr}, {1, [](CamPromptFields* f) { f->defaultsForAll = 1; }}};
    {
        ImportDocument doc(kEditorPcb, true);
        doc.ReadBytes(ImportGerber, "a.gbr", Padded(file + "D23*D24*"));
        EXPECT_EQ(TheCamPromptFake().commands.size(), 2u);
    }
    // A preview asks nothing and marks the answer.
    TheCamPromptFake() = {};
    {
        ImportDocument doc(kEditorPcb, true);
        doc.window->SubWindowMark = kFileDialogPreviewMark;
        // The preview still reads the file, as the format is stated and only the aperture is
        // missing. The added bit tells the caller that something was left undefined.
        EXPECT_EQ(doc.ReadBytes(ImportGerber, "a.gbr", Padded(file)), kGerberAnswer | kCamAnswerUndefined);
        EXPECT_TRUE(TheCamPromptFake().commands.empty());
    }
    TheCamPromptFake() = {};
}

TEST(GerberImport, BlocksAcrossRefillsAndLongBlocks) {
    // A block split by the end of the first 256 KB block reads whole; a
    // block of more than 1,000 characters is cut and reading goes on.
    std::string text = "%ADD10C,0.01*%D10*";
    while (text.size() + 8 <= size_t(kFileBufferSize) - 5) text += "G04 pad*";
    // The loop stops before it would pass the mark and spaces fill the rest, so the text is now 5
    // characters short of the buffer size. The next block is thus split after "X1000", with
    // "Y0D02*" left for the second read.
    text.resize(size_t(kFileBufferSize) - 5, ' ');
    // The 3,000 letters are one block, and the good block after it must still be found. Its line
    // starts at (2,0), which shows that the cut block did not move the current point.
    text += "X1000Y0D02*X2000Y0D01*" + std::string(3000, 'Z') + "*X2000Y1000D01*";
    ImportDocument doc(kEditorPcb);
    EXPECT_EQ(doc.ReadBytes(ImportGerber, "long.gbr", text, kFileTypeGerber), kGerberAnswer);
    EXPECT_EQ(Items(doc.head), (Lines{"Line 1 w0.01 (1,0)-(2,0)", "Line 1 w0.01 (2,0)-(2,1)"}));
}

TEST(ExcellonImport, ToolsAndHoles) {
    struct Case {
        const char* name;
        const char* text;
        Lines items;
    };
    // Pads lie on layer 0, and a plated tool's pad is as large as its hole; the NP tool's is 0.9
    // of it, 0.035 giving 0.0315. When the zero form is not stated the numbers decide. X69720
    // keeps a trailing zero, so four fraction digits count: 6.972. X012500 keeps a leading zero,
    // so two integer digits count: 1.25, and 12500 beside it is 12.5. Millimetres have three
    // integer digits: Y1205 is 120.5 mm, or 4.74409 inches.
    const Case cases[] = {
        {"non-plated tool", "M48\nT1C0.035NP\n%\nT1\nX012500Y005000\n", {"Pad 0 t1 0.0315x0.0315 h0.035 (1.25,0.5)"}},
        {"plated tool, coordinates kept between lines", "T2C0.040\nT2\nX010000Y010000\nY020000\n",
         {"Pad 0 t1 0.04x0.04 h0.04 (1,1)", "Pad 0 t1 0.04x0.04 h0.04 (1,2)"}},
        {"tool with feed and speed before its size", "T3F200S50C0.020\nT3\nX0Y0\n", {"Pad 0 t1 0.02x0.02 h0.02 (0,0)"}},
        {"millimetre tool in the header", "M48\nT1C0.800mm\n%\nT1\nX025400Y000000\n",
         {"Pad 0 t1 0.0314961x0.0314961 h0.0314961 (1,0)"}},
        {"METRIC line and coordinates with a point", "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX25.4Y12.7\n",
         {"Pad 0 t1 0.0314961x0.0314961 h0.0314961 (1,0.5)"}},
        {"INCH line after METRIC", "M48\nMETRIC\nINCH,LZ\nT1C0.035\n%\nT1\nX012500Y005000\n",
         {"Pad 0 t1 0.035x0.035 h0.035 (1.25,0.5)"}},
        // The zero form: stated after the unit, else told by the numbers.
        {"INCH,TZ counts four fraction digits", "M48\nINCH,TZ\nT1C0.035\n%\nT1\nX12500Y5000\n",
         {"Pad 0 t1 0.035x0.035 h0.035 (1.25,0.5)"}},
        {"METRIC,TZ counts three fraction digits", "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX25400Y12700\n",
         {"Pad 0 t1 0.0314961x0.0314961 h0.0314961 (1,0.5)"}},
        {"unstated: a kept trailing zero shows leading ones omitted",
         "M48\nM72\nT1C0.126\n%\nT1\nX69720Y10689\nX4374\n",
         {"Pad 0 t1 0.126x0.126 h0.126 (6.972,1.0689)", "Pad 0 t1 0.126x0.126 h0.126 (0.4374,1.0689)"}},
        {"unstated: a kept leading zero counts integer digits", "T1C0.03\nT1\nX012500Y12500\n",
         {"Pad 0 t1 0.03x0.03 h0.03 (1.25,12.5)"}},
        {"unstated: short numbers count integer digits", "T1C0.03\nT1\nX125Y5\n", {"Pad 0 t1 0.03x0.03 h0.03 (12.5,50)"}},
        {"unstated: 120 mm in three integer digits", "M48\nMETRIC\nT1C0.800\n%\nT1\nX120Y1205\n",
         {"Pad 0 t1 0.0314961x0.0314961 h0.0314961 (4.72441,4.74409)"}},
        {"INCH,LZ stated outweighs the numbers", "M48\nINCH,LZ\nT1C0.03\n%\nT1\nX12500Y12500\n",
         {"Pad 0 t1 0.03x0.03 h0.03 (12.5,12.5)"}},
        {"undefined tool: default pad and hole", "T5\nX010000Y0\n", {"Pad 0 t1 0.038x0.038 h0.018 (1,0)"}},
        {"tool numbers out of range stay in the table", "T99C0.05\nT-4\nX0Y0\nT99\nX010000Y0\n",
         {"Pad 0 t1 0.038x0.038 h0.018 (0,0)", "Pad 0 t1 0.05x0.05 h0.05 (1,0)"}},
        {"unknown letters end a line", "G05X010000Y0\nX020000Y0\n", {"Pad 0 t1 0.038x0.038 h0.018 (2,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "case.drl", c.text, kFileTypeExcellon), kExcellonAnswer) << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
    // The drill set-up: layer 0 is the drill master, the isolation record is there.
    ImportDocument doc(kEditorPcb);
    // One tool and one hole are enough, as only the header records are looked at here.
    doc.ReadBytes(ImportExcellon, "case.drl", "T1C0.03\nT1\nX0Y0\n", kFileTypeExcellon);
    EXPECT_TRUE(FindHeaderRecord(doc.head, kHeaderKeyDrillIsolation));
    EXPECT_EQ(Layers(doc.head), (Lines{"0 t0 AA00AA Pad Master"}));
}

TEST(ExcellonImport, ContentTestAndPrompts) {
    std::string drill = "M48\nINCH,LZ\nT1C0.035\nT2C0.040\n%\nT1\n";
    // The offset starts at 10000 so that each X has six digits with its leading zero: 010000 is 1
    // inch, and each step adds 0.01.
    for (int i = 0; i < 10; i++) drill += "X0" + std::to_string(10000 + i * 100) + "Y005000\n";
    drill += "T2\nX001000Y001000\nM30\n";
    {
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "board.drl", drill), kExcellonAnswer);
        // Ten holes of T1 and one of T2.
        EXPECT_EQ(Items(doc.head).size(), 11u);
    }
    // No "%" and no tool definition: the format prompt, only with a window.
    std::string bare = "T1\n";
    for (int i = 0; i < 18; i++) bare += "X0" + std::to_string(10000 + i * 100) + "Y005000\n";
    TheCamPromptFake() = {};
    {
        ImportDocument doc(kEditorPcb);
        // Without a window there is nobody to ask, so the file is refused rather than read with a
        // guessed format.
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "bare.drl", bare), 0u);
    }
    // Queued only now: the import above must not find an answer waiting.
    TheCamPromptFake().answers = {{1, [](CamPromptFields* f) { f->defaultsForAll = 1; }}};
    {
        ImportDocument doc(kEditorPcb, true);
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "bare.drl", bare), kExcellonAnswer);
        // Defaults for all: the undefined tool is not asked for.
        EXPECT_EQ(TheCamPromptFake().commands, (std::vector<uint32_t>{kCamExcellonFormat}));
        EXPECT_EQ(Items(doc.head).front(), "Pad 0 t1 0.038x0.038 h0.018 (1,0.5)");
    }
    // The tool prompt shows the line and sets diameter and pad.
    TheCamPromptFake() = {};
    // The previous import accepted the defaults for all tools, yet this one must ask again, so
    // that choice may not outlive the import it was made in.
    TheCamPromptFake().answers = {{1, [](CamPromptFields* f) { std::snprintf(f->diameterMils, 32, "25"); }}};
    {
        ImportDocument doc(kEditorPcb, true);
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "t.drl", "T7\nX0Y0\nX010000Y0\n", kFileTypeExcellon),
                  kExcellonAnswer);
        // Two holes but one question: the answer is kept for the tool. The 25 mils become both pad
        // and hole, 0.025 inch.
        EXPECT_EQ(TheCamPromptFake().shownTexts, (std::vector<std::string>{"T7"}));
        EXPECT_EQ(Items(doc.head), (Lines{"Pad 0 t1 0.025x0.025 h0.025 (0,0)", "Pad 0 t1 0.025x0.025 h0.025 (1,0)"}));
    }
    TheCamPromptFake() = {};
    {
        ImportDocument doc(kEditorPcb, true);
        doc.window->SubWindowMark = kFileDialogPreviewMark;
        // The undefined tool does not stop a preview: it is marked in the answer, as with Gerber
        // apertures.
        EXPECT_EQ(doc.ReadBytes(ImportExcellon, "t.drl", "T7\nX0Y0\n", kFileTypeExcellon),
                  kExcellonAnswer | kCamAnswerUndefined);
        EXPECT_TRUE(TheCamPromptFake().commands.empty());
    }
    // Too many "*" for a drill file.
    ImportDocument doc(kEditorPcb);
    // This Gerber text holds 18 "*": 2 of its own and 16 from the padding. No file type is passed,
    // so the content test has to turn it away.
    EXPECT_EQ(doc.ReadBytes(ImportExcellon, "g.drl", Padded("%ADD10C,0.01*%D10*")), 0u);
}

}  // namespace
