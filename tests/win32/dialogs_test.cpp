// The dialogs of the dialogs/ folder on real controls under Wine: the item
// property dialog of a track, a pad, a text, a fill, an arc and a spiral
// opened on a real item, a value typed, the scope button pressed and the
// item changed in one undo step; two templates of the shared parameter dialog; the layer
// chooser and the colour chooser. Each dialog is driven from a timer inside
// its modal loop and photographed into dialog-screenshots/ of the test's
// folder (the pad dialog also into docs/ when QV_SCREENSHOTS names it).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "graphic/dialogcalls.h"
#include "dialogs/componentdialog.h"
#include "dialogs/itemdialog.h"
#include "dialogs/parameterdialog.h"
#include "graphic/view.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/fillers.h"
#include "dialogs/win32/swatches.h"
#include "render/backbuffer.h"
#include "core/editwindow.h"
#include "tests/win32/window_helpers.h"

namespace {

// Runs the template modally over `owner` while `action` drives it.
INT_PTR RunDialog(HWND owner, const char* name, DLGPROC procedure, LPARAM parameter, const char* caption,
                  std::function<void(HWND)> action) {
    // The driver has to be set up first, because DialogBoxParamA does not return until the dialog
    // has ended. For the same reason an action must finish with something that closes the dialog,
    // or the test waits here for good. The value passed back is the one the dialog procedure ended
    // with.
    DriveDialogWhenUp(caption, std::move(action));
    return DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, procedure, parameter);
}

void Type(HWND dialog, int id, const char* text) { TypeInto(dialog, id, text); }
void Press(HWND dialog, int id) { PressButton(dialog, id); }

// Brings the dialog to the front, lets it paint and photographs it.
void Photograph(HWND dialog, const char* name) {
    SetForegroundWindow(dialog);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // A new display shows the window only after a while: wait until the
    // dialog's face (never black) is on the screen.
    RECT r;
    GetWindowRect(dialog, &r);
    HDC screen = GetDC(nullptr);
    // The pixel probed is in the middle of the window's width, 4 pixels above its bottom edge: a
    // window from x 100 to 500 with its bottom at 400 is read at (300, 396). The result of the
    // wait is not checked, so running out of time does not fail the test here; the picture is
    // taken anyway.
    PumpUntil([&] { return GetPixel(screen, (r.left + r.right) / 2, r.bottom - 4) != RGB(0, 0, 0); }, 3000);
    ReleaseDC(nullptr, screen);
    PumpFor(100);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-" + name + ".png"), 1) << name;
    char folder[MAX_PATH] = {};
    if (std::strcmp(name, "EditPad") == 0 && GetEnvironmentVariableA("QV_SCREENSHOTS", folder, sizeof folder)) {
        EXPECT_EQ(WriteFramePng(dialog, std::string(folder) + "\\screenshot-pad-dialog.png"), 1);
    }
}

