// The PostScript and PDF writers on whole documents: the page's frame and
// size, the region modes, the millimetre board that comes out at its true
// size, titles that cannot break out of their strings, the PDF's objects
// and exact cross-reference offsets, its inline images, and failures that
// are not reported as success. The files are also read by ghostscript,
// qpdf, poppler and mupdf (skipped where they are not installed): they must
// accept every file and draw the same page as the program's own screen
// drawing of the board.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <regex>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/units.h"
#include "output/outputfile.h"
#include "output/pdf.h"
#include "output/postscript.h"
#include "output/posix/printer_fake.h"
#include "output/rasterprint.h"
#include "platform/posix/messagebox_fake.h"
#include "render/pictures.h"
#include "render/strokefont.h"
#include "tests/filters/image_support.h"
#include "tests/output/outputboard.h"
#include "tests/render/image_compare.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace pagewriters_test {

std::string Board(const std::string& flags, double unit = 1, const char* units = kInchUnits) {
    return OutputTestBoard(flags, OutputBoardImages::kNone, unit, units);
}

class PageWriters : public testfiles::TempFolderTest<> {
protected:
    PageWriters() : TempFolderTest("pagewriters") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        ResetMessageBoxFake();
        ResetFakePrinter();
    }
    void TearDown() override {
        for (EditingWindow* w : windows) FreeDocumentWindow(w);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TempFolderTest::TearDown();
    }
    // The document read from the native text, in a window.
    EditingWindow* Open(const std::string& text, const char* name = "board.pcb") {
        const std::string path = (folder / name).string();
        testfiles::WriteWholeFile(path, text);
        EditingWindow* w = LoadNativeDocument(path);
        EXPECT_NE(w, nullptr) << text;
        if (!w) return w;
        windows.push_back(w);
        LoadUnitsTable(w);   // as the window showing the document does
        return w;
    }
    // Writes the window's document; the file's bytes.
    std::string Write(EditingWindow* w, DrawingFileKind kind, const char* name, int expect = kExportWritten) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(WriteDrawingFile(w, path.c_str(), kind), expect);
        return testfiles::ReadWholeFile(path);
    }
    std::string Path(const char* name) { return (folder / name).string(); }

    std::vector<EditingWindow*> windows;
};

// Whether a program is installed; a test that needs it is skipped without.
bool Have(const char* program) {
    return imagetest::RunCommand(std::string("command -v ") + program, nullptr) == 0;
}

// Ghostscript's drawing of a page file at the dots per inch, as PNG; the
// tool's messages when it fails.
std::string Ghostscript(const std::string& page, const std::string& png, int dpi) {
    std::string out;
    if (imagetest::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r" + std::to_string(dpi) +
                                  " -sOutputFile='" + png + "' '" + page + "'",
                              &out) != 0)
        return out.empty() ? "gs failed" : out;
    return "";
}

// How many pixels of two images differ by more than a fifth of the range,
// over the part they share from the lower left corner, or by nearly half
// of it after both are shrunk by the factor (their pixels averaged); -1
// when ImageMagick cannot compare them.
long DifferingPixels(const std::string& a, const std::string& b, const std::string& folder, int shrink = 1) {
    std::string out;
    if (imagetest::RunCommand("identify -format '%w %h\\n' '" + a + "' '" + b + "'", &out) != 0) return -1;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    if (std::sscanf(out.c_str(), "%d %d %d %d", &wa, &ha, &wb, &hb) != 4) return -1;
    const std::string size = std::to_string(std::min(wa, wb)) + "x" + std::to_string(std::min(ha, hb)) + "+0+0";
    const std::string ca = folder + "/a.png", cb = folder + "/b.png";
    const std::string resize = shrink > 1 ? " -filter box -resize " + std::to_string(100 / shrink) + "%" : "";
    for (auto [from, to] : {std::pair{a, ca}, std::pair{b, cb}})
        if (imagetest::RunCommand("convert '" + from + "' -gravity SouthWest -crop " + size + " +repage" + resize +
                                      " '" + to + "'",
                                  &out) != 0)
            return -1;
    imagetest::RunCommand("compare -metric AE -fuzz " + std::string(shrink > 1 ? "45%" : "20%") + " '" + ca + "' '" +
                              cb + "' null:",
                          &out);
    return std::atol(out.c_str());
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const size_t a = text.find(from);
    if (a == std::string::npos) return "<missing " + from + ">";
    const size_t b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}


