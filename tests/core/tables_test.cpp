// The layer, font, signal and pin tables: finding by number and by name,
// making missing entries at their place, numbers and names that are never
// handed out twice, and the look-up positions a run of calls keeps.
#include "core/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/textchain.h"

namespace tables_test {

// The returned cell is the head of the document's ring of members. The tests pass it to all
// look-ups and give it to CloseDocument at the end.
Cell* NewDocument() { return CreateDataFile(nullptr, nullptr, (kEditorPcb << 16) | 0x4336); }

void CloseDocument(Cell* head) { ReleaseCellTree(head->link); }

// The name of a record starts at the first linked cell with tag 0. Layers have a screen and a
// print cell in front of it, which the loop steps over; fonts, signals and pins have their text at
// once. The buffer holds 255 characters, so the test with 400 character names compares records
// instead of calling this.
std::string NameOf(const Cell* record) {
    const Cell* first = record->link;
    while (first && first->tag != 0) first = first->link;
    char buffer[256];
    CopyCellText(buffer, sizeof buffer, first);
    return buffer;
}

// A LayerRecord made by hand, as a file reader leaves it.
Cell* AddLayer(Cell* head, uint16_t number, const char* name) {
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, number);
    Cell* screen = ChainAppendFields(record, kLayerCodeScreen, 2, 0, WordOfInt(0x123456), WordOfInt(-1));
    Cell* print = ChainAppendValue(screen, kLayerCodePrint, 0, WordOfInt(0x654321), WordOfInt(0));
    // The text hangs behind the print cell, which makes record->link->link->link its first cell.
    // The tests that rename a layer by hand rely on this shape when they pass that cell to
    // ReplaceCellText.
    StoreCellText(print, name);
    return record;
}

// A font has no fields of its own, so the text follows the record directly.
Cell* AddFontRecord(Cell* head, uint16_t number, const char* name) {
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyFont, number);
    StoreCellText(record, name);
    return record;
}

// What value means depends on the table: the number of a layer or font, but for signals and pins
// how many times the name was asked for.
struct Entry {
    uint16_t value;
    std::string name;
    bool operator==(const Entry& other) const { return value == other.value && name == other.name; }
};

// Lets a failed comparison of tables print its entries readably, such as 3:Paste.
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.value << ":" << e.name; }

// The records of one table in ring order.
std::vector<Entry> Table(Cell* head, uint16_t key) {
    std::vector<Entry> entries;
    // The walk ends at the head or at the first member that is no header record, so it relies on
    // the header records standing together at the start of the ring. Records with another key are
    // passed over and do not end it.
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == key) entries.push_back({m->value, NameOf(m)});
    return entries;
}

int Count(Cell* head, uint16_t key) { return int(Table(head, key).size()); }

// ---- Layers

TEST(LayerTable, FindLayerByNumber) {
    Cell* head = NewDocument();
    Cell* one = AddLayer(head, 1, "One");
    Cell* five = AddLayer(head, 5, "Five");
    Cell* ratnest = AddLayer(head, kRatnestLayer, "Ratnest");
    // Has the same number as a layer, so a search that compared numbers without the key could
    // answer with it.
    AddFontRecord(head, 1, "NotALayer");
    EXPECT_EQ(FindLayer(head, 1), one);
    EXPECT_EQ(FindLayer(head, 5), five);
    EXPECT_EQ(FindLayer(head, kRatnestLayer), ratnest);
    // With 1, 5 and the rat-nest present, these three numbers fall before the first layer, into
    // the gap and between the last ordinary layer and the rat-nest.
    EXPECT_EQ(FindLayer(head, 0), nullptr);
    EXPECT_EQ(FindLayer(head, 3), nullptr);
    EXPECT_EQ(FindLayer(head, 6), nullptr);
    EXPECT_EQ(FindLayer(nullptr, 1), nullptr);
    CloseDocument(head);
}

TEST(LayerTable, NewLayerGoesAfterTheLastNumberedOneAndBeforeRatnest) {
    Cell* head = NewDocument();
    AddLayer(head, 0, "Top");
    AddLayer(head, 1, "Bottom");
    AddLayer(head, 2, "Silk");
    AddLayer(head, kRatnestLayer, "Ratnest");
    // The blanks at the end are there to be dropped: the table below holds "Paste" without them.
    // Number 3 is one more than the highest ordinary layer, and the rat-nest does not count as
    // that.
    Cell* layer = GetLayerByName(head, kLayerPaste, 0x00FF00, 0x0000FF, "Paste  ");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Table(head, kHeaderKeyLayer),
              (std::vector<Entry>{{0, "Top"}, {1, "Bottom"}, {2, "Silk"}, {3, "Paste"}, {kRatnestLayer, "Ratnest"}}));
    Cell* screen = layer->link;
    ASSERT_EQ(screen->tag, kLayerCodeScreen);
    EXPECT_EQ(screen->subType, kLayerPaste);
    EXPECT_EQ(screen->a.u, 0x00FF00u);
    EXPECT_EQ(screen->b.i, -1);
    Cell* print = screen->link;
    ASSERT_EQ(print->tag, kLayerCodePrint);
    EXPECT_EQ(print->a.u, 0x0000FFu);
    EXPECT_EQ(print->link->tag, 0);
    CloseDocument(head);
}

