// The n-body data sets: both forms of a simulation's output read into time
// steps, the content test and the requested codes; and the viewer: the
// keys that step frames and turns, the perspective of every body checked
// against an independent computation (nbody_expect.py), the colours of
// masses, the globe and the cube, and what a redraw removes and keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "filters/textimport.h"
#include "graphic/keycommand.h"
#include "graphic/nbody.h"
#include "graphic/windowposts.h"
#include "platform/posix/sound_fake.h"
#include "tests/filters/importtests.h"

namespace {

using importtests::ImportDocument;

// The value a read that was accepted is compared with here; a refused read is compared with 0.
constexpr uint32_t kAnswer = 0x44141;

// Gives a record's first text as a std::string, so that the expected texts can be compared by
// content. The texts compared here are far shorter than the 512 bytes of the buffer.
std::string Text(const Cell* record) {
    char text[512];
    CopyCellText(text, sizeof text, FirstTextCell(record));
    return text;
}

struct Step {
    std::string record;               // the time record's text, "-" when it has none
    double time;
    std::vector<std::string> lines;   // the TextLines
};

// Reads the steps back out of the document. The members form a ring that closes at its head, so an
// empty ring ends the loop at once. Each step is a component whose link leads to a ring of its
// own, walked in the same way; that link must not be null.
std::vector<Step> Steps(Cell* head) {
    std::vector<Step> steps;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        // Pads, lines and texts drawn by the viewer are members of the same ring, so the count of
        // steps does not depend on what is drawn.
        if (m->tag != kItemComponent || m->subType != 0xFF) continue;
        // These values remain when the step has no header record: "-" with no lines stands for an
        // empty step, which is still counted.
        Step s{"-", 0, {}};
        Cell* inner = m->link;
        for (Cell* c = NextMember(inner); c != inner; c = NextMember(c)) {
            if (c->tag == kTagHeaderRecord) {
                Cell* value = FindSubCell(c, kCompX);
                // A header record without its X value gives -1, which differs from the 0 of a step
                // without a record and from the times expected below.
                s.time = value ? CellDouble(value) : -1;
                s.record = Text(c);
            } else if (c->tag == kTagTextLine) {
                s.lines.push_back(Text(c));
            }
        }
        steps.push_back(s);
    }
    return steps;
}

// The heading put before the second-form bodies. Its lines end in CR LF while the bodies added to
// it end in LF alone, so one read meets both line ends.
const std::string kForm2Head = "Dataset:\r\n  Newtonian n-body simulation.\r\n\r\n";

TEST(NBodyImport, TimeStepsOfTheSecondForm) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<Step> steps;
    };
    // A body line is read as index, mass, an unused number, x, y, z and kept as index, x, y, z,
    // mass: "|3|2.5|0|1|2|3" becomes "|3|1.000000|2.000000|3.000000|2.500000". The Time line is
    // kept as written, "TIME: 2", while the record holds the number with six decimals, "2.000000".
    const Case cases[] = {
        {"two steps of three bodies",
         "Time: 0.5\n|0|1|0|1|2|3\n|1|2|0|4|5|6\n|2|3|0|7|8|9\n\nTime: 1.5\n|0|1|0|1|2|3\n|1|2|0|4|5|6\n|2|3|0|7|8|9\n\n",
         {{"0.500000", 0.5, {"Time: 0.5", "|0|1.000000|2.000000|3.000000|1.000000",
                             "|1|4.000000|5.000000|6.000000|2.000000", "|2|7.000000|8.000000|9.000000|3.000000"}},
          {"1.500000", 1.5, {"Time: 1.5", "|0|1.000000|2.000000|3.000000|1.000000",
                             "|1|4.000000|5.000000|6.000000|2.000000", "|2|7.000000|8.000000|9.000000|3.000000"}}}},
        {"index, mass, unused, x, y, z", "TIME: 2\n|3|2.5|0|1|2|3\n",
         {{"2.000000", 2, {"TIME: 2", "|3|1.000000|2.000000|3.000000|2.500000"}}}},
        {"a Time line right after the bodies ends the step unread, and its bodies are passed over",
         "Time: 1\n|1|1|0|1|1|1\nTime: 2\n|2|1|0|2|2|2\n\nTime: 3\n|3|1|0|3|3|3\n",
         {{"1.000000", 1, {"Time: 1", "|1|1.000000|1.000000|1.000000|1.000000"}},
          {"3.000000", 3, {"Time: 3", "|3|3.000000|3.000000|3.000000|1.000000"}}}},
        {"body lines with a number missing or out of range are passed over",
         "Time: 1\n|1|1|0|1|1\n|2||0|1|1|1\n|3|1|0|1|1|" + std::string(400, '9') + "\n|4|1|0|1|1|1\n",
         {{"1.000000", 1, {"Time: 1", "|4|1.000000|1.000000|1.000000|1.000000"}}}},
        {"no step at all", "nothing here\n|1|1|0|1|1|1\n", {}},
    };
    for (const Case& c : cases) {
        // A new document for each case, since the steps of an earlier read would be counted again.
        ImportDocument doc(kEditorDrawing);
        // The heading alone decides the answer: the case without a single step is accepted too and
        // leaves no components.
        ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt", kForm2Head + c.body), kAnswer) << c.name;
        std::vector<Step> steps = Steps(doc.head);
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // vectors.
        ASSERT_EQ(steps.size(), c.steps.size()) << c.name;
        for (size_t i = 0; i < steps.size(); i++) {
            EXPECT_EQ(steps[i].record, c.steps[i].record) << c.name;
            // Exact comparison is sound here: times such as 0.5, 1.5 and 3 have exact binary
            // values.
            EXPECT_EQ(steps[i].time, c.steps[i].time) << c.name;
            EXPECT_EQ(steps[i].lines, c.steps[i].lines) << c.name;
        }
    }
}

