// The File menu's output commands of the graphic views as a user meets
// them through the dispatcher: the output the Printer Output dialog chose
// reaches its writer with the proposed and forced file names, the printer
// outputs check the device first, a file that cannot be made is reported,
// Save Pixel Image renames and marks the document only after a whole write,
// and Gerber Out refuses companion windows in a box of two paragraphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/units.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "format/chains.h"
#include "graphic/commanddispatch.h"
#include "graphic/windowposts.h"
#include "output/posix/filecalls_fake.h"
#include "output/posix/printer_fake.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "render/strokefont.h"
#include "resources/commandcodes.rh"
#include "tests/filters/image_support.h"
#include "tests/output/outputboard.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// Runs output commands against real files in a temporary folder, while fakes stand in for dialogs,
// message boxes, printer and sound. A test writes a board as text, loads it with Open, sets the
// fakes' answers and sends a command code through DispatchGraphicCommand. It then compares the
// return value, the files on disk and what the fakes recorded. The fakes are shared by the whole
// program, so SetUp resets them, and loops over cases reset again whatever they count or compare.
// Windows opened on the way collect in one list, which TearDown frees.
class GraphicFileOutput : public testfiles::TempFolderTest<> {
protected:
    GraphicFileOutput() : TempFolderTest("filecommands") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        ResetMessageBoxFake();
        ResetFakePrinter();
        ResetFileCallsFake();
        ResetSoundFake();
        LoadSoundResources();
        RecordedWindowPosts().clear();
    }
    void TearDown() override {
        // Windows go first, then the fonts, then the base class's own clean-up. As Open puts a
        // window in the list at once, a test that stops at a failed ASSERT still has its windows
        // freed here.
        for (EditingWindow* w : windows) FreeDocumentWindow(w);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TempFolderTest::TearDown();
    }
    // Opening the same name twice overwrites the file but adds a second window. A failed load is
    // recorded as a test failure and returns null, so callers assert the result before using it.
    EditingWindow* Open(const std::string& text, const char* name = "board.pcb") {
        const std::string path = Path(name);
        testfiles::WriteWholeFile(path, text);
        EditingWindow* w = LoadNativeDocument(path);
        EXPECT_NE(w, nullptr) << text;
        if (!w) return w;
        windows.push_back(w);
        LoadUnitsTable(w);
        // The document is named by the file it was read from.
        Cell* record = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyFileName);
        // The tests expect proposed names such as board.bmp beside this path. A missing record
        // fails the expectation, because the && stops before the null cell is used.
        EXPECT_TRUE(record && ReplaceCellText(FirstTextCell(record), path.c_str()));
        return w;
    }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    std::vector<std::string> Sounds() { return TheSoundFake().played; }
    // Joins caption and text as "caption: text", so that one comparison of the list checks the
    // number of boxes, their order and their wording.
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const ShownMessageBox& box : TheMessageBoxFake().shown) captions.push_back(box.caption + ": " + box.text);
        return captions;
    }

    std::vector<EditingWindow*> windows;
};

std::string Board() { return OutputTestBoard("0,0,24,3", OutputBoardImages::kNone); }

// A 2 by 1 inch region at 300 dots per inch.
std::string ImageBoard() {
    std::string text = OutputTestBoard("0,0,24,1", OutputBoardImages::kNone);
    const size_t at = text.find("Scaling:1 Bounds:0,0;4,3");
    // The old text is exactly 24 characters long; the new one may differ in length, as replace
    // shifts the rest. If the board text no longer holds the old one, find returns npos and
    // replace throws, so a test cannot go on with the wrong region.
    text.replace(at, 24, "Scaling:300 Bounds:0,0;2,1");
    return text;
}

