// Tests of the embroidery importers: the thread colour table and layers,
// PEC stitch decoding (short and long forms, jumps, colour changes, the end
// mark), PES block offsets that must lie inside the file, DST ternary
// records and header fields, and the bounds on layers that a file can ask
// for. Files are written by the tests from their layouts; designs are
// checked by stitches per thread layer, extents, and first and last stitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/embroidery.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;
using importtests::Items;
using Lines = std::vector<std::string>;

// A successful read answers with its format's code, one for PEC and PES files and another for DST;
// a refused file answers 0.
constexpr uint32_t kPecAnswer = 0x54550;
constexpr uint32_t kDstAnswer = 0x54544;

// The values are ints because a braced list of char would not take 0xFF where char is signed. They
// are appended one at a time so that zero bytes stay in the string, where a C string would end at
// the first zero.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += char(v);
    return s;
}

// A PEC block: label, colour list at +48, graphic header at +512 with the
// start X0, Y0, then the stitch stream at +528.
std::string PecBlock(const std::vector<int>& threads, int x0, int y0, const std::string& stream) {
    std::string block = "LA:design";
    block.resize(48, ' ');
    // The count byte holds the number of threads less one, so {1, 5, 20} stores 2. The list must
    // not be empty: size() - 1 would wrap and store 0xFF.
    block += char(threads.size() - 1);
    for (int t : threads) block += char(t);
    block.resize(512, ' ');
    std::string graphic(16, '\0');
    // Low byte first, in two's complement, so a start of -50 is stored as CE FF.
    graphic[8] = char(x0 & 0xFF), graphic[9] = char(x0 >> 8 & 0xFF);
    graphic[10] = char(y0 & 0xFF), graphic[11] = char(y0 >> 8 & 0xFF);
    return block + graphic + stream;
}

// The eight signature bytes come before the block, so in the whole file the label is at 8 and the
// stitches start at 536.
std::string PecFile(const std::string& block) { return "#PEC0001" + block; }

// A PES file whose PEC block sits at `offset` (stored as written there).
std::string PesFile(uint32_t storedOffset, const std::string& block, size_t placeAt = 32) {
    // The offset follows the eight signature bytes, low byte first, and zeros fill the gap up to
    // `placeAt`. That must be at least 12, or the resize would cut into the offset. Offset and
    // place are separate arguments so that a test can store an offset that does not point at the
    // block.
    std::string file = "#PES0001";
    for (int i = 0; i < 4; i++) file += char(storedOffset >> (8 * i) & 0xFF);
    file.resize(placeAt, '\0');
    return file + block;
}

// A DST header of the given fields (each ended by a CR), padded to 512
// bytes, then the records.
std::string DstFile(const std::string& colourChanges, const std::string& records,
                    const Lines& fields = {"LA:design", "ST:      3", "CO:", "+X:   10", "-X:   10", "+Y:   10",
                                           "-Y:   10"}) {
    std::string header;
    // `colourChanges` goes only into a field that is exactly "CO:"; a list without that field
    // ignores it. The other fields are written as given, so a test can reorder or drop them.
    for (const std::string& f : fields) header += (f == "CO:" ? f + colourChanges : f) + "\r";
    // Records start at 512 whatever the fields take up. The resize would also cut a longer header,
    // so the fields must stay below 512 bytes.
    header.resize(512, ' ');
    return header + records;
}

// The stitches: Line items outside the hoop component.
Lines Stitches(Cell* head) {
    Lines lines;
    for (const std::string& item : Items(head))
        if (item.rfind("Line ", 0) == 0) lines.push_back(item);
    return lines;
}

std::vector<int> StitchStyles(Cell* head) {
    std::vector<int> styles;
    // The walk stays on the top ring and does not follow links, so the lines inside the hoop
    // component are not counted. The order is that of the ring, the same as in Stitches().
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (importtests::IsItem(m) && ItemKind(m) == kItemLine) styles.push_back(ItemStyle(m));
    return styles;
}

