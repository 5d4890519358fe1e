// Gerber and Excellon files from outside: the example boards packaged with
// gerbv. gerbv reads each file in its own way and writes it again in the
// plainest form (inches, absolute, six fraction digits, every aperture
// defined, arcs by I and J); our items from the original must equal our
// items from that plain copy, so both readings agree on every coordinate,
// size and arc. Files that use aperture macros or regions, which the
// importer does not read, are only imported (no crash, items made).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "filters/camimport.h"
#include "filters/importparts.h"
#include "filters/posix/camprompt_fake.h"
#include "tests/filters/drawingcompare.h"
#include "tests/filters/importtests.h"
#include "tests/render/renderdoc.h"

namespace {

using importtests::ImportDocument;

const std::filesystem::path kExamples = "/usr/share/doc/gerbv/examples";

bool HaveExamples() { return std::filesystem::exists(kExamples / "ekf2/l0.grb"); }

// The numbers of every item, each item a row led by its kind, sorted so
// that the order in which a writer puts them out does not count.
std::vector<std::vector<double>> ItemRows(Cell* head) {
    std::vector<std::vector<double>> rows;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        switch (ItemKind(m)) {
        case kItemLine: {
            LineCells c;
            IndexLineCells(&c, m);
            double x1 = GetCellValue(c.x1), y1 = GetCellValue(c.y1), x2 = GetCellValue(c.x2), y2 = GetCellValue(c.y2);
            if (std::make_pair(x2, y2) < std::make_pair(x1, y1)) {   // a line drawn either way is the same
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            rows.push_back({1, GetCellValue(c.width), x1, y1, x2, y2});
            break;
        }
        case kItemArc: {
            ArcCells c;
            IndexArcCells(&c, m);
            rows.push_back({3, GetCellValue(c.width), GetCellValue(c.centerX), GetCellValue(c.centerY),
                            GetCellValue(c.radius), GetCellValue(c.start), GetCellValue(c.sweep)});
            break;
        }
        case kItemPad: {
            PadCells c;
            IndexPadCells(&c, m);
            rows.push_back({5, double(ItemStyle(m)), GetCellValue(c.sizeX), GetCellValue(c.sizeY),
                            GetCellValue(c.hole), GetCellValue(c.centerX), GetCellValue(c.centerY)});
            break;
        }
        default:
            break;
        }
    }
    for (auto& row : rows)
        for (double& v : row) v = std::round(v * 1e4) / 1e4;   // the plain copy rounds sizes to 4 decimals
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Where two row lists first differ, or "" when they agree within 2e-4.
std::string FirstDifference(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size()) return "counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); i++) {
        for (size_t k = 0; k < a[i].size(); k++) {
            if (std::fabs(a[i][k] - b[i][k]) > 2e-4) {
                std::string s = "row " + std::to_string(i) + ":";
                for (double v : a[i]) s += " " + importtests::Number(v);
                s += " /";
                for (double v : b[i]) s += " " + importtests::Number(v);
                return s;
            }
        }
    }
    return "";
}

// gerbv's plain copy of the file (-x rs274x or -x drill); "" when it fails.
std::string PlainCopy(const std::filesystem::path& file, const char* form, const char* name) {
    std::string out = importtests::WriteFile(name, "");
    std::string command = std::string("gerbv -x ") + form + " -o '" + out + "' '" + file.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return out;
}