// A PCB document in a window record, shown by a plain top-level window
// whose window data is the record, as an editing window's frame is.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass("QvDialogOwner", DefWindowProcA);
        owner = CreateWindowExA(0, "QvDialogOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 500,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner, nullptr);
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        head = CreateDataFile(window, "C:\\boards\\dialogs.pcb", 2u << 16);
        window->ActiveDataFile = head;
        // Tests count on these three layers and on their order. The layer chooser must list three
        // rows with Top Copper as row 1, and the layer combo puts "None" in front of them, so
        // there layer 2 sits at entry 3. Adding or reordering a layer here changes those
        // expectations.
        GetLayerByName(head, kLayerCopper, 0x808080, 0, "Pads");
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top Copper");
        GetLayerByName(head, kLayerSilk, 0xFFFF00, 0, "Silk");
        // Makes layer 1, Top Copper, the current one; the layer chooser and the layer combo are
        // both expected to come up with it selected.
        GetHeaderRecord(head, kHeaderKeyDisplay)->value = 1;
    }
    void TearDown() override {
        // The window data is cleared before the window is destroyed, so a message handled during
        // the destruction cannot reach the record through it. The cells and the record go last,
        // once no window refers to them.
        SetWindowLongPtrA(owner, GWLP_USERDATA, 0);
        DestroyWindow(owner);
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
    // What the Edit menu does before it opens the dialog: the item's layer
    // and attributes into the default record of its kind.
    void CopyIntoDefault(Cell* item, uint16_t key) {
        Cell* record = GetHeaderRecord(head, key);
        // The old attributes are dropped first, so that the record ends up with the item's cells
        // and no leftovers. The item's cells are copied and not shared, since the next call of
        // this kind frees the record's chain again while the item still needs its own.
        FreeChain(record);
        record->value = item->value;
        // `tail` points at the link where the next copy belongs and moves on to the link of each
        // new copy, so the copies keep the order of the item's cells.
        Cell** tail = &record->link;
        for (Cell* c = item->link; c; c = c->link) tail = &PushCellCopy(tail, c)->link;
        // A pad's type and a line's style live in the item's sub-type; the
        // records keep them in a type cell and in the width cell's value.
        if (key == kHeaderKeyDefaultPad) ChainAppend(record, MakeItemTagWord(kPadType, item->subType, 0));
        // The conditional covers both keys, as || binds tighter than ?:. For other kinds, or when
        // the record has no width cell, `width` is null and the sub-type is not carried over.
        Cell* width = key == kHeaderKeyDefaultLine || key == kHeaderKeyDefaultFill ? FindSubCell(record, kLineWidth) : nullptr;
        if (width) width->value = item->subType;
    }
    // Runs an edit template on the item: types the value into the field,
    // photographs the dialog, presses "this item only"; answers the new item.
    Cell* Edit(Cell* item, uint16_t key, const char* name, int command, const char* caption, int field,
               const char* typed, int thisItemOnly) {
        // The dialog works on the default record and not on the item, so the record must hold the
        // item's values before the template opens. The edit reaches the item only in the last
        // line, from the changed record and the bits of the dialog's result.
        CopyIntoDefault(item, key);
        INT_PTR result = RunDialog(owner, name, ItemPropertiesProc, command, caption, [&](HWND dialog) {
            Type(dialog, field, typed);
            // A row's controls are numbered from its value field: for the width field 2110 the box
            // that marks the row for change is 2113. Without that tick the typed value would not
            // count as a change to apply.
            EXPECT_EQ(IsDlgButtonChecked(dialog, field + 3), BST_CHECKED) << "typing marks the row to modify";
            Photograph(dialog, name);
            Press(dialog, thisItemOnly);
        });
        // The ASSERT macros return without a value and cannot be used in a function that answers a
        // cell. A failed or cancelled dialog is therefore reported here and turned into nullptr,
        // which the callers assert on before they read any attribute.
        EXPECT_GT(result, 0) << name;
        if (result <= 0) return nullptr;
        // The result packs the scope above the other bits, at a position given by the template.
        // Narrowing to an unsigned 32-bit value first makes the shift bring in zeros, so just the
        // scope number is left to compare with 1.
        EXPECT_EQ(uint32_t(result) >> FindItemTemplate(command)->scopeShift, 1u) << "this item only";
        return ApplyItemEditToItem(head, item, GetHeaderRecord(head, key), uint32_t(result));
    }
    // Undoes the last step and answers whether that emptied the undo stack.
    bool UndoneInOneStep() { return UndoStep(window, 0) == 1 && PurgeUndoStack(head, 1) == 0; }

    HWND owner = nullptr;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

}  // namespace

TEST_F(Dialogs, EditTrackChangesItsWidthInOneUndoStep) {
    Cell* track = NewLineItem(head, 1, 0, 3, 0.010, 0.1, 0.1, 0.9, 0.1, nullptr);
    Cell* changed = Edit(track, kHeaderKeyDefaultLine, "EditLine", 17740, "Edit Line", 2110, "0.025", 2911);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kLineWidth)), 0.025);
    // An attribute whose row was not touched has to come through the edit unchanged; the pad, arc
    // and spiral tests make the same kind of check.
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kLineX2)), 0.9);
    EXPECT_TRUE(UndoneInOneStep());
    // Read through the pointer from before the edit and not through `changed`: after the undo, the
    // original item must be usable again and hold 0.010.
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(track, kLineWidth)), 0.010);
}

TEST_F(Dialogs, EditPadChangesItsSizeInOneUndoStep) {
    Cell* pad = NewPadItem(head, 1, 1, 3, 0.060, 0.060, 0.030, 0.5, 0.5, 0.0, 1, nullptr, nullptr);
    Cell* changed = Edit(pad, kHeaderKeyDefaultPad, "EditPad", 17744, "Edit Pad/Via", 2310, "2mm", 2931);
    ASSERT_NE(changed, nullptr);
    // A typed unit overrides the field's own: 2 mm is stored in inches, as 2 / 25.4 = 0.0787. The
    // comparison allows a tiny difference because the conversion may round in another way than
    // this division.
    EXPECT_NEAR(GetCellValue(FindSubCell(changed, kPadSizeX)), 2 / 25.4, 1e-12);
    // Both sizes started at 0.060, yet typing into one leaves the other alone. Stepping with the
    // spin control behaves differently, as the square pad test further down shows.
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kPadSizeY)), 0.060);
    EXPECT_TRUE(UndoneInOneStep());
}

