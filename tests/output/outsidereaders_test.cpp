// The PostScript and PDF files as other programs read them: qpdf checks
// every PDF's structure, pdfinfo reads it, and ghostscript, poppler and
// mupdf draw the test board at 300 dpi. Each drawing must match the
// program's own 300-dpi drawing of the board except along edges (fewer
// than 0.5 % of the pixels differ). Skipped, saying so, where a program is
// not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

#include "core/editwindow.h"
#include "core/fonttable.h"
#include "core/units.h"
#include "output/outputfile.h"
#include "output/postscript.h"
#include "platform/posix/messagebox_fake.h"
#include "render/strokefont.h"
#include "tests/filters/drawingcompare.h"
#include "tests/filters/image_support.h"
#include "tests/output/outputboard.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// The shell's "command -v" exits with 0 only when it finds the program, so nothing is started to
// find out.
bool Have(const char* program) { return imagetest::RunCommand(std::string("command -v ") + program, nullptr) == 0; }

class OutsideReaders : public testfiles::TempFolderTest<> {
protected:
    OutsideReaders() : TempFolderTest("outsidereaders") {}
    // The fonts sit in a table outside the window, so freeing the window is not enough. The slots
    // are released after the document that used them is gone.
    void TearDown() override {
        FreeDocumentWindow(window);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TempFolderTest::TearDown();
    }
    // Returns void because ASSERT_TRUE can only be used in such a function. It replaces window
    // without freeing the old one, which a test that loads repeatedly has to do itself.
    void Load(const std::string& text) {
        const std::string path = Path("board.pcb");
        testfiles::WriteWholeFile(path, text);
        window = LoadNativeDocument(path);
        ASSERT_TRUE(window);
        LoadUnitsTable(window);
    }
    // Also builds the stroke fonts for the board's text. WriteOwnPng builds none, so it has to
    // come after a call of this method.
    void WriteFile(const char* name, DrawingFileKind kind) {
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        ASSERT_EQ(WriteDrawingFile(window, Path(name).c_str(), kind), kExportWritten);
    }
    // The program's own drawing of the region 0, 0 to 4, 3 inches at 300 dpi.
    void WriteOwnPng(const char* name) {
        RenderView view;
        // 300 pixels to the inch: 4 x 300 = 1200 wide and 3 x 300 = 900 high. The outside programs
        // must be given the same resolution, or the pictures can't be compared pixel by pixel.
        view.width = 1200, view.height = 900, view.zoom = 300;
        RenderedImage image;
        ASSERT_EQ(RenderDocument(window, view, &image), 1);
        ASSERT_TRUE(WriteRenderedPng(Path(name), image));
    }
    // Gives a share from 0 to 1, so the limit of 0.005 allows fewer than 5400 of the 1200 x 900 =
    // 1080000 pixels to differ.
    double DifferentShare(const char* own, const char* other) {
        return drawingcompare::DifferentShare(drawingcompare::ReadRaster(Path(own)),
                                              drawingcompare::ReadRaster(Path(other)));
    }
    std::string Path(const char* name) { return (folder / name).string(); }

    EditingWindow* window = nullptr;
};

}  // namespace

TEST_F(OutsideReaders, ThePdfIsCheckedAndReadByQpdfAndPdfinfo) {
    if (!Have("qpdf") || !Have("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo (package qpdf, poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* flags;
    };
    // The first row is the plain case. The next four change only the first number of the print
    // flags, and the last changes only the third.
    const Case cases[] = {
        {"manual rectangle", "0,0,24,4"},     {"entire file", "3,0,24,4"},
        {"negative", "128,0,24,4"},          {"mirror", "64,0,24,4"},
        {"screen background", "16,0,24,4"}, {"screen colours", "0,0,0,4"},
    };
    for (const Case& c : cases) {
        Load(OutputTestBoard(c.flags, OutputBoardImages::kGreyAndColour));
        WriteFile("case.pdf", kDrawingPdf);
        std::string out;
        EXPECT_EQ(imagetest::RunCommand("qpdf --check '" + Path("case.pdf") + "'", &out), 0) << c.name << ": " << out;
        // Looks for the message as well as the exit code, so both have to agree that the structure
        // is in order.
        EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << c.name << ": " << out;
        EXPECT_EQ(imagetest::RunCommand("pdfinfo '" + Path("case.pdf") + "'", &out), 0) << c.name << ": " << out;
        // The spaces are pdfinfo's own column padding, and the line end keeps a count such as 10
        // from matching.
        EXPECT_NE(out.find("Pages:           1\n"), std::string::npos) << out;
        const std::string pdf = testfiles::ReadWholeFile(Path("case.pdf"));
        // G and RGB are the short colour space names of inline images, one for the grey picture
        // and one for the colour one. They are searched in the raw bytes, so the image headers
        // must stand uncompressed in the file.
        EXPECT_NE(pdf.find("/CS /G\n"), std::string::npos) << c.name;
        EXPECT_NE(pdf.find("/CS /RGB\n"), std::string::npos) << c.name;
        FreeDocumentWindow(window);
        // Set to null so that TearDown doesn't free the last case's window a second time.
        window = nullptr;
    }
}

TEST_F(OutsideReaders, GhostscriptPopplerAndMupdfDrawWhatTheProgramDraws) {
    if (!Have("gs") || !Have("compare")) GTEST_SKIP() << "ghostscript or ImageMagick is not installed";
    Load(OutputTestBoard("0,0,24,4", OutputBoardImages::kNone));
    WriteFile("board.ps", kDrawingPostScript);
    WriteFile("board.pdf", kDrawingPdf);
    // Drawn from the same loaded document as the two files, after WriteFile has built the fonts.
    WriteOwnPng("own.png");
    std::string out;
    // BATCH and NOPAUSE make ghostscript finish without waiting at a prompt. The paths are in
    // single quotes because the command goes through a shell.
    ASSERT_EQ(imagetest::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -sOutputFile='" +
                                        Path("gs-ps.png") + "' '" + Path("board.ps") + "'",
                                    &out),
              0)
        << out;
    ASSERT_EQ(imagetest::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -sOutputFile='" +
                                        Path("gs-pdf.png") + "' '" + Path("board.pdf") + "'",
                                    &out),
              0)
        << out;
    EXPECT_LT(DifferentShare("own.png", "gs-ps.png"), 0.005);
    EXPECT_LT(DifferentShare("own.png", "gs-pdf.png"), 0.005);
    if (Have("pdftoppm")) {
        // Smoothing is turned off, since its blended edge pixels would count as differences. With
        // singlefile the name gets .png but no page number, which gives the poppler.png read
        // below.
        ASSERT_EQ(imagetest::RunCommand("pdftoppm -aa no -aaVector no -r 300 -png -singlefile '" + Path("board.pdf") + "' '" +
                                            Path("poppler") + "'",
                                        &out),
                  0)
            << out;
        EXPECT_LT(DifferentShare("own.png", "poppler.png"), 0.005);
    }
    if (Have("mutool")) {
        // "-A 0" turns off mutool's smoothing for the same reason.
        ASSERT_EQ(imagetest::RunCommand("mutool draw -q -A 0 -r 300 -o '" + Path("mupdf.png") + "' '" + Path("board.pdf") + "'",
                                        &out),
                  0)
            << out;
        EXPECT_LT(DifferentShare("own.png", "mupdf.png"), 0.005);
    }
}
