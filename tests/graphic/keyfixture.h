// What the tests of the graphic keyboard share: a PCB window on a new
// document, 100 pixels an inch, a grid of 0.1 and the cross-hair near
// (1, 2), whose keys only record the commands they send.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/items.h"
#include "graphic/commanddispatch.h"
#include "graphic/grablist.h"
#include "graphic/keycommand.h"
#include "graphic/windowposts.h"
#include "platform/posix/sound_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

namespace keyfixture {

using namespace testitems;

class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = document.window;
        window->WindowRect = {0, 0, 400, 300};
        window->Zoom = 100.0;
        window->ViewOrigin = {0, 0};
        window->GridStep = 0.1;
        window->CursorPoint = window->PreviousPoint = {1.03, 2.0};
        RecordedDispatches().clear();
        RecordDispatchesOnly = true;   // what the keys send, not what the commands do
        RecordedWindowPosts().clear();
        ResetSoundFake();
    }
    void TearDown() override {
        DropGrab(window);
        RecordDispatchesOnly = false;
    }
    static int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    void Keys(std::initializer_list<int> codes) {
        for (int code : codes) GraphicKeyCode(window, code);
    }
    Cell* Line() {
        return AddItem(document.head, MakeItemTagWord(kItemLine, 0, 1),
                       {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 2}, {kLineX2, 2}, {kLineY2, 2}});
    }
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = nullptr;
};

}  // namespace keyfixture