TEST_F(Dialogs, EditTextChangesItsSizeInOneUndoStep) {
    Cell* text = NewTextItem(head, 1, 0, 3, 0.5, 0.1, 0, 0.2, 0.2, 0.0, "R12");
    Cell* changed = Edit(text, kHeaderKeyDefaultText, "EditText", 17752, "Edit Text", 2410, "0.25", 2941);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kTextHeight)), 0.25);
    char shown[16];
    CopyCellText(shown, sizeof shown, FindSubCell(changed, kCodeText));
    EXPECT_STREQ(shown, "R12");
    EXPECT_TRUE(UndoneInOneStep());
}

TEST_F(Dialogs, EditArcChangesItsWidthAndKeepsItsShapeInOneUndoStep) {
    Cell* arc = NewArcItem(head, 1, 0, 3, 0.010, 0.5, 0.5, 3, 0.25, 0.0, 0.5, 0.0, 0.0, nullptr);
    Cell* changed = Edit(arc, kHeaderKeyDefaultArc, "EditArc", 17729, "Edit Arc", 2210, "0.03", 2921);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kArcWidth)), 0.03);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kArcRadius)), 0.25);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kArcSweep)), 0.5);
    EXPECT_TRUE(UndoneInOneStep());
}

TEST_F(Dialogs, EditSpiralChangesItsWidthAndKeepsItsTurnsInOneUndoStep) {
    // The spiral is put together cell by cell: the item's tag first, then width, centre, two radii
    // and two angles. Each call's result is handed to the next as the place to go on from. The
    // width 0.010 is the value edited; the second radius 0.2 is checked afterwards to see that the
    // shape survived.
    Cell* spiral = ListAppendTagged(head, MakeItemTagWord(kItemSpiral, 0, 1));
    Cell* last = ChainAppendFields(spiral, kSpiralWidth, 3, 0, WordOf(0.010), WordOfInt(0));
    last = ChainAppendFields(last, kSpiralCenterX, kCoordinateSubType, 0, WordOf(0.5), WordOfInt(0));
    last = ChainAppendFields(last, kSpiralCenterY, kCoordinateSubType, 0, WordOf(0.5), WordOfInt(0));
    last = ChainAppendFields(last, kSpiralRadius1, 3, 0, WordOf(0.1), WordOfInt(0));
    last = ChainAppendFields(last, kSpiralRadius2, 3, 0, WordOf(0.2), WordOfInt(0));
    last = ChainAppendFields(last, kSpiralAngle1, kCoordinateSubType, 0, WordOf(0.0), WordOfInt(0));
    ChainAppendFields(last, kSpiralAngle2, kCoordinateSubType, 0, WordOf(2.0), WordOfInt(0));
    Cell* changed = Edit(spiral, kHeaderKeyDefaultSpiral, "EditSpiral", 17706, "Edit Spiral", 2210, "0.02", 2926);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kSpiralWidth)), 0.02);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kSpiralRadius2)), 0.2);
    EXPECT_TRUE(UndoneInOneStep());
}

TEST_F(Dialogs, EditFillChangesItsOutlineInOneUndoStep) {
    Cell* fill = NewLineItem(head, 1, 0, 3, 0.005, 0, 0, 1, 1, nullptr);
    // Each pass adds one corner, (xy, 1 - xy): first (0, 1), then (1, 0). With (1, 1) added after
    // the loop the outline is a triangle. X and Y are separate cells, so a corner's two cells must
    // be appended next to each other, X first.
    for (double xy : {0.0, 1.0}) {
        ChainAppendFields(fill, kLineVertexX, 6, 0, WordOf(xy), WordOfInt(0));
        ChainAppendFields(fill, kLineVertexY, 6, 0, WordOf(1.0 - xy), WordOfInt(0));
    }
    ChainAppendFields(fill, kLineVertexX, 6, 0, WordOf(1.0), WordOfInt(0));
    ChainAppendFields(fill, kLineVertexY, 6, 0, WordOf(1.0), WordOfInt(0));
    Cell* changed = Edit(fill, kHeaderKeyDefaultFill, "EditFill", 17734, "Edit Fill", 2110, "0.02", 2916);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kLineWidth)), 0.02);
    // The new item must still have outline corners; without this check an edit that kept the width
    // but lost the outline would pass.
    EXPECT_NE(FirstFillVertex(changed), nullptr);
    EXPECT_TRUE(UndoneInOneStep());
}

