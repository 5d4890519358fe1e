// The key table, the two key-message converters and the key-name look-ups.
// The text converter asks the system for the modifiers, so its cases set the
// fake keyboard state before every message; the graphic converter's cases
// send the modifier messages themselves.
#include "core/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/sound_fake.h"

namespace {

// lParam of a key message: scan code in bits 16-23, extended-key bit 24,
// release bit 31, a repeat count of 1.
constexpr uint32_t Press(int scan) { return (uint32_t(scan) << 16) | 1; }
// Bits 30 and 31 are both set, as the system does for a key that was down and is now up:
// Release(0x1E) is 0xC01E0001.
constexpr uint32_t Release(int scan) { return Press(scan) | 0xC0000000u; }
// Bit 24 separates keys that share a scan code: 0x48 is keypad 8 without it and the grey Up with
// it.
constexpr uint32_t ExtPress(int scan) { return Press(scan) | (1u << 24); }
constexpr uint32_t ExtRelease(int scan) { return Release(scan) | (1u << 24); }

// Scan codes used below.
constexpr int kEsc = 0x01, kKey5 = 0x06, kEnterKey = 0x1C, kCtrlKey = 0x1D, kKeyA = 0x1E,
              kKeyQ = 0x10, kLShift = 0x2A, kRShift = 0x36, kAltKey = 0x38, kCaps = 0x3A,
              kF1 = 0x3B, kNumLockKey = 0x45, kScrollKey = 0x46, kPad7 = 0x47, kPad8 = 0x48,
              kPad3 = 0x51, kPad0 = 0x52, kPadPoint = 0x53, kPadMinus = 0x4A, kPad5 = 0x4C,
              kPad6 = 0x4D;

// The table is flat, with the columns of a row side by side: plain, Shift, Ctrl, Alt. With four
// columns, Entry(0x1E, 3), which is Alt A, is element 30 * 4 + 3 = 123.
const KeyNameEntry& Entry(int row, int column) { return KeyNameTable[row * kKeyColumns + column]; }

// The converters keep their state in globals that outlive a test. Without this reset, a Num Lock
// switched on in one case, or a half-typed Alt number, would change the codes of the next.
void ResetKeys() {
    ResetSoundFake();
    ModifierKeyState = 0;
    ToggleKeysHeld = 0;
    AltNumberCode = 0;
    GraphicAltNumberCode = 0;
}

// Puts modifier bits (as in ModifierKeyState) into the fake system keyboard.
void SetSystemKeys(uint8_t held) {
    uint8_t* keys = TheSoundFake().keyboard;
    // The whole array is cleared first, so that keys held in the previous step do not stay down.
    std::memset(keys, 0, 256);
    // The array follows the system's convention: the high bit 0x80 means the key is down, the low
    // bit 0x01 that it is toggled on. The modifiers below therefore get 0x80 and the three locks
    // 0x01.
    if (held & kKeyAnyShift) keys[0x10] = 0x80;
    if (held & kKeyLeftShift) keys[0xA0] = 0x80;
    if (held & kKeyRightShift) keys[0xA1] = 0x80;
    if (held & kKeyCtrl) keys[0x11] = keys[0xA2] = 0x80;
    if (held & kKeyAlt) keys[0x12] = keys[0xA4] = 0x80;
    if (held & kKeyCapsLock) keys[0x14] = 0x01;
    if (held & kKeyNumLock) keys[0x90] = 0x01;
    if (held & kKeyScrollLock) keys[0x91] = 0x01;
}

// ---- The table

TEST(KeyNameTable, NamesAreNulPaddedAndShort) {
    for (int i = 0; i < kKeyNameEntries; i++) {
        const char* name = KeyNameTable[i].name;
        size_t length = strnlen(name, 8);
        // At most 7 characters in a field of 8 leaves room for a terminator, so the other tests
        // can read a name as a plain C string.
        ASSERT_LE(length, 7u) << "entry " << i;
        // The rest of the field must be zero too, not just the byte after the name.
        for (size_t j = length; j < 8; j++) EXPECT_EQ(name[j], 0) << "entry " << i;
    }
}

// The letter rows follow one rule in all four columns.
TEST(KeyNameTable, LetterRows) {
    struct Run { int firstRow; const char* letters; };
    // Scan codes run along the physical keyboard rows, so each run needs just its first row
    // number: "d" is the third letter from 0x1E, hence row 0x20.
    const Run runs[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
    for (const Run& run : runs) {
        for (int i = 0; run.letters[i]; i++) {
            int row = run.firstRow + i;
            char small = run.letters[i], capital = char(small - 32);
            SCOPED_TRACE(std::string("letter ") + small);
            // A code is the scan code in the high byte and the character in the low byte. For row
            // 0x1E the four columns give 0x1E61 (a), 0x1E41 (A), 0x1E01 (Ctrl A, 0x41 - 0x40) and
            // 0x1E00 (Alt, no character).
            EXPECT_EQ(Entry(row, 0).keyCode, (row << 8) | small);
            EXPECT_EQ(Entry(row, 1).keyCode, (row << 8) | capital);
            EXPECT_EQ(Entry(row, 2).keyCode, (row << 8) | (capital - 0x40));
            EXPECT_EQ(Entry(row, 3).keyCode, row << 8);
            EXPECT_STREQ(Entry(row, 0).name, std::string(1, small).c_str());
            EXPECT_STREQ(Entry(row, 1).name, std::string(1, capital).c_str());
            EXPECT_STREQ(Entry(row, 2).name, (std::string("^") + capital).c_str());
            EXPECT_STREQ(Entry(row, 3).name, (std::string("#") + capital).c_str());
            // The virtual key names the physical key, so it is the capital's code whatever the
            // modifier.
            for (int column = 0; column < kKeyColumns; column++)
                EXPECT_EQ(Entry(row, column).virtualKey, capital);
        }
    }
}

// F1 to F10 and the main digits: the BIOS numbered their shifted forms in runs.
TEST(KeyNameTable, FunctionAndDigitRows) {
    for (int i = 0; i < 10; i++) {
        int row = kF1 + i;
        std::string n = std::to_string(i + 1);
        SCOPED_TRACE("F" + n);
        EXPECT_EQ(Entry(row, 0).keyCode, row << 8);
        // The shifted forms leave the scan code of the key and use three runs of ten: 0x54 to
        // 0x5D, 0x5E to 0x67 and 0x68 to 0x71. F3 (i = 2) thus has 0x3D00 plain, 0x5600 with
        // Shift, 0x6000 with Ctrl and 0x6A00 with Alt.
        EXPECT_EQ(Entry(row, 1).keyCode, (0x54 + i) << 8);
        EXPECT_EQ(Entry(row, 2).keyCode, (0x5E + i) << 8);
        EXPECT_EQ(Entry(row, 3).keyCode, (0x68 + i) << 8);
        EXPECT_STREQ(Entry(row, 0).name, ("F" + n).c_str());
        EXPECT_STREQ(Entry(row, 1).name, ("sF" + n).c_str());
        EXPECT_STREQ(Entry(row, 2).name, ("^F" + n).c_str());
        EXPECT_STREQ(Entry(row, 3).name, ("#F" + n).c_str());
        EXPECT_EQ(Entry(row, 0).virtualKey, 112 + i);
    }
    for (int i = 0; i < 10; i++) {
        int row = 0x02 + i;
        // The keys run 1 to 9 and then 0. For i = 9 the sum passes '9', and row 0x0B gets the
        // digit 0.
        char digit = char('1' + i) > '9' ? '0' : char('1' + i);
        SCOPED_TRACE(std::string("digit ") + digit);
        // The Shift column is left out of this loop because its characters follow no rule; "Shift
        // 2" among the irregular entries covers one of them.
        EXPECT_EQ(Entry(row, 0).keyCode, (row << 8) | digit);
        EXPECT_EQ(Entry(row, 2).keyCode, row << 8);
        // Alt with a digit has a run of its own, from 0x7800 for 1 to 0x8100 for 0.
        EXPECT_EQ(Entry(row, 3).keyCode, (0x78 + i) << 8);
        EXPECT_STREQ(Entry(row, 0).name, std::string(1, digit).c_str());
        EXPECT_EQ(Entry(row, 0).virtualKey, digit);
    }
}

// The entries that follow no rule, and rows that hold nothing.
TEST(KeyNameTable, IrregularEntries) {
    struct Case { const char* what; int row, column, keyCode, virtualKey; const char* name; };
    // Rows above the keypad's hold keys that share a scan code with another key. Keypad Enter has
    // row 0x54, and the grey block lies 0x14 above the matching keypad keys: Up, scan 0x48, is row
    // 0x5C, and Del, 0x53, is row 0x67. An entry with key code 0 may still carry a name and a
    // virtual key, as "Ctrl ;" does; unlisted rows are zero throughout with an empty name. Some
    // names hold blanks that belong to them, so they are compared exactly.
    const Case cases[] = {
        {"null key", 0x00, 0, 0x0000, 0, "Null"},
        {"Alt Esc", 0x01, 3, 0x0100, 27, "#Esc"},
        {"Shift 2", 0x03, 1, 0x0340, 50, "@"},
        {"Ctrl BS", 0x0E, 2, 0x0E7F, 8, "^BS"},
        {"Shift Tab", 0x0F, 1, 0x0F00, 9, "sTab"},
        {"Ctrl Tab", 0x0F, 2, 0x9400, 9, "^Tab"},
        {"Alt Tab", 0x0F, 3, 0xA500, 9, "#Tab"},
        {"Ctrl Enter", 0x1C, 2, 0x1C0A, 13, "LF"},
        {"Ctrl key", 0x1D, 0, 0x0000, 17, "Ctl"},
        {"Ctrl ;", 0x27, 2, 0x0000, 186, "---"},
        {"Shift quote has no name", 0x28, 1, 0x2822, 222, ""},
        {"Ctrl quote", 0x28, 2, 0x0000, 222, " ---"},
        {"Alt quote", 0x28, 3, 0x2800, 222, " #'"},
        {"grave", 0x29, 0, 0x2960, 192, "`"},
        {"Alt grave", 0x29, 3, 0x2900, 192, "#`"},
        {"backslash", 0x2B, 0, 0x2B5C, 220, "\\ "},
        {"Shift backslash", 0x2B, 1, 0x2B7C, 220, "|"},
        {"Ctrl backslash", 0x2B, 2, 0x2B1C, 220, "^\\ "},
        {"Shift Num*", 0x37, 1, 0x370A, 106, "sNum*"},
        {"Ctrl Num*", 0x37, 2, 0x9600, 106, "^Num*"},
        {"Space with Alt", 0x39, 3, 0x3920, 32, "Space"},
        {"keypad 5", 0x4C, 0, 0x4C00, 12, "sNum5"},
        {"Alt keypad 7", 0x47, 3, 0x0007, 36, "#Home"},
        {"Alt keypad 0", 0x52, 3, 0x0000, 45, "#Ins"},
        {"Shift keypad point", 0x53, 1, 0x532E, 46, "Num."},
        {"keypad Enter", 0x54, 0, 0xE00D, 13, "Enter"},
        {"Alt keypad Enter", 0x54, 3, 0xA600, 13, "#Enter"},
        {"F11", 0x57, 0, 0x8500, 122, "F11"},
        {"Alt F12", 0x58, 3, 0x8C00, 123, "#F12"},
        {"block Home", 0x5B, 2, 0x4700, 36, "Home"},
        {"block Shift Up", 0x5C, 1, 0x70E0, 38, "sUp"},
        {"block Left", 0x5F, 0, 0x4BE0, 37, "Left"},
        {"block Alt Right", 0x61, 3, 0x9D00, 39, "#Right"},
        {"block Alt Down", 0x64, 3, 0xA000, 40, "#Down"},
        {"block Ctrl Del", 0x67, 2, 0xA3E0, 46, "^Del"},
        {"row 78 plain", 0x78, 0, 0x70AB, 0, "\xAB"},
        {"row 78 Alt", 0x78, 3, 0x70EA, 0, "\xEA"},
        {"unlisted 55", 0x55, 0, 0, 0, ""},
        {"unlisted 56", 0x56, 3, 0, 0, ""},
        {"unlisted 5A", 0x5A, 1, 0, 0, ""},
        {"unlisted 5E", 0x5E, 2, 0, 0, ""},
        {"unlisted 60", 0x60, 0, 0, 0, ""},
        {"unlisted 62", 0x62, 3, 0, 0, ""},
        {"unlisted 68", 0x68, 0, 0, 0, ""},
        {"unlisted 77", 0x77, 3, 0, 0, ""},
        {"unlisted 7F", 0x7F, 3, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyNameEntry& e = Entry(c.row, c.column);
        EXPECT_EQ(e.keyCode, c.keyCode);
        EXPECT_EQ(e.virtualKey, c.virtualKey);
        EXPECT_STREQ(e.name, c.name);
    }
}

// ---- The converters

enum Converter { kText, kGraphic };

struct KeyStep {
    uint32_t lParam;
    uint8_t held;     // modifier bits the system reports (text converter only)
    // The key code, or 0 when the message yields no key.
    int expected;
};

struct ConverterCase {
    const char* name;
    Converter converter;
    // The steps share one state and run in order, so a later expectation can depend on any message
    // before it in the same case.
    std::vector<KeyStep> steps;
};

constexpr uint8_t N = kKeyNumLock, S = kKeyLeftShift | kKeyAnyShift, C = kKeyCtrl, A = kKeyAlt,
                  K = kKeyCapsLock;

// In the text converter keypad 7 under Num Lock takes the code of the main 7 (0x0837), but Shift
// with Num Lock keeps the keypad's scan code (0x4737). Alt numbers build up decimally from presses
// alone: 6 then 5 gives 6 * 10 + 5 = 65, and 6 pressed twice without a release gives 66. The sum
// is kept modulo 256, so 300 becomes 44. Caps Lock and Shift cancel each other on letters, Ctrl
// overrides Caps Lock, and Alt wins over Ctrl. Scan code 0x9E reads row 0x1E, and 0xFF reads the
// unlisted row 0x7F.
TEST(KeyConverters, Sequences) {
    // The graphic converter keeps the keypad's scan code under Num Lock, 0x4737, where the text
    // converter gives 0x0837. Shift inverts Num Lock in both directions. A lock key changes on its
    // first press, and the repeats are ignored until its release: three presses and one release
    // switch Num Lock on once, and the next press switches it off. An Alt number is used up when
    // it is delivered, so a second press and release of Alt gives 0. Releasing the left Shift
    // clears the right one as well, which is why the A after it is small.
    const ConverterCase cases[] = {
        // Text converter: modifiers from the system at every key.
        {"text: keypad 7 with Num Lock is the main 7", kText, {{Press(kPad7), N, 0x0837}}},
        {"text: keypad 7 without Num Lock is Home", kText, {{Press(kPad7), 0, 0x4700}}},
        {"text: Shift keypad 7 with Num Lock", kText, {{Press(kPad7), N | S, 0x4737}}},
        {"text: keypad point and minus with Num Lock", kText,
         {{Press(kPadPoint), N, 0x342E}, {Press(kPadMinus), N, 0x4A2D}}},
        {"text: extended Up ignores Num Lock", kText,
         {{ExtPress(kPad8), N, 0x4800}, {ExtPress(kPad8), S, 0x70E0}}},
        {"text: Enter keys", kText,
         {{Press(kEnterKey), 0, 0x1C0D}, {ExtPress(kEnterKey), 0, 0xE00D},
          {ExtPress(kEnterKey), S, 0xE00C}, {Press(kEnterKey), C, 0x1C0A}}},
        {"text: Alt 6 5 types A on the release of Alt", kText,
         {{Press(kAltKey), A, 0}, {Press(kPad6), A, 0}, {Release(kPad6), A, 0},
          {Press(kPad5), A, 0}, {Release(kPad5), A, 0}, {Release(kAltKey), 0, 65}}},
        {"text: right Alt works as Alt", kText,
         {{ExtPress(kAltKey), A, 0}, {Press(kPad6), A, 0}, {Press(kPad6), A, 0},
          {ExtRelease(kAltKey), 0, 66}}},
        {"text: Alt number wraps at 256", kText,
         {{Press(kAltKey), A, 0}, {Press(kPad3), A, 0}, {Press(kPad0), A, 0},
          {Press(kPad0), A, 0}, {Release(kAltKey), 0, 44}}},
        {"text: Alt alone gives nothing", kText, {{Press(kAltKey), A, 0}, {Release(kAltKey), 0, 0}}},
        {"text: a new Alt press forgets an old number", kText,
         {{Press(kAltKey), A, 0}, {Press(kPad5), A, 0}, {Press(kAltKey), A, 0},
          {Press(kPad6), A, 0}, {Release(kAltKey), 0, 6}}},
        {"text: Alt with a main digit is no Alt number", kText,
         {{Press(kAltKey), A, 0}, {Press(kKey5), A, 0x7C00}, {Release(kAltKey), 0, 0}}},
        {"text: Caps Lock flips letters only", kText,
         {{Press(kKeyA), K, 0x1E41}, {Press(kKeyA), K | S, 0x1E61}, {Press(kKeyA), K | C, 0x1E01},
          {Press(kKey5), K, 0x0635}}},
        {"text: Ctrl and Alt letters", kText,
         {{Press(kKeyQ), C, 0x1011}, {Press(kKeyQ), A, 0x1000}, {Press(kKeyQ), C | A, 0x1000}}},
        {"text: releases and modifier keys give 0", kText,
         {{Release(kKeyA), 0, 0}, {Press(kLShift), S, 0}, {Press(kRShift), S, 0},
          {Press(kCtrlKey), C, 0}, {ExtPress(kCtrlKey), C, 0}, {Press(kCaps), K, 0},
          {Press(kNumLockKey), N, 0}, {Press(kScrollKey), 0, 0}}},
        {"text: scan codes from 0x80 read their row modulo 128", kText,
         {{Press(0x80 | kKeyA), 0, 0x1E61}, {Press(0xFF), 0, 0}}},
        {"text: Esc", kText, {{Press(kEsc), 0, 0x011B}, {Press(kEsc), A, 0x0100}}},

        // Graphic converter: modifiers from the messages.
        {"graphic: keypad 7 with and without Num Lock", kGraphic,
         {{Press(kPad7), 0, 0x4700}, {Press(kNumLockKey), 0, 0}, {Release(kNumLockKey), 0, 0},
          {Press(kPad7), 0, 0x4737}}},
        {"graphic: Shift inverts Num Lock on the keypad", kGraphic,
         {{Press(kNumLockKey), 0, 0}, {Release(kNumLockKey), 0, 0}, {Press(kLShift), 0, 0},
          {Press(kPad7), 0, 0x4700}, {Release(kLShift), 0, 0}, {Press(kPad7), 0, 0x4737}}},
        {"graphic: Shift keypad 7 without Num Lock", kGraphic,
         {{Press(kRShift), 0, 0}, {Press(kPad7), 0, 0x4737}}},
        {"graphic: auto-repeat of a toggle key toggles once", kGraphic,
         {{Press(kNumLockKey), 0, 0}, {Press(kNumLockKey), 0, 0}, {Press(kNumLockKey), 0, 0},
          {Release(kNumLockKey), 0, 0}, {Press(kPad7), 0, 0x4737},
          {Press(kNumLockKey), 0, 0}, {Release(kNumLockKey), 0, 0}, {Press(kPad7), 0, 0x4700}}},
        {"graphic: Caps Lock", kGraphic,
         {{Press(kCaps), 0, 0}, {Release(kCaps), 0, 0}, {Press(kKeyA), 0, 0x1E41},
          {Press(kRShift), 0, 0}, {Press(kKeyA), 0, 0x1E61}, {Release(kRShift), 0, 0},
          {Press(kCtrlKey), 0, 0}, {Press(kKeyA), 0, 0x1E01}}},
        {"graphic: Alt 6 5 types A", kGraphic,
         {{Press(kAltKey), 0, 0}, {Press(kPad6), 0, 0}, {Release(kPad6), 0, 0},
          {Press(kPad5), 0, 0}, {Release(kPad5), 0, 0}, {Release(kAltKey), 0, 65},
          {Press(kAltKey), 0, 0}, {Release(kAltKey), 0, 0}}},
        {"graphic: Ctrl with the keypad", kGraphic,
         {{Press(kCtrlKey), 0, 0}, {Press(kPad7), 0, 0x7700}, {Release(kCtrlKey), 0, 0},
          {Press(kPad7), 0, 0x4700}}},
        {"graphic: releasing the left Shift releases both", kGraphic,
         {{Press(kLShift), 0, 0}, {Press(kRShift), 0, 0}, {Release(kLShift), 0, 0},
          {Press(kKeyA), 0, 0x1E61}}},
        {"graphic: the right Shift alone", kGraphic,
         {{Press(kRShift), 0, 0}, {Press(kKeyA), 0, 0x1E41}, {Release(kRShift), 0, 0},
          {Press(kKeyA), 0, 0x1E61}}},
        {"graphic: extended keys and releases", kGraphic,
         {{ExtPress(kPad8), 0, 0x4800}, {ExtPress(kEnterKey), 0, 0xE00D}, {Release(kKeyA), 0, 0},
          {Press(kScrollKey), 0, 0}, {Release(kScrollKey), 0, 0}}},
    };
    for (const ConverterCase& c : cases) {
        // Each case starts with no modifiers, no locks and no pending Alt number.
        ResetKeys();
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const KeyStep& step = c.steps[i];
            int got;
            if (c.converter == kText) {
                SetSystemKeys(step.held);
                got = KeyCodeFromScan(step.lParam);
            } else {
                got = GraphicKeyCodeFromScan(step.lParam);
            }
            // The step index is written before the switch to hex, so it stays decimal in the
            // message.
            EXPECT_EQ(got, step.expected) << "step " << i << std::hex << " lParam 0x" << step.lParam;
        }
    }
}

TEST(KeyConverters, ShiftWithF1ToF10) {
    for (int i = 0; i < 10; i++) {
        // The reset also drops the graphic converter's Shift from the previous round, for which no
        // release is ever sent.
        ResetKeys();
        SetSystemKeys(S);
        EXPECT_EQ(KeyCodeFromScan(Press(kF1 + i)), (0x54 + i) << 8) << "F" << i + 1;
        // The fake keyboard set above does not serve this converter. It needs the Shift press as a
        // message, and that message itself yields no key.
        EXPECT_EQ(GraphicKeyCodeFromScan(Press(kLShift)), 0);
        EXPECT_EQ(GraphicKeyCodeFromScan(Press(kF1 + i)), (0x54 + i) << 8) << "F" << i + 1;
    }
}

TEST(KeyConverters, ReadModifierStateFromTheSystem) {
    // Each case sets a single virtual key. The general Shift key reports both Shift bits (0x03),
    // while the left and right keys report one each. For the locks only the toggle bit counts, so
    // Caps Lock held but off gives 0; for the others only the down bit counts.
    struct Case { const char* name; int virtualKey; uint8_t bits; uint8_t expected; };
    const Case cases[] = {
        {"Shift down", 0x10, 0x80, 0x03},
        {"left Shift down", 0xA0, 0x80, 0x02},
        {"right Shift down", 0xA1, 0x80, 0x01},
        {"Ctrl down", 0x11, 0x80, 0x04},
        {"Alt down", 0x12, 0x80, 0x08},
        {"Caps Lock on", 0x14, 0x01, 0x40},
        {"Caps Lock held but off", 0x14, 0x80, 0x00},
        {"Num Lock on", 0x90, 0x01, 0x20},
        {"Scroll Lock on", 0x91, 0x01, 0x10},
        {"Shift toggled but up", 0x10, 0x01, 0x00},
    };
    for (const Case& c : cases) {
        ResetKeys();
        // Starting from all bits set shows that the old state is replaced and not merely added to.
        ModifierKeyState = 0xFF;
        // 0x70 covers the three lock bits, 0x40, 0x20 and 0x10. Reading from the system must
        // forget which lock keys were held.
        ToggleKeysHeld = 0x70;
        TheSoundFake().keyboard[c.virtualKey] = c.bits;
        EXPECT_EQ(ReadModifierState(), c.expected) << c.name;
        EXPECT_EQ(ModifierKeyState, c.expected) << c.name;
        EXPECT_EQ(ToggleKeysHeld, 0) << c.name;
    }
}

// ---- Names

TEST(KeyNames, CodeFromName) {
    // The result packs the virtual key into the upper 16 bits and the key code into the lower:
    // "home" gives (36 << 16) | 0x4700 = 0x244700. The search ignores case and stops at the first
    // match in table order, so "A" finds the plain column's "a" and yields 0x1E61, not 0x1E41. A
    // result of 0 does not tell an unknown name from "Null", whose code and virtual key are both
    // 0. "---" has no key code but is still not 0, because of its virtual key.
    struct Case { const char* what; const char* name; int expected; };
    const Case cases[] = {
        {"empty means Space", "", (32 << 16) | 0x3920},
        {"null means Space", nullptr, (32 << 16) | 0x3920},
        {"a tab ends the name at once", "\tEsc", (32 << 16) | 0x3920},
        {"case is ignored", "home", (36 << 16) | 0x4700},
        {"first of equal names wins", "HOME", (36 << 16) | 0x4700},
        {"a capital finds the small letter first", "A", (65 << 16) | 0x1E61},
        {"Ctrl letter", "^a", (65 << 16) | 0x1E01},
        {"Shift F1", "sf1", (112 << 16) | 0x5400},
        {"keypad Enter", "enter", (13 << 16) | 0xE00D},
        {"the name ends at a blank", "Del more", (46 << 16) | 0x5300},
        {"a name with no key still has its virtual key", "---", 186 << 16},
        {"Windows-1252 name", "\xAB", 0x70AB},
        {"longer than 7 characters is cut", "sRight!x", 0},
        {"cut to 7 characters it may match", "^Enter\x01", (13 << 16) | 0xE00A},
        {"unknown", "Escape", 0},
        {"Null has code 0", "null", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.expected) << c.what;
}

TEST(KeyNames, NameFromCode) {
    // Several entries share key code 0, and "Null" is the answer because its row comes first. An
    // empty name found in the table (0x2822) and a code found nowhere (0x1234) look the same to
    // the caller: an empty string and length 0.
    struct Case { const char* what; int code; const char* expected; };
    const Case cases[] = {
        {"0 is Null", 0x0000, "Null"},
        {"Home, first of the keypad and the block", 0x4700, "Home"},
        {"capital A", 0x1E41, "A"},
        {"Shift quote has no name", 0x2822, ""},
        {"backslash keeps its blank", 0x2B5C, "\\ "},
        {"block Left", 0x4BE0, "Left"},
        {"row 78", 0x70EA, "\xEA"},
        {"no such code", 0x1234, ""},
        {"out of range", -1, ""},
    };
    for (const Case& c : cases) {
        char buffer[8];
        // The filler makes a missing terminator visible in the comparison below.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(KeyNameFromCode(c.code, buffer, sizeof buffer), int(strlen(c.expected))) << c.what;
        EXPECT_STREQ(buffer, c.expected) << c.what;
    }
    // Three bytes hold two characters and the NUL. The return value is the length written, 2, and
    // not the 4 of the full name "Home".
    char small[3];
    EXPECT_EQ(KeyNameFromCode(0x4700, small, sizeof small), 2);
    EXPECT_STREQ(small, "Ho");
}

}  // namespace