// A design in short: stitches per layer, extents, first and last stitch.
struct Design {
    // Keyed by layer number and sorted, so begin() is the lowest layer with a stitch and rbegin()
    // the highest. A layer without stitches has no entry.
    std::map<int, int> perLayer;
    // The limits start inverted so that the first stitch replaces them; with no stitch, the
    // minimum stays above the maximum.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::string first, last;
};

Design Summarise(Cell* head) {
    Design d;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        // IsItem() is asked first because the ring also holds cells that are not items, and
        // ItemKind() is meant for items.
        if (!importtests::IsItem(m) || ItemKind(m) != kItemLine) continue;
        LineCells c;
        IndexLineCells(&c, m);
        d.perLayer[ItemLayer(m)]++;
        // Both ends count: the last point of a run of stitches is found only as the second end of
        // a line.
        for (double x : {GetCellValue(c.x1), GetCellValue(c.x2)}) d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x);
        for (double y : {GetCellValue(c.y1), GetCellValue(c.y2)}) d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
        // An empty `first` means that no stitch has been seen yet, while `last` is overwritten by
        // each one.
        if (d.first.empty()) d.first = importtests::DescribeItem(m);
        d.last = importtests::DescribeItem(m);
    }
    return d;
}

TEST(ThreadColours, LayersNamedAndColouredFromTheTable) {
    ASSERT_EQ(std::size(kThreadColours), 64u);
    // The colour list of count byte 2: threads 1, 5 and 20.
    ImportDocument doc(kEditorEmbroidery);
    EXPECT_EQ(doc.ReadBytes(ImportPecStitches, "a.pec", PecFile(PecBlock({1, 5, 20}, 0, 0, Bytes({0xFF, 0})))),
              kPecAnswer);
    EXPECT_EQ(importtests::Layers(doc.head),
              (Lines{"0 t0 000000 Master", "1 t4 0E1F7C B1-C1 Prussian Blue", "2 t4 ED171F B2-C5 Red",
                     "3 t4 000000 B3-C20 Black"}));
    Cell* red = FindLayerByExactName(doc.head, "B2-C5 Red");
    ASSERT_NE(red, nullptr);
    // The print code is the complement of the screen colour in its low 24 bits: ED171F gives
    // 12E8E0.
    EXPECT_EQ(FindSubCell(red, kLayerCodePrint)->a.u & 0xFFFFFF, 0xED171Fu ^ 0xFFFFFF);
    // Thread numbers 0 and past 64 take the first and the last entry.
    ImportDocument outside(kEditorEmbroidery);
    outside.ReadBytes(ImportPecStitches, "b.pec", PecFile(PecBlock({0, 65, 64}, 0, 0, Bytes({0xFF, 0}))));
    // B counts the place in the file's list and C gives the thread number after it is brought into
    // range: 65 becomes C64 and 64 stays C64. The two layers share a colour but keep different
    // names.
    EXPECT_EQ(importtests::Layers(outside.head),
              (Lines{"0 t0 000000 Master", "1 t4 0E1F7C B1-C1 Prussian Blue", "2 t4 FFC8C8 B2-C64 Applique",
                     "3 t4 FFC8C8 B3-C64 Applique"}));
}

