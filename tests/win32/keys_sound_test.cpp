// Key codes and sounds on the real system: a window procedure converts the
// key messages it receives, sent directly or typed through the system's input
// queue, and every signal is played from the program's own WAV resources
// with the option on and off. Without a sound device each must still return.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keys.h"
#include "core/options.h"
#include "core/sound.h"
#include "tests/win32/window_helpers.h"

namespace {

// A view uses one converter: the two keep ModifierKeyState differently.
enum Converter { kText, kGraphic };
Converter UsedConverter = kText;

struct ConvertedKey {
    UINT message;
    int code;
};

std::vector<ConvertedKey> Converted;
std::string Typed;   // WM_CHAR characters

LRESULT CALLBACK KeyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        uint32_t keyData = uint32_t(lParam);
        int code = UsedConverter == kText ? KeyCodeFromScan(keyData) : GraphicKeyCodeFromScan(keyData);
        Converted.push_back({message, code & 0xFFFF});
        return 0;
    }
    case WM_CHAR:
        Typed += char(wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// One window for the suite: under Wine destroying a top-level window costs
// seconds.
class KeyWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterTestClass("QuorKeyTest", KeyWindowProc);
        window = CreateWindowA("QuorKeyTest", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                               100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    static void TearDownTestSuite() {
        if (window) DestroyWindow(window);
        window = nullptr;
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        Restart(kText);
    }
    // Forgets the keys seen so far and what the converters keep.
    void Restart(Converter converter) {
        UsedConverter = converter;
        Converted.clear();
        Typed.clear();
        ModifierKeyState = 0;
        ToggleKeysHeld = 0;
        AltNumberCode = 0;
        GraphicAltNumberCode = 0;
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
    void ExpectCodes(const std::vector<ConvertedKey>& expected) {
        ASSERT_EQ(Converted.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(Converted[i].message, expected[i].message) << "message " << i;
            EXPECT_EQ(Converted[i].code, expected[i].code) << "message " << i;
        }
    }
    // Sends one key message as the system would make it.
    void Send(UINT message, int scan, bool extended = false) {
        bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
        LPARAM keyData = 1 | (LPARAM(scan) << 16) | (extended ? 1 << 24 : 0);
        if (release) keyData |= LPARAM(0xC0000000u);
        SendMessageA(window, message, 0, keyData);
    }

    static HWND window;
};

HWND KeyWindowTest::window = nullptr;

// The text converter asks the system for the modifiers, which the test sets
// with SetKeyboardState; the graphic converter counts the modifier messages.
// The same messages go to both, each in its own run.
TEST_F(KeyWindowTest, SentMessagesBecomeKeyCodes) {
    for (Converter converter : {kText, kGraphic}) {
        SCOPED_TRACE(converter == kText ? "text converter" : "graphic converter");
        Restart(converter);
        BYTE keys[256] = {};
        keys[VK_CAPITAL] = 0x01;   // Caps Lock on
        SetKeyboardState(keys);
        Send(WM_KEYDOWN, 0x3A);    // Caps Lock
        Send(WM_KEYUP, 0x3A);
        Send(WM_KEYDOWN, 0x1E);    // a
        Send(WM_KEYUP, 0x1E);

        keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
        SetKeyboardState(keys);
        Send(WM_KEYDOWN, 0x2A);    // left Shift
        Send(WM_KEYDOWN, 0x3B);    // F1
        Send(WM_KEYDOWN, 0x1E);    // a: Caps Lock with Shift
        Send(WM_KEYDOWN, 0x48, true);   // Up of the cursor block
        Send(WM_KEYUP, 0x2A);

        keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
        keys[VK_NUMLOCK] = 0x01;
        SetKeyboardState(keys);
        Send(WM_KEYDOWN, 0x45);    // Num Lock
        Send(WM_KEYUP, 0x45);
        Send(WM_KEYDOWN, 0x47);    // keypad 7
        Send(WM_KEYDOWN, 0x1C, true);   // keypad Enter

        ExpectCodes({
            {WM_KEYDOWN, 0}, {WM_KEYUP, 0}, {WM_KEYDOWN, 0x1E41}, {WM_KEYUP, 0},
            {WM_KEYDOWN, 0}, {WM_KEYDOWN, 0x5400}, {WM_KEYDOWN, 0x1E61}, {WM_KEYDOWN, 0x70E0},
            {WM_KEYUP, 0}, {WM_KEYDOWN, 0}, {WM_KEYUP, 0},
            {WM_KEYDOWN, converter == kText ? 0x0837 : 0x4737}, {WM_KEYDOWN, 0xE00D},
        });
    }
}

TEST_F(KeyWindowTest, AltWithKeypadDigitsTypesACharacter) {
    for (Converter converter : {kText, kGraphic}) {
        SCOPED_TRACE(converter == kText ? "text converter" : "graphic converter");
        Restart(converter);
        BYTE keys[256] = {};
        keys[VK_MENU] = keys[VK_LMENU] = 0x80;
        SetKeyboardState(keys);
        Send(WM_SYSKEYDOWN, 0x38);
        Send(WM_SYSKEYDOWN, 0x4D);   // keypad 6
        Send(WM_SYSKEYUP, 0x4D);
        Send(WM_SYSKEYDOWN, 0x4C);   // keypad 5
        Send(WM_SYSKEYUP, 0x4C);
        keys[VK_MENU] = keys[VK_LMENU] = 0;
        SetKeyboardState(keys);
        Send(WM_KEYUP, 0x38);
        ExpectCodes({{WM_SYSKEYDOWN, 0}, {WM_SYSKEYDOWN, 0}, {WM_SYSKEYUP, 0}, {WM_SYSKEYDOWN, 0},
                     {WM_SYSKEYUP, 0}, {WM_KEYUP, 'A'}});
    }
}

// Keys typed through the system's input queue reach the window with the
// system's own key data and modifier state. TranslateMessage is called as
// the message loop does for its own keys, so the characters can be compared.
TEST_F(KeyWindowTest, TypedKeysAgreeWithTheSystemsCharacters) {
    SetForegroundWindow(window);
    SetFocus(window);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (GetFocus() != window) GTEST_SKIP() << "the window cannot take the keyboard focus here";

    struct Stroke { WORD virtualKey; bool up; };
    const Stroke strokes[] = {
        {'Q', false}, {'Q', true}, {VK_SHIFT, false}, {'Q', false}, {'Q', true},
        {'5', false}, {'5', true}, {VK_SHIFT, true},  {VK_RETURN, false}, {VK_RETURN, true},
    };
    std::vector<INPUT> inputs;
    for (const Stroke& s : strokes) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = s.virtualKey;
        input.ki.wScan = WORD(MapVirtualKeyA(s.virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = s.up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    for (Converter converter : {kText, kGraphic}) {
        SCOPED_TRACE(converter == kText ? "text converter" : "graphic converter");
        Restart(converter);
        ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        DWORD start = GetTickCount();
        while (Converted.size() < inputs.size() && GetTickCount() - start < 5000) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            Sleep(10);
        }
        if (Converted.empty()) GTEST_SKIP() << "typed keys do not reach the window here";
        ASSERT_EQ(Converted.size(), inputs.size());

        std::vector<int> codes;
        for (const ConvertedKey& key : Converted)
            if (key.code) codes.push_back(key.code);
        EXPECT_EQ(codes, (std::vector<int>{0x1071, 0x1051, 0x0625, 0x1C0D}));
        // The character byte of every key code is the character the system types.
        EXPECT_EQ(Typed, "qQ%\r");
    }
}

// ---- Sounds

class SoundWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedOptions = OptionFlags;
        while (AgeVisualSound()) {
        }
    }
    void TearDown() override {
        OptionFlags = savedOptions;
        while (AgeVisualSound()) {
        }
    }
    uint32_t savedOptions = 0;
};

int (*const kSignals[kSoundSignalCount])() = {
    PlayTick, PlayPeep, ErrorBeep, PlayBeop, PlayBeeBeep,
    PlayAhHa, PlayOhOh, PlayScreech, PlayBlast, PlayFinished,
};

std::string VisualText() {
    char buffer[16];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendVisualSound(out);
    return buffer;
}

TEST_F(SoundWindowsTest, TheResourcesAreWaveFiles) {
    LoadSoundResources();
    for (int signal = 0; signal < kSoundSignalCount; signal++) {
        const char* wav = static_cast<const char*>(SoundResource(signal));
        ASSERT_NE(wav, nullptr) << SoundResourceName(signal);
        EXPECT_EQ(std::memcmp(wav, "RIFF", 4), 0) << SoundResourceName(signal);
        EXPECT_EQ(std::memcmp(wav + 8, "WAVE", 4), 0) << SoundResourceName(signal);
    }
}

// With or without a sound device every signal returns at once: 1 when the
// system took the WAV, 0 when it beeped instead. Nothing is shown.
TEST_F(SoundWindowsTest, EverySignalReturnsWithTheOptionOn) {
    LoadSoundResources();
    OptionFlags |= kOptionSoundblasterTones;
    for (int signal = 0; signal < kSoundSignalCount; signal++) {
        int answer = kSignals[signal]();
        EXPECT_TRUE(answer == 0 || answer == 1) << SoundResourceName(signal);
    }
    EXPECT_EQ(VisualText(), "");
    EXPECT_EQ(PlaySoundResource(nullptr, "Beep"), 0);   // nothing loaded: the beep
    sndPlaySoundA(nullptr, 0);   // stops the sound still playing
}

TEST_F(SoundWindowsTest, EverySignalIsShownWithTheOptionOff) {
    LoadSoundResources();
    OptionFlags &= ~kOptionSoundblasterTones;
    for (int signal = 0; signal < kSoundSignalCount; signal++) {
        EXPECT_EQ(kSignals[signal](), 0) << SoundResourceName(signal);
        EXPECT_EQ(VisualText(), SoundVisualName(signal));
    }
}

}  // namespace