TEST(NBodyImport, RowsOfTheFirstForm) {
    const std::string head = "Starting random seed: 42\nEnergy: -0.25\n";
    ImportDocument doc(kEditorDrawing);
    // A row is time, index, a number that is not kept, then x, y, z. The columns are split at any
    // run of blanks, as the second row with its double spaces shows.
    ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt",
                            head + "0.25 1 9 1 2 3\n0.25  2  9  4  5  6\n\nEnergy: 1\n\n0.5 1 9 1 1 1\nEnergy: 2\n"
                                   "0.75 7 9\n0.75 8 9 1 2 3\n"),
              kAnswer);
    std::vector<Step> steps = Steps(doc.head);
    // Three Energy lines, three steps. The row of time 0.5 comes after the empty line that ended
    // the second step and before the next Energy line, so it belongs to no step.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].record, "0.250000");
    // The Time line is made from the number and has no blank after the colon, unlike the second
    // form, where the file's own line is kept. The 9 of the third column appears nowhere, and each
    // body gets the mass text "1.0".
    EXPECT_EQ(steps[0].lines, (std::vector<std::string>{"Time:0.250000", "|1|1.000000|2.000000|3.000000|1.0",
                                                        "|2|4.000000|5.000000|6.000000|1.0"}));
    // An Energy line followed by an empty line: a step with nothing in it.
    EXPECT_EQ(steps[1].record, "-");
    EXPECT_TRUE(steps[1].lines.empty());
    // A row short of numbers is passed over; the time comes from the first whole one.
    EXPECT_EQ(steps[2].record, "0.750000");
    EXPECT_EQ(steps[2].lines, (std::vector<std::string>{"Time:0.750000", "|8|1.000000|2.000000|3.000000|1.0"}));
}

TEST(NBodyImport, ContentTestCodesAndTheDocument) {
    struct Case {
        std::string bytes;
        uint16_t code;
        uint32_t answer;
    };
    // The heading is compared without regard to case, and a tab serves as well as line ends
    // between its two parts. The closing full stop, the blank after "seed:" and a start at the
    // very first byte are all required. Unlike the image readers, which take 0xFFFF as an open
    // request, this one accepts only 0.
    const Case cases[] = {
        {kForm2Head, 0, kAnswer},
        {"DATASET:\tnewtonian N-BODY simulation.", 0, kAnswer},
        {"starting random seed: 1\n", 0, kAnswer},
        {kForm2Head, kFileTypeNBody, 0},   // any requested code is refused, even its own
        {kForm2Head, 0xFFFF, 0},
        {"Dataset: Newtonian n-body simulation", 0, 0},
        {"Dataset:\n\0Newtonian n-body simulation.", 0, 0},
        {" Dataset: Newtonian n-body simulation.", 0, 0},
        {"Starting random seed:1", 0, 0},
    };
    for (const Case& c : cases) {
        ImportDocument doc(kEditorDrawing);
        EXPECT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt", c.bytes, c.code), c.answer) << c.bytes;
    }
    // The document: light years and parsecs, the viewer's layers, and the
    // first step drawn without a window.
    ImportDocument doc(kEditorDrawing);
    // A marker put in before the read: finding it unchanged at the end shows that drawing the
    // first step without a window writes no caption.
    RecordedFrameCaption() = "untouched";
    ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt", kForm2Head + "Time: 1\n|0|1|0|1|2|3\n"), kAnswer);
    // The position in this list is the number the layer must carry, so the order is part of the
    // test: "Stars" has to be layer 2.
    const char* names[] = {"Master", "Labels", "Stars", "Lines", "Cube", "Sphere Foreground", "Sphere Background"};
    for (uint16_t n = 0; n < 7; n++) {
        Cell* layer = FindLayerByExactName(doc.head, names[n]);
        ASSERT_NE(layer, nullptr) << names[n];
        EXPECT_EQ(layer->value, n);
    }
    int pads = 0;
    // One body in the file, one pad in the document: the import has already drawn the first step,
    // with no key pressed.
    for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) pads += ItemKind(m) == kItemPad;
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(RecordedFrameCaption(), "untouched");
}

