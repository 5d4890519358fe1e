// Resequence Components: the order of the corners, start and step, the
// parts of a reference kept and dropped, annotation across the board and
// the schematic, sheets, and the refusal of a file of no design.
#include "commands/resequence.h"

#include <gtest/gtest.h>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/undo.h"
#include "tests/core/test_items.h"

namespace {

using namespace testitems;

// docs keeps the documents in the order Doc() made them, and Run() takes docs[0] as the design
// being resequenced, so the order of the Doc() calls matters in a test with several files.
// TearDown closes what is still in the list; a test that closes a document itself must clear docs
// as well, or it would be closed twice.
struct ResequenceTest : testing::Test {
    void TearDown() override {
        for (Cell* d : docs) CloseDocument(d);
    }
    Cell* Doc(const char* name) {
        docs.push_back(CreateDataFile(nullptr, name, 2u << 16));
        return docs.back();
    }
    // The reference is stored as label 1, the field Ref() reads back, and the optional value as
    // label 2, which annotation compares.
    Cell* Part(Cell* doc, const char* ref, double x, double y, const char* value = nullptr) {
        Component c = AddComponent(doc, "P", x, y);
        AddPinLabel(c, 1, ref);
        if (value) AddPinLabel(c, 2, value);
        return c.item;
    }
    static std::string Ref(Cell* c) {
        char text[64];
        GetComponentField(c, text, sizeof text, 1, -1);
        return text;
    }
    // The other files are added before docs[0], and only docs[0] is added with the last argument
    // true. With one other file, that one is therefore File 0 in the log and docs[0] is File 1.
    std::vector<std::string> Run(ResequenceParams p, std::vector<Cell*> others = {}) {
        ResequenceFiles files;
        std::string base = "C:\\X.";
        for (Cell* d : others) AddResequenceFile(&files, d, base, false);
        AddResequenceFile(&files, docs[0], base, true);
        std::vector<std::string> log;
        ResequenceDesign(&files, p, &log);
        return log;
    }
    static ResequenceParams Params(int corner = 0, int start = 100, int step = 1) {
        ResequenceParams p;
        p.LocateBy = 1;
        p.StartCorner = corner;
        p.StartValue = start;
        p.StepValue = step;
        return p;
    }
    std::vector<Cell*> docs;
};

// World y grows upwards. For corner 1 the row at y 0 comes first, so the part at (0, 0) gets R100,
// then (0, 10) gets R101 and (5, 10) R102.
TEST_F(ResequenceTest, CornersDecideTheOrder) {
    struct Case {
        int corner, pattern;
        std::vector<std::string> refs;   // of the parts at (0, 10), (5, 10), (0, 0)
    } cases[] = {
        {0, 0, {"R100", "R101", "R102"}},   // rows from the upper left
        {1, 0, {"R101", "R102", "R100"}},   // rows from the lower left
        {2, 1, {"R101", "R100", "R102"}},   // columns from the upper right: the right one first
    };
    for (const Case& k : cases) {
        Cell* doc = Doc("C:\\X.PCB");
        Cell* a = Part(doc, "R1", 0, 10);
        Cell* b = Part(doc, "R2", 5, 10);
        Cell* c = Part(doc, "R3", 0, 0);
        ResequenceParams p = Params(k.corner);
        p.Pattern = k.pattern;
        Run(p);
        EXPECT_EQ((std::vector<std::string>{Ref(a), Ref(b), Ref(c)}), k.refs) << k.corner;
        // Run() reads docs[0], so the list has to be emptied before the next case makes its own
        // document.
        CloseDocument(doc);
        docs.clear();
    }
}

// Each prefix has its own count, and upper and lower case share one: R9, r3 and R4 take 100, 105
// and 110 from left to right, while C7 starts again at 100.
TEST_F(ResequenceTest, StartStepAndPrefixes) {
    Cell* doc = Doc("C:\\X.PCB");
    Cell* r[3] = {Part(doc, "R9", 0, 0), Part(doc, "r3", 1, 0), Part(doc, "R4", 2, 0)};
    Cell* c = Part(doc, "C7", 0, 1);
    std::vector<std::string> log = Run(Params(0, 100, 5));
    EXPECT_EQ(Ref(r[0]), "R100");
    EXPECT_EQ(Ref(r[1]), "r105");   // its own spelling of the prefix
    EXPECT_EQ(Ref(r[2]), "R110");
    EXPECT_EQ(Ref(c), "C100");
    EXPECT_EQ(log[0], "File: C:\\X.PCB");
    EXPECT_EQ(log[2], "R9 -> R100");
    EXPECT_EQ(log.back(), "Resequencing complete");
    EXPECT_NE(UndoStackTop(doc), nullptr);
}

// A step of 0 taken literally would give both parts R100.
TEST_F(ResequenceTest, ZeroStepCountsAsOne) {
    Cell* doc = Doc("C:\\X.PCB");
    Cell* a = Part(doc, "R1", 0, 0);
    Cell* b = Part(doc, "R2", 1, 0);
    Run(Params(0, 100, 0));
    EXPECT_EQ(Ref(a), "R100");
    EXPECT_EQ(Ref(b), "R101");
}

// A suffix after a dash stays, a unit letter comes back in lower case, a trailing slash goes, and
// a reference without a number gets one. A leading digit or a prefix of six letters leaves the
// reference as it was, while five letters are still renumbered.
TEST_F(ResequenceTest, WhatAReferenceKeeps) {
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"R5-2", "R100-2"}, {"U12A", "U100a"},   {"U12A-1", "U100a-1"}, {"TP", "TP100"},
        {"R12/", "R100"},   {"ABCDEF1", "ABCDEF1"}, {"1R", "1R"},
        {"ABCDE1", "ABCDE1234567"},   // longer than a text cell: stored as a chain
    };
    for (const Case& k : cases) {
        Cell* doc = Doc("C:\\X.PCB");
        Cell* part = Part(doc, k.before, 0, 0);
        Run(Params(0, std::string(k.before) == "ABCDE1" ? 1234567 : 100));
        EXPECT_EQ(Ref(part), k.after) << k.before;
        CloseDocument(doc);
        docs.clear();
    }
}