TEST(LayerTable, NumbersForNewLayers) {
    struct Case {
        const char* name;
        std::vector<uint16_t> existing;
        uint16_t expected;
    };
    // A new layer normally gets the highest ordinary number plus one, and gaps stay open: {0, 4}
    // gives 5, not 1. Once 0xFFFE is taken there is nothing left above it, and the lowest free
    // number is used: 2 for {0, 1, 3, 0xFFFE}, 1 for {0, 0xFFFE}.
    const Case cases[] = {
        {"empty document", {}, 0},
        {"only the rat-nest", {kRatnestLayer}, 0},
        {"after a gap", {0, 4}, 5},
        {"after a gap, rat-nest present", {0, 4, kRatnestLayer}, 5},
        {"highest number before the rat-nest taken", {0, 1, 3, 0xFFFE, kRatnestLayer}, 2},
        {"highest number taken, no rat-nest", {0, 0xFFFE}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* head = NewDocument();
        for (uint16_t number : c.existing) AddLayer(head, number, ("L" + std::to_string(number)).c_str());
        Cell* layer = GetLayerByName(head, kLayerDrawing, 0, 0, "New");
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->value, c.expected);
        // Still in number order, no number twice.
        std::vector<Entry> table = Table(head, kHeaderKeyLayer);
        // Strictly less checks both at once, since two equal numbers would fail as well as two in
        // the wrong order.
        for (size_t i = 1; i < table.size(); i++) EXPECT_LT(table[i - 1].value, table[i].value);
        CloseDocument(head);
    }
}

TEST(LayerTable, RatnestIsMadeWithItsOwnNumberTypeAndColours) {
    Cell* head = NewDocument();
    AddLayer(head, 0, "Top");
    // The name decides here. The type and both colours passed in are ignored in favour of the
    // rat-nest's own, while the spelling of the caller is what gets stored.
    Cell* layer = GetLayerByName(head, kLayerCopper, 0x111111, 0x222222, "RATNEST");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->value, kRatnestLayer);
    EXPECT_EQ(layer->link->subType, kRatnestLayerType);
    EXPECT_EQ(layer->link->a.u, 0xFFFF00u);
    EXPECT_EQ(layer->link->link->a.u, 0x00FFFFu);
    EXPECT_EQ(NameOf(layer), "RATNEST");
    // A later layer still goes before it.
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "Inner")->value, 1);
    EXPECT_EQ(Table(head, kHeaderKeyLayer),
              (std::vector<Entry>{{0, "Top"}, {1, "Inner"}, {kRatnestLayer, "RATNEST"}}));
    CloseDocument(head);
}

TEST(LayerTable, RatnestNumberHeldByAnotherNameIsNotMadeTwice) {
    Cell* head = NewDocument();
    Cell* rats = AddLayer(head, kRatnestLayer, "Rats");
    // No layer is called "ratnest", so the search by name fails, but the number such a layer would
    // need is held by "Rats". That record is the answer, whatever its name, because a second one
    // would share its number.
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "ratnest"), rats);
    EXPECT_EQ(Count(head, kHeaderKeyLayer), 1);
    CloseDocument(head);
}

TEST(LayerTable, FindsByNameIgnoringCaseAndTrailingBlanks) {
    Cell* head = NewDocument();
    Cell* top = AddLayer(head, 0, "Top Copper ");
    Cell* bottom = AddLayer(head, 1, "Bottom Copper");
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "TOP COPPER"), top);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "bottom copper\t"), bottom);
    // The compiler may evaluate either argument first. Whichever call runs first makes the layer
    // and the other one finds it, so the count grows by just one. It also shows that "Top" does
    // not match the start of "Top Copper".
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "Top"), GetLayerByName(head, 0, 0, 0, "top"));
    EXPECT_EQ(Count(head, kHeaderKeyLayer), 3);
    for (const char* none : {"", "   ", "\t"}) EXPECT_EQ(GetLayerByName(head, 0, 0, 0, none), nullptr);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Count(head, kHeaderKeyLayer), 3);

    // Exact refers to upper and lower case only: the stored name is "Top Copper " with a blank at
    // its end, and it is still found without it.
    EXPECT_EQ(FindLayerByExactName(head, "Top Copper"), top);
    EXPECT_EQ(FindLayerByExactName(head, "top copper"), nullptr);
    EXPECT_EQ(FindLayerByExactName(head, "Bottom"), nullptr);
    EXPECT_EQ(FindLayerByExactName(head, nullptr), nullptr);
    EXPECT_EQ(FindLayerByExactName(nullptr, "Top Copper"), nullptr);
    CloseDocument(head);
}

