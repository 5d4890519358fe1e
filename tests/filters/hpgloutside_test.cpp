// HPGL plots from outside: hp2xx's packaged test plots. The plots that hold
// pen moves open as drawings with Lines on their pen layers; those that are
// made of what the importer passes over (labels, fills, character sets)
// still open without a crash when asked for as HPGL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
        // Plots of labels alone (character sets, page texts) give no items.
        bool labelsOnly = name == "charsets.hp" || name == "pages.hp";
        if (answer && !labelsOnly) {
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