TEST_F(GraphicFileOutput, PrinterOutWritesTheChosenFileThroughItsWriter) {
    struct Case {
        const char* name;
        int code;                 // what the Printer Output dialog ends with
        uint16_t filter;          // the export filter chosen
        const char* typed;        // the name confirmed; "" the proposed one
        OutputFileUse use;
        const char* proposed;     // the name proposed, in the document's folder
        const char* written;      // the file that must appear
        std::string start;        // its first bytes
    };
    // The proposed name stays board.bmp whatever image filter is chosen. The image cases type an
    // extension that already fits their filter, while the PostScript and PDF cases show the
    // extension being forced: page.eps and page both end as page.ps, and page.ps becomes page.pdf.
    const Case cases[] = {
        {"bitmap, filter untouched", 1, 0, "", kAskPlotImage, "board.bmp", "board.bmp", "BM"},
        {"PNG filter", 1, kFileTypePng, "image.png", kAskPlotImage, "board.bmp", "image.png", "\x89PNG"},
        {"JPEG filter", 1, kFileTypeJpeg, "image.jpg", kAskPlotImage, "board.bmp", "image.jpg", "\xFF\xD8\xFF"},
        {"pixel text filter", 1, kFileTypePixelText, "image.zuv", kAskPlotImage, "board.bmp", "image.zuv",
         "Contents: Pixel array"},
        {"PostScript forces .ps", 3, 0, "page.eps", kAskPostScript, "board.ps", "page.ps", "%!PS-Adobe-3.0"},
        {"PostScript appends .ps", 3, 0, "page", kAskPostScript, "board.ps", "page.ps", "%!PS-Adobe-3.0"},
        {"PDF forces .pdf", 4, 0, "page.ps", kAskPdf, "board.pdf", "page.pdf", "%PDF-1.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake must start afresh for each case: exactly one question is expected below, and a
        // case with an empty typed name relies on no path being left over from the case before.
        ResetFileCallsFake();
        EditingWindow* w = Open(c.code == 1 ? ImageBoard() : Board());
        ASSERT_TRUE(w);
        FileCallsFake& fake = TheFileCallsFake();
        fake.printerOutputCode = c.code;
        fake.chosenType = c.filter;
        if (*c.typed) fake.chosenPath = Path(c.typed);
        EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), 1);
        ASSERT_EQ(fake.asked.size(), 1u);
        EXPECT_EQ(fake.asked[0].use, c.use);
        EXPECT_EQ(fake.asked[0].proposed, Path(c.proposed));
        const std::string bytes = testfiles::ReadWholeFile(Path(c.written));
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
        // The remembered name is that of the file written, not the one typed: for the PDF case
        // page.pdf, though page.ps was confirmed.
        EXPECT_EQ(fake.remembered, std::vector<std::string>{Path(c.written)});
        // Two cases write page.ps, so without this removal the second could pass on the file left
        // by the first.
        std::filesystem::remove(Path(c.written));
    }
    // The message after << is evaluated only when the expectation fails, that is when there is at
    // least one box, so index 0 exists then.
    EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << Captions()[0];
}