TEST(PecImport, StitchStream) {
    struct Case {
        const char* name;
        // A short form is one byte in seven-bit two's complement: 0x05 is +5 and 0x7B is 123 - 128
        // = -5. A long form has the top bit set and spreads twelve bits over two bytes: 0x9F 0xFF
        // gives 0xFFF, which is -1, and 0x80 0x64 gives 100. Each stitch is an x and then a y, in
        // either form.
        std::string stream;
        // One stream unit is 0.1 mm and y changes sign on import: from (1, -2), a stream move of
        // +5, -5 ends at (1.5, -1.5).
        Lines stitches;
        // Style 1 marks a stitch whose x or y long form has the bit 0x20 set, as in 0xA0; the
        // other stitches have style 0.
        std::vector<int> styles;
    };
    // The pen starts at X0 = 10, Y0 = 20 stream units: (1, -2) mm.
    const Case cases[] = {
        {"short forms: +5 in x, -5 in y negated", Bytes({0x05, 0x7B, 0xFF, 0x00}),
         {"Line 1 w0.08 (1,-2)-(1.5,-1.5)"}, {0}},
        {"long form x of -1, short y of +16 negated", Bytes({0x9F, 0xFF, 0x10, 0xFF, 0x00}),
         {"Line 1 w0.08 (1,-2)-(0.9,-3.6)"}, {0}},
        {"long y after a short x", Bytes({0x01, 0x80, 0x64, 0xFF, 0x00}), {"Line 1 w0.08 (1,-2)-(1.1,-12)"}, {0}},
        {"jump bit of the x long form", Bytes({0xA0, 0x05, 0x00, 0xFF, 0x00}), {"Line 1 w0.08 (1,-2)-(1.5,-2)"}, {1}},
        {"jump bit of the y long form", Bytes({0x00, 0xA0, 0x05}), {"Line 1 w0.08 (1,-2)-(1,-2.5)"}, {1}},
        {"colour change draws nothing and moves on a layer", Bytes({0x01, 0x00, 0xFE, 0xB0, 0x07, 0x01, 0x00}),
         {"Line 1 w0.08 (1,-2)-(1.1,-2)", "Line 2 w0.08 (1.1,-2)-(1.2,-2)"}, {0, 0}},
        {"nothing after the end mark", Bytes({0xFF, 0x00, 0x05, 0x05}), {}, {}},
        {"no end mark: the file's end", Bytes({0x01, 0x01, 0x02, 0x02}),
         {"Line 1 w0.08 (1,-2)-(1.1,-2.1)", "Line 1 w0.08 (1.1,-2.1)-(1.3,-2.3)"}, {0, 0}},
        {"a stitch cut by the file's end makes nothing", Bytes({0x01, 0x01, 0x90}), {"Line 1 w0.08 (1,-2)-(1.1,-2.1)"},
         {0}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorEmbroidery);
        // Two threads are listed so that the colour change has a second thread layer to move to.
        EXPECT_EQ(doc.ReadBytes(ImportPecStitches, "a.pec", PecFile(PecBlock({1, 2}, 10, 20, c.stream))), kPecAnswer)
            << c.name;
        EXPECT_EQ(Stitches(doc.head), c.stitches) << c.name;
        std::vector<int> styles = StitchStyles(doc.head);
        // Keeps as many styles from the end as the case expects; the number of stitches is already
        // checked by the comparison above. The min() stops the erase from reaching back before
        // begin() when there are fewer styles than expected.
        styles.erase(styles.begin(), styles.end() - std::min(styles.size(), c.styles.size()));
        EXPECT_EQ(styles, c.styles) << c.name;
    }
}

TEST(PecImport, HoopOutlineAndDesign) {
    // Ten stitches in thread 1, a colour change, five in thread 2; a negative start.
    std::string stream;
    // 0x0A is +10 units, so ten stitches run 1 mm each from x = -5 to x = 5.
    for (int i = 0; i < 10; i++) stream += Bytes({0x0A, 0x00});
    stream += Bytes({0xFE, 0xB0, 0x02});
    for (int i = 0; i < 5; i++) stream += Bytes({0x00, 0x76});   // y -10 in the stream: up 1 mm
    stream += Bytes({0xFF, 0x00});
    ImportDocument doc(kEditorEmbroidery);
    ASSERT_EQ(doc.ReadBytes(ImportPecStitches, "d.pec", PecFile(PecBlock({3, 4}, -50, 0, stream))), kPecAnswer);
    Lines items = Items(doc.head);
    // One component, ten lines and a circle make twelve entries, and at least one stitch must
    // follow. Stopping here keeps the indexes below inside the list.
    ASSERT_GE(items.size(), 13u);
    // The hoop first: a component of ten lines and the centre circle on layer 0.
    EXPECT_EQ(items[0].rfind("Component ", 0), 0u) << items[0];
    EXPECT_EQ(items[1], "  Line 0 w0.01 (-80,-130)-(80,-130)");
    EXPECT_EQ(items[5], "  Line 0 w12.5 (98.425,-152.4)-(98.425,152.4)");
    EXPECT_EQ(items[11], "  Arc 0 w0.01 c(0,0) r1 s0 sw0");
    Design d = Summarise(doc.head);
    EXPECT_EQ(d.perLayer, (std::map<int, int>{{1, 10}, {2, 5}}));
    EXPECT_EQ(d.first, "Line 1 w0.08 (-5,0)-(-4,0)");
    EXPECT_EQ(d.last, "Line 2 w0.08 (5,4)-(5,5)");
    // The five upward stitches after the colour change take y from 0 to 5, so the extents cover
    // both threads but not the far larger hoop.
    EXPECT_EQ(std::vector<double>({d.minX, d.minY, d.maxX, d.maxY}), std::vector<double>({-5, 0, 5, 5}));
}