TEST_F(Dialogs, APlacePadThatCannotBeMadeStaysOpen) {
    int beeped = 0;
    INT_PTR result = RunDialog(owner, "PlacePad", ItemPropertiesProc, 20560, "Place Pad", [&](HWND dialog) {
        Type(dialog, 2310, "-1");
        // The size error's message box comes up; answer it, then escape.
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR t, DWORD) {
            // This timer has to be running before the button is pressed, since the message box
            // holds up the dialog procedure in a loop of its own, and that loop is what delivers
            // the tick. If the box is not up yet, the timer is left alive and looks again 200 ms
            // later.
            HWND box = FindWindowA("#32770", "Pad XY size error");
            if (!box) return;
            KillTimer(nullptr, t);
            // Posted and not sent, so that the box handles the answer from its own message loop
            // after this callback has returned.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        Press(dialog, 2930);
        // Despite its name this records whether the dialog's window still exists after the
        // refusal. It is read before the escape on the next line, which closes the dialog with 0.
        beeped = IsWindow(dialog);
        Press(dialog, 39320);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(beeped, 1) << "the dialog stayed open after the refusal";
}

TEST_F(Dialogs, RotationAngleAndZoomScaleTemplates) {
    INT_PTR result = RunDialog(owner, "RotationAngle", ParameterDialogProc, 18254, "Enter Rotation Angle", [](HWND d) {
        EXPECT_EQ(GetFieldText(d, 4320), "0.00");
        Type(d, 4320, "90");
        Photograph(d, "RotationAngle");
        Press(d, 4935);
    });
    EXPECT_EQ(result, 1);
    // The angle is typed in degrees but kept as a fraction of a full turn: 90 / 360 = 0.25.
    EXPECT_DOUBLE_EQ(window->ParameterBuffer.number, 0.25);

    window->Zoom = 100.0;
    result = RunDialog(owner, "ZoomScale", ParameterDialogProc, 23123, "Set Zoom Scale", [](HWND d) {
        EXPECT_EQ(GetFieldText(d, 4410), "100.000000");
        Type(d, 4410, "300");
        Photograph(d, "ZoomScale");
        // The command goes straight to the dialog procedure, with no button pressed, as a menu or
        // accelerator key would deliver it.
        SendMessageA(d, WM_COMMAND, 4941, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window->Zoom, 300.0);

    result = RunDialog(owner, "ZoomScale", ParameterDialogProc, 23123, "Set Zoom Scale", [](HWND d) { Press(d, 39320); });
    EXPECT_EQ(result, 0);
}

TEST_F(Dialogs, TheOtherOneFieldTemplatesStoreWhatWasTyped) {
    struct Case {
        const char* name;
        int command;
        const char* caption;
        const char* typed;
        int confirm;
        // The templates write to different places in the window record, so each case brings its
        // own way of reading the value back. Turning it into a string lets one comparison serve
        // for numbers too; std::to_string writes six decimals, hence "2.500000" for a typed 2.5.
        std::function<std::string(EditingWindow*)> stored;
        const char* expected;
    } cases[] = {
        {"ScalingFactor", 18259, "Enter Scaling Factor", "2.5", 4946,
         [](EditingWindow* w) { return std::to_string(w->ParameterBuffer.number); }, "2.500000"},
        {"PatternSearch", 20547, "Library Search", "74LS*", 2951,
         [](EditingWindow* w) { return std::string(w->EntryText); }, "74LS*"},
        {"LibraryGroupName", 25202, "Library Group Name", "Connectors", 4955,
         [](EditingWindow* w) { return std::string(w->ParameterBuffer.text); }, "Connectors"},
        {"PlaceSignalName", 20558, "Signal Name", "CLK\"IN", 2945,
         [](EditingWindow* w) { return std::string(w->SignalNameText); }, "CLK\"IN"},
    };
    for (const Case& c : cases) {
        INT_PTR result = RunDialog(owner, c.name, ParameterDialogProc, c.command, c.caption, [&](HWND d) {
            // The field's number is taken from the template table, so a case needs to name just
            // the command. The confirm button is given by hand in each case.
            const ParameterTemplate* t = FindParameterTemplate(c.command);
            Type(d, t->field, c.typed);
            Photograph(d, c.name);
            Press(d, c.confirm);
        });
        EXPECT_TRUE(DrivenDialogActed) << c.name;
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(c.stored(window), c.expected) << c.name;
    }
}

TEST_F(Dialogs, NetListOutBoxesAndFormatMakeTheResult) {
    std::strcpy(window->ParameterBuffer.text, "C:\\BOARD.NET");
    INT_PTR result = RunDialog(owner, "NetListOut", ParameterDialogProc, 20047, "Netlist Export", [](HWND d) {
        EXPECT_EQ(GetFieldText(d, 4230), "C:\\BOARD.NET");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 4936)));   // nothing to save yet
        EXPECT_EQ(IsDlgButtonChecked(d, 4231), 1u);
        Press(d, 4244);                                         // Allegro
        EXPECT_EQ(IsDlgButtonChecked(d, 4231), 1u);
        // Box 4231 was ticked from the start, and choosing the format left it so; the loop
        // therefore presses the five others. Afterwards button 4936, disabled when the dialog
        // opened, must have become available.
        for (int id : {4233, 4234, 4235, 4236, 4232}) Press(d, id);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 4936)));
        Type(d, 4230, "C:\\OUT.NET");
        Photograph(d, "NetListOut");
        Press(d, 4934);
    });
    // The format and the boxes come back packed in this one number, while the file name travels
    // separately through the parameter buffer. A changed default or a box that fails to register
    // alters the number and fails the test.
    EXPECT_EQ(result, 33695);
    EXPECT_STREQ(window->ParameterBuffer.text, "C:\\OUT.NET");
    result = RunDialog(owner, "NetListIn", ParameterDialogProc, 20041, "Netlist Import", [](HWND d) {
        Press(d, 4221);   // replace all: the mismatch box goes, the parameters box stays
        EXPECT_EQ(IsDlgButtonChecked(d, 4222), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, 4223), 1u);
        Press(d, 4922);
    });
    EXPECT_EQ(result, 16 + 5);
}