TEST_F(PageWriters, PostScriptPageIsTheRegionAtItsScale) {
    // Manual rectangle 4 by 3 inches at Scaling 1: 288 by 216 points.
    const std::string ps = Write(Open(Board("0,0,24,3")), kDrawingPostScript, "board.ps");
    EXPECT_EQ(ps.substr(0, 15), "%!PS-Adobe-3.0\n");
    EXPECT_NE(ps.find("\n0 0 288 216 rectclip\n<< /PageSize [288 216] >> setpagedevice\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("\n/J {setlinecap} B\n\n% ----- DATA FILE.\n\n1 j 1 J\n"), std::string::npos);
    // The track on Top in red, the circle on Bottom in blue as four quarter
    // curves, the fill closed and filled.
    EXPECT_NE(ps.find("\n1 0 0 RG \n0 w 216 144 m 273.6 144 l 273.6 201.6 l 216 201.6 l closepath fill\n"
                      "3.6 w 216 36 m 36 36 l S\n"),
              std::string::npos)
        << ps;
    EXPECT_NE(ps.find("\n0 0 1 RG \n2.88 w 180 144 m 180 163.88 163.88 180 144 180 c "), std::string::npos);
    // The pad on the lowest layer, then its hole in white.
    EXPECT_NE(ps.find("\n14.4 w 71.99 144 m 72.01 144 l S\n1 1 1 RG 5.76 w 72 144 m 72 144 l S\n"),
              std::string::npos);
    const std::string closing = "\n\n% ----- CLOSING COMMANDS.\n\nshowpage\n%%EOF\n\x04";
    EXPECT_EQ(ps.substr(ps.size() - closing.size()), closing);
    EXPECT_EQ(ps.find('\r'), std::string::npos) << "no carriage returns";
}

TEST_F(PageWriters, AMillimetreBoardComesOutAsItsInchTwin) {
    // The same board drawn in millimetres, whose units table gives the inch
    // its factor of 1/25.4: the page keeps its size in both writers.
    EditingWindow* inch = Open(Board("0,0,24,3"), "inch.pcb");
    EditingWindow* mm = Open(Board("0,0,24,3", 25.4, kMillimetreUnits), "mm.pcb");
    ASSERT_TRUE(inch && mm);
    const std::string psInch = Write(inch, kDrawingPostScript, "inch.ps"), psMm = Write(mm, kDrawingPostScript, "mm.ps");
    EXPECT_EQ(Between(psMm, "/PageSize [", "]"), "288 216");
    EXPECT_EQ(Between(psInch, "/PageSize [", "]"), "288 216");
    for (const std::string* ps : {&psInch, &psMm})
        EXPECT_NE(ps->find("\n3.6 w 216 36 m 36 36 l S\n"), std::string::npos) << "the track, at its place";
    const std::string pdfMm = Write(mm, kDrawingPdf, "mm.pdf");
    EXPECT_EQ(Between(pdfMm, "/MediaBox [", "]"), "0 0 288 216");
}

// Square pads, whose stroke is their side long and as wide, drawn in a
// millimetre board print as in its inch twin: ghostscript draws the two
// pages of each writer alike.
TEST_F(PageWriters, AMillimetreBoardsSquarePadsPrintAsTheInchTwins) {
    if (!Have("gs") || !Have("compare")) GTEST_SKIP() << "ghostscript or ImageMagick is not installed";
    auto withPads = [](double unit, const char* units) {
        std::string text = Board("0,0,24,3", unit, units);
        char pads[400];
        std::snprintf(pads, sizeof pads,
                      "Pad:: Layer:\"Top\" Type:S2 Center:%g,%g Size:%g\r\n"
                      "Pad:: Layer:\"Silk\" Type:T2 Center:%g,%g Size:%g Hole:%g\r\n",
                      2.5 * unit, 1.5 * unit, 0.15 * unit, 1.5 * unit, 1.2 * unit, 0.1 * unit, 0.04 * unit);
        text.insert(text.find("\r\nEND OF FILE"), pads);
        return text;
    };
    EditingWindow* inch = Open(withPads(1, kInchUnits), "inch.pcb");
    EditingWindow* mm = Open(withPads(25.4, kMillimetreUnits), "mm.pcb");
    ASSERT_TRUE(inch && mm);
    for (auto [kind, ext] : {std::pair{kDrawingPostScript, ".ps"}, std::pair{kDrawingPdf, ".pdf"}}) {
        for (auto [w, name] : {std::pair{inch, "inch"}, std::pair{mm, "mm"}}) {
            Write(w, kind, (name + std::string(ext)).c_str());
            ASSERT_EQ(Ghostscript(Path((name + std::string(ext)).c_str()), Path((name + std::string(ext) + ".png").c_str()), 300), "");
        }
        const std::string inchPng = Path((std::string("inch") + ext + ".png").c_str());
        const std::string mmPng = Path((std::string("mm") + ext + ".png").c_str());
        EXPECT_EQ(DifferingPixels(inchPng, mmPng, folder.string()), 0) << ext;
        // The square pads are there: the through-hole one black beside its
        // hole, the surface one red.
        std::string out;
        imagetest::RunCommand("convert '" + mmPng + "' -format '%[fx:int(255*p{462,540}.r)],%[fx:int(255*p{462,540}.b)] "
                              "%[fx:int(255*p{750,450}.r)],%[fx:int(255*p{750,450}.b)]' info:", &out);
        EXPECT_EQ(out, "0,0 255,0") << ext;
    }
}

// A board converted from outside, every layer printed: ghostscript's
// drawing of its PDF is the preview of that PDF, pads in their layer's
// colour with their holes, the corner pads whole on the page.
TEST_F(PageWriters, ThePdfOfARealBoardIsItsPreview) {
    const std::string source = "/usr/share/kicad/demos/pic_programmer/pic_programmer.kicad_pcb";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is missing (package kicad-demos)";
    if (!Have("python3") || !Have("gs") || !Have("compare")) GTEST_SKIP() << "python3, gs or ImageMagick is missing";
    const std::string script = TestData("/../nets/kicad_to_native.py");
    ASSERT_EQ(imagetest::RunCommand("python3 '" + script + "' '" + source + "' '" + Path("converted.txt") + "'", nullptr), 0);
    std::string text = testfiles::ReadWholeFile(Path("converted.txt"));
    // Every layer printed, the silk in black, the copper in red and blue;
    // the whole file at twice its size, a PDF in 24-bit colour.
    const std::pair<const char*, const char*> layers[] = {{"Print:-000000 Name:Silk", "Print:+FFFFFF Name:Silk"},
                                                          {"Print:-000000 Name:F.Cu", "Print:+00FFFF Name:F.Cu"},
                                                          {"Print:-000000 Name:B.Cu", "Print:+FFFF00 Name:B.Cu"}};
    for (auto [from, to] : layers) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, std::strlen(from), to);
    }
    text.insert(text.find("Layer::"), "Print:: Flags:3,0,24,4 Scaling:2 Bounds:0,0;0,0\r\n");
    EditingWindow* w = Open(text, "converted.pcb");
    ASSERT_TRUE(w);
    Write(w, kDrawingPdf, "board.pdf");
    ASSERT_EQ(Ghostscript(Path("board.pdf"), Path("pdf.png"), 72), "");
    // The preview at the same 144 pixels an inch: a box one pixel larger
    // than the image each way fits it unshrunk.
    double minX, minY, maxX, maxY;
    ListExtents(w->ActiveDataFile, &minX, &minY, &maxX, &maxY);
    const int32_t columns = int32_t(144 * (maxX - minX)) + 1, rows = int32_t(144 * (maxY - minY)) + 1;
    const std::vector<uint8_t> dib = RenderDrawingToDib(w, columns + 1, rows + 1, 0x04180003, 0, 0, 0, 0, 2, 0xFFFFFF, -1);
    ASSERT_GT(dib.size(), size_t(1064));
    const int32_t width = int32_t(dib[4] | dib[5] << 8 | dib[6] << 16), height = int32_t(dib[8] | dib[9] << 8 | dib[10] << 16);
    ASSERT_EQ(dib.size(), size_t(1064) + size_t(width) * size_t(height) * 4);
    std::ofstream ppm(Path("preview.ppm"), std::ios::binary);
    ppm << "P6\n" << width << " " << height << "\n255\n";
    for (int32_t y = height - 1; y >= 0; y--)
        for (int32_t x = 0; x < width; x++) {
            const uint8_t* p = dib.data() + 1064 + (size_t(y) * size_t(width) + size_t(x)) * 4;
            ppm.put(char(p[2])).put(char(p[1])).put(char(p[0]));
        }
    ppm.close();
    std::string out;
    ASSERT_EQ(imagetest::RunCommand("identify -format '%w %h' '" + Path("pdf.png") + "'", &out), 0);
    int pageWidth = 0, pageHeight = 0;
    std::sscanf(out.c_str(), "%d %d", &pageWidth, &pageHeight);
    EXPECT_LE(std::abs(pageWidth - width), 1) << "the page is the preview's width";
    EXPECT_LE(std::abs(pageHeight - height), 1) << "and its height";
    // Ghostscript samples pixels half a pixel from where the rasteriser
    // does, so edges differ by a pixel: compared at a quarter of the size,
    // where a pad in another colour still shows and an edge does not.
    const long differ = DifferingPixels(Path("preview.ppm"), Path("pdf.png"), folder.string(), 4);
    EXPECT_GE(differ, 0);
    EXPECT_LT(double(differ) / (double(width) * height / 16), 0.015) << differ << " of " << width << " x " << height
                                                                       << " at a quarter";
}

