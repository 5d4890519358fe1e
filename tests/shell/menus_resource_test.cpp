// The menu bars of the resource script and their CommandCodes, read as text:
// every code is the two characters it stands for, every item names a known
// code once per bar, and the titles that the menu state keys on are where it
// looks for them. The Windows tests load the same menus from the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/commandcodes.h"
#include "shell/framecommands.h"
#include "shell/menustate.h"
#include "resources/pinmenus.rh"
#include "tests/testpaths.h"

namespace {

// Checks the menu script and the code definitions by parsing them line by line as text, so no
// resource compiler or window is involved. ReadLines feeds two small parsers: ReadCodes turns the
// #define lines into names, values and expected values, and ReadMenus turns the menu script into
// flat lists of entries, with nesting kept as a depth number. The tests parse afresh, share no
// changing state and can run in any order. They compare the two parsed sources with each other,
// with the compiled CMD_ constants, and with the functions MenuRuleOf and IsFrameCommand.
const std::string kResources = TestData("/../../resources/");

// Opens in binary so that line ends arrive unchanged on each platform, then drops one trailing CR.
// The parsers compare whole lines, such as "BEGIN", and would miss them with a CR left on. A file
// that can't be opened gives an empty list, which the callers notice through their size checks.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// One parsed #define: the number written in the script beside the number worked out from its
// comment, so a test can hold one against the other.
struct CodeLine {
    std::string name;
    int value;
    int expected;   // from the two characters in the comment
};

// Reads both definition files as one list, so a name or value repeated across the two files is
// found as well as one repeated inside a file.
std::vector<CodeLine> ReadCodes() {
    std::vector<CodeLine> codes;
    std::vector<std::string> lines = ReadLines(kResources + "commandcodes.rh");
    for (const std::string& line : ReadLines(kResources + "pinmenus.rh")) lines.push_back(line);
    for (const std::string& line : lines) {
        char name[64];
        int value;
        // Skips a line that doesn't start with a CMD_ definition or whose value isn't a decimal
        // number. The width 63 leaves room for the terminator in name.
        if (line.rfind("#define CMD_", 0) != 0 || sscanf(line.c_str(), "#define %63s %d", name, &value) != 2) continue;
        size_t comment = line.find("/* '");
        // Stays -1 when the comment is absent or has another form. No two-character code is
        // negative, so such a line then fails the comparison instead of passing unseen.
        int expected = -1;
        // The first character sits 4 places after the comment's start and the second part begins
        // at 7. The length check keeps that second pointer no further than the string's
        // terminator.
        if (comment != std::string::npos && comment + 6 < line.size()) {
            // The cast to uint8_t keeps a character above 127 from turning negative and spoiling
            // the shifted code.
            int menu = uint8_t(line[comment + 4]);
            const char* item = line.c_str() + comment + 7;
            unsigned hex;
            // The second part is either a quoted character or a hex number. For 'F' and 'O' the
            // result is 70 * 256 + 79 = 17999; for 'S' and 0x80 it is 83 * 256 + 128 = 21376.
            if (item[0] == '\'') expected = menu << 8 | uint8_t(item[1]);
            else if (sscanf(item, "0x%x", &hex) == 1) expected = menu << 8 | int(hex);
        }
        codes.push_back({name, value, expected});
    }
    return codes;
}

// One menu entry of the script: its depth (1 = a menu of the bar), caption
// and code name ("" for popups, "SEPARATOR" for separators).
struct ScriptEntry {
    // Counts the BEGIN lines open around the entry. A popup carries the depth of the list it
    // stands in, and its own items are one deeper.
    int depth;
    std::string caption;
    std::string code;
    bool popup;
};

// Gives the entries of each menu in script order, keyed by the menu's name. Callers find the
// contents of a popup by walking on from it while the depth stays greater than the popup's own.
std::map<std::string, std::vector<ScriptEntry>> ReadMenus() {
    std::map<std::string, std::vector<ScriptEntry>> menus;
    std::string current;
    int depth = 0;
    for (const std::string& raw : ReadLines(kResources + "menus.rc")) {
        // Removes the indentation. A blank line has no first non-space, so the whole length is cut
        // and an empty string remains, which matches none of the cases below.
        std::string line = raw.substr(raw.find_first_not_of(' ') == std::string::npos ? raw.size() : raw.find_first_not_of(' '));
        if (line.size() > 5 && line.compare(line.size() - 5, 5, " MENU") == 0) {
            current = line.substr(0, line.size() - 5);
            // Creates the entry at once, so a menu without items still counts in the map's size.
            menus[current];
            depth = 0;
        } else if (line == "BEGIN") {
            depth++;
        } else if (line == "END") {
            depth--;
        } else if (line.rfind("POPUP \"", 0) == 0) {
            // The caption starts after the 7 characters of POPUP and its quote, and runs to the
            // last quote on the line.
            menus[current].push_back({depth, line.substr(7, line.rfind('"') - 7), "", true});
        } else if (line == "MENUITEM SEPARATOR") {
            menus[current].push_back({depth, "", "SEPARATOR", false});
        } else if (line.rfind("MENUITEM \"", 0) == 0) {
            size_t close = line.rfind('"');
            // Skips the comma and blanks after the caption. The rest of the line is taken as the
            // code name, so an option written after the code would become part of the name. An
            // item with no code makes substr throw, which fails the test.
            size_t code = line.find_first_not_of(", ", close + 1);
            menus[current].push_back({depth, line.substr(10, close - 10), line.substr(code), false});
        }
    }
    return menus;
}

TEST(MenuResources, EveryCommandCodeIsItsTwoCharacters) {
    std::vector<CodeLine> codes = ReadCodes();
    // Guards against an empty or mostly unread file, with which the loop below would pass without
    // checking much.
    ASSERT_GT(codes.size(), 250u);
    std::set<std::string> names;
    std::set<int> values;
    for (const CodeLine& c : codes) {
        EXPECT_EQ(c.value, c.expected) << c.name;
        // The second member of insert's result is false when the name is already in the set, which
        // is how a duplicate shows.
        EXPECT_TRUE(names.insert(c.name).second) << "defined twice: " << c.name;
        EXPECT_TRUE(values.insert(c.value).second) << "value used twice: " << c.name;
    }
    // The C++ side reads the same file.
    EXPECT_EQ(CMD_FILE_OPEN, CommandCodeOf('F', 'O'));
    // 18252 is 71 * 256 + 76, the characters 'G' and 'L'. The literal checks the compiled constant
    // without going through CommandCodeOf.
    EXPECT_EQ(CMD_GRAB_LINE, 18252);
    EXPECT_EQ(CMD_ARRAY_BAYER_RGGB, CommandCodeOf('A', '`'));
    EXPECT_EQ(CMD_PLACEMENT_CENTRAL_QUARTER, 21376);
    EXPECT_EQ(MenuLetterOf(CMD_NET_SCAN_NEXT), 'N');
}

TEST(MenuResources, NineBarsWithTheirMenusInOrder) {
    const char* const kText[] = {"&File", "&Edit", "&Block", "&Un-Do", "&Setup", "&Zoom", "Help &?"};
    const char* const kNets[] = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Setup", "&Block", "&Nets", "&Zoom", "Help &?"};
    const char* const kBlock[] = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Setup", "&Block", "&Zoom", "Help &?"};
    const char* const kAstro[] = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Astro", "&Un-Do", "&Setup", "&Zoom", "Help &?"};
    const char* const kMap[] = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Setup", "&Zoom", "Help &?"};
    struct Bar { const char* name; std::vector<std::string> titles; };
    const Bar bars[] = {
        {"QVTXT", {std::begin(kText), std::end(kText)}},   {"DODEZ", {std::begin(kNets), std::end(kNets)}},
        {"DEDIR", {std::begin(kNets), std::end(kNets)}},   {"DADIR", {std::begin(kBlock), std::end(kBlock)}},
        {"VIZER", {std::begin(kBlock), std::end(kBlock)}}, {"ZIDOR", {std::begin(kBlock), std::end(kBlock)}},
        {"VIDAV", {std::begin(kBlock), std::end(kBlock)}}, {"DAVUD", {std::begin(kAstro), std::end(kAstro)}},
        {"VIVUZ", {std::begin(kMap), std::end(kMap)}},
    };
    auto menus = ReadMenus();
    // A misspelt or added menu name changes this count, even though the loop below looks up just
    // the listed bars.
    EXPECT_EQ(menus.size(), 10u);   // and the context menus, "MenuPop"

    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        // Stops before the lookup with operator[], which would quietly add an empty menu under a
        // missing name.
        ASSERT_TRUE(menus.count(bar.name));
        std::vector<std::string> titles;
        for (const ScriptEntry& e : menus[bar.name])
            if (e.depth == 1) titles.push_back(e.caption);
        EXPECT_EQ(titles, bar.titles);
        // Every title but Place has a rule of its own; Place follows the general one.
        for (size_t i = 1; i < titles.size(); i++) {
            // Starts at 1 because position 0 gets the File rule whatever its title, as the text
            // bar's and the graphic bars' first menu. The comparison works both ways: a title
            // other than Place without a rule fails, and so does Place with one.
            MenuRule rule = MenuRuleOf(int(i), titles[i].c_str());
            EXPECT_EQ(rule == kRuleOther, titles[i] == "&Place") << titles[i];
        }
    }
}

