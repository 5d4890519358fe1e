// The parameter dialog's rules: packed amounts read back as signed halves,
// the locked pin/barrel coupling, the LRGB frames filled from the open
// documents' names, the order of the LRGB checks, and "Select Image".
#include "zodariv/pixoperation.h"

#include <gtest/gtest.h>

#include "core/decode.h"
#include "format/nativefile.h"
#include "tests/testfiles.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Checks the rules behind the parameter dialogs by calling their functions directly. Tables cover
// the packing, the coupling, the names and the flag checks, while the tests that fill frames or
// list images build real documents in a window. The LRGB parts follow one another: a name gives a
// slot, the slots are filled from the window's documents, the filled slots become flag bits, and
// the bits decide between refusing, asking and accepting.
TEST(PixOperation, PackedAmountsReadBackAsSignedHalves) {
    const struct {
        int h, v;
    } cases[] = {{-3, 5}, {0, 0}, {32767, -32768}, {-1, -1}, {10, 0}};
    for (const auto& c : cases) {
        // The first amount goes into the low 16 bits and the second into the next 16: -3 and 5
        // give 0x5FFFD, whose low half FFFD reads back as -3.
        const intptr_t packed = PackPixAmounts(c.h, c.v);
        // As the commands read them.
        EXPECT_EQ(int16_t(uint16_t(packed & 0xFFFF)), c.h) << c.h << "," << c.v;
        EXPECT_EQ(int16_t(uint16_t((packed >> 16) & 0xFFFF)), c.v) << c.h << "," << c.v;
        // With -1 and -1 all 32 bits are set, so the value must be widened without its sign, and
        // intptr_t must have more than 32 bits.
        EXPECT_GE(packed, 0) << "a positive dialog answer";
    }
    EXPECT_EQ(PackPixAmounts(0, 0), 0) << "both 0 is taken as Escape";
}

TEST(PixOperation, LockedAmountsFollowTheImageProportions) {
    int32_t other = -99;
    // True multiplies by width over height, 30 x 400 / 300 = 40; false goes the other way, 30 x
    // 300 / 400 = 22.5.
    ASSERT_EQ(CoupledPixAmount(30, true, 400, 300, &other), 1);
    EXPECT_EQ(other, 40);
    ASSERT_EQ(CoupledPixAmount(30, false, 400, 300, &other), 1);
    EXPECT_EQ(other, 22);   // truncated
    ASSERT_EQ(CoupledPixAmount(-30, false, 400, 300, &other), 1);
    // -22.5 is cut toward zero, not down to -23.
    EXPECT_EQ(other, -22);
    other = 7;
    // In both calls the side that would be the divisor is 0, so nothing is computed and the answer
    // is 0.
    EXPECT_EQ(CoupledPixAmount(30, true, 400, 0, &other), 0);
    EXPECT_EQ(CoupledPixAmount(30, false, 0, 300, &other), 0);
    EXPECT_EQ(other, 7) << "no image: the other field stays";
}