TEST_F(PageWriters, RegionModes) {
    struct Case {
        const char* name;
        std::string flags;
        const char* pageSize;
    };
    const Case cases[] = {
        {"manual rectangle", "0,0,24,3", "288 216"},
        // The extents of the items: x from the fill's and track's ends, y
        // from the track to the fill's top.
        {"entire file", "3,0,24,3", ""},
        // Without a block the visible area: the window's 400 by 300 pixels at
        // 100 pixels per inch.
        {"block rectangle without a block", "1,0,24,3", "288 216"},
        {"visible area", "2,0,24,3", "288 216"},
    };
    for (const Case& c : cases) {
        EditingWindow* w = Open(Board(c.flags));
        ASSERT_TRUE(w);
        w->WindowRect = {0, 0, 400, 300};
        w->Zoom = 100;
        w->ViewOrigin = {0, 0};
        const std::string ps = Write(w, kDrawingPostScript, "region.ps");
        if (*c.pageSize) {
            EXPECT_EQ(Between(ps, "/PageSize [", "]"), c.pageSize) << c.name;
        }
        EXPECT_NE(ps.find("%%EOF"), std::string::npos) << c.name;
    }
}

TEST_F(PageWriters, AnEmptyRegionWritesNothingAndSaysSo) {
    // A manual rectangle of no width; the old file stays as it was.
    std::string text = Board("0,0,24,4");
    text.replace(text.find("Bounds:0,0;4,3"), 14, "Bounds:1,1;1,3");
    EditingWindow* w = Open(text);
    testfiles::WriteWholeFile(Path("old.pdf"), "old");
    for (DrawingFileKind kind : {kDrawingPdf, kDrawingPostScript}) {
        ResetMessageBoxFake();
        EXPECT_EQ(Write(w, kind, "old.pdf", kExportEmptyRegion), "old");
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        EXPECT_EQ(TheMessageBoxFake().shown[0].text, kOutputEmptyText);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary file is left";
}

TEST_F(PageWriters, TitlesAndAuthorsAreEscapedAndControlCharactersDropped) {
    EditingWindow* w = Open(Board("0,0,24,4"));
    ASSERT_TRUE(w);
    // A control character in the name, as no file system would give it.
    StoreCellText(NextMember(w->ActiveDataFile), "C:\\boards\\a (b)\x07\n.pcb");
    const std::string author = PdfAuthorText;
    PdfAuthorText = "Ann \\ (Bee)\r";
    const std::string pdf = Write(w, kDrawingPdf, "title.pdf");
    PdfAuthorText = author;
    EXPECT_NE(pdf.find("\n /Title (a \\(b\\).pcb)\n /Author (Ann \\\\ \\(Bee\\))\n"), std::string::npos)
        << pdf.substr(0, 300);
    const std::string ps = Write(w, kDrawingPostScript, "title.ps");
    EXPECT_NE(ps.find("\n%%Title: C:\\boards\\a (b).pcb\n%%Creator"), std::string::npos) << ps.substr(0, 300);
    if (Have("qpdf")) {
        std::string out;
        EXPECT_EQ(imagetest::RunCommand("qpdf --check '" + Path("title.pdf") + "'", &out), 0) << out;
    }
}

TEST_F(PageWriters, PdfObjectsSitAtTheirCrossReferenceOffsets) {
    // 8.5 by 11 inches at Scaling 1: the letter page.
    std::string text = Board("0,0,24,4");
    text.replace(text.find("Bounds:0,0;4,3"), 14, "Bounds:0,0;8.5,11");
    const std::string pdf = Write(Open(text), kDrawingPdf, "letter.pdf");
    EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.3\n");
    EXPECT_EQ(Between(pdf, "/MediaBox [", "]"), "0 0 612 792");
    const size_t xref = pdf.rfind("\nxref\n") + 1;
    EXPECT_EQ(Between(pdf, "startxref ", " \n"), std::to_string(xref));
    const std::string table = pdf.substr(xref);
    ASSERT_EQ(table.substr(0, 9), "xref\n0 9\n");
    EXPECT_EQ(table.substr(9, 20), "0000000000 65535 f \n");
    for (int object = 1; object <= 8; object++) {
        const std::string entry = table.substr(size_t(9 + 20 * object), 20);
        ASSERT_EQ(entry.size(), 20u);
        EXPECT_EQ(entry.substr(10), " 00000 n \n") << object;
        const size_t offset = std::stoul(entry.substr(0, 10));
        EXPECT_EQ(pdf.substr(offset, std::to_string(object).size() + 6), std::to_string(object) + " 0 obj")
            << "object " << object;
    }
    EXPECT_EQ(pdf.find("1 0 obj"), 9u);
    // Object 7 holds the stream's length, digits and a blank.
    const size_t start = pdf.find("stream\n") + 7, end = pdf.find("endstream\n");
    EXPECT_EQ(Between(pdf, "7 0 obj\n", "\nendobj"), std::to_string(end - start) + " ");
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
}

TEST_F(PageWriters, PdfBackgroundNegativeAndScreenColours) {
    struct Case {
        const char* name;
        std::string flags;
        const char* background;   // the Display record's colour
        bool painted;             // the page starts with a filled rectangle
        const char* track;        // how the red track's colour is written
    };
    const Case cases[] = {
        {"white paper", "0,0,24,4", "000000", false, "1 0 0 RG "},
        {"the screen background, black", "16,0,24,4", "000000", true, "1 0 0 RG "},
        {"negative: every colour complemented, white not painted", "128,0,24,4", "000000", false, "0 1 1 RG "},
        {"colour depth 0: the screen colours", "0,0,0,4", "000000", false, "1 0 0 RG "},
    };
    for (const Case& c : cases) {
        std::string text = Board(c.flags);
        text.replace(text.find("BackgroundColor:FFFFFF"), 22, std::string("BackgroundColor:") + c.background);
        const std::string pdf = Write(Open(text), kDrawingPdf, "colours.pdf");
        const std::string stream = Between(pdf, "stream\n1 j 1 J\n", "endstream");
        EXPECT_EQ(stream.rfind("0 0 0 rg 0 0 m 288 0 l 288 216 l 0 216 l h f\n", 0) == 0, c.painted)
            << c.name << ": " << stream.substr(0, 80);
        EXPECT_NE(stream.find(std::string(c.track) + "\n0 w "), std::string::npos) << c.name << ": " << stream;
    }
}

TEST_F(PageWriters, PdfImagesCoverTheirPixels) {
    // An 8-bit image of 4 by 2 pixels of 1/10 inch whose lower-left pixel's
    // centre is at (1.05, 1.05): it covers 1 to 1.4 by 1 to 1.2 inches.
    EditingWindow* w = Open(Board("0,0,24,4"));
    ASSERT_TRUE(w);
    const std::string ramp = Write(w, kDrawingPdf, "noimage.pdf");
    EXPECT_EQ(ramp.find("BI\n"), std::string::npos);
    Cell* head = w->ActiveDataFile;
    PixelBuffer* image = NewPixelBuffer(4, 2, 1, 8);
    ASSERT_TRUE(image);
    for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i * 0x010101);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 4; c++) image->rowTable[r][c] = uint8_t(r * 16 + c);
    image->resolution = 0.1;
    Cell* item = PlacePixelImage(w, head, image, "ramp.png", 2);
    ASSERT_TRUE(item);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    ASSERT_TRUE(cells.x && cells.y);
    cells.x->a.d = cells.y->a.d = 1.05;
    const std::string grey = Write(w, kDrawingPdf, "grey.pdf");
    EXPECT_NE(grey.find("q\n28.8 0 0 14.4 72 72 cm\nBI\n/W 4 \n/H 2 \n/CS /G\n/BPC 8\n/F /AHx\nID\n00010203\n10111213\n>EI\nQ\n"),
              std::string::npos)
        << Between(grey, "stream\n", "endstream");
    image->palette[200] = 0x123456;
    const std::string rgb = Write(w, kDrawingPdf, "rgb.pdf");
    EXPECT_NE(rgb.find("/CS /RGB\n/BPC 8\n/F /AHx\nID\n000000010101020202030303\n"), std::string::npos);
}