TEST(CamOutsideFiles, GerbvExamplesReadAsGerbvReadsThem) {
    if (!HaveExamples()) GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    // Files that use only what the importer reads (apertures C, R, O;
    // draws, flashes, arcs): items equal to those of gerbv's plain copy.
    const char* agreeing[] = {
        "ekf2/d1.grb", "ekf2/gnd.grb", "ekf2/l0.grb", "ekf2/l1.grb", "ekf2/l2.grb", "ekf2/l3.grb", "ekf2/l4.grb",
        "ekf2/l5.grb", "ekf2/pow.grb", "ekf2/pow3.grb", "ekf2/resplan.grb", "ekf2/sieb0.grb", "ekf2/sieb1.grb",
        "ekf2/stp0.grb", "ekf2/stp1.grb",
        "hellboard/hellboard.back.gbr", "hellboard/hellboard.fab.gbr", "hellboard/hellboard.front.gbr",
        "hellboard/hellboard.group1.gbr", "hellboard/hellboard.group2.gbr",
        "orcad/rs232_cm.asb", "orcad/rs232_cm.ast", "orcad/rs232_cm.bot", "orcad/rs232_cm.smb",
        "orcad/rs232_cm.smt", "orcad/rs232_cm.ssb", "orcad/rs232_cm.sst", "orcad/rs232_cm.top",
        "Mentor-BoardStation/artwork_1.grb", "exposure/example.grb", "uwe/example.gbr", "dan/top.gbx",
        "eaglecad1/top-cop.gbx", "cslk/cslk.gbx", "numpres/numpres.pcb.output_group1.grb", "polarity/6_vbat.gbr",
        "thermal/bpB.GP1", "thermal/dsp.GP1", "trailing/cd1r2.1_sieb0.off", "trailing/cd1r2.1_sieb1.off",
        "nollezappare/AssemblyTop.gdo",
    };
    for (const char* name : agreeing) {
        std::string plain = PlainCopy(kExamples / name, "rs274x", "plain.gbr");
        ASSERT_FALSE(plain.empty()) << name;
        ImportDocument original(kEditorPcb), copy(kEditorPcb);
        EXPECT_EQ(original.Read(ImportGerber, (kExamples / name).string()), 0x24750u) << name;
        EXPECT_EQ(copy.Read(ImportGerber, plain, kFileTypeGerber), 0x24750u) << name;
        auto rows = ItemRows(original.head);
        EXPECT_GT(rows.size(), 0u) << name;
        EXPECT_EQ(FirstDifference(rows, ItemRows(copy.head)), "") << name;
    }
}

TEST(CamOutsideFiles, EveryDrawAndFlashGerbvReadsIsAnItem) {
    if (!HaveExamples()) GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    // Layers whose pads are draws that end where they start: in a photo
    // plot each exposes its aperture once, and gerbv keeps them. gerbv's
    // plain copy writes every operation as its own block, so its D01 and D03
    // blocks count the draws and flashes it read; each must be an item of
    // ours (a Line, an Arc, a Pad, or the dot of a draw that stays put).
    const char* layers[] = {
        "hellboard/hellboard.front.gbr", "hellboard/hellboard.group1.gbr", "hellboard/hellboard.group2.gbr",
        "protel-pnp/SE_SG_IF_V2.GTL",    "protel-pnp/SE_SG_IF_V2.GBL",     "protel-pnp/SE_SG_IF_V2.GTO",
        "protel-pnp/SE_SG_IF_V2.GD1",
    };
    for (const char* name : layers) {
        std::string plain = PlainCopy(kExamples / name, "rs274x", "plain.gbr");
        ASSERT_FALSE(plain.empty()) << name;
        const std::string text = importtests::ReadText(plain);
        size_t operations = 0;
        for (size_t at = 0; (at = text.find("D0", at)) != std::string::npos; at += 3)
            operations += at + 2 < text.size() && (text[at + 2] == '1' || text[at + 2] == '3');
        ImportDocument doc(kEditorPcb);
        ASSERT_EQ(doc.Read(ImportGerber, (kExamples / name).string()), 0x24750u) << name;
        EXPECT_EQ(importtests::Items(doc.head).size(), operations) << name;
    }
}

TEST(CamOutsideFiles, GerbvExamplesWithMacrosAndRegionsStillImport) {
    if (!HaveExamples()) GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    // Aperture macros and regions are not read: their flashes take the
    // default pad and region outlines come as draws. The files still open.
    const char* others[] = {
        "amacro-ref/1.grb", "amacro-ref/full-ex.grb", "amacro-ref/jj1.grb", "amacro-ref/limit-ex.grb",   // macros
        "amacro-ref/stp0.grb", "amacro-ref/gerbv_am_expression_bug.ger", "am-test/am-test.gbx",          // macros
        "jj/l1-1.grb", "jj/l1-2.grb", "jj/l1-3.grb", "jj/l1-orig.grb",                                     // macros
        "dan/top_sr.gbx",                       // step and repeat
        "nollezappare/EtchLayer2Bottom.gdo",    // regions
    };
    for (const char* name : others) {
        if (!std::filesystem::exists(kExamples / name)) continue;
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.Read(ImportGerber, (kExamples / name).string(), kFileTypeGerber), 0x24750u) << name;
        EXPECT_GT(importtests::Items(doc.head).size(), 0u) << name;
    }

    // ekf's layer states neither format nor apertures (they are in a file
    // of their own): opened in a window it asks for the format; answered
    // from a script with 4 fraction digits and defaults for all apertures,
    // it reads without asking again.
    TheCamPromptFake() = {};
    TheCamPromptFake().answers = {{1, [](CamPromptFields* f) {
                                       std::snprintf(f->digits, sizeof f->digits, "4");
                                       f->defaultsForAll = 1;
                                   }}};
    ImportDocument doc(kEditorPcb, true);
    EXPECT_EQ(doc.Read(ImportGerber, (kExamples / "ekf/l1.off").string()), 0x24750u);
    EXPECT_EQ(TheCamPromptFake().commands, std::vector<uint32_t>{kCamGerberFormat});
    EXPECT_GT(importtests::Items(doc.head).size(), 1000u);
    TheCamPromptFake() = {};
    ImportDocument preview(kEditorPcb, true);
    preview.window->SubWindowMark = kFileDialogPreviewMark;
    EXPECT_EQ(preview.Read(ImportGerber, (kExamples / "ekf/l1.off").string()), 0u);
}