TEST_F(GraphicFileOutput, ExportedImagesHaveTheRegionsPixelsAndAreReadByOtherPrograms) {
    // 2 by 1 inch at 300 dots per inch: 601 by 301 pixels in every writer.
    EditingWindow* w = Open(ImageBoard());
    ASSERT_TRUE(w);
    FileCallsFake& fake = TheFileCallsFake();
    fake.printerOutputCode = 1;
    const struct {
        uint16_t filter;
        const char* name;
    } files[] = {{kFileTypeJpeg, "a.jpg"}, {kFileTypePng, "a.png"}, {0, "a.bmp"}};
    for (const auto& f : files) {
        fake.chosenType = f.filter;
        fake.chosenPath = Path(f.name);
        ASSERT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), 1) << f.name;
        std::string out;
        // Without the identify program the outside check is skipped, but the image has already
        // been written, so the header checks after the loop still have their a.jpg.
        if (imagetest::RunCommand("command -v identify", nullptr) != 0) continue;
        EXPECT_EQ(imagetest::RunCommand("identify -format '%w %h %x' " + Path(f.name), &out), 0) << f.name;
        // The eight characters are width, space, height, space. The size is 2 * 300 + 1 = 601 by 1
        // * 300 + 1 = 301. The density printed after them is left out of the comparison.
        EXPECT_EQ(out.substr(0, 8), "601 301 ") << f.name;
    }
    // The JPEG's own frame header and its density of 300 dots per inch.
    const std::string jpeg = testfiles::ReadWholeFile(Path("a.jpg"));
    // FF C0 marks a baseline JPEG frame header. From the marker on come two bytes of marker, two
    // of length and one of sample precision, so the height starts at offset 5 and the width at
    // offset 7.
    const size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // JPEG stores the high byte first: 301 is 1 * 256 + 45 and 601 is 2 * 256 + 89. The casts keep
    // a byte above 127 from turning negative where char is signed.
    EXPECT_EQ(uint8_t(jpeg[sof + 5]) << 8 | uint8_t(jpeg[sof + 6]), 301);
    EXPECT_EQ(uint8_t(jpeg[sof + 7]) << 8 | uint8_t(jpeg[sof + 8]), 601);
    // The identifier follows the start marker, the APP0 marker and the segment length, two bytes
    // each, hence offset 6. The explicit length 5 keeps the closing zero byte, which a plain
    // literal would lose. Two version bytes come next, then the density unit at 13 and the
    // horizontal density at 14.
    EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(jpeg[13], 1) << "dots per inch";
    EXPECT_EQ(uint8_t(jpeg[14]) << 8 | uint8_t(jpeg[15]), 300);
    if (imagetest::RunCommand("command -v jpeginfo", nullptr) == 0)
        EXPECT_EQ(imagetest::RunCommand("jpeginfo -c " + Path("a.jpg"), nullptr), 0);
}

TEST_F(GraphicFileOutput, PrinterOutEscapedOrCancelledWritesNothing) {
    EditingWindow* w = Open(Board());
    ASSERT_TRUE(w);
    FileCallsFake& fake = TheFileCallsFake();
    fake.printerOutputCode = 0;
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), 0) << "an escaped dialog";
    EXPECT_TRUE(fake.asked.empty());
    // The second half gets past the output dialog and stops at the file name. The question has
    // then been asked, so the proof is that no board.pdf, the proposed name, appears and no name
    // is remembered.
    fake.printerOutputCode = 4;
    fake.confirmFile = 0;
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), 0) << "a cancelled file dialog";
    EXPECT_FALSE(std::filesystem::exists(Path("board.pdf")));
    EXPECT_TRUE(fake.remembered.empty());
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(GraphicFileOutput, AFileThatCannotBeMadeIsReportedAndTheOldFileKept) {
    EditingWindow* w = Open(Board());
    ASSERT_TRUE(w);
    FileCallsFake& fake = TheFileCallsFake();
    fake.printerOutputCode = 3;
    // The folder "missing" is not created, so opening the output file fails.
    fake.chosenPath = Path("missing/page.ps");
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), 0);
    EXPECT_EQ(Captions(), std::vector<std::string>{"File Error: Unable to open specified output file."});
    EXPECT_EQ(Sounds(), std::vector<std::string>{SoundResourceName(kSoundOhOh)});
    // An empty region writes nothing and says so; the old file stays.
    ResetMessageBoxFake();
    // The board text is built twice, once to be changed and once to find the position, which holds
    // because equal arguments give equal text. The 14 characters replaced are the whole bounds
    // entry, and 1,1;1,1 leaves no width or height. A name of its own keeps board.pcb untouched.
    EditingWindow* empty = Open(OutputTestBoard("0,0,24,3", OutputBoardImages::kNone).replace(
                                    OutputTestBoard("0,0,24,3", OutputBoardImages::kNone).find("Bounds:0,0;4,3"),
                                    14, "Bounds:1,1;1,1"),
                                "empty.pcb");
    ASSERT_TRUE(empty);
    // The known contents show whether the target was touched: a writer that emptied the file
    // before looking at the region would fail the comparison below.
    testfiles::WriteWholeFile(Path("old.pdf"), "old");
    fake.printerOutputCode = 4;
    fake.chosenPath = Path("old.pdf");
    EXPECT_EQ(DispatchGraphicCommand(empty, CMD_FILE_PRINT, 0), 0);
    EXPECT_EQ(testfiles::ReadWholeFile(Path("old.pdf")), "old");
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Error");
}

