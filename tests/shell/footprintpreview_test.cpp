// The footprint wizard's preview drawn as the program draws it: the layers
// of a board read from a data file are copied into a new preview document,
// the generated footprint is parsed into it, and the preview is rendered
// headlessly. Every package kind must show its pads and its outline
// whatever layers the board has.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "components/footprint.h"
#include "components/wizard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/tables.h"
#include "shell/documents.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// Boards as a user writes them by hand: the header lines, the layers, one
// track on the first copper layer, the end line.
std::string Board(const std::string& layers, const std::string& track) {
    return "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: hand.pcb\r\nFile Type: PCB\r\n"
           "File Date: 12/15/26\r\nFile Time: 10:00 pm\r\n\r\nUnits:: Default:1.000000\" Table:25.4mm\r\n" +
           layers + "\r\nLine:: Layer:\"" + track + "\" Width:.01\" Vertices:0,0;1,0\r\n\r\nEND OF FILE\r\n";
}

int CountColour(const RenderedImage& image, uint32_t colour) {
    int n = 0;
    for (uint32_t p : image.pixels) n += (p & 0xFFFFFF) == colour;
    return n;
}

// A hand-written board read from its file and a footprint wizard state
// whose preview has the board's layers, set to a package kind; `ready` when
// both documents were made.
struct BoardPreview {
    EditingWindow* board = nullptr;
    EditingWindow* preview = nullptr;
    WizardState state{};
    bool ready = false;
    BoardPreview(const std::string& path, const std::string& layers, const char* track, int kind, const char* name) {
        {
            std::ofstream out(path, std::ios::binary);
            out << Board(layers, track);
        }
        board = LoadNativeDocument(path);
        if (!board) return;
        preview = NewDocumentWindow(kEditorPcb);
        ready = AddDefaultRecords(preview->ActiveDataFile, kEditorPcb);
        CopyFootprintPreviewLayers(board->ActiveDataFile, preview->ActiveDataFile);
        SetPackageDefaults(&state, 1);
        state.preview = preview;
        state.parameter[0] = name;
        state.parameter[1] = "U?";
        state.tab = kind;
    }
    ~BoardPreview() {
        if (preview) FreeDocumentWindow(preview);
        if (board) FreeDocumentWindow(board);
    }
};

// Each test writes its boards in a folder of its own: ctest runs them side by
// side.
class FootprintPreview : public testfiles::TempFolderTest<> {
protected:
    FootprintPreview() : TempFolderTest("footprintpreview") {}
};

TEST_F(FootprintPreview, HandWrittenBoardsShowPadsAndOutline) {
    struct Case {
        const char* name;
        std::string layers;
        uint32_t copper, silk;   // the screen colours the pads and the outline take
        const char* track = "Top Copper";
    };
    const Case cases[] = {
        {"silk and copper",
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Top Silk\r\n"
         "Layer:: Type:2 Screen:+AA0000 Print:-000000 Name:Top Copper\r\n",
         0xAA0000, 0xFFFFFF},
        {"two copper layers and silk",
         "Layer:: Type:2 Screen:+AA0000 Print:-000000 Name:Top Copper\r\n"
         "Layer:: Type:10 Screen:+0000AA Print:-000000 Name:Bottom Copper\r\n"
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Top Silk\r\n",
         0xAA0000, 0xFFFFFF},
        {"with a ratnest",
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Top Silk\r\n"
         "Layer:: Type:2 Screen:+AA0000 Print:-000000 Name:Top Copper\r\n"
         "Layer:: Type:10 Screen:+0000AA Print:-000000 Name:Bottom Copper\r\n"
         "Layer:: Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest\r\n",
         0xAA0000, 0xFFFFFF},
        // Layers named otherwise: the footprint's own layers are made visible.
        {"top and bottom",
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
         "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
         "Layer:: Type:10 Screen:+0000FF Print:-000000 Name:Bottom\r\n",
         0xAA0000, 0x000000, "Top"},
    };
    for (const Case& c : cases) {
        BoardPreview p((folder / "hand.pcb").string(), c.layers, c.track, kPackagePlcc, "PLCC44");
        ASSERT_NE(p.board, nullptr) << c.name;
        ASSERT_TRUE(p.ready) << c.name;
        ASSERT_EQ(BuildFootprintText(&p.state), 1);
        RenderedImage image;
        ASSERT_EQ(RenderDocument(p.preview, RenderView{}, &image), 1) << c.name;
        EXPECT_GT(CountColour(image, c.copper), 200) << c.name << ": the pads";
        EXPECT_GT(CountColour(image, c.silk), 100) << c.name << ": the outline";
        WriteRenderedPng((folder / (std::string(c.name) + ".png")).string(), image);
    }
}