TEST(PixOperation, LrgbNamesQualifyByLetterAndBase) {
    const std::string base = "M42";
    // With a base, the name must be a slot letter, an underscore and the base, followed by the
    // extension or the end. Without one, letter and underscore are enough, so B_other.png passes
    // and a bare L does not.
    const struct {
        const char* name;
        bool withBase;
        int slot;
    } cases[] = {
        {"R_M42.fit", true, kLrgbRed},   {"g_m42.fit", true, kLrgbGreen}, {"B_M42_2.fit", true, -1},
        {"L_M42", true, kLrgbLuminance}, {"L_M4.fit", true, -1},          {"X_M42.fit", true, -1},
        {"RM42.fit", true, -1},          {"B_other.png", false, kLrgbBlue}, {"L", false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LrgbNameSlot(c.name, c.withBase ? &base : nullptr), c.slot) << c.name;
}

TEST(PixOperation, LrgbFramesFilledFromTheWindowsDocuments) {
    // The active document's name supplies the base M42, and the document itself takes the
    // luminance slot.
    testfiles::TestDocument active(kEditorPixel, "C:\\Sky\\L_M42.fit", kFileTypeNative6);
    EditingWindow* w = active.window;
    ArrayWith(active.head, NewPixelBuffer(4, 4, 1, -32));
    const char* others[] = {"C:\\Sky\\R_M42.fit", "C:\\Sky\\G_m42.fit", "C:\\Sky\\B_M42_2.fit", "D:\\R_M42.fit",
                            "C:\\Sky\\B_M42.fit"};
    Cell* docs[5];
    for (int i = 0; i < 5; i++) {
        docs[i] = CreateDataFile(w, others[i], (uint32_t(kEditorPixel) << 16) | kFileTypeNative6);
        ArrayWith(docs[i], NewPixelBuffer(4, 4, 1, -32));
    }
    ArrayWith(docs[4], NewPixelBuffer(4, 4, 1, -32));   // two arrays: never filled in
    Cell* frames[5] = {};
    AutoFillLrgbFrames(w, frames);
    EXPECT_EQ(frames[kLrgbLuminance], active.head);
    EXPECT_EQ(frames[kLrgbRed], docs[0]) << "the first red document in ring order";
    EXPECT_EQ(frames[kLrgbGreen], docs[1]) << "the base compares without case";
    EXPECT_EQ(frames[kLrgbBlue], nullptr) << "B_M42_2 continues after the base; B_M42 holds two arrays";
    EXPECT_EQ(frames[kLrgbColour], nullptr);
    // Each filled slot sets its bit: red 1, green 2 and luminance 8 make 0xB.
    EXPECT_EQ(LrgbSelectionFlags(frames), 0xB);
    // A slot the user chose keeps its choice.
    Cell* chosen[5] = {nullptr, nullptr, nullptr, nullptr, docs[2]};
    // The fill above passed over this document in favour of docs[0], so finding it still here
    // shows that the choice was kept.
    chosen[kLrgbRed] = docs[3];
    AutoFillLrgbFrames(w, chosen);
    EXPECT_EQ(chosen[kLrgbRed], docs[3]);
    EXPECT_EQ(chosen[kLrgbColour], docs[2]);
    EXPECT_EQ(DocumentOfItem(w, NextMember(docs[1])), docs[1]);
    EXPECT_EQ(DocumentOfItem(w, nullptr), nullptr);
}

TEST(PixOperation, LrgbChecksInOrder) {
    // A colour image can stand in for missing RGB frames (0x19) but does not count as a source
    // alone (0x10). Beside a full RGB set it is refused when luminance is there too (0x1F), and
    // leads to a question when luminance is absent (0x17).
    const struct {
        int flags;
        LrgbCheckAnswer answer;
        const char* starts;
    } cases[] = {
        {0x00, kLrgbRefused, "No LRGB source frames"},
        {0x10, kLrgbRefused, "No LRGB source frames"},
        {0x08, kLrgbRefused, "One or more RGB source frames"},   // luminance alone
        {0x0B, kLrgbRefused, "One or more RGB source frames"},
        {0x1F, kLrgbRefused, "A source color image is not used"},
        {0x17, kLrgbAsk, "You have selected RGB source frames"},
        {0x07, kLrgbAccepted, nullptr},
        {0x0F, kLrgbAccepted, nullptr},
        {0x19, kLrgbAccepted, nullptr},   // luminance, red and a colour image filling in
    };
    for (const auto& c : cases) {
        const LrgbCheck check = CheckLrgbSelection(c.flags);
        EXPECT_EQ(check.answer, c.answer) << c.flags;
        if (c.starts) {
            // A search from position 0 backwards can match only at the start, so this compares the
            // beginning of the text.
            EXPECT_EQ(std::string(check.text).rfind(c.starts, 0), 0u) << c.flags;
        }
    }
    EXPECT_STREQ(CheckLrgbSelection(0x17).caption, "LRGB Pix Selection");
    EXPECT_STREQ(CheckLrgbSelection(0x08).caption, "Pix Selection");
}

TEST(PixOperation, SelectImageListsTheActiveDocumentsArraysByName) {
    testfiles::TestDocument doc(kEditorPixel, "C:\\Sky\\m42.pix", kFileTypeNative6);
    // Added in an order that is neither the expected one nor its reverse, so only sorting by name
    // passes.
    Cell* c = testitems::AddPixelArray(doc.head, 3, 3, 0, 0, 0, 0.01, "crab");
    Cell* a = testitems::AddPixelArray(doc.head, 3, 3, 0, 0, 0, 0.01, "Andromeda");
    Cell* b = testitems::AddPixelArray(doc.head, 3, 3, 0, 0, 0, 0.01, "bubble");
    std::vector<PixImageEntry> entries = PixSubtractionEntries(doc.window);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].item, a);
    EXPECT_EQ(entries[1].item, b);
    EXPECT_EQ(entries[2].item, c);
    EXPECT_EQ(entries[2].name, "crab");
}

}  // namespace