TEST(LayerTable, CachedLayerWhoseNameChangedIsNotTrusted) {
    Cell* head = NewDocument();
    Cell* a = AddLayer(head, 0, "Alpha");
    Cell* b = AddLayer(head, 1, "Beta");
    TableCursors cursors{};
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "alpha", &cursors), a);
    EXPECT_EQ(cursors.layerNameCache, a);
    // Changes the text without telling the cursors, so the cache still points at a live record
    // that now carries another name.
    ReplaceCellText(a->link->link->link, "Gamma");
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "Beta", &cursors), b);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "gamma", &cursors), a);
    // "Alpha" belongs to no layer any more, so one is made with number 2, after 0 and 1.
    Cell* alpha = GetLayerByName(head, 0, 0, 0, "Alpha", &cursors);
    EXPECT_EQ(alpha->value, 2);
    EXPECT_EQ(cursors.layerNameCache, a);   // a layer made is not cached

    // A look-up without a document finds nothing and also empties the cursors that were passed.
    GetLayerByName(nullptr, 0, 0, 0, "Alpha", &cursors);
    EXPECT_EQ(cursors.layerNameCache, nullptr);
    CloseDocument(head);
}

// A run that takes turns between several layers keeps finding each; a layer
// renamed after it was found, wherever it stands among those found lately,
// is not served by its old name.
TEST(LayerTable, LayersFoundInTurnsServeOnlyTheNamesTheyStillCarry) {
    const char* names[] = {"Top", "Bottom", "Silk", "Mask", "Paste"};
    // The renamed layer takes each of the five positions in turn, because a stale entry might be
    // caught at one place among the remembered records and missed at another.
    for (int renamed = 0; renamed < 5; renamed++) {
        SCOPED_TRACE(names[renamed]);
        Cell* head = NewDocument();
        Cell* layers[5];
        for (int i = 0; i < 5; i++) layers[i] = AddLayer(head, uint16_t(i), names[i]);
        TableCursors cursors{};
        // The first round fills the cursors, the later ones can be answered from them.
        for (int round = 0; round < 3; round++)
            for (int i = 0; i < 5; i++) EXPECT_EQ(GetLayerByName(head, 0, 0, 0, names[i], &cursors), layers[i]);
        ReplaceCellText(layers[renamed]->link->link->link, "Renamed");
        for (int i = 4; i >= 0; i--) {
            Cell* found = GetLayerByName(head, 0, 0, 0, names[i], &cursors);
            ASSERT_NE(found, nullptr);
            if (i == renamed) {
                EXPECT_NE(found, layers[i]);
                // The old name is gone, so asking for it makes a layer, and the number after 0 to
                // 4 is 5.
                EXPECT_EQ(found->value, 5);
            } else {
                EXPECT_EQ(found, layers[i]);
            }
        }
        EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "renamed", &cursors), layers[renamed]);
        CloseDocument(head);
    }
}

// A name given by its length ends there, blanks and tabs at its end dropped.
TEST(LayerTable, NamesGivenByLengthEndThere) {
    Cell* head = NewDocument();
    Cell* top = AddLayer(head, 0, "Top");
    TableCursors cursors{};
    // The length may cut a word or stop before a quote or a bar. In "top \t|" the five characters
    // are "top", a blank and a tab, which leaves "top" and finds the layer. Six characters of
    // "Topmost" give "Topmos", a name of its own.
    const struct { const char* text; size_t length; const char* found; } cases[] = {
        {"Top Copper", 3, "Top"}, {"top \t|", 5, "Top"}, {"TOP\"", 3, "Top"},
        {"   ", 3, nullptr}, {"Topmost", 6, "Topmos"},
    };
    // The pass without cursors makes "Topmos" and the pass with them has to find it again, which
    // is why the table ends with two layers and not three.
    for (TableCursors* c : {static_cast<TableCursors*>(nullptr), &cursors}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(k.text);
            Cell* found = GetLayerByName(head, 0, 0, 0, k.text, k.length, c);
            if (!k.found) {
                EXPECT_EQ(found, nullptr);
                continue;
            }
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(NameOf(found), k.found);
            if (std::string(k.found) == "Top") EXPECT_EQ(found, top);
        }
    }
    EXPECT_EQ(Table(head, kHeaderKeyLayer), (std::vector<Entry>{{0, "Top"}, {1, "Topmos"}}));
    CloseDocument(head);
}

