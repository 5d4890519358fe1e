// The graphic keyboard through the shell: a function-key macro's text is
// replayed as keys by the keystroke macro player, and Alt+P lays the
// frame's bars out again.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/keymacro.h"
#include "core/settings.h"
#include "shell/keystrokemacro.h"
#include "shell/posix/frame_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "tests/graphic/keyfixture.h"

namespace {

using keyfixture::KeyTest;

TEST_F(KeyTest, FunctionKeyMacroTextIsReplayedAsKeys) {
    ResetWindowSystemFake();
    ASSERT_EQ(SetSetting("Keystroke Ctl-F2", "^C a"), 1);
    GraphicKeyCode(window, 0x5F00);   // Ctrl+F2
    DeleteSetting("Keystroke Ctl-F2");
    EXPECT_TRUE(RecordedDispatches().empty());
    const auto& sent = TheWindowSystemFake().keysSent;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(17u, 0xC01D0000u)) << "the held Ctrl is let go first";
    char text[64];
    FormatKeystrokeMacro(ReadMacroEvents(&KeystrokeMacros.functionKeys), text, sizeof text);
    EXPECT_STREQ(text, "^C a");
    for (int tick = 0; tick < 10; tick++) TickKeystrokeReplay();
    EXPECT_EQ(sent.size(), 7u) << "Ctrl, C, C up, Ctrl up, a, a up after the release";
    EXPECT_EQ(KeystrokeMacros.replayCursor, nullptr);
    ClearKeystrokeMacro(&KeystrokeMacros.functionKeys);
}

TEST_F(KeyTest, AltPHidesEveryBarAndBringsThemBack) {
    ResetFrameFake();
    Keys({0x1900, 0x1900});
    EXPECT_EQ(TheFrameFake().barsApplied, (std::vector<uint32_t>{15, 0}));
    int master = 0;
    window->LinkedWindow = reinterpret_cast<WindowHandle>(&master);   // a window with an owner keeps its bars
    Keys({0x1900});
    EXPECT_EQ(window->BarsHidden, 0u);
    EXPECT_EQ(TheFrameFake().barsApplied.size(), 2u);
    window->LinkedWindow = nullptr;
}

}  // namespace