TEST_F(Dialogs, SelectLayerByKeyByListAndByRightClick) {
    INT_PTR result = RunDialog(owner, "SelectLayer", SelectLayerProc, kSelectLayerInit, "Select Layer", [](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, 4810, LB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageA(d, 4810, LB_GETCURSEL, 0, 0), 1) << "the current layer";
        Photograph(d, "SelectLayer");
        // The offset from 4830 is the layer answered, so button 4841 gives 11. The document has
        // just three layers, which shows that a key's layer is answered even when the list has no
        // such row.
        Press(d, 4830 + 11);   // "&b"
    });
    EXPECT_EQ(result, 11);
    result = RunDialog(owner, "SelectLayer", SelectLayerProc, kSelectLayerInit, "Select Layer", [](HWND d) {
        SendDlgItemMessageA(d, 4810, LB_SETCURSEL, 2, 0);
        // LB_SETCURSEL does not notify the parent, so the message a user's click would cause is
        // sent by hand. Without it the dialog would never learn of the selection and would stay
        // open.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(4810, LBN_SELCHANGE), LPARAM(GetDlgItem(d, 4810)));
    });
    EXPECT_EQ(result, 2);
    result = RunDialog(owner, "SelectLayer", SelectLayerProc, kSelectLayerInit, "Select Layer",
                       [](HWND d) { SendMessageA(d, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5)); });
    // Cancelling answers -1 here and not 0 as in the parameter dialogs, because 0 is a layer that
    // can be chosen.
    EXPECT_EQ(result, -1);
}

TEST_F(Dialogs, ChooseColorShowsTheComponentsAndConfirmsTheSelection) {
    INT_PTR result = RunDialog(owner, "ChooseColor", ChooseColorProc, 0xAA5500, "Choose Color", [](HWND d) {
        // The colour passed in is split into its three bytes, shown in decimal: AA is 170, 55 is
        // 85 and 00 is 0.
        EXPECT_EQ(GetFieldText(d, 5082), "170");
        EXPECT_EQ(GetFieldText(d, 5086), "85");
        EXPECT_EQ(GetFieldText(d, 5090), "0");
        EXPECT_EQ(GetScrollPos(GetDlgItem(d, 5083), SB_CTL), 85);
        Photograph(d, "ChooseColor");
        Type(d, 5090, "300");   // kept to 8 bits: 44
        Press(d, 5099);
    });
    // 300 is 256 + 44, and 44 is 2C in hexadecimal; it replaces the lowest byte while AA and 55
    // stay as they were.
    EXPECT_EQ(result, 0xAA552C);
}

TEST_F(Dialogs, EditComponentWritesTypedQuotesAsPartOfTheirField) {
    AppendTextLine(GetDefaultComponentText(head), "Component:: Origin:0,0 Name:\"DIP8\" P1:\"U1\"");
    ComponentFields fields;
    INT_PTR result = RunDialog(owner, "EditComponent", EditComponentProc, LPARAM(&fields), "Edit Component", [](HWND d) {
        EXPECT_EQ(GetFieldText(d, 2510), "DIP8");
        EXPECT_EQ(GetFieldText(d, 2511), "U1");
        // The typed text holds what could upset the component line: a quote that might end the
        // field early, and a semicolon and "P4:" that might look like the start of another one.
        // All of it has to stay inside P2.
        Type(d, 2512, "3\" tape; P4:x");
        Type(d, 2520, "90");
        Photograph(d, "EditComponent");
        Press(d, 2959);
    });
    EXPECT_EQ(result, 1);
    // The fields structure keeps the text just as typed, while the line stored in the document has
    // a backslash before the quote. Field 2512 is entry 2, counted from the name in 2510.
    EXPECT_EQ(fields.fields[2], "3\" tape; P4:x");
    EXPECT_EQ(fields.rotation, "90");
    char line[256];
    CopyCellTextRaw(line, sizeof line, NextMember(GetDefaultComponentText(head))->link);
    // The rotation is stored as a fraction of a turn, so the typed 90 becomes 0.250000 here
    // although `fields.rotation` still says "90". The space after \xB0 also ends the escape in the
    // C++ literal; a hexadecimal digit there would be read as part of it.
    EXPECT_STREQ(line, "Component:: Origin:0,0 Rotation:0.250000\xB0 Name:\"DIP8\" P1:\"U1\" P2:\"3\\\" tape; P4:x\"");
}