TEST(LayerTable, CursorsOfAnotherDocumentAreForgotten) {
    Cell* first = NewDocument();
    Cell* second = NewDocument();
    AddLayer(first, 0, "Shared");
    Cell* own = AddLayer(second, 0, "Shared");
    TableCursors cursors{};
    // Fills the cursors with records of the first document. Both documents have a layer "Shared",
    // so an answer from the wrong one would carry the right name and only the pointer tells them
    // apart.
    GetLayerByName(first, 0, 0, 0, "Shared", &cursors);
    char name[] = "net";
    GetSignalName(first, name, &cursors);
    EXPECT_EQ(GetLayerByName(second, 0, 0, 0, "Shared", &cursors), own);
    EXPECT_EQ(cursors.dataFile, second);
    // The signal position is dropped too, although only a layer was asked for: all positions
    // belong to one document and change together.
    EXPECT_EQ(cursors.signalCursor, nullptr);
    CloseDocument(first);
    CloseDocument(second);
}

// ---- Fonts

const char* const kFontNames[kFontTableSlots] = {
    "Default Quorvanta Font", nullptr, "", "Gothic", nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Default Tavrel Font"};

TEST(FontTable, FindFontRecordByNumber) {
    Cell* head = NewDocument();
    Cell* f16 = AddFontRecord(head, 16, "Arial");
    Cell* f20 = AddFontRecord(head, 20, "Times");
    // A layer whose number lies between the two fonts, to show that the key is checked along with
    // the number.
    AddLayer(head, 18, "NotAFont");
    EXPECT_EQ(FindFontRecord(head, 16), f16);
    EXPECT_EQ(FindFontRecord(head, 20), f20);
    EXPECT_EQ(FindFontRecord(head, 18), nullptr);
    EXPECT_EQ(FindFontRecord(head, 21), nullptr);
    EXPECT_EQ(FindFontRecord(nullptr, 16), nullptr);
    CloseDocument(head);
}

TEST(FontTable, FindFontLooksInTheFontTableThenTheDocument) {
    Cell* head = NewDocument();
    AddFontRecord(head, 16, "gothic");
    AddFontRecord(head, 17, "Arial/B");
    AddFontRecord(head, 5, "Low");   // a number no FontRecord may have
    struct Case {
        const char* name;
        int create;
        int expected;
    };
    const Case cases[] = {
        {"GOTHIC", 0, 3},          // the FontTable first, whatever case
        {"default tavrel font", 0, 15},
        {"arial/b ", 0, 17},
        {"Courier", 0, 0},         // not found, not made
        {"", 1, 0},
        {"Low", 0, 0},             // never answers a number of the FontTable
    };
    for (const Case& c : cases) EXPECT_EQ(FindFont(head, c.name, c.create, kFontNames), c.expected) << c.name;
    EXPECT_EQ(FindFont(head, nullptr, 1, kFontNames), 0);
    // Without a FontTable the document's own "gothic" answers with 16, where the same name gave 3
    // above.
    EXPECT_EQ(FindFont(head, "Gothic", 0, nullptr), 16);   // no FontTable given
    EXPECT_EQ(FindFont(nullptr, "Gothic", 1, kFontNames), 3);
    // Still the three records added by hand: an empty or null name makes nothing even when create
    // is 1, and a name found in the FontTable needs no record.
    EXPECT_EQ(Count(head, kHeaderKeyFont), 3);
    CloseDocument(head);
}

TEST(FontTable, NewFontNumbersAreNeverInUse) {
    struct Case {
        const char* name;
        std::vector<uint16_t> existing;
        int expected;
    };
    // Numbers for new fonts run from 16 to 31. The highest one in that range plus one is taken, so
    // {16, 20} gives 21 and the 40 in {16, 40} does not count. With 31 in use the lowest free
    // number is searched, 16 for {30, 31}. When all sixteen are taken the result is 0 and no
    // record is made.
    const Case cases[] = {
        {"none yet", {}, 16},
        {"after 16 and 17", {16, 17}, 18},
        {"after a gap", {16, 20}, 21},
        {"31 taken: the lowest free", {30, 31}, 16},
        {"above 31 ignored", {16, 40}, 17},
        {"only 31 free", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, 31},
        {"all taken", {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* head = NewDocument();
        for (uint16_t number : c.existing) AddFontRecord(head, number, ("F" + std::to_string(number)).c_str());
        EXPECT_EQ(FindFont(head, "New Face", 1, kFontNames), c.expected);
        std::vector<Entry> table = Table(head, kHeaderKeyFont);
        EXPECT_EQ(table.size(), c.existing.size() + (c.expected ? 1 : 0));
        for (size_t i = 1; i < table.size(); i++) EXPECT_LT(table[i - 1].value, table[i].value);
        if (c.expected) {
            EXPECT_EQ(NameOf(FindFontRecord(head, uint16_t(c.expected))), "New Face");
            // Asks again with create set and in another case. Were the new record not found, a
            // further number would come back.
            EXPECT_EQ(FindFont(head, "new face", 1, kFontNames), c.expected);   // found, not made again
        }
        CloseDocument(head);
    }
}

// ---- Signals and pins

TEST(SignalTable, CleanSignalName) {
    struct Case {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Signs are replaced one for one, so the length stays the same. The single quote is allowed
    // and stays, the double quote becomes an underscore.
    const Case cases[] = {
        {"letters digits plus slash", "Vcc+5/3V3", "Vcc+5/3V3"},
        {"every allowed sign", "!@#$%^&*().-_+=<>/'", "!@#$%^&*().-_+=<>/'"},
        {"blank and tab", "A B\tC", "A_B_C"},
        {"above 127", "N\xE9t\xFF", "N_t_"},
        {"other signs", "a,b;c:d\"e[f]g{h}i|j~k`l?m\\n", "a_b_c_d_e_f_g_h_i_j_k_l_m_n"},
    };
    for (const Case& c : cases) {
        // The function writes into its argument, so it gets a copy and not the literal.
        std::string text = c.input;
        EXPECT_EQ(CleanSignalName(text.data()), 1) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
    EXPECT_EQ(CleanSignalName(nullptr), 0);
}

TEST(SignalTable, NameIsCleanedAndFoundInAnyCase) {
    Cell* head = NewDocument();
    char name[] = "data bus";
    Cell* record = GetSignalName(head, name);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(name, "data_bus");   // the caller's text is cleaned
    EXPECT_EQ(NameOf(record), "data_bus");
    // A new record starts at 1 for the call that made it, and finding it again adds one.
    EXPECT_EQ(record->value, 1);
    char again[] = "DATA_BUS";
    EXPECT_EQ(GetSignalName(head, again), record);
    EXPECT_EQ(record->value, 2);
    char empty[] = "";
    EXPECT_EQ(GetSignalName(head, empty), nullptr);
    EXPECT_EQ(GetSignalName(head, nullptr), nullptr);
    EXPECT_EQ(Count(head, kHeaderKeySignal), 1);
    CloseDocument(head);
}

TEST(SignalTable, FoundAtBeforeAndAfterTheCursor) {
    Cell* head = NewDocument();
    char b[] = "B", d[] = "D", f[] = "F";
    Cell* records[3];
    int i = 0;
    for (char* n : {b, d, f}) records[i++] = GetSignalName(head, n);
    struct Step {
        const char* name;
        Cell* at;   // where the cursor stands: on, after and before the name
    };
    const Step steps[] = {{"d", records[1]}, {"D", records[2]}, {"d", records[0]}};
    // The cursors name this document from the start. Otherwise the position set by hand in the
    // loop would be dropped as belonging to another document, and the search from it would not be
    // tested.
    TableCursors cursors{head, nullptr, nullptr, nullptr};
    for (const Step& s : steps) {
        cursors.signalCursor = s.at;
        std::string name = s.name;
        EXPECT_EQ(GetSignalName(head, name.data(), &cursors), records[1]) << NameOf(s.at);
        EXPECT_EQ(cursors.signalCursor, records[1]);
    }
    EXPECT_EQ(records[1]->value, 4);   // made once, then found three times
    EXPECT_EQ(Count(head, kHeaderKeySignal), 3);
    GetSignalName(nullptr, nullptr, &cursors);
    EXPECT_EQ(cursors.signalCursor, nullptr);
    CloseDocument(head);
}

// Many names asked in a scrambled order, with and without cursors: the table
// must hold each name once, in order, with the number of times it was asked.
void CheckSortedRuns(bool signals, bool withCursors) {
    Cell* head = NewDocument();
    AddLayer(head, 0, "Top");           // records on both sides of the tables
    GetHeaderRecord(head, kHeaderKeyLibrary);
    TableCursors cursors{};
    const char* pool[] = {"GND", "gnd", "VCC", "a1", "A10", "a2", "Zed", "_x", "b", "B", "$$0001", "~t", "n'1"};
    const int poolSize = int(sizeof pool / sizeof pool[0]);
    std::map<std::string, int> expected;
    // A fixed start value gives the same sequence on each run, so a failure can be repeated. The
    // index is taken from the bits above the lowest 16, because the low bits of such a generator
    // repeat after a few steps.
    unsigned state = 12345;
    for (int i = 0; i < 400; i++) {
        state = state * 1103515245u + 12345u;
        std::string name = pool[(state >> 16) % poolSize];
        Cell* record;
        if (signals) {
            record = GetSignalName(head, name.data(), withCursors ? &cursors : nullptr);
            // Signals ignore case, so the expected counts are kept under the upper case name.
            // GetSignalName has already cleaned name in place, so "~t" is counted as "_T". The 13
            // names of the pool thus make 11 signals, with GND and B each standing for two
            // spellings, but 13 pins.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::toupper(c)); });
        } else {
            record = GetPinName(head, name.c_str(), withCursors ? &cursors : nullptr);
        }
        ASSERT_NE(record, nullptr);
        expected[name]++;
    }
    uint16_t key = signals ? kHeaderKeySignal : kHeaderKeyPin;
    std::vector<Entry> table = Table(head, key);
    ASSERT_EQ(table.size(), expected.size());
    size_t i = 0;
    // The map iterates in byte order of its keys, which is the order the table must have. For
    // signals this also fixes the direction of the folding: in upper case "B" comes before "_X",
    // in lower case it would come after.
    for (const auto& [name, count] : expected) {
        std::string stored = table[i].name;
        if (signals)
            std::transform(stored.begin(), stored.end(), stored.begin(), [](char c) { return char(std::toupper(c)); });
        EXPECT_EQ(stored, name) << "at " << i;
        EXPECT_EQ(table[i].value, count) << name;
        i++;
    }
    EXPECT_EQ(Count(head, kHeaderKeyLayer), 1);
    CloseDocument(head);
}

TEST(SignalTable, RunsOfLookUpsKeepOneRecordPerNameInOrder) {
    for (bool cursors : {false, true}) {
        SCOPED_TRACE(cursors ? "with cursors" : "without cursors");
        CheckSortedRuns(true, cursors);
        CheckSortedRuns(false, cursors);
    }
}

TEST(SignalTable, CountStopsAtItsTop) {
    Cell* head = NewDocument();
    char name[] = "clk";
    Cell* record = GetSignalName(head, name);
    // One below the top of 16 bits. The first call reaches 0xFFFF, and the second would wrap to 0
    // if the count did not stop there.
    record->value = 0xFFFE;
    GetSignalName(head, name);
    GetSignalName(head, name);
    EXPECT_EQ(record->value, 0xFFFF);
    CloseDocument(head);
}

TEST(SignalTable, RenameMovesTheRecordAndKeepsItsCount) {
    Cell* head = NewDocument();
    char names[][8] = {"B", "M", "T"};
    for (char* n : names) GetSignalName(head, n);
    // Signals are kept in name order and b.cell leads to the next member of the ring, so two steps
    // from the first signal, B, reach T.
    Cell* t = FindHeaderRecord(head, kHeaderKeySignal)->b.cell->b.cell;
    // Raises the count of T to 2, so that the moved record can be told from a freshly made one,
    // which would have 1.
    char again[] = "t";
    GetSignalName(head, again);
    ASSERT_EQ(t->value, 2);

    char first[] = "a net";
    // The new name is cleaned to "a_net" before it is placed, and it sorts before B, so the record
    // moves from the end to the front.
    EXPECT_EQ(RenameSignal(head, t, first), 1);
    EXPECT_STREQ(first, "a_net");
    EXPECT_EQ(Table(head, kHeaderKeySignal), (std::vector<Entry>{{2, "a_net"}, {1, "B"}, {1, "M"}}));

    char middle[] = "C";
    TableCursors cursors{};
    GetSignalName(head, middle, &cursors);
    char renamed[] = "Z";
    EXPECT_EQ(RenameSignal(head, t, renamed, &cursors), 1);
    // The rename changes the ring, so the position kept from the look-up of C is given up.
    EXPECT_EQ(cursors.signalCursor, nullptr);
    EXPECT_EQ(Table(head, kHeaderKeySignal), (std::vector<Entry>{{1, "B"}, {1, "C"}, {1, "M"}, {2, "Z"}}));

    // The only record with this name in any case is the one being renamed, and that is no clash.
    char ownOtherCase[] = "z";
    EXPECT_EQ(RenameSignal(head, t, ownOtherCase), 1);
    EXPECT_EQ(NameOf(t), "z");
    CloseDocument(head);
}

TEST(SignalTable, RenameNeverGivesANameThatIsInUse) {
    Cell* head = NewDocument();
    char gnd[] = "GND", net[] = "$$0001";
    GetSignalName(head, gnd);
    Cell* record = GetSignalName(head, net);
    // Taken before the refused calls, so that the comparison at the end catches a change of order,
    // name or count.
    const std::vector<Entry> before = Table(head, kHeaderKeySignal);
    char clash[] = "gnd";
    EXPECT_EQ(RenameSignal(head, record, clash), 0);
    char empty[] = "";
    EXPECT_EQ(RenameSignal(head, record, empty), 0);
    char fine[] = "VCC";
    EXPECT_EQ(RenameSignal(nullptr, record, fine), 0);
    EXPECT_EQ(RenameSignal(head, nullptr, fine), 0);
    EXPECT_EQ(RenameSignal(head, record, nullptr), 0);
    // A header record that is no signal must be refused, as must the pin below, or it would be
    // moved into the signal table.
    EXPECT_EQ(RenameSignal(head, FindHeaderRecord(head, kHeaderKeyFileName), fine), 0);
    Cell* pin = GetPinName(head, "1");
    EXPECT_EQ(RenameSignal(head, pin, fine), 0);
    EXPECT_EQ(Table(head, kHeaderKeySignal), before);
    EXPECT_EQ(NameOf(pin), "1");
    CloseDocument(head);
}

TEST(PinTable, NamesAreExactAndNotCleaned) {
    Cell* head = NewDocument();
    TableCursors cursors{};
    Cell* a = GetPinName(head, "a", &cursors);
    // Unlike signals, pins keep "A" and "a" apart, and the blank inside "pin 1" stays. Only blanks
    // at the end are dropped, so "pin 1  " and "pin 1" share one record.
    Cell* upper = GetPinName(head, "A", &cursors);
    Cell* spaced = GetPinName(head, "pin 1  ", &cursors);
    EXPECT_NE(a, upper);
    EXPECT_EQ(GetPinName(head, "a", &cursors), a);
    EXPECT_EQ(GetPinName(head, "pin 1", &cursors), spaced);
    EXPECT_EQ(Table(head, kHeaderKeyPin), (std::vector<Entry>{{1, "A"}, {2, "a"}, {2, "pin 1"}}));
    EXPECT_EQ(GetPinName(head, "  ", &cursors), nullptr);
    EXPECT_EQ(GetPinName(head, nullptr, &cursors), nullptr);
    // The two refused names before this leave the position where the last successful look-up put
    // it.
    EXPECT_EQ(cursors.pinCursor, spaced);
    GetPinName(nullptr, "a", &cursors);
    EXPECT_EQ(cursors.pinCursor, nullptr);
    EXPECT_EQ(Count(head, kHeaderKeySignal), 0);
    CloseDocument(head);
}

// Look-ups through cursors remember the records they found; a remembered
// record serves only a name it still carries, in its own table.
TEST(Tables, RememberedRecordsServeOnlyTheNameTheyCarry) {
    Cell* head = NewDocument();
    TableCursors cursors{};
    Cell* alpha = AddLayer(head, 0, "Alpha");
    Cell* beta = AddLayer(head, 1, "Beta");
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "alpha", &cursors), alpha);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "BETA", &cursors), beta);
    ReplaceCellText(alpha->link->link->link, "Gamma");
    // The remembered record for "Alpha" now reads "Gamma". It must not answer, so a third layer is
    // made with number 2.
    Cell* made = GetLayerByName(head, 0, 0, 0, "Alpha", &cursors);
    EXPECT_NE(made, alpha);
    EXPECT_EQ(made->value, 2);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, "gamma", &cursors), alpha);

    char clk[] = "CLK", gnd[] = "GND", again[] = "clk";
    Cell* clock = GetSignalName(head, clk, &cursors);
    GetSignalName(head, gnd, &cursors);
    EXPECT_EQ(GetSignalName(head, again, &cursors), clock);
    char renamed[] = "XCLK";
    ASSERT_EQ(RenameSignal(head, clock, renamed, &cursors), 1);
    char old[] = "CLK", now[] = "xclk";
    // After the rename no signal is called CLK, so a new record with count 1 appears. The old one
    // keeps its count of 2 and reaches 3 when it is found as "xclk".
    EXPECT_NE(GetSignalName(head, old, &cursors), clock);
    EXPECT_EQ(GetSignalName(head, now, &cursors), clock);
    EXPECT_EQ(clock->value, 3);

    // The same name in another table is another record.
    Cell* pin = GetPinName(head, "GND", &cursors);
    EXPECT_EQ(CellKey(pin), kHeaderKeyPin);
    char upper[] = "GND";
    // The signal GND was made earlier and is found here, which gives it 2, while the pin of the
    // same name stays at 1.
    EXPECT_EQ(CellKey(GetSignalName(head, upper, &cursors)), kHeaderKeySignal);
    EXPECT_EQ(Table(head, kHeaderKeySignal), (std::vector<Entry>{{1, "CLK"}, {2, "GND"}, {3, "XCLK"}}));
    EXPECT_EQ(Table(head, kHeaderKeyPin), (std::vector<Entry>{{1, "GND"}}));
    CloseDocument(head);
}