TEST_F(GraphicFileOutput, PrinterOutputsNeedAPrinterThatTakesLargeBitmaps) {
    struct Case {
        const char* name;
        int code;
        bool device;
        uint32_t rasterCaps;
        int acquired;            // the printer set-up's answer when none is held
        int result;
        const char* message;     // "" none
        size_t rawJobs, pageJobs;
    };
    // The conditions are added one at a time: a device, then the DIB-to-device capability, then
    // bitmaps above 64Kb. Code 128 ends in a page job and code 2 in a raw job, and a refusal
    // leaves both counts at zero.
    const Case cases[] = {
        {"no printer chosen", 128, false, 0, 0, 0, "Unable to acquire handle to DC for printer.", 0, 0},
        {"PostScript without a printer", 2, false, 0, 0, 0, "Unable to acquire handle to DC for printer.", 0, 0},
        {"no bitmaps", 128, true, 0, 1, 0,
         "The specified print configuration does not\ncontain support for DIB output commands.\n\nQuorvanta "
         "cannot continue printing in this mode.",
         0, 0},
        {"small bitmaps only", 128, true, kRasterCapsDibToDevice, 1, 0,
         "The specified print configuration does not\ncontain support for DIB's greater than 64Kb.\n\nQuorvanta "
         "cannot continue printing in this mode.",
         0, 0},
        {"bitmap print", 128, true, kRasterCapsDibToDevice | kRasterCapsBitmap64, 1, 1, "", 0, 1},
        {"PostScript stream", 2, true, kRasterCapsDibToDevice | kRasterCapsBitmap64, 1, 1, "", 1, 0},
    };
    EditingWindow* w = Open(Board());
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also takes away the device of the case before; a case without one leaves the fake in
        // this state, so that the printer set-up is offered once.
        ResetFakePrinter();
        ResetMessageBoxFake();
        ResetFileCallsFake();
        ResetSoundFake();
        if (c.device) {
            SetFakePrinterPage(8.5, 11, 100, 0.25);
            FakePrinter.caps.RasterCaps = c.rasterCaps;
            FakePrinter.deviceMode.assign(64, 0);
            // Twelve characters are copied without a terminator; the zeros assigned just before
            // supply it.
            std::memcpy(FakePrinter.deviceMode.data(), "Fake Printer", 12);
        }
        TheFileCallsFake().printerOutputCode = c.code;
        TheFileCallsFake().printerAcquired = c.acquired;
        EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_PRINT, 0), c.result);
        EXPECT_EQ(TheFileCallsFake().printerChoices, c.device ? 0 : 1) << "the set-up is offered when none is held";
        if (*c.message) {
            EXPECT_EQ(Captions(), std::vector<std::string>{std::string("Printer Driver Error: ") + c.message});
            EXPECT_EQ(Sounds(), std::vector<std::string>{SoundResourceName(kSoundOhOh)});
        } else {
            EXPECT_TRUE(TheMessageBoxFake().shown.empty());
        }
        EXPECT_EQ(FakePrinter.jobs.size(), c.rawJobs);
        EXPECT_EQ(FakePrinter.pageJobs.size(), c.pageJobs);
    }
}

// A document with two images, the second named without a folder.
std::string TwoImages() {
    return OutputTestBoard("0,0,24,3", OutputBoardImages::kGreyAndColour);
}

// Counts from 0 along the document's ring of members and gives null when there are too few. The
// tag is tested first, so n drops only at pixel arrays: with n = 1 the first array lowers it to 0
// and the second is returned.
Cell* NthPixelArray(Cell* document, int n) {
    for (Cell* m = NextMember(document); m != document; m = NextMember(m))
        if (m->tag == kItemPixelArray && n-- == 0) return m;
    return nullptr;
}