TEST(PesImport, BlockOffsetMustLieInsideTheFile) {
    const std::string block = PecBlock({5}, 0, 0, Bytes({0x05, 0x05, 0xFF, 0x00}));
    struct Case {
        const char* name;
        std::string file;
        uint32_t answer;
    };
    // The block is 528 + 4 = 532 bytes, so placed at 32 it makes a file of 564, and the offset in
    // the last 20 bytes is 544. Offset 40 lies inside the file but eight bytes into the block,
    // past its "LA:". Cut to 400 bytes, the block keeps its label but ends before the stitches at
    // 528.
    const Case cases[] = {
        {"block at its offset", PesFile(32, block), kPecAnswer},
        {"block further on", PesFile(100, block, 100), kPecAnswer},
        {"offset at the last 20 bytes", PesFile(uint32_t(32 + block.size() - 20), block), 0},
        {"offset past the end", PesFile(5000, block), 0},
        {"offset with the high bit set is not negative", PesFile(0xFFFFFFF0u, block), 0},
        {"no label at the offset", PesFile(40, block), 0},
        {"stitches would start past the end", PesFile(32, block.substr(0, 400)), 0},
        {"a PEC file too short for its block", PecFile(block.substr(0, 500)), 0},
        {"neither", "#PEX0001LA:" + block, 0},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorEmbroidery);
        // Starts at -1 so that the 0 expected after a refusal must have been set by the read.
        int64_t position = -1;
        EXPECT_EQ(doc.ReadBytes(ImportPecStitches, "a.pes", c.file, 0, &position), c.answer) << c.name;
        if (c.answer) {
            EXPECT_EQ(Stitches(doc.head), Lines{"Line 1 w0.08 (0,0)-(0.5,-0.5)"}) << c.name;
        } else {
            EXPECT_EQ(position, 0) << c.name;
            // Not even the Master layer is there, so a refusal comes before anything is added to
            // the document.
            EXPECT_TRUE(importtests::Layers(doc.head).empty()) << c.name;
        }
    }
}

TEST(DstImport, RecordMovesAndKinds) {
    struct Case {
        int b0, b1, b2;
        // Each bit of a record adds or takes away one power of three. In 02 02 0B the bits give x
        // -1, -3 and -81, together -85. In the end record F3 the bits for +81 and -81 in y are
        // both set and cancel, so its move is 0.
        int dx, dy, kind;
    };
    const Case cases[] = {
        {0x01, 0x00, 0x03, 1, 0, 0},      {0x00, 0x00, 0x23, 0, 81, 0},   {0x02, 0x02, 0x0B, -85, 0, 0},
        {0x00, 0x00, 0xC3, 0, 0, 3},      {0x00, 0x00, 0xF3, 0, 0, 4},    {0x00, 0x00, 0x83, 0, 0, 2},
        {0x00, 0x00, 0x00, 0, 0, 1},      {0xA5, 0x05, 0x07, 1 + 9 + 3 + 27 + 81, 1 + 9, 0},
        {0x5A, 0x5A, 0x1B, -1 - 9 - 3 - 27 - 81, -1 - 9 - 3 - 27 - 81, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.b0 << " " << c.b1 << " " << c.b2);
        EXPECT_EQ(DstDeltaX(c.b0, c.b1, c.b2), c.dx);
        EXPECT_EQ(DstDeltaY(c.b0, c.b1, c.b2), c.dy);
        EXPECT_EQ(DstRecordKind(c.b2), c.kind);
    }
}