// ---- The viewer

struct Body {
    double x, y, size;
    uint32_t colour;
};

// Collects the drawn bodies in the order of the ring. The tests compare them by index with the
// bodies of the data set, so a redraw has to add the pads in the order of the file's lines.
std::vector<Body> Bodies(Cell* head) {
    std::vector<Body> bodies;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemPad) continue;
        PadCells c;
        IndexPadCells(&c, m);
        // Checked in the collector, so each test that asks for the bodies also checks their layer.
        EXPECT_EQ(ItemLayer(m), kNBodyLayerStars);
        // 0xDEAD stands for a pad without a colour cell; it equals none of the expected colours,
        // so a missing cell fails the comparison instead of being read through a null pointer.
        bodies.push_back({GetCellValue(c.centerX), GetCellValue(c.centerY), GetCellValue(c.sizeX),
                          c.color ? uint32_t(c.color->a.u) : 0xDEADu});
    }
    return bodies;
}

struct Scene {
    int axis = 0, cube = 0, faces = 0, front = 0, back = 0, other = 0;
};

// Sorts the line items by layer and ignores the other kinds, so pads and labels do not change the
// counts.
Scene SceneOf(Cell* head) {
    Scene s;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine) continue;
        uint16_t layer = ItemLayer(m);
        // The fill is tested before the layers because the faces lie on the cube's layer too and
        // would otherwise be counted among its edges. A filled item on another layer adds nothing
        // to the counts.
        if (FirstFillVertex(m)) s.faces += layer == kNBodyLayerCube;
        else if (layer == kNBodyLayerLines) s.axis++;
        else if (layer == kNBodyLayerCube) s.cube++;
        else if (layer == kNBodyLayerFront) s.front++;
        else if (layer == kNBodyLayerBack) s.back++;
        else s.other++;
    }
    return s;
}

class NBodyViewer : public ::testing::Test {
protected:
    // The cube setting outlives a single test, so it is deleted before and after each one; without
    // it the viewer draws the globe. The sound fake is reset so that Beeps() counts from zero.
    void SetUp() override {
        ResetSoundFake();
        DeleteSetting("Radador Cube");
    }
    void TearDown() override { DeleteSetting("Radador Cube"); }
    // The three-frame data set of nbody_expect.py, read as the open sequence
    // reads it.
    void Open(ImportDocument& doc) {
        // Each body moves by 1 in x, y and z from one frame to the next. The masses 0.05, 1 and 20
        // are drawn with sizes of 0.05 times the mass, 0.0025, 0.05 and 1, which tells the three
        // pads apart.
        std::string text = kForm2Head +
                           "Time: 0.5\n|0|0.05|0|1|2|3\n|1|1|0|-4|5|-6\n|2|20|0|7|-8|9\n\n"
                           "Time: 1.25\n|0|0.05|0|2|3|4\n|1|1|0|-3|6|-5\n|2|20|0|8|-7|10\n\n"
                           "Time: 2\n|0|0.05|0|3|4|5\n|1|1|0|-2|7|-4\n|2|20|0|9|-6|11\n";
        ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt", text), kAnswer);
        // The direct call of the reader leaves this to the caller. The keys look at the type: with
        // another value here they do not reach the viewer.
        doc.head->value = kFileTypeNBody;
    }
    // Adds both ways a sound can be recorded, so a test does not depend on which of them the
    // program takes.
    static int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    // The viewer keeps its state in one header sub-cell: the turn as a fraction of a full circle
    // in the double, the frame index in the value. The lookup is not checked for null, so these
    // two may be called only after a successful read.
    static double Phase(Cell* head) { return FindHeaderSubCell(head, kHeaderKeyDefaultPix, kNBodyStateCode)->a.d; }
    static int Frame(Cell* head) { return FindHeaderSubCell(head, kHeaderKeyDefaultPix, kNBodyStateCode)->value; }
};

