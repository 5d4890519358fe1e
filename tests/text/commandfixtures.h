// The fixtures of the text view's menu commands and tool keys, which the
// shell's tests of the same commands share: a window of three lines ten rows
// high, and a window whose calculator only counts its openings.
#pragma once

#include <gtest/gtest.h>

#include "core/programstate.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "text/posix/calculatorcalls_fake.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"

namespace textfixtures {

struct MenuCommandFixture : TextWindowFixture {
    void SetUp() override {
        LoadLines({"x can't_do2 y", "\tword", "teh end"});
        window->Text.LineHeight = 16;
        window->Text.TextClientHeight = 16 * 10;
        ResetSoundFake();
        ResetMessageBoxFake();
        TimerTicks = 1000;
    }
    int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
};

struct TextToolsTest : TextWindowFixture {
    void SetUp() override {
        ResetSoundFake();
        CalculatorCalls = {0, -1};
    }
};

}  // namespace textfixtures