TEST(DstImport, StitchesLayersAndHeader) {
    struct Case {
        const char* name;
        std::string file;
        // A unit is 0.1 mm and y keeps its sign, unlike in PEC: +81 ends at 8.1. The move of -85
        // from x = 0.1 ends at -8.4.
        Lines stitches;
    };
    const Case cases[] = {
        {"+1 in x, +81 in y, -85 in x", DstFile("0", Bytes({1, 0, 3, 0, 0, 0x23, 2, 2, 0x0B})),
         {"Line 1 w0.08 (0,0)-(0.1,0)", "Line 1 w0.08 (0.1,0)-(0.1,8.1)", "Line 1 w0.08 (0.1,8.1)-(-8.4,8.1)"}},
        {"a colour change's move is on the next layer", DstFile("1", Bytes({1, 0, 3, 1, 0, 0xC3, 1, 0, 3})),
         {"Line 1 w0.08 (0,0)-(0.1,0)", "Line 2 w0.08 (0.1,0)-(0.2,0)", "Line 2 w0.08 (0.2,0)-(0.3,0)"}},
        {"records after the end record are read", DstFile("0", Bytes({0, 0, 0xF3, 1, 0, 3})),
         {"Line 1 w0.08 (0,0)-(0,0)", "Line 1 w0.08 (0,0)-(0.1,0)"}},
        {"a jump is drawn like a stitch", DstFile("0", Bytes({0, 0, 0xA3})), {"Line 1 w0.08 (0,0)-(0,8.1)"}},
        {"a cut last record is not read", DstFile("0", Bytes({1, 0, 3, 1, 0})), {"Line 1 w0.08 (0,0)-(0.1,0)"}},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorEmbroidery);
        EXPECT_EQ(doc.ReadBytes(ImportDstStitches, "a.dst", c.file), kDstAnswer) << c.name;
        EXPECT_EQ(Stitches(doc.head), c.stitches) << c.name;
        // Style 0 holds for the jump case too; DST jumps are not marked as the PEC long forms are.
        for (int style : StitchStyles(doc.head)) EXPECT_EQ(style, 0) << c.name;
    }
    // CO: 3 gives four thread layers from the table's first entries.
    ImportDocument doc(kEditorEmbroidery);
    ASSERT_EQ(doc.ReadBytes(ImportDstStitches, "b.dst", DstFile("  3", Bytes({1, 0, 3, 0, 0, 0xC3, 0, 0, 0xC3}))),
              kDstAnswer);
    EXPECT_EQ(importtests::Layers(doc.head),
              (Lines{"0 t0 000000 Master", "1 t4 0E1F7C B1-C1 Prussian Blue", "2 t4 0A55A3 B2-C2 Blue",
                     "3 t4 308777 B3-C3 Teal Green", "4 t4 4B6BAF B4-C4 Cornflower Blue"}));
    Design d = Summarise(doc.head);
    // The two colour changes have no move of their own but still draw a line of no length, one on
    // layer 2 and one on layer 3. Layer 4 exists without a stitch.
    EXPECT_EQ(d.perLayer, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(d.first, "Line 1 w0.08 (0,0)-(0.1,0)");
    EXPECT_EQ(d.last, "Line 3 w0.08 (0.1,0)-(0.1,0)");
}