TEST_F(PageWriters, AFailedWriteIsNoSuccess) {
    // An image of 800 by 800 grey pixels is 1.25 MB of hexadecimal text:
    // more than the file's buffer holds, so the device that refuses every
    // write refuses some of the page.
    EditingWindow* w = Open(Board("0,0,24,4"));
    ASSERT_TRUE(w);
    PixelBuffer* image = NewPixelBuffer(800, 800, 1, 8);
    ASSERT_TRUE(image);
    image->resolution = 0.001;
    ASSERT_TRUE(PlacePixelImage(w, w->ActiveDataFile, image, "big.png", 3));
    BufferedFile* file = NewBufferedFile();
    ASSERT_TRUE(testfiles::OpenFullDevice(file));
    EXPECT_EQ(ExportDrawingPdf(w, file), kExportFailed);
    CloseFile(file);
    FreeBufferedFile(file);
    // Without a file or a printer the call is refused.
    EXPECT_EQ(ExportDrawingPostScript(w, nullptr), kExportFailed);
    EXPECT_EQ(ExportDrawingPdf(w, nullptr), kExportFailed);
    // A target that cannot be created is told; nothing is written.
    ResetMessageBoxFake();
    EXPECT_EQ(WriteDrawingFile(w, Path("no folder/x.pdf").c_str(), kDrawingPdf), kExportFailed);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, "Unable to open specified output file.");
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Error");
}