// The BGA's mask and paste pads on a board that has no such layers: the
// layers come, shown, while the boxes are ticked, and go when they are
// cleared, leaving the preview as it was; a board's own mask layer stays.
TEST_F(FootprintPreview, BallGridMaskAndPasteLayersComeWithTheirBoxes) {
    struct Case {
        const char* name;
        std::string layers;
        const char* track;
        int paste;   // the least paste pixels drawn
    };
    const Case cases[] = {
        {"named otherwise",
         "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
         "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
         "Layer:: Type:10 Screen:+0000FF Print:-000000 Name:Bottom\r\n",
         "Top", 100},
        // Here the board's mask and copper passes come after the paste
        // layer's and cover its pads.
        {"with its own mask",
         "Layer:: Type:0 Screen:+000000 Print:-FFFFFF Name:Top Silk\r\n"
         "Layer:: Type:1 Screen:+00AA00 Print:-FF55FF Name:Top Mask\r\n"
         "Layer:: Type:2 Screen:+AA0000 Print:-55FFFF Name:Top Copper\r\n",
         "Top Copper", 0},
    };
    const uint32_t mask = StandardLayerLook("Top Mask")->screen, paste = StandardLayerLook("Top Paste")->screen;
    for (const Case& c : cases) {
        BoardPreview p((folder / "hand.pcb").string(), c.layers, c.track, kPackageBga, "BGA100");
        ASSERT_NE(p.board, nullptr) << c.name;
        ASSERT_TRUE(p.ready) << c.name;
        Cell* doc = p.preview->ActiveDataFile;
        bool* boxes = p.state.package[kPackageBga].given;
        auto draw = [&](bool ticked, RenderedImage* image) {
            boxes[kSlotMask] = boxes[kSlotPaste] = ticked;
            ASSERT_EQ(BuildFootprintText(&p.state), 1);
            ASSERT_EQ(RenderDocument(p.preview, RenderView{}, image), 1);
        };
        RenderedImage clear, ticked, cleared;
        draw(false, &clear);
        const size_t layers = LayerRecords(doc).size();
        draw(true, &ticked);
        for (const char* name : {"Top Mask", "Top Paste"}) {
            Cell* layer = FindLayerByExactName(doc, name);
            ASSERT_NE(layer, nullptr) << c.name << ": " << name;
            EXPECT_LE(uint32_t(FindSubCell(layer, kLayerCodeScreen)->a.u), 0xFFFFFFu) << c.name << ": " << name;
        }
        EXPECT_GT(CountColour(ticked, mask), 100) << c.name << ": the mask pads";
        EXPECT_GE(CountColour(ticked, paste), c.paste) << c.name << ": the paste pads";
        WriteRenderedPng((folder / (std::string("bga ") + c.name + ".png")).string(), ticked);
        draw(false, &cleared);
        EXPECT_EQ(LayerRecords(doc).size(), layers) << c.name;
        EXPECT_EQ(FindLayerByExactName(doc, "Top Paste"), nullptr) << c.name;
        EXPECT_EQ(FindLayerByExactName(doc, "Top Mask") != nullptr, c.track == std::string("Top Copper")) << c.name;
        EXPECT_TRUE(cleared.pixels == clear.pixels) << c.name << ": the preview is drawn as before the boxes";
    }
}

}  // namespace