TEST(MenuResources, ItemsNameKnownCodesOncePerBar) {
    std::set<std::string> known;
    for (const CodeLine& c : ReadCodes()) known.insert(c.name);
    for (const auto& [name, entries] : ReadMenus()) {
        SCOPED_TRACE(name);
        // Starts empty for each bar, because different bars share many commands.
        std::set<std::string> seen;
        for (const ScriptEntry& e : entries) {
            // The context menus are separate menus: an item may recur in each.
            if (e.popup && name == "MenuPop") seen.clear();
            // "0" is a pop-up's "<E&scape>", which chooses nothing.
            if (e.popup || e.code == "SEPARATOR" || e.code == "0") continue;
            // Checks the name against the definitions, so a misspelt code is reported by name
            // together with its bar.
            EXPECT_TRUE(known.count(e.code)) << e.code;
            EXPECT_TRUE(seen.insert(e.code).second) << "twice in the bar: " << e.code;
        }
    }
}

// Which bars hold an entry, by caption (and code for items).
bool Holds(const std::vector<ScriptEntry>& entries, const std::string& caption, const std::string& code = "") {
    // An empty code matches on the caption alone, which serves for popups, whose code is empty
    // too.
    for (const ScriptEntry& e : entries)
        if (e.caption == caption && (code.empty() || e.code == code)) return true;
    return false;
}