TEST_F(Dialogs, SamplesPaintedThroughTheBackBufferReachTheScreen) {
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The buffer covers the whole virtual screen, whose left and top are negative when a monitor
    // lies left of or above the primary one. Right and bottom are therefore the origin plus the
    // size and not the size alone.
    ASSERT_EQ(RebuildBackBuffer({left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                 top + GetSystemMetrics(SM_CYVIRTUALSCREEN)}),
              1);
    // A control of its own class: a static is transparent to the mouse, and
    // the window found at its pixels would be its parent, which the output
    // counts as covering it.
    RegisterTestClass("QvSampleControl", DefWindowProcA, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND control = CreateWindowExA(0, "QvSampleControl", "", WS_CHILD | WS_VISIBLE, 20, 20, 120, 40, owner, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(owner);
    UpdateWindow(owner);
    POINT at = {0, 0};
    ClientToScreen(control, &at);
    HDC screen = GetDC(nullptr);
    // A new display shows the window only after a while.
    PumpUntil([&] { return GetPixel(screen, at.x + 60, at.y + 5) == RGB(255, 255, 255); }, 3000);
    PumpFor(100);
    HDC dc = GetDC(control);
    RECT item = {0, 0, 120, 40};
    // Colours are given to these calls as 0xRRGGBB, whereas GetPixel answers a COLORREF with red
    // in the lowest byte. That is why 0x2040C0 is compared below with RGB(0x20, 0x40, 0xC0) and
    // not with the plain number.
    EXPECT_EQ(FillItemThroughBackBuffer(control, dc, &item, 0x2040C0), 1);
    EXPECT_EQ(DrawColourSampleRight(control, dc, &item, 0xFF0000), 1);
    // The same red with a bit set above the 24 colour bits, which asks for the look of a hidden
    // layer. The probe at (3, 16) must then find the fill colour showing through instead of red.
    EXPECT_EQ(DrawColourSampleLeft(control, dc, &item, 0x1FF0000), 1);
    ReleaseDC(control, dc);
    GdiFlush();
    PumpFor(100);   // Wine shows what was drawn on the window's surface when it next flushes
    EXPECT_EQ(GetPixel(screen, at.x + 60, at.y + 5), RGB(0x20, 0x40, 0xC0)) << "the filled control";
    EXPECT_EQ(GetPixel(screen, at.x + 120 - 28 + 10, at.y + 13 + 6), RGB(255, 0, 0)) << "the sample at the right";
    EXPECT_EQ(GetPixel(screen, at.x + 120 - 28, at.y + 13), RGB(0, 0, 0)) << "its frame";
    EXPECT_EQ(GetPixel(screen, at.x + 3, at.y + 16), RGB(0x20, 0x40, 0xC0)) << "a hidden layer's sample is open at its upper left";
    ReleaseDC(nullptr, screen);
    DestroyWindow(control);
    FreeBackBuffer();
}

TEST_F(Dialogs, NamedFillersKeepWhatEachEntryStandsFor) {
    // For a child window the menu argument is its control number. The fillers are given the owner
    // and look the combo up by number, so it has to be a direct child of the owner.
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 120, owner,
                                 reinterpret_cast<HMENU>(9800), GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(FillItemLayerCombo(owner, head, -1), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4) << "None and three layers";
    EXPECT_EQ(GetItemLayerCombo(owner), 1) << "the current layer";
    EXPECT_EQ(SelectItemLayerCombo(owner, 2), 3);
    EXPECT_EQ(GetLayerComboSelection(owner, 9800), 2);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // With "None" selected the two readers answer differently, -1 here and 0 from
    // GetLayerComboSelection, which uses -1 for a missing control. Code that swaps one for the
    // other must allow for this.
    EXPECT_EQ(GetItemLayerCombo(owner), -1) << "None";
    EXPECT_EQ(GetLayerComboSelection(owner, 9800), 0) << "None";
    EXPECT_EQ(SelectItemLayerCombo(owner, 77), -1);
    EXPECT_EQ(GetLayerComboSelection(owner, 4242), -1) << "no such control";
    ASSERT_EQ(FillTextAnchorCombo(owner, 0x13), 0) << "no anchor combo in this window";
    // Renumbering turns the same control into the anchor combo, so the call that just answered 0
    // now finds it. The entry selected for 0x13 starts with 3, the value's low hexadecimal digit.
    SetWindowLongPtrA(combo, GWLP_ID, 9820);
    ASSERT_EQ(FillTextAnchorCombo(owner, 0x13), 1);
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, SendMessageA(combo, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "3 = Bottom Offset");
    DestroyWindow(combo);
}

TEST_F(Dialogs, PlaceLineUnitChangeSpinAndEnter) {
    INT_PTR result = RunDialog(owner, "PlaceLine", ItemPropertiesProc, 20556, "Place Line", [](HWND d) {
        Type(d, 2110, "1");
        HWND units = GetDlgItem(d, 2114);
        SendMessageA(units, CB_SETCURSEL, 1, 0);   // mm
        // Selecting an entry by message sends no notification, so it is sent by hand. The dialog
        // then converts the value in place: 1 inch becomes 25.4 mm.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(2114, CBN_SELCHANGE), LPARAM(units));
        EXPECT_EQ(GetFieldText(d, 2110), "25.4");
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(GetDlgItem(d, 2111)));
        // The end of scrolling follows the step, as a real spin control sends it. One step up
        // moves the last decimal shown, from 25.4 to 25.5.
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(GetDlgItem(d, 2111)));
        EXPECT_EQ(GetFieldText(d, 2110), "25.5");
        Photograph(d, "PlaceLine");
        SendMessageA(d, WM_COMMAND, 39321, 0);   // Enter
    });
    EXPECT_EQ(result, 1);
    Cell* width = FindSubCell(FindHeaderRecord(head, kHeaderKeyDefaultLine), kLineWidth);
    ASSERT_NE(width, nullptr);
    // The number is stored in inches whatever unit was shown, 25.5 / 25.4 = 1.0039, and the cell
    // remembers the unit apart from it: 1, the same as the entry chosen in the unit list.
    EXPECT_NEAR(GetCellValue(width), 25.5 / 25.4, 1e-12);
    EXPECT_EQ(ValueUnit(width), 1);
}

