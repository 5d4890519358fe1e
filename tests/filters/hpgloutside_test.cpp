// HPGL plots from outside: hp2xx's packaged test plots. The plots that hold
// pen moves open as drawings with Lines on their pen layers; those that are
// made of what the importer passes over (labels, fills, character sets)
// still open without a crash when asked for as HPGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "filters/hpglimport.h"
#include "filters/importparts.h"
#include "tests/filters/drawingcompare.h"
#include "tests/filters/importtests.h"
#include "tests/render/renderdoc.h"

namespace {

const std::filesystem::path kPlots = "/usr/share/doc/hp2xx/hp-tests";

// The plot as a file: unpacked into the test's folder when gzipped.
std::string PlotFile(const std::string& name) {
    std::string path = (kPlots / name).string();
    if (name.size() < 3 || name.substr(name.size() - 3) != ".gz") return path;
    std::string out = importtests::WriteFile(name.substr(0, name.size() - 3), "");
    std::string command = "gzip -dc '" + path + "' > '" + out + "'";
    return std::system(command.c_str()) == 0 ? out : "";
}

TEST(HpglOutsideFiles, Hp2xxTestPlots) {
    if (!std::filesystem::exists(kPlots / "arcs.hp")) GTEST_SKIP() << "hp2xx's test plots are not installed (package hp2xx)";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPlots)) {
        std::string name = entry.path().filename().string();
        if (name == "readme" || name.find(".eps") != std::string::npos) continue;
        std::string path = PlotFile(name);
        ASSERT_FALSE(path.empty()) << name;
        importtests::ImportDocument detected(kEditorDrawing), asked(kEditorDrawing);
        uint32_t answer = detected.Read(ImportHpgl, path);
        EXPECT_EQ(asked.Read(ImportHpgl, path, kFileTypeHpgl), 0x44850u) << name;
        // Plots of labels, filled wedges and fills alone (character sets,
        // text directions, page texts) are plots, and give no items.
        const std::string labelsOnly[] = {"charsets.hp", "pages.hp", "char7.hp", "ascii.hp",  "di.hp",
                                          "dv.hpg",      "ew.hpg",   "fwedges.plt"};
        bool nothingDrawn = std::find(std::begin(labelsOnly), std::end(labelsOnly), name) != std::end(labelsOnly);
        if (answer && !nothingDrawn) {
            EXPECT_GT(importtests::Items(detected.head).size(), 0u) << name;
            count++;
        }
    }
    // The plots that the content test takes: most of them.
    EXPECT_GE(count, 17u);
}

// hp2xx's bitmap of a plot beside ours at `dpi`: hp2xx draws at the
// plot's true size (1,016 plotter units an inch) over a range given in
// plotter units, the drawing's extents and a margin, with every pen black
// and solid (the importer passes over line types); our drawing of the
// imported plot takes the same window, without the grid's dots. hp2xx puts a point at the pixel
// after the one it falls in and adds three pixels to each side's count, so
// our window starts a pixel earlier and takes hp2xx's size. Compared as ink
// on paper: the share of pixels that differ away from the edges of either
// drawing; 1 when a picture is missing.
double Hp2xxPictureDifference(const std::string& plot, int dpi, std::string* note) {
    importtests::ImportDocument doc(kEditorDrawing);
    if (!doc.Read(ImportHpgl, plot, kFileTypeHpgl)) return 1;
    double x1, y1, x2, y2;
    ListExtents(doc.head, &x1, &y1, &x2, &y2);
    const double margin = 0.05;
    const long px0 = std::lround(std::floor((x1 - margin) * 1016)), py0 = std::lround(std::floor((y1 - margin) * 1016));
    const long px1 = std::lround(std::ceil((x2 + margin) * 1016)), py1 = std::lround(std::ceil((y2 + margin) * 1016));
    const std::string png = importtests::WriteFile("hp2xx.png", "");
    char options[200];
    std::snprintf(options, sizeof options, " -q -m png -d %d -t -c 11111111 -x %ld -X %ld -y %ld -Y %ld", dpi,
                  px0, px1, py0, py1);
    std::string out;
    const std::string solid = importtests::WriteFile("solid.hp", "");
    if (imagetest::RunCommand("sed -E 's/LT[0-9.,]*;?//g' '" + plot + "' > '" + solid + "' && hp2xx" + std::string(options) +
                                  " -f '" + png + "' '" + solid + "'",
                              &out) != 0) {
        *note = out;
        return 1;
    }
    const auto theirs = drawingcompare::InkOnly(drawingcompare::ReadRaster(png), 0xFFFFFF);
    RenderView view;
    view.width = theirs.width, view.height = theirs.height, view.zoom = dpi;
    view.originX = double(px0) / 1016 - 1.0 / dpi, view.originY = double(py0) / 1016 - 1.0 / dpi;
    const char* const noGrid[] = {"-gd0,FFFFFF,909090,FFFFFF,FFFF00"};   // the importer's colours, no dots
    ApplyImportOptions(doc.head, noGrid, 1);
    RenderedImage image;
    if (theirs.width == 0 || RenderDocument(doc.window, view, &image) != 1) return 1;
    if (std::getenv("QV_KEEP_PICTURES")) WriteRenderedPng(png + ".own.png", image);
    *note = std::to_string(view.width) + " x " + std::to_string(view.height);
    return drawingcompare::DifferentEitherWay(
        drawingcompare::InkOnly(drawingcompare::FromRendered(image), doc.window->BackgroundColor), theirs);
}