TEST(CamOutsideFiles, DrillFiles) {
    if (!HaveExamples()) GTEST_SKIP() << "gerbv's examples are not installed (package gerbv)";
    // hellboard's drill file has a .cnc name (the chain gives that to the
    // G-code importer): it is read here by its content, and agrees with
    // gerbv's plain copy.
    std::filesystem::path hell = kExamples / "hellboard/hellboard.plated-drill.cnc";
    std::string plain = PlainCopy(hell, "drill", "plain.drl");
    ASSERT_FALSE(plain.empty());
    ImportDocument original(kEditorPcb), copy(kEditorPcb);
    EXPECT_EQ(original.Read(ImportExcellon, hell.string()), 0x24544u);
    EXPECT_EQ(copy.Read(ImportExcellon, plain, kFileTypeExcellon), 0x24544u);
    auto rows = ItemRows(original.head);
    EXPECT_GT(rows.size(), 100u);
    EXPECT_EQ(FirstDifference(rows, ItemRows(copy.head)), "");

    // OrCAD's short drill file (too short for the content test: read as
    // asked). VeriBest's (nollezappare) is left out: it defines its tools
    // in millimetres before the M71 that says so.
    for (const char* name : {"orcad/thruhole.tap"}) {
        std::string copyPath = PlainCopy(kExamples / name, "drill", "plain.drl");
        ASSERT_FALSE(copyPath.empty()) << name;
        ImportDocument doc(kEditorPcb), plainDoc(kEditorPcb);
        EXPECT_EQ(doc.Read(ImportExcellon, (kExamples / name).string(), kFileTypeExcellon), 0x24544u) << name;
        EXPECT_EQ(plainDoc.Read(ImportExcellon, copyPath, kFileTypeExcellon), 0x24544u) << name;
        EXPECT_EQ(FirstDifference(ItemRows(doc.head), ItemRows(plainDoc.head)), "") << name;
    }

    // ekf2's drill files: one pad per coordinate line, every pad with the
    // hole of its tool.
    for (const char* name : {"ekf2/drill0.exc", "ekf2/drill1.exc", "ekf2/drill20.exc", "ekf2/drill30.exc"}) {
        std::string text = importtests::ReadText((kExamples / name).string());
        size_t lines = 0;
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at++)
            if (at + 1 < text.size() && (text[at + 1] == 'X' || text[at + 1] == 'Y')) lines++;
        ImportDocument doc(kEditorPcb);
        EXPECT_EQ(doc.Read(ImportExcellon, (kExamples / name).string()), 0x24544u) << name;
        auto pads = ItemRows(doc.head);
        EXPECT_EQ(pads.size(), lines) << name;
        for (auto& pad : pads) EXPECT_GT(pad[4], 0.0) << name;
    }
}