// Runs of look-ups with cursors end with the same tables and answers as the
// same runs without: names that fill a text cell exactly, run into a second
// one or past the compared prefix, differ in case or trailing blanks, and
// more names than the cursors remember.
TEST(Tables, LookUpsWithCursorsAnswerAsWithout) {
    std::vector<std::string> names = {"ElevenChars", "elevenchars \t", "TwelveChars!", "TwelveChars?", "A", "a  ",
                                      std::string(70, 'n'), std::string(70, 'n') + "x", std::string(64, 'q')};
    // 7 and 40 have no common divisor, so i * 7 % 40 yields each number from 0 to 39 once, in
    // mixed order: 0, 7, 14, 21, 28, 35, 2 and so on.
    for (int i = 0; i < 40; i++) names.push_back("NET" + std::to_string(i * 7 % 40));
    std::mt19937 random(11);
    std::vector<std::string> run;
    for (int i = 0; i < 600; i++) run.push_back(names[random() % names.size()]);

    // The first document is used without cursors and the second with them. Both begin with the
    // same layers, so any later difference comes from the cursors.
    Cell* heads[2] = {NewDocument(), NewDocument()};
    for (Cell* head : heads) {
        AddLayer(head, 0, "ElevenChars");
        AddLayer(head, 1, "Top Copper \t");
    }
    TableCursors cursors{};
    for (const std::string& name : run) {
        SCOPED_TRACE(name);
        Cell* found[2][3];
        for (int i = 0; i < 2; i++) {
            TableCursors* c = i ? &cursors : nullptr;
            // GetSignalName cleans its argument in place, so it works on a copy and the pin and
            // layer look-ups still see the name as it was drawn.
            std::vector<char> signal(name.begin(), name.end());
            signal.push_back(0);
            found[i][0] = GetSignalName(heads[i], signal.data(), c);
            found[i][1] = GetPinName(heads[i], name.c_str(), c);
            found[i][2] = GetLayerByName(heads[i], 0, 0, 0, name.c_str(), c);
        }
        for (int t = 0; t < 3; t++) {
            ASSERT_NE(found[1][t], nullptr);
            // The records live in two documents and their pointers always differ, so name and
            // value are compared instead.
            EXPECT_EQ(NameOf(found[1][t]), NameOf(found[0][t])) << "table " << t;
            EXPECT_EQ(found[1][t]->value, found[0][t]->value) << "table " << t;
        }
    }
    for (uint16_t key : {kHeaderKeySignal, kHeaderKeyPin, kHeaderKeyLayer})
        EXPECT_EQ(Table(heads[1], key), Table(heads[0], key)) << key;
    for (Cell* head : heads) CloseDocument(head);
}