TEST_F(NBodyViewer, KeysStepFramesAndTurnsAndEveryBodyLandsWhereThePerspectivePutsIt) {
    ImportDocument doc(kEditorDrawing);
    Open(doc);
    // The rows are one session, not separate cases: each key starts from the state the row before
    // left. The low byte of a key is its character, 0x2E for '.' and 0x2C for ','; the turning
    // keys have 0 there. Frame 1 is met at three angles: unturned, one step back, and, after two
    // steps forward, one step ahead. Stepping the frame must therefore keep the turn.
    struct State {
        const char* after;
        int key;   // 0: as imported
        int frame;
        Body bodies[3];
    };
    // The rows nbody_expect.py prints.
    const State states[] = {
        {"import", 0, 0, {{0.326136914, 3.661836418, 0.0025, 0xFF0000},
                          {-2.533654297, -4.178116298, 0.0500, 0xFFFFFF},
                          {5.118137956, 6.762675386, 1.0000, 0x0000FF}}},
        {"'.'", 0x342E, 1, {{1.082022740, 5.133075804, 0.0025, 0xFF0000},
                            {-1.791790757, -2.730044659, 0.0500, 0xFFFFFF},
                            {5.902516600, 8.301543028, 1.0000, 0x0000FF}}},
        {"'#,'", 0x3300, 1, {{1.030688254, 5.134976229, 0.0025, 0xFF0000},
                             {-1.890848820, -2.770488902, 0.0500, 0xFFFFFF},
                             {6.022942165, 8.378908433, 1.0000, 0x0000FF}}},
        {"'.'", 0x342E, 2, {{1.766552699, 6.603156619, 0.0025, 0xFF0000},
                            {-1.167946448, -1.324269228, 0.0500, 0xFFFFFF},
                            {6.785216495, 9.913365609, 1.0000, 0x0000FF}}},
        {"'#.' twice", 0x3400, 2, {{1.902797038, 6.593919994, 0.0025, 0xFF0000},
                                   {-0.936733715, -1.250854668, 0.0500, 0xFFFFFF},
                                   {6.579489770, 9.755436221, 1.0000, 0x0000FF}}},
        {"','", 0x332C, 1, {{1.132783374, 5.130721544, 0.0025, 0xFF0000},
                            {-1.691909966, -2.690132814, 0.0500, 0xFFFFFF},
                            {5.779429175, 8.224369037, 1.0000, 0x0000FF}}},
    };
    // One entry for each state. The caption is the frame's time in other units: 1.25 gives 3.163
    // and 2 gives 5.061, both about 2.53 times the time. The import writes none, and a turn leaves
    // the text as it was.
    const char* captions[] = {"", "Time index = 3.163 million years", "Time index = 3.163 million years",
                              "Time index = 5.061 million years", "Time index = 5.061 million years",
                              "Time index = 3.163 million years"};
    RecordedFrameCaption().clear();
    int n = 0;
    for (const State& s : states) {
        if (s.key) GraphicKeyCode(doc.window, s.key);
        // The second press of this row; from one step back the turn passes the start and ends one
        // step ahead.
        if (s.key == 0x3400) GraphicKeyCode(doc.window, s.key);
        EXPECT_EQ(Frame(doc.head), s.frame) << s.after;
        std::vector<Body> bodies = Bodies(doc.head);
        ASSERT_EQ(bodies.size(), 3u) << s.after;
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(bodies[i].x, s.bodies[i].x, 1e-6) << s.after << " body " << i;
            EXPECT_NEAR(bodies[i].y, s.bodies[i].y, 1e-6) << s.after << " body " << i;
            EXPECT_NEAR(bodies[i].size, s.bodies[i].size, 1e-6) << s.after << " body " << i;
            EXPECT_EQ(bodies[i].colour, s.bodies[i].colour) << s.after << " body " << i;
        }
        EXPECT_EQ(RecordedFrameCaption(), captions[n++]) << s.after;
    }
    EXPECT_EQ(Beeps(), 0);
    // Nothing of the viewer can be undone.
    EXPECT_EQ(PurgeUndoStack(doc.head, 1), 0);
}

