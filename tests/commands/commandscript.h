// A graphic document driven by a script of commands, clicks, Enter and
// Escape, as the view drives the dispatcher; the tests read the document,
// the prompts and the sounds that result. Two copper layers, 1 Top and 2
// Bottom, and a view of 808 x 408 pixels at 100 pixels per unit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/keycommand.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "platform/posix/messagebox_fake.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "platform/posix/sound_fake.h"
#include "tests/core/test_items.h"
#include "tests/graphic/graphicdoc.h"
#include "tests/testfiles.h"

namespace commandscript {

using namespace testitems;

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = document.window;
        head = document.head;
        testfiles::AddLayer(head, 1, kLayerCopper, "Top");
        testfiles::AddLayer(head, 2, kLayerCopper, "Bottom");
        SetCurrentLayer(window, 1);
        window->WindowRect = {0, 0, 808, 408};
        window->Zoom = 100.0;
        window->ViewOrigin = {0, 0};
        window->GridStep = 0.001;
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;   // sounds by name
        ResetSoundFake();
        LoadSoundResources();
        ResetMessageBoxFake();
        RecordDispatchesOnly = false;
    }
    void TearDown() override {
        DropGrab(window);
        OptionFlags = savedOptions;
        // Sounds unloaded again, as the program starts.
        TheSoundFake().resourcesPresent = false;
        LoadSoundResources();
        ResetSoundFake();
    }

    // ---- The script
    int Command(uint32_t code, int32_t source) { return DispatchGraphicCommand(window, code, source); }
    // The cross-hair moved to the world point, the carried items with it.
    void MoveTo(double x, double y) {
        if (window->CrossHairState == kCrossHairOff) window->CrossHairState = kCrossHairTracking;
        BeginScreenOutput(window->View);
        EraseCrossHair(window);
        window->CursorPoint = {x, y};
        DrawCrossHair(window);
        EndScreenOutput();
    }
    // A left click at the world point with the cross-hair on, as the view runs it.
    void Click(double x, double y) {
        MoveTo(x, y);
        if (window->PriorityClickStep) window->PriorityClickStep(window);
        else if (window->ClickStep) window->ClickStep(window);
        else if (window->PendingCommand) DispatchGraphicCommand(window, uint32_t(window->PendingCommand), kSourceRepeat);
        else if (NextMember(&window->GrabList) != &window->GrabList) CommitGrab(window);
    }
    void Escape() { GraphicKeyCode(window, 0x011B); }
    void Enter() { GraphicKeyCode(window, 0x1C0D); }

    // ---- What results
    // The sounds played since the last call, by resource name ("Beep", "BEOP", "Peep").
    std::vector<std::string> Sounds() {
        std::vector<std::string> s = TheSoundFake().played;
        TheSoundFake().played.clear();
        return s;
    }
    int Carried() { return GrabNodeCount(window); }
    std::string Text() { return document.Write(); }

    // ---- Items
    Cell* Line(double x1, double y1, double x2, double y2, uint16_t layer = 1, double width = 0.01) {
        return AddItem(head, MakeItemTagWord(kItemLine, 0, layer),
                       {{kLineWidth, width}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}});
    }
    Cell* Pad(double x, double y, uint8_t type, uint16_t layer = 1, double size = 0.06) {
        return AddItem(head, MakeItemTagWord(kItemPad, type, layer),
                       {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, size}, {kPadSizeY, size}});
    }
    Cell* Fill(std::initializer_list<WorldPoint> vertices, uint16_t layer = 1) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (WorldPoint v : vertices) x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        Cell* item = AddItem(head, MakeItemTagWord(kItemLine, 0, layer),
                             {{kLineWidth, 0.0}, {kLineX1, x0}, {kLineY1, y0}, {kLineX2, x1}, {kLineY2, y1}});
        Cell* last = item;
        while (last->link) last = last->link;
        for (WorldPoint v : vertices) last = AppendDoubles(last, {{kLineVertexX, v.x}, {kLineVertexY, v.y}});
        return item;
    }
    int Items() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag != kTagHeaderRecord) n++;
        return n;
    }
    static double X(Cell* item, uint8_t code) { return CellDouble(FindSubCell(item, code)); }

    uint32_t savedOptions = 0;
    graphicdoc::GraphicDocument document;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

}  // namespace commandscript
