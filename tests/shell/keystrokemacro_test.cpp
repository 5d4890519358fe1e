// Keystroke macros: recording between two F11 presses, the F12 burst of up
// to 256 events, the rest and the delays played by the timer one cell per
// tick, the "Beop" for F11 or F12 while a replay runs, and no caret undo
// records while replayed keys are handled.
#include "shell/keystrokemacro.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "platform/posix/sound_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "text/textundo.h"

namespace {

using KeyEvent = std::pair<uint32_t, uint32_t>;   // virtual key, key data

constexpr uint32_t kDown = 0x001E0001;   // scan code 0x1E, repeat 1
constexpr uint32_t kUp = kDown | kKeyDataReleased;

class KeystrokeMacro : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowSystemFake();
        ResetSoundFake();
        LoadSoundResources();   // as after the ninth tick
        savedOptions = OptionFlags;
        OptionFlags = kDefaultOptionFlags;
        // A replay of either macro left by an earlier test would answer F11.
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        ClearKeystrokeMacro(&KeystrokeMacros.functionKeys);
    }
    void TearDown() override {
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        ClearKeystrokeMacro(&KeystrokeMacros.functionKeys);
        OptionFlags = savedOptions;
        ResetWindowSystemFake();
        ResetSoundFake();
    }
    static void Press(uint32_t key) {
        KeystrokeMacroKey(key, kDown);
        KeystrokeMacroKey(key, kUp);
    }
    static const std::vector<KeyEvent>& Sent() { return TheWindowSystemFake().keysSent; }
    uint32_t savedOptions = 0;
};

}  // namespace

TEST_F(KeystrokeMacro, RecordsBetweenTwoF11AndReplaysAtOnceWithF12) {
    KeystrokeMacroKey('Q', kDown);   // not recording: ignored
    Press(kMacroRecordKey);
    EXPECT_EQ(TheSoundFake().played, std::vector<std::string>{"Peep"});
    Press('A');
    KeystrokeMacroKey('B', kDown | kKeyDataExtended);
    KeystrokeMacroKey('B', kUp | kKeyDataExtended);
    Press(kMacroRecordKey);
    KeystrokeMacroKey('C', kDown);   // recording ended: ignored
    Press(kMacroReplayKey);
    const std::vector<KeyEvent> expected = {
        {'A', kDown}, {'A', kUp}, {'B', kDown | kKeyDataExtended}, {'B', kUp | kKeyDataExtended}};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(KeystrokeMacros.currentReplayCell, nullptr);   // all sent: no replay runs

    Press(kMacroReplayKey);                                    // again, the same keys
    EXPECT_EQ(Sent().size(), 8u);
}

TEST_F(KeystrokeMacro, F12WhileRecordingEndsTheRecordingAndReplays) {
    Press(kMacroRecordKey);
    Press('A');
    Press(kMacroReplayKey);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(KeystrokeMacros.recordingCursor, nullptr);
}

TEST_F(KeystrokeMacro, ALongMacroSends256AtOnceAndTheRestOnePerTick) {
    Press(kMacroRecordKey);
    for (int i = 0; i < 150; i++) Press('A' + i % 26);
    Press(kMacroRecordKey);
    Press(kMacroReplayKey);
    EXPECT_EQ(Sent().size(), 256u);
    ASSERT_NE(KeystrokeMacros.currentReplayCell, nullptr);

    // F11 and F12 during the replay only sound "Beop"; the macro is kept.
    Press(kMacroReplayKey);
    Press(kMacroRecordKey);
    EXPECT_EQ(TheSoundFake().played, (std::vector<std::string>{"Peep", "Beop", "Beop"}));
    EXPECT_EQ(Sent().size(), 256u);
    EXPECT_EQ(KeystrokeMacros.recordingCursor, nullptr);

    for (int tick = 1; tick <= 44; tick++) {
        TickKeystrokeReplay();
        EXPECT_EQ(Sent().size(), 256u + tick);
    }
    EXPECT_EQ(Sent().back(), KeyEvent('A' + 149 % 26, kUp));
    TickKeystrokeReplay();   // past the last cell: over
    EXPECT_EQ(Sent().size(), 300u);
    EXPECT_EQ(KeystrokeMacros.currentReplayCell, nullptr);
    EXPECT_EQ(KeystrokeMacros.replayCursor, nullptr);
}

TEST_F(KeystrokeMacro, ADelayOfOneAndAHalfSecondsWaits27Ticks) {
    // Macro text would make these cells: a delay first, then one key.
    Cell* head = &KeystrokeMacros.recorded;
    Cell* delay = ChainAppendValue(head, kMacroDelayTag, 0, WordOf(1.5), CellWord{});
    ChainAppendValue(delay, kMacroEventTag, 0, CellWord{.u = 'Z'}, CellWord{.u = kDown});
    EXPECT_EQ(ReplayKeystrokeMacro(head), 0);   // stops before the delay
    EXPECT_EQ(KeystrokeMacros.replayCursor, head);
    TickKeystrokeReplay();                      // takes the delay
    for (int tick = 1; tick < 27; tick++) TickKeystrokeReplay();
    EXPECT_TRUE(Sent().empty());
    TickKeystrokeReplay();                      // the 27th tick of the delay
    EXPECT_EQ(Sent(), std::vector<KeyEvent>{KeyEvent('Z', kDown)});
}

TEST_F(KeystrokeMacro, ClearingAPlayingMacroStopsTheReplay) {
    Press(kMacroRecordKey);
    for (int i = 0; i < 200; i++) Press('A');
    Press(kMacroRecordKey);
    Press(kMacroReplayKey);
    ClearKeystrokeMacro(&KeystrokeMacros.recorded);
    TickKeystrokeReplay();
    EXPECT_EQ(Sent().size(), 256u);
    EXPECT_EQ(KeystrokeMacros.currentReplayCell, nullptr);
}

TEST_F(KeystrokeMacro, EditsRecordNoCaretWhileAReplayRunsOrItsKeysWait) {
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    window->ActiveDataFile = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
    AppendTextLine(window->ActiveDataFile, "text");
    auto caretRecorded = [&] {
        Cell* undo = GetHeaderRecord(window->ActiveDataFile, kHeaderKeyUndoStack);
        Cell* top = undo->link;
        return PushCaretUndo(window, kUndoNewStep) == 1 && undo->link != top;
    };
    EXPECT_TRUE(caretRecorded());

    Press(kMacroRecordKey);
    Press('A');
    Press(kMacroRecordKey);
    Press(kMacroReplayKey);   // the whole macro goes out at once and waits in the input queue
    TimerTicks += 20;         // not folded into the record before
    EXPECT_FALSE(caretRecorded());
    TickKeystrokeReplay();    // the timer's turn: the queue has been emptied
    EXPECT_TRUE(caretRecorded());

    ReplayKeystrokeMacroText("ab", 0);   // played by the timer
    TimerTicks += 20;
    EXPECT_FALSE(caretRecorded());
    while (KeystrokeMacros.currentReplayCell) TickKeystrokeReplay();
    TickKeystrokeReplay();
    EXPECT_TRUE(caretRecorded());

    ClearKeystrokeMacro(&KeystrokeMacros.functionKeys);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}