// The name order of the signal and pin tables, against the rule written
// out here: unsigned bytes, blanks and tabs at the end dropped, letters
// folded for signals only. The names differ in their first character or
// later, are prefixes of each other, start with blanks, low or high bytes
// or letters of either case, and are made again in other spellings.
int ReferenceOrder(std::string a, std::string b, bool fold) {
    for (std::string* s : {&a, &b}) {
        while (!s->empty() && (s->back() == ' ' || s->back() == '\t')) s->pop_back();
        if (fold)
            for (char& c : *s) c = char(FoldCase(static_cast<unsigned char>(c)));
    }
    // memcmp compares unsigned bytes, so 0xE9 comes after "z" even where char is signed. If the
    // common part is equal the shorter name comes first: "a" before "a0", while "a" and "a " are
    // equal once trimmed.
    int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order == 0) order = a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    return order;
}

TEST(Tables, NamesAreKeptInTheirOrder) {
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "_", " ", "\t", "\x01", "\xE9", "z", "0"};
    std::mt19937 random(5);
    for (bool signals : {false, true}) {
        SCOPED_TRACE(signals ? "signals" : "pins");
        Cell* head = NewDocument();
        for (int i = 0; i < 400; i++) {
            std::string name;
            // One to four pieces make a name. It can consist of blanks and tabs only, and the pin
            // look-up then returns null, which the branch below passes over.
            for (size_t n = 1 + random() % 4; n > 0; n--) name += pieces[random() % pieces.size()];
            if (signals) {
                std::vector<char> text(name.begin(), name.end());
                text.push_back(0);
                GetSignalName(head, text.data());
            } else if (Cell* record = GetPinName(head, name.c_str())) {
                // The record found or made carries the name as given.
                EXPECT_EQ(ReferenceOrder(NameOf(record), name, false), 0) << "\"" << name << "\"";
            }
        }
        std::vector<Entry> table = Table(head, signals ? kHeaderKeySignal : kHeaderKeyPin);
        // Makes sure that the loop below has enough neighbours to compare. On an almost empty
        // table it would pass without showing anything.
        ASSERT_GT(table.size(), 40u);
        for (size_t i = 1; i < table.size(); i++)
            EXPECT_LT(ReferenceOrder(table[i - 1].name, table[i].name, signals), 0)
                << "\"" << table[i - 1].name << "\" before \"" << table[i].name << "\"";
        CloseDocument(head);
    }
}

TEST(Tables, LongNamesAreComparedWhole) {
    Cell* head = NewDocument();
    std::string longName(400, 'x');
    std::string other = longName;
    // The names differ in the last of 400 characters, so a comparison that stopped at any prefix
    // would take them for the same.
    other.back() = 'y';
    Cell* layer = GetLayerByName(head, 0, 0, 0, longName.c_str());
    EXPECT_NE(GetLayerByName(head, 0, 0, 0, other.c_str()), layer);
    EXPECT_EQ(GetLayerByName(head, 0, 0, 0, longName.c_str()), layer);
    Cell* pin = GetPinName(head, longName.c_str());
    EXPECT_NE(GetPinName(head, other.c_str()), pin);
    EXPECT_NE(GetPinName(head, longName.substr(0, 399).c_str()), pin);
    // Made once and found once. The two similar names in between got their own records and did not
    // add to this count.
    EXPECT_EQ(GetPinName(head, longName.c_str())->value, 2);
    CloseDocument(head);
}

}  // namespace tables_test