TEST(DstImport, HeaderFieldsInOrder) {
    const std::string records = Bytes({1, 0, 3});
    const Lines good = {"LA:x", "ST:1", "CO:", "+X:1", "-X:1", "+Y:1", "-Y:1"};
    struct Case {
        const char* name;
        std::string file;
        uint32_t answer;
    };
    Lines swapped = good, missing = good, far = good;
    std::swap(swapped[3], swapped[4]);
    missing.erase(missing.begin() + 5);
    // "LA:x" and its CR take 5 bytes and this field 303, so its CR falls at offset 308. The header
    // still fits in 512 bytes, so the records stay in place.
    far[1] = "ST:" + std::string(300, '1');
    const Case cases[] = {
        {"all seven", DstFile("0", records, good), kDstAnswer},
        {"+X and -X swapped", DstFile("0", records, swapped), 0},
        {"+Y missing", DstFile("0", records, missing), 0},
        {"a CR past offset 256", DstFile("0", records, far), 0},
        {"header cut short", "LA:x\rST:1\rCO:0\r+X:", 0},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorEmbroidery);
        int64_t position = -1;
        EXPECT_EQ(doc.ReadBytes(ImportDstStitches, "a.dst", c.file, 0, &position), c.answer) << c.name;
        if (!c.answer) {
            EXPECT_EQ(position, 0) << c.name;
            EXPECT_TRUE(importtests::Layers(doc.head).empty()) << c.name;
        }
    }
}

TEST(DstImport, LayerCountsAreBoundedByTheFile) {
    // CO: claims far more colours than the two records could change to.
    {
        ImportDocument doc(kEditorEmbroidery);
        ASSERT_EQ(doc.ReadBytes(ImportDstStitches, "a.dst", DstFile("999999999999", Bytes({1, 0, 3, 1, 0, 3}))),
                  kDstAnswer);
        // Two records allow at most two changes and so three thread layers; the Master layer makes
        // the fourth.
        EXPECT_EQ(importtests::Layers(doc.head).size(), 1u + 3u);
    }
    {
        // Records enough for thousands of colours: the header makes 1,024 thread layers.
        std::string records;
        for (int i = 0; i < 5000; i++) records += Bytes({1, 0, 3});
        ImportDocument doc(kEditorEmbroidery);
        ASSERT_EQ(doc.ReadBytes(ImportDstStitches, "a.dst", DstFile("99999", records)), kDstAnswer);
        EXPECT_EQ(importtests::Layers(doc.head).size(), 1u + 1024u);
    }
    {
        ImportDocument doc(kEditorEmbroidery);
        ASSERT_EQ(doc.ReadBytes(ImportDstStitches, "a.dst", DstFile("-5", Bytes({1, 0, 3}))), kDstAnswer);
        // A negative count makes no thread layers, yet the file is accepted and its stitch is
        // read.
        EXPECT_EQ(importtests::Layers(doc.head).size(), 1u);
    }
    // More colour changes than layer numbers: the last ones stay on 0xFFFE.
    std::string changes;
    for (int i = 0; i < 0x10000; i++) changes += Bytes({0, 0, 0xC3});
    ImportDocument doc(kEditorEmbroidery);
    ASSERT_EQ(doc.ReadBytes(ImportDstStitches, "many.dst", DstFile("0", changes)), kDstAnswer);
    Design d = Summarise(doc.head);
    // A DST colour change draws its own move on the layer it changes to, so change n is on layer n
    // + 1 and nothing lands on layer 1.
    EXPECT_EQ(d.perLayer.begin()->first, 2);
    EXPECT_EQ(d.perLayer.rbegin()->first, 0xFFFE);
    EXPECT_EQ(d.perLayer.rbegin()->second, 4);   // the 65,533rd change reaches it, three more stay
    // The same through PEC colour changes.
    std::string stream;
    for (int i = 0; i < 0x10000; i++) stream += Bytes({0xFE, 0xB0, 0x00});
    // A PEC colour change draws nothing, so without this stitch the map would be empty and
    // rbegin() would have no entry to give.
    stream += Bytes({0x01, 0x00});
    ImportDocument pec(kEditorEmbroidery);
    ASSERT_EQ(pec.ReadBytes(ImportPecStitches, "many.pec", PecFile(PecBlock({1}, 0, 0, stream))), kPecAnswer);
    EXPECT_EQ(Summarise(pec.head).perLayer.rbegin()->first, 0xFFFE);
}

}  // namespace