TEST(MenuResources, EntriesTheMenuStateLooksFor) {
    auto menus = ReadMenus();
    const std::set<std::string> graphic = {"DODEZ", "DEDIR", "DADIR", "VIZER", "ZIDOR", "VIDAV", "DAVUD", "VIVUZ"};
    for (const auto& [name, entries] : menus) {
        // The context menus have no File menu, so the checks below don't apply to them.
        if (name == "MenuPop") continue;
        SCOPED_TRACE(name);
        bool isGraphic = graphic.count(name) > 0;
        EXPECT_EQ(Holds(entries, "&Image Processing"), isGraphic);
        EXPECT_EQ(Holds(entries, "Color &Depth"), isGraphic && name != "VIVUZ");
        EXPECT_EQ(Holds(entries, "Color Ma&trix"), name == "DAVUD");
        EXPECT_TRUE(Holds(entries, "Pag&e"));
        EXPECT_TRUE(Holds(entries, "E&xit -- Close Editor", "CMD_FILE_EXIT"));
        EXPECT_EQ(Holds(entries, "&Interactive Reports"), name == "DODEZ");
        EXPECT_EQ(Holds(entries, "&Gerber Out", "CMD_FILE_GERBER_OUT"), name == "DODEZ");
        EXPECT_EQ(Holds(entries, "&BOM Out", "CMD_FILE_BOM_OUT"), name == "DODEZ" || name == "DEDIR");

        // The File menu: the Re-Open submenu follows Open; Select follows
        // Previous File; the reports hang two after BOM Out.
        std::vector<ScriptEntry> file;
        // Entry 0 is the File title itself. The walk ends at the next title of depth 1, and deeper
        // items of submenus are left out, so neighbours in the list are neighbours in the File
        // menu.
        for (size_t i = 1; i < entries.size() && entries[i].depth > 1; i++)
            if (entries[i].depth == 2) file.push_back(entries[i]);
        for (size_t i = 0; i + 1 < file.size(); i++) {
            if (file[i].code == "CMD_FILE_OPEN") {
                EXPECT_EQ(file[i + 1].caption, "&Re-Open");
            }
            if (file[i].code == "CMD_FILE_PREVIOUS") {
                EXPECT_EQ(file[i + 1].code, "CMD_FILE_SELECT");
            }
            // DEDIR has BOM Out as well but no reports submenu, hence the test of the name.
            if (file[i].code == "CMD_FILE_BOM_OUT" && name == "DODEZ") {
                EXPECT_EQ(file[i + 2].caption, "&Interactive Reports");
            }
        }
        EXPECT_EQ(file.back().code, "CMD_FILE_EXIT");   // Quit goes before it, Shut Down after it
    }
    // The degree sign is one Windows-1252 byte.
    EXPECT_TRUE(Holds(menus["DODEZ"], "&Rotate 90\xb0", "CMD_GRAB_ROTATE_90"));
    EXPECT_TRUE(Holds(menus["DODEZ"], "&Net I&mage", "CMD_NET_IMAGE"));
}