// The sizes hold one length written two ways: a spin steps both together.
TEST_F(Dialogs, ASquarePadStaysSquareWhenItsSizesAreWrittenDifferently) {
    RunDialog(owner, "PlacePad", ItemPropertiesProc, 20560, "Place Pad", [](HWND d) {
        Type(d, 2310, "0.5");
        Type(d, 2320, "0.50");
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(GetDlgItem(d, 2311)));
        SendMessageA(d, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(GetDlgItem(d, 2311)));
        // 0.5 and 0.50 differ as text but are equal as lengths, so the pad counts as square and
        // both fields end with the same text, 0.6.
        EXPECT_EQ(GetFieldText(d, 2310), "0.6");
        EXPECT_EQ(GetFieldText(d, 2320), "0.6");
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
}

TEST_F(Dialogs, EditEnterEscapesUntilAValueChanges) {
    Cell* track = NewLineItem(head, 1, 0, 3, 0.010, 0.1, 0.1, 0.9, 0.1, nullptr);
    CopyIntoDefault(track, kHeaderKeyDefaultLine);
    INT_PTR result = RunDialog(owner, "EditLine", ItemPropertiesProc, 17740, "Edit Line",
                               [](HWND d) { SendMessageA(d, WM_COMMAND, 39321, 0); });
    EXPECT_EQ(result, 0);
    result = RunDialog(owner, "EditLine", ItemPropertiesProc, 17740, "Edit Line", [](HWND d) {
        Type(d, 2110, "2");
        SendMessageA(d, WM_COMMAND, 39321, 0);
    });
    // In this template the scope lies in the top four bits, so 1 there is the "this item only"
    // that the Edit helper expects from the button. The first run, with nothing typed, gave 0 just
    // like an escape.
    EXPECT_EQ(uint32_t(result) >> 28, 1u) << "Enter applies to this line only once a value changed";
}

TEST(DialogGraphics, HistogramMarkerAndCurveWithGdi) {
    BITMAPINFO info = {};
    // The negative height makes row 0 the top one, and at 32 bits a pixel the rows have no
    // padding. Both are needed for the lookup y * 200 + x further down.
    info.bmiHeader = {sizeof info.bmiHeader, 200, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r = {0, 0, 200, 60};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::vector<int32_t> counts(16384, 0);
    // A slot covers 8 levels, starting at -65536, so 16384 slots reach up to 65535. Levels 0 to
    // 999 fill slots 8192 to 8316. Drawn over 0 to 2000 on 200 pixels, a column stands for 10
    // levels: x = 20 is level 200 and has counts, x = 180 is level 1800 and is empty.
    for (int level = 0; level < 1000; level++) counts[size_t((level + 65536) / 8)] = 5000;
    EXPECT_EQ(DrawHistogram(nullptr, dc, &r, 0xC03000, 0, 2000, counts.data()), 1);
    EXPECT_EQ(DrawHistogramMarker(nullptr, dc, &r, 0, 0, 2000, 1500), 1);
    EXPECT_EQ(DrawHistogramCurve(nullptr, dc, &r, 0, 0, 2000, 0, 2000, 1.0), 1);
    // GDI may hold drawing calls back in a batch; they must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    auto at = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 200 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(20, 59), 0xC03000u) << "a column with counts reaches the bottom in the colour";
    EXPECT_EQ(at(180, 30), 0x003000u) << "an empty column is the dark shade of the colour over its whole height";
    EXPECT_EQ(at(150, 40), 0xAAAAAAu) << "the marker at 1500";
    EXPECT_EQ(at(100, 29), 0xAAAAAAu) << "the straight line under the curve";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

// The cell editor has no caption: the timer finds it by its field.
std::function<void(HWND)> CellEditorAction;
// While no visible window of this thread has field 1411, the timer stays alive and tries again at
// the next tick. It is stopped before the action runs, so messages handled during the action
// cannot start it a second time.
void CALLBACK DriveCellEditor(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            if (GetDlgItem(w, 1411) && IsWindowVisible(w)) *reinterpret_cast<HWND*>(out) = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (!found) return;
    KillTimer(nullptr, timer);
    CellEditorAction(found);
}

// A timer callback receives no data of the caller's, so the action waits in a variable of the
// file. One editor can be driven at a time, and its action must end the dialog for this call to
// return.
INT_PTR RunCellEditor(HWND owner, EditPopupRequest* request, std::function<void(HWND)> action) {
    CellEditorAction = std::move(action);
    SetTimer(nullptr, 0, 100, DriveCellEditor);
    return DialogBoxParamA(GetModuleHandleA(nullptr), "Edit", owner, EditPopupProc, reinterpret_cast<LPARAM>(request));
}

}  // namespace

TEST_F(Dialogs, TheCellEditorLiesOverTheCellAndEndsWithTheTextOrMinusOne) {
    char text[16] = "Top";
    // The cell is given in screen coordinates, left, top, right, bottom, so the field must appear
    // at (200, 150) and be 320 - 200 = 120 wide. The text buffer is written in place and has to
    // outlive the dialog.
    EditPopupRequest request = {200, 150, 320, 166, text, sizeof text};
    RECT client = {};
    POINT origin = {0, 0};
    INT_PTR length = RunCellEditor(owner, &request, [&](HWND d) {
        HWND edit = GetDlgItem(d, 1411);
        GetClientRect(edit, &client);
        ClientToScreen(edit, &origin);
        RECT field;
        GetWindowRect(edit, &field);
        client.right = field.right - field.left;   // the field's whole width
        Type(d, 1411, "Bottom copper layer");
        SendMessageA(d, WM_COMMAND, 39321, 0);   // Enter
    });
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 150);
    EXPECT_EQ(client.right, 120);
    // The buffer has 16 bytes, which leaves 15 characters and the terminating zero: "Bottom copper
    // layer" is cut after its first l.
    EXPECT_EQ(length, 15) << "cut to the buffer";
    EXPECT_STREQ(text, "Bottom copper l");

    length = RunCellEditor(owner, &request, [](HWND d) {
        Type(d, 1411, "gone");
        SendMessageA(d, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    });
    EXPECT_EQ(length, -1);
    EXPECT_STREQ(text, "Bottom copper l") << "a cancelled edit leaves the text";
}

TEST_F(Dialogs, TooltipsForEveryChildAndTheKeystrokeKeyList) {
    INT_PTR result = RunDialog(owner, "PlaceSignalName", ParameterDialogProc, 20558, "Signal Name", [](HWND d) {
        int children = 0;
        // Counts the direct children just before the tooltips are made; the tooltip control must
        // then report one tool for each of them, labels included.
        for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children++;
        HWND tips = CreateDialogTooltips(d);
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), children);
        EXPECT_EQ(SendMessageA(tips, TTM_GETMAXTIPWIDTH, 0, 0), 420);
        Press(d, 39320);
    });
    EXPECT_EQ(result, 0);

    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 100, 100, owner, HMENU(77), GetModuleHandleA(nullptr), nullptr);
    ASSERT_EQ(FillKeystrokeKeyList(owner, 77), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 51);
    DestroyWindow(list);
}