std::string PixelArrayName(Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    char text[256] = "";
    CopyCellText(text, sizeof text, cells.name);
    return text;
}

// The steps build on each other in one document: each starts with the name, the path and the
// fake's answers that the step before left.
TEST_F(GraphicFileOutput, SavePixelImageRenamesAndMarksOnlyAfterAWholeWrite) {
    EditingWindow* w = Open(TwoImages());
    ASSERT_TRUE(w);
    Cell* document = w->ActiveDataFile;
    Cell* colour = NthPixelArray(document, 1);
    ASSERT_TRUE(colour);
    FileCallsFake& fake = TheFileCallsFake();
    fake.chosenImage = colour;

    // The write fails: the name and the modified mark stay as they were.
    fake.chosenPath = Path("missing/colour2.png");
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_SAVE_PIXEL_IMAGE, 0), 0);
    EXPECT_EQ(fake.imageChoices, 1) << "two images: the user chooses";
    ASSERT_EQ(fake.asked.size(), 1u);
    EXPECT_EQ(fake.asked[0].use, kAskPixelImage);
    EXPECT_EQ(fake.asked[0].proposed, Path("colour.png")) << "a bare name lies in the document's folder";
    EXPECT_EQ(fake.asked[0].saveTypeCode, 0x70000u | kFileTypePng);
    EXPECT_EQ(PixelArrayName(colour), "colour.png");
    EXPECT_EQ(document->subType & kDocModified, 0);

    // Written in the document's folder: the image takes the bare new name.
    fake.chosenPath = Path("colour2.png");
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_SAVE_PIXEL_IMAGE, 0), 1);
    EXPECT_EQ(testfiles::ReadWholeFile(Path("colour2.png")).substr(0, 4), "\x89PNG");
    EXPECT_EQ(PixelArrayName(colour), "colour2.png");
    // Nothing clears the mark afterwards, so the later steps can judge by the name and the file
    // alone.
    EXPECT_NE(document->subType & kDocModified, 0);

    // Elsewhere, without the rename box: written, the name kept.
    std::filesystem::create_directory(Path("sub"));
    // The folder must exist by now, as the first step showed that a write into a missing one
    // fails.
    fake.chosenPath = Path("sub/other.bmp");
    fake.chosenType = kFileTypeBmp;
    fake.rename = 0;
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_SAVE_PIXEL_IMAGE, 0), 1);
    EXPECT_EQ(testfiles::ReadWholeFile(Path("sub/other.bmp")).substr(0, 2), "BM");
    EXPECT_EQ(PixelArrayName(colour), "colour2.png");
    // With the box, the whole path.
    fake.rename = 1;
    // The path and type are those of the step before, so the same file is written again and only
    // the rename answer differs. The folder is not the document's, so a bare name would not lead
    // to the file.
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_SAVE_PIXEL_IMAGE, 0), 1);
    EXPECT_EQ(PixelArrayName(colour), Path("sub/other.bmp"));

    // "Select Image" escaped: nothing asked, handled.
    fake.chosenImage = nullptr;
    // The earlier saves left their questions in this list; it must be empty for the check that no
    // further one is asked.
    fake.asked.clear();
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_SAVE_PIXEL_IMAGE, 0), 1);
    EXPECT_TRUE(fake.asked.empty());
}