TEST(HpglOutsideFiles, OurDrawingMatchesHp2xxsBitmap) {
    ASSERT_TRUE(std::filesystem::exists(kPlots / "colors.hp")) << "hp2xx and its test plots are installed by scripts/setup";
    // The test plots made only of what the importer reads (pens, pen up
    // and down, absolute and relative moves; inter's line types are taken
    // out before hp2xx draws it). Left out: plots that scale
    // (SC, IP: acad, arcs, iw, lt, pw, ul, 286x192.5_*), set pen widths or
    // line ends (PW, LA: ci, thick, miter, mycolors, la), fill (fill,
    // fwedges, ew), or are made of labels and symbols.
    for (const char* name : {"colors.hp", "inter.hp.gz"}) {
        std::string note;
        const std::string path = PlotFile(name);
        ASSERT_FALSE(path.empty()) << name;
        const double share = Hp2xxPictureDifference(path, 100, &note);
        EXPECT_LT(share, 0.001) << name << " " << note;
    }
}

TEST(HpglOutsideFiles, ThreePointArcsCirclesAndPenWidths) {
    ASSERT_TRUE(std::filesystem::exists(kPlots / "at.hpg")) << "hp2xx and its test plots are installed by scripts/setup";
    // at.hpg draws a gate with two arcs through three points (AT), each
    // followed by more pen moves; ci.hp four circles of growing pen widths
    // (PW, in millimetres) after a comment (CO). Both are short plots that
    // the content test takes as they are.
    importtests::ImportDocument gate(kEditorDrawing), circles(kEditorDrawing);
    ASSERT_EQ(gate.Read(ImportHpgl, PlotFile("at.hpg")), 0x44850u);
    ASSERT_EQ(circles.Read(ImportHpgl, PlotFile("ci.hp")), 0x44850u);
    const std::vector<std::string> items = importtests::Items(gate.head);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[4], "Line 1 w0.01 (0.984252,1.47638)-(2.46063,1.47638)");
    EXPECT_EQ(items[5], "Arc 1 w0.01 c(2.46063,0.787402) r0.688976 s0.75 sw0.5");
    EXPECT_EQ(items[6], "Arc 1 w0.01 c(3.14961,0.787402) r0.0984252 s0.75 sw0.5");
    EXPECT_EQ(items[7], "Line 1 w0.01 (3.24803,0.787402)-(3.44488,0.787402)");
    EXPECT_EQ(importtests::Items(circles.head),
              (std::vector<std::string>{"Arc 1 w0.01 c(0.492126,0.492126) r0.0492126 s0 sw0",
                                        "Arc 1 w0.015748 c(0.492126,0.492126) r0.0984252 s0 sw0",
                                        "Arc 1 w0.0314961 c(0.492126,0.492126) r0.19685 s0 sw0",
                                        "Arc 1 w0.0984252 c(0.492126,0.492126) r0.492126 s0 sw0"}));
    // And as hp2xx draws them. hp2xx knows no comment (it draws a stray
    // line out of ci.hp's) and widens PW's circles its own way, and with
    // at.hpg's plot size (PS) it leaves the window it is given: the plots are
    // compared without them (ci.hp for its circles' centres and radii).
    auto without = [](std::string text, const char* mnemonic) {
        for (size_t at; (at = text.find(mnemonic)) != std::string::npos;)
            text.erase(at, std::min(text.find_first_of(";\n", at), text.size()) - at);
        return text;
    };
    const std::string plainCircles = without(without(importtests::ReadText(PlotFile("ci.hp")), "CO"), "PW");
    const std::string plainGate = without(importtests::ReadText(PlotFile("at.hpg")), "PS");
    for (const std::string& plot :
         {importtests::WriteFile("ci-plain.hp", plainCircles), importtests::WriteFile("at-plain.hpg", plainGate)}) {
        std::string note;
        const double share = Hp2xxPictureDifference(plot, 100, &note);
        EXPECT_LT(share, 0.001) << plot << " " << note;
    }
}

TEST(HpglOutsideFiles, PstoeditsPlotOfAPostScriptDrawing) {
    // A PostScript drawing of a triangle, a circle, a curve and a box, as
    // pstoedit plots it (every curve cut into pen moves), then drawn by
    // hp2xx and by us.
    const std::string ps = importtests::WriteFile("drawing.ps",
                                                  "%!PS\n"
                                                  "newpath 72 72 moveto 300 72 lineto 300 250 lineto closepath stroke\n"
                                                  "newpath 200 400 80 0 360 arc stroke\n"
                                                  "newpath 100 500 moveto 150 650 300 350 400 600 curveto stroke\n"
                                                  "newpath 350 150 moveto 500 150 lineto 500 300 lineto 350 300 lineto "
                                                  "closepath stroke\nshowpage\n");
    const std::string plot = importtests::WriteFile("drawing.hpgl", "");
    std::string out;
    ASSERT_EQ(imagetest::RunCommand("pstoedit -q -f 'hpgl:-penplotter' '" + ps + "' '" + plot + "'", &out), 0)
        << "pstoedit is installed by scripts/setup: " << out;
    importtests::ImportDocument doc(kEditorDrawing);
    ASSERT_EQ(doc.Read(ImportHpgl, plot), 0x44850u);
    // The triangle's corners, 1 in from the page's corner: PostScript's 72
    // points an inch as 1,016 plotter units.
    EXPECT_NE(importtests::Items(doc.head)[0].find("(1,1)-(4.16634,1)"), std::string::npos)
        << importtests::Items(doc.head)[0];
    std::string note;
    const double share = Hp2xxPictureDifference(plot, 100, &note);
    EXPECT_LT(share, 0.001) << note;
}

}  // namespace