TEST_F(NBodyViewer, TheEndsOfTheFramesAndTheTurn) {
    ImportDocument doc(kEditorDrawing);
    Open(doc);
    EditingWindow* w = doc.window;
    GraphicKeyCode(w, 0x332C);   // ',' at frame 0: silent
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(Frame(doc.head), 0);
    GraphicKeyCode(w, 0x342E);
    GraphicKeyCode(w, 0x342E);
    EXPECT_EQ(Beeps(), 0);
    GraphicKeyCode(w, 0x342E);   // '.' at the last frame beeps
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Frame(doc.head), 2);
    // Kept for comparison: an index past the end has to draw exactly this picture.
    const double lastX = Bodies(doc.head)[0].x;
    // An index past the frames shows the last one; the next step forward
    // stands on it.
    FindHeaderSubCell(doc.head, kHeaderKeyDefaultPix, kNBodyStateCode)->value = 9;
    // The index was set by hand, so only this redraw can have brought the last frame onto the
    // page.
    DrawNBodyFrame(w, nullptr);
    EXPECT_EQ(Bodies(doc.head)[0].x, lastX);
    EXPECT_EQ(StepNBodyTime(w, kNBodyNextFrame), 0);
    EXPECT_EQ(Frame(doc.head), 2);
    // Turns: 20 steps are 20/360, 360 steps come back to the start.
    for (int i = 0; i < 20; i++) StepNBodyTime(w, kNBodyTurnForward);
    // The turns start from phase 0, since this test has pressed only frame keys so far.
    EXPECT_NEAR(Phase(doc.head), 20.0 / 360, 1e-12);
    for (int i = 0; i < 340; i++) StepNBodyTime(w, kNBodyTurnForward);
    // After 360 additions the sum may lie just above 0 or just below 1. Shifting by 0.5 brings
    // both to about 0.5: 0.9999999999 becomes 1.4999999999 and then 0.4999999999.
    EXPECT_NEAR(std::fmod(Phase(doc.head) + 0.5, 1.0), 0.5, 1e-9);
    EXPECT_GE(Phase(doc.head), 0.0);
    EXPECT_LT(Phase(doc.head), 1.0);
    // In a drawing that is not a data set the keys are the pixel arrays' and
    // the turns beep.
    doc.head->value = 0;
    // One beep is already counted from the last frame above, so the check is made on the
    // difference.
    int before = Beeps();
    GraphicKeyCode(w, 0x3300);
    EXPECT_EQ(Beeps(), before + 1);
    EXPECT_EQ(Frame(doc.head), 2);
}