TEST_F(GraphicFileOutput, CommandsWithoutADocumentBeep) {
    EditingWindow* w = Open(Board());
    ASSERT_TRUE(w);
    Cell* document = w->ActiveDataFile;
    struct Case {
        const char* name;
        uint32_t code;
        bool withDocument;
        int result;
        bool beep;
    };
    // The result and the beep are independent: BOM Out gives 0 without a sound, while the net scan
    // report gives 1 in silence even with no document.
    const Case cases[] = {
        {"Printer Out", CMD_FILE_PRINT, false, 0, true},
        {"Save Pixel Image", CMD_FILE_SAVE_PIXEL_IMAGE, false, 0, true},
        {"Gerber Out", CMD_FILE_GERBER_OUT, false, 0, true},
        {"a report without a document", CMD_REPORT_NET_SCAN, false, 1, false},
        {"BOM Out opens its dialog", CMD_FILE_BOM_OUT, true, 0, false},
        {"no image: nothing to save", CMD_FILE_SAVE_PIXEL_IMAGE, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundFake();
        w->ActiveDataFile = c.withDocument ? document : nullptr;
        EXPECT_EQ(DispatchGraphicCommand(w, c.code, 0), c.result);
        EXPECT_EQ(Sounds(), c.beep ? std::vector<std::string>{SoundResourceName(kSoundBeep)} : std::vector<std::string>{});
    }
    // The document is attached again for the Exit command below and for TearDown, which frees the
    // window.
    w->ActiveDataFile = document;
    const std::vector<std::string>& opened = TheCommandDialogFake().opened;
    EXPECT_NE(std::find(opened.begin(), opened.end(), "BomOut 17986"), opened.end());
    // Printer Out without a document stops before its dialog, not after it.
    EXPECT_EQ(TheFileCallsFake().printerDialogs, 0);
    EXPECT_TRUE(TheFileCallsFake().asked.empty());
    // Exit goes to the frame.
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_EXIT, 0), 1);
    // SetUp emptied this list, so a single entry also shows that none of the commands in the table
    // posted anything.
    ASSERT_EQ(RecordedWindowPosts().size(), 1u);
    EXPECT_EQ(RecordedWindowPosts()[0].kind, WindowPost::kFrameCommand);
    EXPECT_EQ(RecordedWindowPosts()[0].code, uint32_t(CMD_FILE_EXIT));
}

TEST_F(GraphicFileOutput, GerberOutRefusesCompanionWindows) {
    EditingWindow* w = Open(Board());
    ASSERT_TRUE(w);
    const std::string slave = "This function cannot be run from a \"slave\" window.";
    const std::string active = "This function cannot be run with an active \"slave\" window.";
    // The value is no real window; the test needs just a handle that is not null, and sets it back
    // to null afterwards. Clearing it before LogWindow is set makes the second refusal depend on
    // LogWindow alone.
    w->LinkedWindow = reinterpret_cast<WindowHandle>(1);
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_GERBER_OUT, 0), 0);
    w->LinkedWindow = nullptr;
    w->LogWindow = reinterpret_cast<WindowHandle>(2);
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_GERBER_OUT, 0), 0);
    w->LogWindow = nullptr;
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text.substr(0, slave.size()), slave);
    EXPECT_EQ(TheMessageBoxFake().shown[1].text.substr(0, active.size()), active);
    EXPECT_EQ(TheMessageBoxFake().shown[1].caption, "Quorvanta Gerber Error");
    // Two paragraphs each, which the system's box wraps: no line end inside a sentence.
    for (const ShownMessageBox& box : TheMessageBoxFake().shown) {
        // The three checks together allow one blank line and no other line end: the pair must
        // exist, nothing may follow it, and the first line end must be the pair's own. For
        // "A.\n\nB." the pair is at 2 and the search goes on from 4.
        const size_t paragraph = box.text.find("\n\n");
        ASSERT_NE(paragraph, std::string::npos) << box.text;
        EXPECT_EQ(box.text.find('\n', paragraph + 2), std::string::npos) << box.text;
        EXPECT_EQ(box.text.find('\n'), paragraph) << box.text;
    }
    EXPECT_EQ(Sounds(), (std::vector<std::string>{SoundResourceName(kSoundBeop), SoundResourceName(kSoundBeop)}));
    EXPECT_EQ(TheFileCallsFake().gerberDialogs, 0);
    // Escaped or confirmed, the command is handled.
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_GERBER_OUT, 0), 1);
    TheFileCallsFake().gerberAnswer = 1;
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_FILE_GERBER_OUT, 0), 1);
    // Both calls without a companion window opened the dialog and both refusals did not, which
    // makes two. Unlike Printer Out, an escaped dialog gives 1 here.
    EXPECT_EQ(TheFileCallsFake().gerberDialogs, 2);
}

}  // namespace