TEST(MenuResources, TheFileTabPopupIsTheFirstContextMenu) {
    struct Row {
        const char* caption;
        const char* code;
        int value;
    };
    // In menu order; "" for a separator.
    const Row rows[] = {
        {"&Close this file", "CMD_TAB_CLOSE", 21571},
        {"Close &other files", "CMD_TAB_CLOSE_OTHERS", 21583},
        {"Close &all files", "CMD_TAB_CLOSE_ALL", 21569},
        {"Close this pro&ject", "CMD_TAB_CLOSE_PROJECT", 21578},
        {"Close other p&rojects", "CMD_TAB_CLOSE_OTHER_PROJECTS", 21586},
        {"", "SEPARATOR", 0},
        {"&Save this file", "CMD_TAB_SAVE", 21587},
        {"&Print this file", "CMD_TAB_PRINT", 21584},
        {"&Erase this File", "CMD_TAB_ERASE", 21573},
        {"", "SEPARATOR", 0},
        {"Protect this &file", "CMD_TAB_PROTECT", 21574},
        {"Protect this projec&t", "CMD_TAB_PROTECT_PROJECT", 21588},
        {"Lock this &file", "CMD_TAB_LOCK", 21580},
        {"Lock this projec&t", "CMD_TAB_LOCK_PROJECT", 21595},
        {"", "SEPARATOR", 0},
        {"&Information", "CMD_TAB_INFORMATION", 21577},
        {"", "SEPARATOR", 0},
        {"<Escape>", "CMD_TAB_ESCAPE", 21605},
    };
    std::map<std::string, int> values;
    for (const CodeLine& c : ReadCodes()) values[c.name] = c.value;
    auto menus = ReadMenus();
    ASSERT_TRUE(menus.count("MenuPop"));
    const std::vector<ScriptEntry>& entries = menus["MenuPop"];
    ASSERT_FALSE(entries.empty());
    // The position matters as well as the caption: the tab popup has to be the very first entry.
    EXPECT_TRUE(entries[0].popup);
    EXPECT_EQ(entries[0].caption, "TabPop");
    std::vector<ScriptEntry> items;
    // Stops at the next context menu, whose title has depth 1.
    for (size_t i = 1; i < entries.size() && entries[i].depth == 2; i++) items.push_back(entries[i]);
    ASSERT_EQ(items.size(), std::size(rows));
    for (size_t i = 0; i < items.size(); i++) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(items[i].caption, rows[i].caption);
        EXPECT_EQ(items[i].code, rows[i].code);
        if (rows[i].value) {
            // A name missing from the definitions yields 0 here, which differs from each nonzero
            // value in the table.
            EXPECT_EQ(values[rows[i].code], rows[i].value);
            EXPECT_EQ(IsFrameCommand(uint32_t(rows[i].value)), 1);   // the frame's own, not the view's
        }
    }
    EXPECT_EQ(CMD_TAB_SAVE, CommandCodeOf('T', 'S'));
}