// The board part follows the schematic only where both reference and value agree: R7 with 10K
// becomes R100, R7 with 4K7 stays.
TEST_F(ResequenceTest, AnnotationAndSheets) {
    Cell* sch = Doc("C:\\X.SCH");
    Cell* pcb = Doc("C:\\X.PCB");
    Cell* s = Part(sch, "R7", 0, 0, "10K");
    Cell* same = Part(pcb, "R7", 0, 0, "10K");
    Cell* other = Part(pcb, "R7", 1, 0, "4K7");
    ResequenceParams p = Params();
    p.Annotate = 1;
    std::vector<std::string> log = Run(p, {pcb});
    EXPECT_EQ(log[0], "File 0: C:\\X.PCB");
    EXPECT_EQ(log[1], "File 1: C:\\X.SCH");
    EXPECT_EQ(log[3], "File 0: R7 -> R100");
    EXPECT_EQ(log[4], "File 1: R7 -> R100");
    EXPECT_EQ(Ref(s), "R100");
    EXPECT_EQ(Ref(same), "R100");
    EXPECT_EQ(Ref(other), "R7");
}

// Each sheet starts SheetStep above the one before: 100, 200, 300. Run() adds SH2 and SH3 ahead of
// the SCH file, yet the SCH file gets the first range, so the order of adding does not decide it.
TEST_F(ResequenceTest, SheetsStartAtTheirOwnValues) {
    Cell* sch = Doc("C:\\X.SCH");
    Cell* sh2 = Doc("C:\\X.SH2");
    Cell* sh3 = Doc("C:\\X.SH3");
    Cell* a = Part(sch, "R1", 0, 0);
    Cell* b = Part(sh2, "R2", 0, 0);
    Cell* c = Part(sh3, "R3", 0, 0);
    ResequenceParams p = Params(0, 100, 1);
    p.Annotate = 1;
    p.SheetMode = 2;
    p.SheetStep = 100;
    Run(p, {sh2, sh3});
    EXPECT_EQ(Ref(a), "R100");
    EXPECT_EQ(Ref(b), "R200");
    EXPECT_EQ(Ref(c), "R300");
}

// The files are added by hand here because Run() drops both return values. The base name matches,
// but the BRD extension is refused with 0, which leaves the list empty for ResequenceDesign.
TEST_F(ResequenceTest, AFileOfNoDesignChangesNothing) {
    Cell* doc = Doc("C:\\X.BRD");
    Cell* a = Part(doc, "R1", 0, 0);
    ResequenceFiles files;
    EXPECT_EQ(AddResequenceFile(&files, doc, "C:\\X.", true), 0);
    std::vector<std::string> log;
    EXPECT_EQ(ResequenceDesign(&files, Params(), &log), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Error -- No files found"}));
    EXPECT_EQ(Ref(a), "R1");
}

}  // namespace