TEST_F(PageWriters, PostScriptToThePrinter) {
    EditingWindow* w = Open(Board("3,0,24,2"));
    ASSERT_TRUE(w);
    struct Case {
        const char* name;
        double width, height;
        const char* placement;
        bool ledger;
    };
    const Case cases[] = {
        {"letter, portrait", 8.5, 11, "\n18 18 translate\n\n", false},
        {"ledger, portrait", 11, 17, "\n18 18 translate\n\n", true},
        {"ledger, landscape", 17, 11, "\n774 18 translate\n90 rotate\n", true},
    };
    for (const Case& c : cases) {
        ResetFakePrinter();
        SetFakePrinterPage(c.width, c.height, 600, 0.25);
        FakePrinter.deviceMode.assign(200, 0);
        std::memcpy(FakePrinter.deviceMode.data(), "Office Laser", 12);
        EXPECT_EQ(ExportDrawingPostScript(w, nullptr), kExportWritten) << c.name;
        ASSERT_EQ(FakePrinter.jobs.size(), 1u);
        const auto& job = FakePrinter.jobs[0];
        EXPECT_EQ(job.printer, "Office Laser");
        EXPECT_TRUE(job.ended);
        EXPECT_NE(job.data.find(c.placement), std::string::npos) << c.name << ": " << job.data.substr(0, 600);
        EXPECT_EQ(job.data.find("%%IncludeFeature: input ( Ledger )") != std::string::npos, c.ledger) << c.name;
        EXPECT_EQ(job.data.find("rectclip"), std::string::npos);
        EXPECT_EQ(job.data.substr(job.data.size() - 7), "%%EOF\n\x04");
    }
    // A device mode larger than its buffer is not taken: the printer's
    // defaults (no name) are used.
    ResetFakePrinter();
    SetFakePrinterPage(8.5, 11, 600, 0.25);
    FakePrinter.deviceMode.assign(kDeviceModeLimit + 1, 'x');
    EXPECT_EQ(ExportDrawingPostScript(w, nullptr), kExportWritten);
    EXPECT_EQ(FakePrinter.jobs.at(0).printer, "");
}

TEST_F(PageWriters, APrinterStepThatFailsAbortsTheJobWithTheSystemsMessage) {
    EditingWindow* w = Open(Board("3,0,24,2"));
    ASSERT_TRUE(w);
    struct Case {
        const char* step;
        const char* caption;
        bool started;
    };
    const Case cases[] = {
        {"open", "Open_Printer Failure", false},
        {"startdoc", "Start_Doc_Printer Failure", false},
        {"startpage", "Start_Page_Printer Failure", false},
        {"write", "Write_Printer Failure", true},
    };
    for (const Case& c : cases) {
        ResetFakePrinter();
        ResetMessageBoxFake();
        SetFakePrinterPage(8.5, 11, 600, 0.25);
        FakePrinter.failAt = c.step;
        EXPECT_EQ(ExportDrawingPostScript(w, nullptr), kExportFailed) << c.step;
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u) << c.step;
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, c.caption);
        ASSERT_EQ(FakePrinter.jobs.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_TRUE(FakePrinter.jobs[0].aborted);
            EXPECT_FALSE(FakePrinter.jobs[0].ended);
        }
    }
}

}  // namespace pagewriters_test