// The graphic editors' pop-up is the third context menu; its sub-menus 11
// to 14 are the pin table's menus, each ending in "Blank" and "<Escape>".
TEST(MenuResources, ThePinTableMenusAreGraphicPopupsElevenToFourteen) {
    auto menus = ReadMenus();
    const std::vector<ScriptEntry>& entries = menus["MenuPop"];
    // Holds positions in entries, not captions, so the third menu's contents can be walked from
    // its title on.
    std::vector<size_t> bars;
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i].depth == 1 && entries[i].popup) bars.push_back(i);
    ASSERT_GE(bars.size(), 3u);
    EXPECT_EQ(entries[bars[2]].caption, "GrfPop");
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> items;
    // Fills two lists in step: each submenu adds a name and an empty item list, and depth 3 items
    // go to the list added last. Index 11 is therefore the twelfth submenu, counting from 0.
    for (size_t i = bars[2] + 1; i < entries.size() && entries[i].depth >= 2; i++) {
        if (entries[i].depth == 2 && entries[i].popup) {
            names.push_back(entries[i].caption);
            items.emplace_back();
        } else if (entries[i].depth == 3 && !items.empty()) {
            items.back().push_back(entries[i].caption + "=" + entries[i].code);
        }
    }
    // Must stop the test on failure, since the checks below index up to 14.
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[11], "ComponentPinType");
    EXPECT_EQ(names[12], "ComponentPinSide");
    EXPECT_EQ(names[13], "ComponentPinVpos");
    EXPECT_EQ(names[14], "ComponentPinHpos");
    EXPECT_EQ(items[11], (std::vector<std::string>{"&Normal=CMD_PIN_TYPE_NORMAL", "&Inverted=CMD_PIN_TYPE_INVERTED",
                                                   "&Rising Edge=CMD_PIN_TYPE_RISING", "&Falling Edge=CMD_PIN_TYPE_FALLING",
                                                   "Blan&k (no pin)=CMD_PIN_BLANK", "<E&scape>=0"}));
    EXPECT_EQ(items[12], (std::vector<std::string>{"&Left=CMD_PIN_SIDE_LEFT", "&Right=CMD_PIN_SIDE_RIGHT",
                                                   "&Top=CMD_PIN_SIDE_TOP", "&Bottom=CMD_PIN_SIDE_BOTTOM",
                                                   "Blan&k (no pin)=CMD_PIN_BLANK", "<E&scape>=0"}));
    // These two submenus hold no choices of their own in the script, just the shared last two
    // entries.
    for (size_t n : {size_t(13), size_t(14)})
        EXPECT_EQ(items[n], (std::vector<std::string>{"Blan&k (no pin)=CMD_PIN_BLANK", "<E&scape>=0"})) << names[n];
    // 25454 is 99 * 256 + 110, the characters 'c' and 'n'. These literals hold the compiled values
    // to the script's numbers.
    EXPECT_EQ(CMD_PIN_TYPE_NORMAL, 25454);
    EXPECT_EQ(CMD_PIN_SIDE_BOTTOM, 25410);
    EXPECT_EQ(CMD_PIN_BLANK, 25451);
}

}  // namespace
