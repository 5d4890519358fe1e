// Keystroke macro text: the events an item makes, and text written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keymacro.h"

namespace {

// Events as "vk:data" in hex, pauses as "<seconds>", joined by blanks.
std::string Events(const MacroEventList& m) {
    std::string out;
    char piece[40];
    for (const MacroEvent& e : m.events) {
        // The data is padded to eight digits, so a release differs from its press in the top
        // digits: 001E0000 against C01E0000.
        if (e.kind == kMacroDelayEvent) std::snprintf(piece, sizeof piece, "<%g>", e.seconds);
        else std::snprintf(piece, sizeof piece, "%X:%08X", e.virtualKey, e.keyData);
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

// The parser must return 1 even for text that makes no events, such as "12" or "<x>": a skipped
// item is not a failure.
std::string Parsed(const char* text) {
    MacroEventList m;
    EXPECT_EQ(ParseKeystrokeMacro(m, text), 1);
    return Events(m);
}

// Parses the text and writes it back into a buffer of `length` characters followed by 16 guard
// bytes, which must still hold '@' afterwards.
std::string Formatted(const char* text, size_t length = 2048) {
    MacroEventList m;
    ParseKeystrokeMacro(m, text);
    std::vector<char> buffer(length + 16, '@');
    // With no room even for a terminator the buffer is no string, so it is not read here.
    if (length == 0) {
        EXPECT_EQ(FormatKeystrokeMacro(m, buffer.data(), 0), 0);
        return "";
    }
    int n = FormatKeystrokeMacro(m, buffer.data(), length);
    for (size_t i = length; i < buffer.size(); i++) EXPECT_EQ(buffer[i], '@') << "written past the buffer at " << i;
    // The returned count leaves out the terminating NUL.
    EXPECT_EQ(size_t(n), std::strlen(buffer.data()));
    return buffer.data();
}

TEST(KeystrokeMacroText, ItemsGiveTheirKeyEvents) {
    struct Case { const char* name; const char* text; const char* events; };
    // The data word has the scan code in bits 16-23. A release adds 0xC0000000 and a key pressed
    // under Alt adds 0x20000000, so F (scan 0x21) under Alt gives 20210000 and then E0210000. The
    // releases of the modifiers come last, or before a pause or a key that needs other modifiers;
    // "^C ^V" therefore presses Ctrl just once.
    const Case cases[] = {
        {"repeat count", "3Down", "28:00500000 28:C0500000 28:00500000 28:C0500000 28:00500000 28:C0500000"},
        {"digits only name no key", "12", ""},
        {"one digit is the digit key", "1", "31:00020000 31:C0020000"},
        {"Alt column holds Alt", "#F", "12:00380000 46:20210000 46:E0210000 12:C0380000"},
        {"Shift column", "A", "10:002A0000 41:001E0000 41:C01E0000 10:C02A0000"},
        {"plain letter has no modifier", "a", "41:001E0000 41:C01E0000"},
        {"Ctrl held across keys", "^C ^V",
         "11:001D0000 43:002E0000 43:C02E0000 56:002F0000 56:C02F0000 11:C01D0000"},
        {"modifier changes between keys", "A a", "10:002A0000 41:001E0000 41:C01E0000 10:C02A0000 41:001E0000 41:C01E0000"},
        {"pause releases modifiers", "A <.5> b",
         "10:002A0000 41:001E0000 41:C01E0000 10:C02A0000 <0.5> 42:00300000 42:C0300000"},
        {"pause with leading digit", "<2>", "<2>"},
        {"pause that is no number", "<x>", ""},
        {"quoted text skips blanks", "\"ab cd\"",
         "41:001E0000 41:C01E0000 42:00300000 42:C0300000 43:002E0000 43:C02E0000 44:00200000 44:C0200000"},
        {"missing closing quote", "\"a", "41:001E0000 41:C01E0000"},
        {"unknown names skipped", "nosuchkey a", "41:001E0000 41:C01E0000"},
        {"long names ignore case", "up", "26:00480000 26:C0480000"},
        {"keypad Enter is extended Enter", "Enter", "D:011C0000 D:C11C0000"},
        {"over-long item cut at twelve", "Downxxxxxxxxxxxxx", ""},
        {"backslash named without its stored blank", "\\", "DC:002B0000 DC:C02B0000"},
        {"separators of every kind", "a\tb\r\nc",
         "41:001E0000 41:C01E0000 42:00300000 42:C0300000 43:002E0000 43:C02E0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.events) << c.name;
}

// The count does not fit in 32 bits, yet it must end at the limit and not wrap. Each repeat makes
// a press and a release, hence the factor 2.
TEST(KeystrokeMacroText, RepeatCountIsBounded) {
    MacroEventList m;
    ParseKeystrokeMacro(m, "99999999999a");
    EXPECT_EQ(m.events.size(), size_t(2 * kMacroRepeatLimit));
}

TEST(KeystrokeMacroText, FormatsBackToTheSameText) {
    const char* texts[] = {
        "Down Down Down", "#F", "^C ^V", "A", "a", "<.5> ", "a <.5> b", "<2.0> ", "F12 sF1 ^Home #Del",
        "Enter sEnter", "sUp sLeft", "! @ # $ %",
    };
    for (const char* text : texts) EXPECT_EQ(Formatted(text), text) << text;
    // A repeat count is not kept in the events, so three presses come back as three names. Pauses
    // are rounded to three decimals and followed by a blank, even at the end of the text.
    EXPECT_EQ(Formatted("3Down"), "Down Down Down");
    EXPECT_EQ(Formatted("<1.23456>"), "<1.235> ");
}

TEST(KeystrokeMacroText, RecordedShiftAndLetterWriteTheShiftedName) {
    MacroEventList m;
    // Shift down, A, Shift up must collapse into the one name "A", without a name for Shift
    // itself.
    m.events = {{kMacroKeyEvent, 16, 0x002A0000, 0}, {kMacroKeyEvent, 0x41, 0x001E0000, 0},
                {kMacroKeyEvent, 0x41, 0xC01E0000, 0}, {kMacroKeyEvent, 16, 0xC02A0000, 0},
                {kMacroKeyEvent, 0x26, 0x01480000, 0}, {kMacroKeyEvent, 0x26, 0xC1480000, 0}};
    char buffer[64];
    FormatKeystrokeMacro(m, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "A Up");   // the grey Up (extended 0x48) is named from its own row
}

TEST(KeystrokeMacroText, FormatStaysInsideSmallBuffers) {
    const char* text = "Right Right Right <123456.789> ^PgDn #Enter sF10 Home";
    std::string whole = Formatted(text);
    // These lengths cut the text inside a plain name, inside the pause (characters 18 to 29) and
    // inside the names with modifiers. Whatever fits must be a prefix of the whole text; how much
    // of a cut item is kept is left open.
    for (size_t length = 0; length < 40; length++) {
        std::string part = Formatted(text, length);
        EXPECT_EQ(whole.compare(0, part.size(), part), 0) << length;
    }
}

}  // namespace
