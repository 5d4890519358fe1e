// Tests of the Tango board and schematic importers: each line kind as a
// table of small files and the items they leave, the content tests and the
// code a reload passes, nets and components named by number, polygons left
// with too few vertices, and the quoted token reader's bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "filters/boardimport.h"
#include "tests/filters/importtests.h"

namespace tangoimport_test {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

// Each test feeds Tango text to an importer as bytes in memory, then compares the importer's
// answer and the items left in the document with literal expected strings. Most cases are table
// rows that get a new ImportDocument, so nothing carries over from one row to the next.
// ComponentSummary covers what the item list leaves out: a component's bounds, name, value and
// labels. The last test calls ReadQuotedToken directly on a raw buffer, without a document.
constexpr uint32_t kPcbAnswer = 0x25442;
constexpr uint32_t kSchematicAnswer = 0x35453;

// One table row. The test puts the recognition line in front of body, so body holds only the
// records under test. The strings in items follow the document's order, and members of a component
// are indented by two spaces below it.
struct Case {
    const char* name;
    std::string body;
    Lines items;
};

TEST(TangoImport, BoardLines) {
    // Two nets declared ahead of the component case. They do not show up in its expected list,
    // because Items does not print net records.
    const std::string nets = "NET \"GND\" 3 0\nNET \"VCC\" 7 0\n";
    // File units are thousandths, so 1000 becomes 1. Layer 0 comes out as 7, layer 1 as 8 and
    // layer 3 as 9, while 19 gives 0 and 39 gives 14. Angles end up as fractions of a turn: the
    // arc's 90 and 180 degrees become s0.25 and sw0.5. A text orientation of 5 is a quarter turn
    // plus mirroring. The last number of a record names its component: 4 puts the line inside U1,
    // while 9 matches no COMP and the line stays on the board.
    const Case cases[] = {
        {"track, width 0 becomes 0.001, layer 1 is bottom copper", "LINE 0 1 0 0 1000 500 0 0\n",
         {"Line 8 w0.001 (0,0)-(1,0.5)"}},
        {"TR is a track too", "TR 10 0 0 0 100 0 0 0\n", {"Line 7 w0.01 (0,0)-(0.1,0)"}},
        {"fill with its four corners", "FILL 0 100 200 300 400 0 0\n",
         {"Fill 7 w0 (0.1,0.2)-(0.3,0.4) 0.1,0.2 0.3,0.2 0.3,0.4 0.1,0.4"}},
        {"polygon of three points", "POLY 3 0 0 0\nPNT 0 0\nPNT 1000 0\nPNT 500 -500\n",
         {"Fill 9 w0 (0,-0.5)-(1,0) 0,0 1,0 0.5,-0.5"}},
        {"polygon of two points leaves nothing", "POLY 3 0 0 0\nPNT 0 0\nPNT 1000 0\n", {}},
        {"polygon of no points leaves nothing", "POLY 3 0 0 0\nLINE 10 0 0 0 100 0 0 0\n",
         {"Line 7 w0.01 (0,0)-(0.1,0)"}},
        {"point without a polygon", "PNT 100 100\n", {}},
        {"arc in degrees, width 0", "ARC 500 90 180 0 0 1000 2000 0 0\n", {"Arc 7 w0.001 c(1,2) r0.5 s0.25 sw0.5"}},
        {"via on the power plane", "VIA x 60 30 P 100 200 0 0\n", {"Pad 4 t3 0.06x0.06 h0.03 (0.1,0.2)"}},
        {"via on the ground plane", "VIA x 60 30 G 100 200 0 0\n", {"Pad 8 t3 0.06x0.06 h0.03 (0.1,0.2)"}},
        {"via of no plane", "VIA x 60 30 N 100 200 0 0\n", {"Pad 0 t3 0.06x0.06 h0.03 (0.1,0.2)"}},
        {"through pad on the power plane", "PAD RD 60 70 30 X P 1 100 200 0 0\n", {"Pad 9 t1 0.06x0.07 h0.03 (0.1,0.2)"}},
        {"square pad on the ground plane", "PAD SQ 60 70 30 X G 1 0 0 0 0\n", {"Pad 10 t2 0.06x0.07 h0.03 (0,0)"}},
        {"top side pad", "PAD SQ 60 70 0 T N 1 0 0 0 0\n", {"Pad 7 t6 0.06x0.07 h0 (0,0)"}},
        {"bottom side pad", "PAD RD 60 70 0 B N 1 0 0 0 0\n", {"Pad 8 t5 0.06x0.07 h0 (0,0)"}},
        {"text turned and mirrored", "TEXT \"R1\" 60 5 0 3 100 200 a b c d 0\n",
         {"Text 9 h0.06 (0.1,0.2) r0.25 mirrored 'R1'"}},
        {"STR with the reference", "STR \".REFDES\" 60 0 0 3 0 0 a b c d 0\n", {"Text 9 h0.06 (0,0) r0 '&1'"}},
        {"the type", "TEXT \".TYPE\" 60 0 0 3 0 0 a b c d 0\n", {"Text 9 h0.06 (0,0) r0 '&2'"}},
        {"text of height 0", "TEXT \"R1\" 0 0 0 3 0 0 a b c d 0\n", {}},
        {"empty text", "TEXT \"\" 60 0 0 3 0 0 a b c d 0\n", {}},
        {"layers past 18 and above 31", "LINE 10 19 0 0 1 0 0 0\nLINE 10 39 0 0 1 0 0 0\n",
         {"Line 0 w0.01 (0,0)-(0.001,0)", "Line 14 w0.01 (0,0)-(0.001,0)"}},
        {"component: items by number, bounds from its items",
         nets + "COMP \"U1\" \"74HC00\" \"c\" \"DIP14\" \"x\" 0 0 -9000 -9000 9000 9000 4\n"
                "LINE 10 0 100 100 300 200 3 4\nTEXT \"x\" 60 0 0 3 5000 5000 a b c d 4\nLINE 10 0 0 0 1 0 0 9\n",
         {"Component 0", "  Line 7 w0.01 (0.1,0.1)-(0.3,0.2)", "  Text 9 h0.06 (5,5) r0 'x'",
          "Line 7 w0.01 (0,0)-(0.001,0)"}},
        {"a line that is no record", "LINES 10 0 0 0 100 0 0 0\nline 10 0 0 0 100 0 0 0\n", {}},
    };
    // The checks in this loop are EXPECTs, so one failing row does not hide the rows after it, and
    // c.name tells which one failed.
    for (const Case& c : cases) {
        ImportDocument doc(kEditorPcb);
        // The comment line in front is what gets the file recognised. The answer must be
        // kPcbAnswer even for rows that leave no items: a record that is dropped does not fail the
        // import.
        EXPECT_EQ(doc.ReadBytes(ImportTangoPcb, "b.pcb", ";Tango-PCB\n" + c.body), kPcbAnswer) << c.name;
        // Whole lists are compared, so an extra item or a changed order fails as well as a missing
        // one.
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

// The Component's header bounds and name, and its labels in order.
std::string ComponentSummary(Cell* component) {
    // The cell pointers in c are usable only after IndexComponentCells succeeds. On failure a
    // plain string is returned, so the caller's comparison fails with readable text and no unset
    // pointer is followed.
    ComponentCells c;
    if (!IndexComponentCells(&c, component)) return "no header";
    std::string s = importtests::TextOf(c.name) + " (" + importtests::Number(GetCellValue(c.x1)) + "," +
                    importtests::Number(GetCellValue(c.y1)) + ")-(" + importtests::Number(GetCellValue(c.x2)) + "," +
                    importtests::Number(GetCellValue(c.y2)) + ") value " + std::to_string(component->value);
    // The members form a ring that starts and ends at inner.
    Cell* inner = component->link;
    // Starts at the second member, so the first is not listed among the labels. If the ring has a
    // single member, two steps lead back to inner and the loop does not run.
    for (Cell* m = NextMember(NextMember(inner)); m != inner; m = NextMember(m))
        if (m->tag == kTagHeaderRecord) s += " " + std::to_string(m->subType) + "=" + importtests::TextOf(m->link);
    return s;
}

TEST(TangoImport, BoardNetsPinsAndComponents) {
    ImportDocument doc(kEditorPcb);
    // CRLF and LF line ends are mixed on purpose. GND and AGND share number 3, which makes the
    // lookup by number ambiguous. The last two numbers of a PAD are net and component: 7 4 is VCC
    // in U1, 99 5 is an unknown net in U2, and 0 77 has neither, so that pad must stay at the top
    // level.
    const std::string body =
        "VERSION 2\r\nBOARD\r\n"
        "NET \"VCC\" 7 0\nNET \"GND\" 3 0\nNET \"AGND\" 3 0\n"
        "COMP \"U1\" \"74HC00\" \"cmt\" \"DIP14\" \"five\" 10 20 0 0 0 0 4\n"
        "COMP \"U2\" \"b\" \"c\" \"SO8\" \"e\" 0 0 0 0 0 0 5\n"
        "PAD RD 60 60 30 X N \"12\" 1000 0 7 4\n"
        "PAD RD 60 60 30 X N A1 2000 1000 3 4\n"
        "PAD RD 60 60 30 X N 1 0 0 99 5\n"
        "PAD RD 60 60 30 X N 2 0 0 0 77\n";
    ASSERT_EQ(doc.ReadBytes(ImportTangoPcb, "b.pcb", body), kPcbAnswer);
    std::vector<Cell*> components;
    std::vector<std::string> pads;
    // Flattens pads inside components and pads on the board into one list of strings, in document
    // order, prefixed "in" or "top".
    for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) {
        if (ItemKind(m) == kItemComponent) components.push_back(m);
        if (ItemKind(m) != kItemComponent && ItemKind(m) != kItemPad) continue;
        Cell* ring = ItemKind(m) == kItemComponent ? m->link : nullptr;
        // One loop serves both cases. For a component, ring is its member list and p goes round
        // until it is back at ring. For a pad on the board, ring is null, p starts at the pad
        // itself, and the break at the end stops after one pass.
        for (Cell* p = ring ? NextMember(ring) : m; p != ring; p = ring ? NextMember(p) : ring) {
            if (ItemKind(p) != kItemPad) {
                if (!ring) break;
                continue;
            }
            PadCells c;
            IndexPadCells(&c, p);
            // A pin is either text, reached through b.cell, or a number in a.i when b.cell is
            // null. Testing b.cell first decides which half may be read.
            std::string pin = c.pin->b.cell ? importtests::TextOf(c.pin->b.cell->link) : std::to_string(c.pin->a.i);
            // A pad without a net has no signal cell, so the pointer is tested before it is
            // followed; "-" stands for no net.
            std::string net = c.signal ? importtests::TextOf(c.signal->b.cell->link) : "-";
            pads.push_back((ring ? "in " : "top ") + pin + " " + net);
            if (!ring) break;
        }
    }
    // Fatal, because the next lines index components[0] and components[1].
    ASSERT_EQ(components.size(), 2u);
    // The bounds come from the pads, not from the numbers in the COMP line. Each 0.06 pad reaches
    // out by 0.03 times the square root of 2, which is 0.0424264, so U1's pads at (1,0) and (2,1)
    // give 0.957574 to 2.04243 across and -0.0424264 to 1.04243 up. The value is 0 although the
    // file numbers the component 4, unlike nets, which keep their number.
    EXPECT_EQ(ComponentSummary(components[0]), "DIP14 (0.957574,-0.0424264)-(2.04243,1.04243) value 0 1=U1 2=74HC00 3=cmt 9=five");
    EXPECT_EQ(ComponentSummary(components[1]), "SO8 (-0.0424264,-0.0424264)-(0.0424264,0.0424264) value 0 1=U2 2=b 3=c 9=e");
    // Nets sharing a number: the first by name (AGND) is the one found.
    EXPECT_EQ(pads, (Lines{"in 12 VCC", "in A1 AGND", "in 1 -", "top 2 -"}));
    Cell* vcc = nullptr;
    for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && CellKey(m) == kHeaderKeySignal && importtests::TextOf(m->link) == "VCC")
            vcc = m;
    // Fatal, since vcc is followed next and stays null if no signal record bears that name.
    ASSERT_NE(vcc, nullptr);
    EXPECT_EQ(vcc->value, 7) << "a net keeps its number after the import";
}

TEST(TangoImport, RecognitionAndRequestedCodes) {
    // Each row is offered to both importers. The fields pcb and schematic are the answers expected
    // from each, with 0 meaning refused; code is the file type the caller asks for.
    struct Recognition {
        const char* name;
        std::string bytes;
        uint16_t code;
        uint32_t pcb, schematic;
    };
    // With code 0 the content decides: BOARD has to be the line right after VERSION, and letter
    // case matters. With an importer's own type code the content is not tested, so a bare LINE
    // record is accepted. A code that belongs to neither importer is refused even when the content
    // would match.
    const Recognition cases[] = {
        {"board comment", ";Tango-PCB\n", 0, kPcbAnswer, 0},
        {"version then board, LF", "VERSION 1\nBOARD\n", 0, kPcbAnswer, 0},
        {"version then board, CR", "VERSION 1\rBOARD\n", 0, kPcbAnswer, 0},
        {"version then something else", "VERSION 1\nSHEET\n", 0, 0, 0},
        {"version then board after an empty line", "VERSION 1\n\nBOARD\n", 0, 0, 0},
        {"version cut short", "VERSION 1\nBOA", 0, 0, 0},
        {"case counts", ";tango-pcb\n", 0, 0, 0},
        {"schematic comment", ";Tango-Schematic\n", 0, 0, kSchematicAnswer},
        {"schematic words", "TANGO-SCHEMATIC\n", 0, 0, kSchematicAnswer},
        {"schematic words with underscore", "TANGO_SCHEMATIC\n", 0, 0, kSchematicAnswer},
        {"a reload takes any content", "LINE 10 0 0 0 1 0 0 0\n", kFileTypeTangoPcb, kPcbAnswer, 0},
        {"a reload of a schematic too", "WIRE 0 0 1 0\n", kFileTypeTangoSchematic, 0, kSchematicAnswer},
        {"other codes are refused", ";Tango-PCB\n", 0x4750, 0, 0},
    };
    for (const Recognition& c : cases) {
        // Two documents, since the board importer is run on a PCB document and the sheet importer
        // on a schematic one.
        ImportDocument board(kEditorPcb), sheet(kEditorSchematic);
        EXPECT_EQ(board.ReadBytes(ImportTangoPcb, "t.pcb", c.bytes, c.code), c.pcb) << c.name;
        EXPECT_EQ(sheet.ReadBytes(ImportTangoSchematic, "t.sch", c.bytes, c.code), c.schematic) << c.name;
    }
}

TEST(TangoImport, SchematicLines) {
    // Thousandths again, but a width of 0 becomes 0.01 here, not 0.001 as on a board. The last
    // number of SHEET, TEXT and PINDES is a visibility: 2 shows the item, 1 hides it. A SHEET or
    // RECTAN turns into four lines. Inside a part, the DESIGNATOR attribute leaves the text '&1'
    // where the label is shown, OTHER leaves nothing, and a TYPE after PARTEND has no part to
    // name.
    const Case cases[] = {
        {"sheet shown", "SHEET 0 0 1000 500 2\n",
         {"Line 1 w0.01 (0,0)-(1,0)", "Line 1 w0.01 (1,0)-(1,0.5)", "Line 1 w0.01 (1,0.5)-(0,0.5)",
          "Line 1 w0.01 (0,0.5)-(0,0)"}},
        {"sheet hidden", "SHEET 0 0 1000 500 1\n", {}},
        {"line, wire, bus", "LINE 0 0 100 0\nWIRE 0 0 0 100\nBUS 0 0 100 100\n",
         {"Line 1 w0.01 (0,0)-(0.1,0)", "Line 2 w0.01 (0,0)-(0,0.1)", "Line 3 w0.05 (0,0)-(0.1,0.1)"}},
        {"rectangle", "RECTAN 0 0 100 100\n",
         {"Line 1 w0.01 (0,0)-(0.1,0)", "Line 1 w0.01 (0.1,0)-(0.1,0.1)", "Line 1 w0.01 (0.1,0.1)-(0,0.1)",
          "Line 1 w0.01 (0,0.1)-(0,0)"}},
        {"polygon", "POLY 0 0\nPNT 0 0\nPNT 100 0\nPNT 0 100\n", {"Fill 1 w0 (0,0)-(0.1,0.1) 0,0 0.1,0 0,0.1"}},
        {"polygon of one point leaves nothing", "POLY 0 0\nPNT 0 0\n", {}},
        {"point after a line", "LINE 0 0 100 0\nPNT 50 50\n", {"Fill 1 w0.01 (0,0)-(0.1,0.05) 0.05,0.05"}},
        {"arc of width 0", "ARC 100 200 50 0 90 0\n", {"Arc 1 w0.01 c(0.1,0.2) r0.05 s0 sw0.25"}},
        {"junction", "JUNC 100 200\n", {"Pad 2 t3 0.05x0.05 h0 (0.1,0.2)"}},
        {"pin", "PIN 0 0 100 0\n", {"Line 1 w0.01 (0,0)-(0.1,0)", "Pad 0 t1 0.01x0.01 h0 (0.1,0)"}},
        {"pin designator", "PIN 0 0 100 0\nPINDES x \"3\" 100 50 0 0 2\n",
         {"Line 1 w0.01 (0,0)-(0.1,0)", "Pad 0 t1 0.01x0.01 h0 (0.1,0)", "Text 5 h0.06 (0.1,0.05) r0 '3'"}},
        {"designator without a pad", "LINE 0 0 1 0\nPINDES x \"3\" 100 50 0 0 2\n", {"Line 1 w0.01 (0,0)-(0.001,0)"}},
        {"text visibility 1", "TEXT 80 \"hello\" 100 100 0 0 1\n", {}},
        {"text visibility 2, turned", "TEXT 80 \"hello\" 100 100 1 0 2\n", {"Text 1 h0.08 (0.1,0.1) r0.25 'hello'"}},
        {"pin name before its pad", "PIN 0 0 100 0\nATTR \"NAME\" x \"CLK\" 0 0 0 0 2\n",
         {"Line 1 w0.01 (0,0)-(0.1,0)", "Text 4 h0.076 (0,0) r0 'CLK'", "Pad 0 t1 0.01x0.01 h0 (0.1,0)"}},
        {"part attributes", "PART 0 0 0 0 0 0\nLINE 0 0 1000 0\nATTR \"DESIGNATOR\" x \"R1\" 0 0 0 0 2\n"
                            "ATTR \"OTHER\" x \"y\" 0 0 0 0 2\nPARTEND\nATTR \"TYPE\" x \"R\" 0 0 0 0 2\n",
         {"Component 0", "  Line 1 w0.01 (0,0)-(1,0)", "  Text 1 h0.11 (0,0) r0 '&1'"}},
    };
    // As on the board side, each row gets a document of its own, and rows that expect no items
    // must still return the schematic answer.
    for (const Case& c : cases) {
        ImportDocument doc(kEditorSchematic);
        EXPECT_EQ(doc.ReadBytes(ImportTangoSchematic, "s.sch", "TANGO_SCHEMATIC\n" + c.body), kSchematicAnswer)
            << c.name;
        EXPECT_EQ(Items(doc.head), c.items) << c.name;
    }
}

TEST(TangoImport, SchematicPartLabelsAndBounds) {
    ImportDocument doc(kEditorSchematic);
    // The PART line claims corners far from the pin, to show that they are not used. VALUE comes
    // twice, the second time hidden, to show that the later one wins and that a hidden attribute
    // still sets the label.
    const std::string body = "TANGO_SCHEMATIC\nPART 5000 5000 0 0 9000 9000\nPIN 0 0 100 0\n"
                             "PINDES x \"A1\" 0 0 0 0 2\n"
                             "ATTR \"VALUE\" x \"10k\" 0 0 0 0 2\nATTR \"DESIGNATOR\" x \"R7\" 0 0 0 0 2\n"
                             "ATTR \"TYPE\" x \"RES\" 0 0 0 0 2\nATTR \"VALUE\" x \"22k\" 0 0 0 0 1\nPARTEND\n";
    ASSERT_EQ(doc.ReadBytes(ImportTangoSchematic, "s.sch", body), kSchematicAnswer);
    Cell* part = NextMember(doc.head);
    while (part != doc.head && ItemKind(part) != kItemComponent) part = NextMember(part);
    // The walk stops at doc.head if there is no component, so this check keeps the list head from
    // being read as a part.
    ASSERT_NE(part, doc.head);
    // The left edge is the pin line's end at 0 less half its width of 0.01, hence -0.005. The
    // other edges come from the 0.01 pad at (0.1,0), which reaches out by 0.005 times the square
    // root of 2, or 0.00707107. TYPE gives the name RES.
    EXPECT_EQ(ComponentSummary(part), "RES (-0.005,-0.00707107)-(0.107071,0.00707107) value 0 1=R7 2=22k");
    Cell* pad = nullptr;
    for (Cell* m = NextMember(part->link); m != part->link; m = NextMember(m))
        if (ItemKind(m) == kItemPad) pad = m;
    ASSERT_NE(pad, nullptr);
    PadCells c;
    IndexPadCells(&c, pad);
    // Fatal, because the next line follows this cell to the text. The designator A1 comes from the
    // PINDES line after the PIN.
    ASSERT_NE(c.pin->b.cell, nullptr);
    EXPECT_EQ(importtests::TextOf(c.pin->b.cell->link), "A1");
}

TEST(TangoImport, QuotedTokens) {
    struct Token {
        const char* name;
        std::string line;
        std::string text;   // the token's text after the call
        size_t advance;     // how far the cursor moved
    };
    // The advance counts quotes, escapes and one following blank: "a b" in quotes is 5 characters,
    // plus the blank makes 6. A quoted token is rewritten at the start of the buffer and ended
    // there, while a plain word is left unterminated, so "abc def" reads back whole.
    const Token cases[] = {
        {"plain word and its blank", "abc def", "abc def", 4},
        {"plain word at the end", "abc", "abc", 3},
        {"quoted word", "\"a b\" next", "a b", 6},
        {"escaped quote stays", "\"a\\\"b\" x", "a\"b", 7},
        {"doubled quote gives one", "\"a\"\"b\" x", "a\"b", 7},
        {"quote never closed ends at the line's end", "\"abc", "abc", 4},
        {"backslash as the last character", "\"ab\\", "ab", 4},
        {"lone quote", "\"", "", 1},
    };
    for (const Token& c : cases) {
        // The line sits in a larger buffer whose rest is not NUL, so a
        // reader that ran past the line's end would be seen.
        std::vector<char> buffer(c.line.size() + 16, 'Z');
        // The extra byte copies the string's own NUL, which marks the end of the line for the
        // reader.
        std::memcpy(buffer.data(), c.line.c_str(), c.line.size() + 1);
        // Ends the buffer itself, so that reading it as a C string stays inside the vector even if
        // the line's NUL were lost.
        buffer.back() = 0;
        char* cursor = buffer.data();
        EXPECT_EQ(ReadQuotedToken(cursor), 1) << c.name;
        EXPECT_EQ(size_t(cursor - buffer.data()), c.advance) << c.name;
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.name;
        // The buffer is the line, its NUL, 14 filler bytes and the final NUL, which adds up to
        // size + 16. The filler must be unchanged, so a write past the line's end shows up here.
        EXPECT_EQ(std::string(buffer.data() + c.line.size() + 1, 14), std::string(14, 'Z')) << c.name;
    }
}

}  // namespace tangoimport_test