// gerbv's picture of a file beside ours: both drawn at `dpi` over the same
// window (the drawing's extents and a margin), ours as the board window
// draws the imported document, gerbv's by `gerbv -x png` without its border
// and without smoothing; compared as ink on paper. gerbv draws a drill as
// a disc of the tool's size where ours shows a pad around a hole: drill
// files are drawn as their holes (each pad's size set to its hole's). The
// share of pixels that differ away from the edges of either drawing; 1
// when a picture is missing.
double GerbvPictureDifference(const std::string& file, ImportReader reader, uint16_t code, int dpi,
                              std::string* note, double* pixels) {
    ImportDocument doc(kEditorPcb);
    if (!doc.Read(reader, file, code)) return 1;
    if (reader == ImportExcellon) {
        for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad) continue;
            PadCells c;
            IndexPadCells(&c, m);
            const double hole = GetCellValue(c.hole);
            if (hole <= 0) continue;
            SetCellDouble(c.sizeX, hole);
            SetCellDouble(c.sizeY, hole);
            SetCellDouble(c.hole, 0);
        }
    }
    double x1, y1, x2, y2;
    ListExtents(doc.head, &x1, &y1, &x2, &y2);
    const double margin = 0.05;
    // gerbv draws into at most 2,000 pixels a side.
    dpi = std::min(dpi, int(2000 / std::max(x2 - x1 + 2 * margin + 0.01, y2 - y1 + 2 * margin + 0.01)));
    // The window starts on a whole pixel so that both programs round alike.
    const double ox = std::floor((x1 - margin) * dpi) / dpi, oy = std::floor((y1 - margin) * dpi) / dpi;
    const int width = int(std::ceil((x2 + margin - ox) * dpi)), height = int(std::ceil((y2 + margin - oy) * dpi));
    RenderView view;
    view.width = width, view.height = height, view.zoom = dpi, view.originX = ox, view.originY = oy;
    const char* const noGrid[] = {"-gd0,FFFFFF,909090,FFFFFF,FFFF00"};   // the importer's colours, no dots
    ApplyImportOptions(doc.head, noGrid, 1);
    RenderedImage image;
    if (RenderDocument(doc.window, view, &image) != 1) return 1;
    const std::string png = importtests::WriteFile("gerbv.png", "");
    char window[160];
    std::snprintf(window, sizeof window, " -B 0 --dpi=%d --origin=%.6fx%.6f --window=%dx%d", dpi, ox, oy, width,
                  height);
    std::string out;
    if (imagetest::RunCommand("gerbv -x png" + std::string(window) + " -b '#FFFFFF' -f '#000000' -o '" + png + "' '" +
                                  file + "'",
                              &out) != 0) {
        *note = out;
        return 1;
    }
    const auto own = drawingcompare::InkOnly(drawingcompare::FromRendered(image), doc.window->BackgroundColor);
    const auto theirs = drawingcompare::InkOnly(drawingcompare::ReadRaster(png), 0xFFFFFF);
    if (std::getenv("QV_KEEP_PICTURES")) {   // both pictures beside each other, to look at
        const std::string leaf = std::filesystem::path(file).filename().string();
        WriteRenderedPng(png + "." + leaf + ".own.png", image);
        std::filesystem::copy_file(png, png + "." + leaf + ".gerbv.png", std::filesystem::copy_options::overwrite_existing);
    }
    *note = std::to_string(width) + " x " + std::to_string(height);
    *pixels = double(width) * height;
    if (theirs.width != width || theirs.height != height)
        *note += ", gerbv's " + std::to_string(theirs.width) + " x " + std::to_string(theirs.height);
    return drawingcompare::DifferentEitherWay(own, theirs);
}

// The tolerance: along edges the two rasterisers place a boundary a pixel
// apart (left out of the count); beyond them 0.1 % of the pixels may
// differ, at least 10 pixels on a small picture, where the round end of a
// stroke one pixel longer already makes a few.
bool CloseEnough(double share, double pixels) { return share <= std::max(0.001, 10 / pixels); }

TEST(CamOutsideFiles, OurDrawingMatchesGerbvsPicture) {
    ASSERT_TRUE(HaveExamples()) << "gerbv and its examples are installed by scripts/setup";
    struct Case {
        const char* name;
        ImportReader reader;
        uint16_t code;
    };
    // gerbv's examples drawn by both. Left out, as the importer does not
    // read what they use: aperture macros (exposure, dan/top, eaglecad1,
    // thermal/dsp: their flashes take the default pad), regions
    // (hellboard.back, Mentor-BoardStation), apertures with holes that
    // their flashes use (ekf2's l0, l1, stp0: gerbv draws rings, we solid
    // pads), and OrCAD's top layer, whose obround flashes gerbv draws as
    // ellipses (as do protel-pnp's other layers). protel-pnp's top layer
    // draws its round pads as draws that end where they start: dots of the
    // aperture. ekf2's drill file states no zero form; its numbers keep
    // trailing zeros, so leading ones are left out.
    const Case cases[] = {
        {"ekf2/pow3.grb", ImportGerber, 0},
        {"ekf2/sieb0.grb", ImportGerber, 0},
        {"ekf2/d1.grb", ImportGerber, 0},
        {"hellboard/hellboard.fab.gbr", ImportGerber, 0},
        {"orcad/rs232_cm.bot", ImportGerber, 0},
        {"orcad/rs232_cm.smt", ImportGerber, 0},
        {"orcad/rs232_cm.sst", ImportGerber, 0},
        {"uwe/example.gbr", ImportGerber, 0},
        {"cslk/cslk.gbx", ImportGerber, 0},
        {"trailing/cd1r2.1_sieb0.off", ImportGerber, 0},
        {"hellboard/hellboard.plated-drill.cnc", ImportExcellon, kFileTypeExcellon},
        {"protel-pnp/SE_SG_IF_V2.GTL", ImportGerber, 0},
        {"ekf2/drill0.exc", ImportExcellon, 0},
    };
    for (const Case& c : cases) {
        std::string note;
        double pixels = 1;
        const double share =
            GerbvPictureDifference((kExamples / c.name).string(), c.reader, c.code, 300, &note, &pixels);
        EXPECT_PRED2(CloseEnough, share, pixels) << c.name << " " << note;
    }
}