TEST_F(NBodyViewer, TheFrameIndexStopsAtItsLargestValue) {
    ImportDocument doc(kEditorDrawing);
    std::string text = kForm2Head;
    // Gives 65540 steps without bodies, more than a 16-bit index can number. The stop at 65535
    // thus comes from the index's range and not from the last frame, which would be 65539.
    for (int i = 0; i < 65540; i++) text += "Time: 1\n\n";
    ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt", text), kAnswer);
    doc.head->value = kFileTypeNBody;
    // Starts one below the limit instead of pressing the key 65534 times. The next press reaches
    // 65535 silently; the one after it must beep and must not wrap round to 0.
    FindHeaderSubCell(doc.head, kHeaderKeyDefaultPix, kNBodyStateCode)->value = 65534;
    GraphicKeyCode(doc.window, 0x342E);
    EXPECT_EQ(Frame(doc.head), 65535);
    EXPECT_EQ(Beeps(), 0);
    GraphicKeyCode(doc.window, 0x342E);
    EXPECT_EQ(Frame(doc.head), 65535);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(NBodyViewer, GlobeOrCubeAndWhatARedrawKeeps) {
    ImportDocument doc(kEditorDrawing);
    Open(doc);
    Scene globe = SceneOf(doc.head);
    EXPECT_EQ(globe.axis, 1);
    // The globe is 3840 segments, divided between the two layers by the side they lie on. The
    // division depends on the view, so only the sum is fixed and each part need only be above
    // zero.
    EXPECT_EQ(globe.front + globe.back, 15 * 256);
    EXPECT_GT(globe.front, 0);
    EXPECT_GT(globe.back, 0);
    EXPECT_EQ(globe.cube + globe.faces + globe.other, 0);
    // What the user put on Labels stays through a redraw; so do the frames.
    Cell* label = NewTextItem(doc.head, 1, 0, ValueSubType(3, 0), 1, 0.1, 0, 0, 0, 0, "mine");
    // A line on layer 0, which is none of the viewer's drawing layers; SceneOf counts it as other.
    NewLineItem(doc.head, 0, 0, ValueSubType(3, 0), 0.01, 0, 0, 1, 1, nullptr);
    // Set after the import: the redraw itself reads the setting, so the next frame changes from
    // globe to cube without a new read.
    ASSERT_EQ(SetSetting("Radador Cube", "Yes"), 1);
    DrawNBodyFrame(doc.window, nullptr);
    Scene cube = SceneOf(doc.head);
    // Still one axis and, below, three bodies: the redraw removes its old items before it adds the
    // new ones, otherwise there would be two and six.
    EXPECT_EQ(cube.axis, 1);
    EXPECT_EQ(cube.cube, 16);
    EXPECT_EQ(cube.faces, 4);
    EXPECT_EQ(cube.front + cube.back, 0);
    EXPECT_EQ(cube.other, 1);   // the user's line on layer 0
    EXPECT_EQ(Bodies(doc.head).size(), 3u);
    bool found = false;
    // Compares addresses, so the label must be the same cell as before and not a copy with the
    // same text.
    for (Cell* m = NextMember(doc.head); m != doc.head; m = NextMember(m)) found = found || m == label;
    EXPECT_TRUE(found);
    EXPECT_EQ(Steps(doc.head).size(), 3u);
}

TEST_F(NBodyViewer, PerspectiveColoursAndBodiesAtTheEye) {
    double x = 3, y = -2, z = 0;
    // The three coordinates are changed in place: x and y return the place on the page, z the
    // depth. The divisor is 1 + depth / 250, here 1 - 2 / 250 = 248 / 250.
    ProjectNBodyPoint(x, y, z, 0, 0, 0);   // no angles: depth is y
    EXPECT_DOUBLE_EQ(x, 3 / (248.0 / 250));
    EXPECT_DOUBLE_EQ(z, -2);
    x = 0, y = 0, z = 0;
    // The origin is the centre of the turn and stays at 0, 0 whatever the angles are.
    ProjectNBodyPoint(x, y, z, 0.0625, 0.1, 0.3);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 4, y = 250, z = 6;   // depth 250: half the size
    ProjectNBodyPoint(x, y, z, 0, 0, 0);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 3);
    struct Mass {
        double m;
        uint32_t colour;
    };
    // The colour runs through fixed points and is held at both ends: 0.05 gives the same as 0.1,
    // and 20 the same as 10. The masses between them check the blends on both sides of 1.
    const Mass masses[] = {{0.05, 0xFF0000}, {0.1, 0xFF0000}, {0.2, 0xFF6D00}, {0.5, 0xFFFF3F}, {1, 0xFFFFFF},
                           {2, 0x91FFFF}, {3.333333, 0x00FFFF}, {5, 0x00BFFF}, {10, 0x0000FF}, {20, 0x0000FF}};
    for (const Mass& c : masses) EXPECT_EQ(NBodyMassColour(c.m), c.colour) << c.m;
    // A body at or before the eye is not drawn; the others are.
    ImportDocument doc(kEditorDrawing);
    // The eye is 250 before the origin. At that depth the divisor 1 + depth / 250 is zero, and
    // beyond it negative, which would mirror the body. Two bodies lie beyond the eye, and the one
    // at -249 is just in front of it.
    ASSERT_EQ(doc.ReadBytes(ImportNBodyDataset, "run.txt",
                            kForm2Head + "Time: 0\n|0|1|0|0|-300|0\n|1|1|0|0|-400|0\n|2|1|0|0|-249|0\n"),
              kAnswer);
    std::vector<Body> bodies = Bodies(doc.head);
    ASSERT_EQ(bodies.size(), 1u);
    // So close to the eye the divisor is very small; the place may be far off the page but has to
    // be a finite number.
    EXPECT_TRUE(std::isfinite(bodies[0].x) && std::isfinite(bodies[0].y));
}

}  // namespace