TEST(CamOutsideFiles, PcbRndExportsMatchGerbvsPicture) {
    ASSERT_EQ(std::system("command -v pcb-rnd >/dev/null 2>&1"), 0) << "pcb-rnd is installed by scripts/setup";
    ASSERT_EQ(std::system("command -v gerbv >/dev/null 2>&1"), 0) << "gerbv is installed by scripts/setup";
    // pcb-rnd's tutorial board and two of its feature boards (tracks, arcs,
    // vias, silk and fabrication drawings), each exported by `-x gerber`
    // and `-x excellon` and drawn by gerbv and by us. pcb-rnd writes square
    // and surface pads as regions (G36), which the importer does not fill:
    // those layers are only imported.
    const std::string docs = "/usr/share/doc/pcb-rnd/";
    const std::pair<const char*, std::string> boards[] = {
        {"step6", "gzip -dc '" + docs + "tutorial/15_no_sch/step6.lht.gz' > board.lht"},
        {"viatrim", "cp '" + docs + "user/06_feature/djopt/viatrim.pcb' board.lht"},
        {"vianudge", "cp '" + docs + "user/06_feature/djopt/vianudge.pcb' board.lht"},
    };
    int compared = 0, drills = 0;
    for (const auto& [name, fetch] : boards) {
        const std::filesystem::path folder = std::filesystem::path(importtests::WriteFile(std::string(name) + "/x", "")).parent_path();
        const std::string in = "cd '" + folder.string() + "' && ";
        std::string out;
        ASSERT_EQ(imagetest::RunCommand(in + fetch, &out), 0) << name << ": " << out;
        ASSERT_EQ(imagetest::RunCommand(in + "pcb-rnd -x gerber --gerberfile g board.lht", &out), 0) << name << ": " << out;
        ASSERT_EQ(imagetest::RunCommand(in + "pcb-rnd -x excellon --filename g board.lht", &out), 0) << name << ": " << out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string file = entry.path().string(), leaf = entry.path().filename().string();
            const std::string text = importtests::ReadText(file);
            const bool gerber = leaf.size() > 4 && leaf.substr(leaf.size() - 4) == ".gbr";
            const bool drill = leaf.size() > 4 && leaf.substr(leaf.size() - 4) == ".cnc" && text.find("\nT") != std::string::npos &&
                               text.find("\nX") != std::string::npos;
            if (!gerber && !drill) continue;
            const std::string what = std::string(name) + "/" + leaf;
            if (gerber && text.find("G36") != std::string::npos) {
                ImportDocument doc(kEditorPcb);
                EXPECT_EQ(doc.Read(ImportGerber, file, kFileTypeGerber), 0x24750u) << what;
                EXPECT_GT(importtests::Items(doc.head).size(), 0u) << what;
                continue;
            }
            std::string note;
            double pixels = 1;
            const double share =
                gerber ? GerbvPictureDifference(file, ImportGerber, kFileTypeGerber, 300, &note, &pixels)
                       : GerbvPictureDifference(file, ImportExcellon, kFileTypeExcellon, 300, &note, &pixels);
            EXPECT_PRED2(CloseEnough, share, pixels) << what << " " << note;
            compared++;
            drills += drill;
        }
    }
    EXPECT_GE(compared, 12);
    EXPECT_GE(drills, 3);
}

}  // namespace
