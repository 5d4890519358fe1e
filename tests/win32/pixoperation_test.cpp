// The pixel operation parameter dialogs on the real system: Pin/Barrel from
// the image menu with its lock coupling the amounts, Color Align opening
// with zeros, Split LRGB then Combine LRGB with the four frames filled from
// the split documents' names, and the "Select Pixel Array" list.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "commands/pixeledits.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "format/savefile.h"
#include "pixel/rotate.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/win32/frame.h"
#include "tests/core/test_items.h"
#include "tests/win32/window_helpers.h"
#include "zodariv/pixellists.h"
#include "zodariv/win32/pixoperationdialog.h"

namespace {

const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: pixop.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n\r\nEND OF FILE\r\n";

// A PCB window showing a board with a 40 x 30 colour picture at 0, 0.
struct PictureWindow {
    PictureWindow() {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags;
        path = TempFilePath("qv-pixop.pcb");
        if (FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(kBoard, 1, sizeof kBoard - 1, out);
            std::fclose(out);
        }
        window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        if (!window) return;
        frame = Hwnd(window->Frame);
        QueueFilesByPattern(window, path.c_str(), 0, -1);
        const uint32_t savedTicks = TimerTicks;
        TimerTicks = 20;
        SendMessageA(frame, WM_TIMER, 0, 0);
        TimerTicks = savedTicks;
        if (!window->ActiveDataFile) return;
        array = testitems::AddPixelArray(window->ActiveDataFile, 40, 30, 0, 0, 0, 0.05);
        PixelBuffer* grey = GetCurrentImage(array);
        PixelBuffer* colour = NewPixelBuffer(40, 30, 4, 8);
        for (int r = 0; r < 30; r++)
            for (int c = 0; c < 40; c++) {
                uint8_t* p = colour->rowTable[r] + 4 * c;
                p[0] = uint8_t(4 * c), p[1] = uint8_t(8 * r), p[2] = uint8_t(200 - 4 * c);
            }
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, array);
        FreePixelBuffer(grey);
        cells.currentImage->b = WordOfPtr(colour);
        MoveWindow(frame, 40, 40, 800, 600, TRUE);
        window->CursorPoint = {1.0, 0.75};
        window->CommandSource = 2;
        PumpFor(100);
    }
    ~PictureWindow() {
        if (window) {
            Cell* ring = WindowRing(window);
            for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
                if (m->tag == kTagDataFileNode && m->link) m->link->subType &= uint8_t(~(kDocModified | kDocAutosaveDirty));
            CloseEditingWindow(window);
            PumpFor(100);
        }
        std::remove(path.c_str());
    }
    // The window's documents by file name.
    std::map<std::string, Cell*> Documents() const {
        std::map<std::string, Cell*> out;
        Cell* ring = WindowRing(window);
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
            if (m->tag == kTagDataFileNode && m->link) {
                const std::string p = DocumentPath(m->link);
                out[p.substr(p.find_last_of("\\/") + 1)] = m->link;
            }
        return out;
    }
    void Command(int code) {
        window->CommandSource = 2;
        SendMessageA(Hwnd(window->View), WM_COMMAND, code, 0);
        PumpFor(100);
    }
    static Cell* OnlyArray(Cell* doc) {
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (m->tag == kItemPixelArray) return m;
        return nullptr;
    }
    std::string path;
    EditingWindow* window = nullptr;
    HWND frame = nullptr;
    Cell* array = nullptr;
};

std::string FieldText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

TEST(Win32PixOperation, PinBarrelCouplesLockedAmountsAndMakesTheCorrectedDocument) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    std::string lock, coupledVertical, coupledHorizontal, unlocked;
    DriveDialogWhenUp("Pin/Barrel", [&](HWND d) {
        lock = FieldText(d, 6130);
        TypeInto(d, 1421, "30");   // 40 x 30 image: vertical 30 * 40 / 30
        coupledVertical = FieldText(d, 1422);
        TypeInto(d, 1422, "9");
        coupledHorizontal = FieldText(d, 1421);   // 9 * 30 / 40
        EXPECT_EQ(WriteFramePng(d, TestOutputFolder() + "dialog-PixPinBarrel.png"), 1);
        PressButton(d, 6130);
        unlocked = FieldText(d, 6130);
        TypeInto(d, 1421, "-3");
        TypeInto(d, 1422, "5");
        EXPECT_EQ(FieldText(d, 1421), "-3") << "no coupling while unlocked";
        PressButton(d, 1492);
    });
    p.Command(CMD_ARRAY_PIN_BARREL);
    ASSERT_TRUE(DrivenDialogActed) << "the Pin/Barrel dialog opened";
    EXPECT_EQ(lock, "Locked");
    EXPECT_EQ(coupledVertical, "40");
    EXPECT_EQ(coupledHorizontal, "6");
    EXPECT_EQ(unlocked, "Unlocked");
    std::map<std::string, Cell*> docs = p.Documents();
    ASSERT_EQ(docs.count("Z_qv-pixop.fit"), 1u) << "the corrected document";
    const PixelBuffer* out = GetCurrentImage(PictureWindow::OnlyArray(docs["Z_qv-pixop.fit"]));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->columns, 40 + 2 * 3);
    EXPECT_EQ(out->rows, 30 + 2 * 5);

    // Escape ends with 0: no document more.
    DriveDialogWhenUp("Pin/Barrel", [&](HWND d) { PressButton(d, 39320); });
    p.Command(CMD_ARRAY_PIN_BARREL);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(p.Documents().size(), docs.size());
}

TEST(Win32PixOperation, ColorAlignOpensWithZerosAndTrapezoidWithBothAmountsZeroDoesNothing) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    for (int round = 0; round < 2; round++) {
        std::string fields;
        DriveDialogWhenUp("Color Alignment", [&](HWND d) {
            for (int id = 1441; id <= 1449; id++) fields += FieldText(d, id) + " ";
            if (round == 0) {
                EXPECT_EQ(WriteFramePng(d, TestOutputFolder() + "dialog-PixColorAlign.png"), 1);
            }
            TypeInto(d, 1441, "2");
            PressButton(d, 1494);
        });
        p.Command(CMD_EDIT_COLOR_ALIGN);
        ASSERT_TRUE(DrivenDialogActed) << round;
        EXPECT_EQ(fields, "0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 0.000 ") << "round " << round;
    }
    EXPECT_EQ(p.Documents().count("K_qv-pixop.fit"), 1u);
    const size_t before = p.Documents().size();
    DriveDialogWhenUp("Trapezoid", [&](HWND d) {
        EXPECT_EQ(FieldText(d, 1431), "0");
        EXPECT_EQ(WriteFramePng(d, TestOutputFolder() + "dialog-PixTrapezoid.png"), 1);
        PressButton(d, 1493);
    });
    p.Command(CMD_EDIT_TRAPEZOID);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(p.Documents().size(), before);
    DriveDialogWhenUp("Trapezoid", [&](HWND d) {
        TypeInto(d, 1431, "10");
        PressButton(d, 1493);
    });
    p.Command(CMD_EDIT_TRAPEZOID);
    EXPECT_TRUE(DrivenDialogActed);
    std::map<std::string, Cell*> docs = p.Documents();
    ASSERT_EQ(docs.count("Z_qv-pixop.fit"), 1u);
    EXPECT_EQ(GetCurrentImage(PictureWindow::OnlyArray(docs["Z_qv-pixop.fit"]))->columns, 60);
}

TEST(Win32PixOperation, SplitThenCombineFillsTheFramesFromTheSplitDocuments) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    p.Command(CMD_ARRAY_SPLIT_LRGB);
    std::map<std::string, Cell*> docs = p.Documents();
    ASSERT_EQ(docs.size(), 5u);
    std::string buttons;
    DriveDialogWhenUp("Combine LRGB Images", [&](HWND d) {
        for (int id : {5096, 5084, 5088, 5092, 5093}) buttons += FieldText(d, id) + "|";
        EXPECT_EQ(WriteFramePng(d, TestOutputFolder() + "dialog-PixCombineLRGB.png"), 1);
        PressButton(d, 2908);
    });
    p.Command(CMD_ARRAY_COMBINE_LRGB);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_EQ(buttons, "L_qv-pixop.pcb|R_qv-pixop.pcb|G_qv-pixop.pcb|B_qv-pixop.pcb|Select Color Image|");
    std::map<std::string, Cell*> after = p.Documents();
    ASSERT_EQ(after.size(), 6u) << "the combined document";
    Cell* combined = nullptr;
    for (auto& [name, doc] : after)
        if (!docs.count(name)) combined = doc;
    ASSERT_NE(combined, nullptr);
    const PixelBuffer* back = GetCurrentImage(PictureWindow::OnlyArray(combined));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->columns, 40);
    EXPECT_EQ(back->channels, 4);
}

TEST(Win32PixOperation, SelectPixelArrayEndsWithTheChosenRowsItem) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    for (int row : {1, 0, -2}) {
        int rows = 0;
        DriveDialogWhenUp("Select Pixel Array", [&](HWND d) {
            HWND list = GetDlgItem(d, 1410);
            rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
            if (row < 0) {
                PressButton(d, 39320);
                return;
            }
            LVITEMA state = {};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, row, LPARAM(&state));
            PressButton(d, 1498);
        });
        const INT_PTR chosen = RunPixSelection(p.frame, p.window);
        ASSERT_TRUE(DrivenDialogActed);
        EXPECT_EQ(rows, 2) << "the none row and the picture";
        EXPECT_EQ(chosen, row == 1 ? INT_PTR(p.array) : row == 0 ? -1 : 0) << row;
    }
}

namespace {

// A notification of the list 1410 to its dialog, as the list sends it.
void NotifyList(HWND dialog, UINT code, int item, int column) {
    NMLISTVIEW note = {};
    note.hdr = {GetDlgItem(dialog, 1410), 1410, code};
    note.iItem = item;
    note.iSubItem = column;
    SendMessageA(dialog, WM_NOTIFY, 1410, LPARAM(&note));
}

std::vector<std::string> ColumnTexts(HWND dialog, int column) {
    HWND list = GetDlgItem(dialog, 1410);
    std::vector<std::string> texts;
    const int n = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < n; r++) texts.push_back(ListViewCellText(list, r, column));
    return texts;
}

}  // namespace

// Edit > Stack-Up: the row of D dragged onto the first row lands after it,
// and Confirm stores that drawing order as one undo step.
TEST(Win32PixOperation, StackUpDragsARowAndConfirmStoresTheDrawingOrder) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    Cell* head = p.window->ActiveDataFile;
    Cell* b = testitems::AddPixelArray(head, 640, 10, 0, 3, 0, 0.05, "B");
    Cell* c = testitems::AddPixelArray(head, 100, 80, 0, 6, 0, 0.05, "C");
    Cell* d = testitems::AddPixelArray(head, 100, 50, 0, 9, 0, 0.05, "D");
    std::vector<std::string> before, after;
    bool saveEnabled = true;
    DriveDialogWhenUp("Pixel Array StackUp", [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1410);
        before = ColumnTexts(dialog, 1);
        saveEnabled = IsWindowEnabled(GetDlgItem(dialog, 1496)) != FALSE;
        // Drag row 3 and let go over row 0.
        NotifyList(dialog, LVN_BEGINDRAG, 3, 0);
        RECT first = {};
        first.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETITEMRECT, 0, LPARAM(&first));
        POINT over = {first.left + 20, (first.top + first.bottom) / 2};
        MapWindowPoints(list, dialog, &over, 1);
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
        SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
        after = ColumnTexts(dialog, 1);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-PixStackup.png"), 1);
        PressButton(dialog, 1498);
    });
    p.Command(CMD_EDIT_STACK_UP);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_FALSE(saveEnabled) << "Save waits for a change of the layout";
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(before.begin() + 1, before.end()), (std::vector<std::string>{"B", "C", "D"}));
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(std::vector<std::string>(after.begin() + 1, after.end()), (std::vector<std::string>{"D", "B", "C"}));
    std::vector<Cell*> order;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kItemPixelArray) order.push_back(m);
    EXPECT_EQ(order, (std::vector<Cell*>{p.array, d, b, c}));
    EXPECT_TRUE(head->subType & kDocModified);
}

// Select Pixel Array: a header click sorts, Confirm without a row asks for
// one, and Save keeps rectangle and sort state for the next opening.
TEST(Win32PixOperation, SelectPixelArraySortsByAHeaderAndSaveKeepsTheLayout) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    Cell* head = p.window->ActiveDataFile;
    testitems::AddPixelArray(head, 640, 10, 0, 3, 0, 0.05, "B");
    testitems::AddPixelArray(head, 100, 80, 0, 6, 0, 0.05, "C");
    testitems::AddPixelArray(head, 100, 50, 0, 9, 0, 0.05, "D");
    SetSetting("Pix Selection", "");
    std::vector<std::string> sizes;
    bool stayedOpen = false;
    RECT moved = {};
    DriveDialogWhenUp("Select Pixel Array", [&](HWND dialog) {
        NotifyList(dialog, LVN_COLUMNCLICK, -1, 4);   // Pixel Size
        sizes = ColumnTexts(dialog, 4);
        AnswerBoxLater("Pix Selection", IDOK);
        PressButton(dialog, 1498);
        stayedOpen = IsWindow(dialog) != FALSE;
        MoveWindow(dialog, 60, 50, 620, 330, TRUE);
        GetWindowRect(dialog, &moved);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1496))) << "a new size may be saved";
        AnswerBoxLater("Save Setup Warning", IDYES);
        PressButton(dialog, 1496);
        PressButton(dialog, 39320);
    });
    EXPECT_EQ(RunPixSelection(p.frame, p.window), 0);
    ASSERT_TRUE(DrivenDialogActed);
    EXPECT_TRUE(stayedOpen);
    const std::vector<std::string> bySize = {"", "40 x 30", "100 x 50", "100 x 80", "640 x 10"};
    EXPECT_EQ(sizes, bySize);
    char text[256] = {};
    GetSetting("Pix Selection", text, sizeof text);
    PixListLayout saved;
    ASSERT_EQ(ReadPixListLayout(text, &saved), 1) << text;
    EXPECT_EQ(saved.sort, 4);
    EXPECT_EQ(saved.rect[0], moved.left);
    EXPECT_EQ(saved.rect[3], moved.bottom);

    // Opened again: where it was left, still sorted; header 0 restores the Seq order.
    RECT reopened = {};
    DriveDialogWhenUp("Select Pixel Array", [&](HWND dialog) {
        GetWindowRect(dialog, &reopened);
        sizes = ColumnTexts(dialog, 4);
        NotifyList(dialog, LVN_COLUMNCLICK, -1, 0);
        PressButton(dialog, 39320);
    });
    RunPixSelection(p.frame, p.window);
    EXPECT_TRUE(EqualRect(&reopened, &moved));
    EXPECT_EQ(sizes, bySize);
    SetSetting("Pix Selection", "");
}

namespace {

// Chooses a tab as a click would: the change announced before and after.
void ChooseTab(HWND dialog, int tab) { ChooseDialogTab(dialog, 6000, tab); }

std::string TabText(HWND dialog, int tab) {
    char text[64] = "";
    TCITEMA entry = {};
    entry.mask = TCIF_TEXT;
    entry.pszText = text;
    entry.cchTextMax = sizeof text;
    SendMessageA(GetDlgItem(dialog, 6000), TCM_GETITEMA, tab, LPARAM(&entry));
    return text;
}

bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

// Where a trackbar's thumb stands along its channel: about 0 at the left
// end, 0.5 in the middle, about 1 at the right end.
double ThumbPlace(HWND dialog, int id) {
    RECT thumb{}, channel{};
    SendDlgItemMessageA(dialog, id, TBM_GETTHUMBRECT, 0, LPARAM(&thumb));
    SendDlgItemMessageA(dialog, id, TBM_GETCHANNELRECT, 0, LPARAM(&channel));
    return ((thumb.left + thumb.right) / 2.0 - channel.left) / double(channel.right - channel.left);
}

// Opens the Image Processing dialog on the picture; null when it did not open.
HWND OpenImageProcessing(PictureWindow& p) {
    if (!p.array) return nullptr;
    p.Command(CMD_EDIT_IMAGE_EDITOR);
    return Hwnd(p.window->ToolWindows[kZodArivWindow]);
}

}  // namespace

TEST(Win32ImageProcessing, EditorOpensTheDialogItsTabsShowTheirGroupsAndApplyResizes) {
    PictureWindow p;
    ASSERT_NE(p.array, nullptr);
    SetForegroundWindow(p.frame);
    p.Command(CMD_EDIT_IMAGE_EDITOR);
    HWND dialog = Hwnd(p.window->ToolWindows[kZodArivWindow]);
    ASSERT_NE(dialog, nullptr) << "the Edit command opened the dialog";
    EXPECT_EQ(TextOf(dialog), "Image Processing");
    EXPECT_EQ(p.window->CurrentPixelArray, p.array);
    EXPECT_EQ(FieldText(dialog, 6125), "40");
    EXPECT_EQ(FieldText(dialog, 6115), "Horizontal Size (40 pixels):");
    EXPECT_EQ(FieldText(dialog, 6123), "24-bit RGB Color");
    EXPECT_EQ(FieldText(dialog, 6122), "Bottom Left Corner");
    EXPECT_EQ(FieldText(dialog, 6130), "Unlocked");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6131))) << "Apply starts disabled";
    EXPECT_EQ(TabText(dialog, 1), "Histograms") << "a colour image";
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "zodariv-general.png"), 1);

    for (int tab = 0; tab < 7; tab++) {   // a picture of each tab for a person to look at
        ChooseTab(dialog, tab);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(50);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "zodariv-tab" + std::to_string(tab) + ".png"), 1);
    }
    ChooseTab(dialog, 1);
    EXPECT_TRUE(Shown(dialog, 6200));
    EXPECT_FALSE(Shown(dialog, 6300));
    EXPECT_FALSE(Shown(dialog, 6125)) << "the General group is hidden";
    ChooseTab(dialog, 2);
    EXPECT_FALSE(Shown(dialog, 6200)) << "both Histogram groups hidden";
    EXPECT_TRUE(Shown(dialog, 6468));
    EXPECT_EQ(FieldText(dialog, 6468), "...");
    ChooseTab(dialog, 1);

    // The lock keeps the proportions: half the resolution, twice the size.
    ChooseTab(dialog, 0);
    PressButton(dialog, 6130);
    EXPECT_EQ(FieldText(dialog, 6130), "Locked");
    TypeInto(dialog, 6125, "80");
    EXPECT_EQ(FieldText(dialog, 6126), "60");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6131)));
    PressButton(dialog, 6130);   // unlocked: the corners fit an affine warp, exactly 80 x 60
    EXPECT_EQ(FieldText(dialog, 6130), "Unlocked");
    // Unsigned 16-bit grey: the Histogram tab turns into the grey group.
    SendDlgItemMessageA(dialog, 6123, CB_SETCURSEL, 0, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(6123, CBN_SELCHANGE), LPARAM(GetDlgItem(dialog, 6123)));
    PressButton(dialog, 6131);
    PumpFor(100);
    const PixelBuffer* image = GetCurrentImage(p.array);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->columns, 80);
    EXPECT_EQ(image->rows, 60);
    EXPECT_EQ(image->bits, 16);
    EXPECT_EQ(TabText(dialog, 1), "Histogram");
    EXPECT_EQ(FieldText(dialog, 6116), "Vertical Size (60 pixels):");
    ChooseTab(dialog, 1);
    EXPECT_TRUE(Shown(dialog, 6300));
    EXPECT_FALSE(Shown(dialog, 6200));
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "zodariv-histogram.png"), 1);

    // The command again closes it and frees the slot; a third opens anew.
    p.Command(CMD_EDIT_IMAGE_EDITOR);
    EXPECT_EQ(p.window->ToolWindows[kZodArivWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    p.Command(CMD_EDIT_IMAGE_EDITOR);
    HWND again = Hwnd(p.window->ToolWindows[kZodArivWindow]);
    ASSERT_NE(again, nullptr);
    // Destroyed from outside, as the frame does when its window closes: the
    // slot is cleared, so the next command opens a new dialog.
    DestroyWindow(again);
    EXPECT_EQ(p.window->ToolWindows[kZodArivWindow], nullptr);
    p.Command(CMD_EDIT_IMAGE_EDITOR);
    EXPECT_NE(p.window->ToolWindows[kZodArivWindow], nullptr);
    // Closing the editing window destroys the open dialog (the fixture).
}

TEST(Win32ImageProcessing, EachEditingTabShowsItsControlsAndAnswersThem) {
    PictureWindow p;
    HWND dialog = OpenImageProcessing(p);
    ASSERT_NE(dialog, nullptr);
    auto shot = [&](const char* name) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(50);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "zodariv-" + name + ".png"), 1);
    };

    // Histograms: the level trackbars span the window of the levels, which
    // the upper limit's right arrow widens.
    ChooseTab(dialog, 1);
    EXPECT_TRUE(Shown(dialog, 6201));
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6201, TBM_GETRANGEMAX, 0, 0), 256);
    EXPECT_EQ(FieldText(dialog, 6207), "255");
    shot("histograms");
    SendMessageA(dialog, WM_HSCROLL, SB_LINERIGHT, LPARAM(GetDlgItem(dialog, 6234)));
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6211, TBM_GETRANGEMAX, 0, 0), 512);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6252))) << "Apply";

    // Filters: a new radius asks for Compute.
    ChooseTab(dialog, 2);
    EXPECT_TRUE(Shown(dialog, 6444));
    EXPECT_FALSE(Shown(dialog, 6201));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6444)));
    SendDlgItemMessageA(dialog, 6422, TBM_SETPOS, TRUE, 3);
    SendMessageA(dialog, WM_HSCROLL, TB_THUMBPOSITION, LPARAM(GetDlgItem(dialog, 6422)));
    EXPECT_EQ(FieldText(dialog, 6423), "3");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6444)));
    EXPECT_NEAR(ThumbPlace(dialog, 6432), 0.5, 0.05) << "the effect's 0 of -100..100 stands in the middle";
    shot("filters");

    // Cloning: the brush settings.
    ChooseTab(dialog, 3);
    EXPECT_EQ(FieldText(dialog, 6513), "7");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6512, TBM_GETPOS, 0, 0), 7);
    shot("cloning");
    SetDlgItemTextA(dialog, 6513, "12");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6512, TBM_GETPOS, 0, 0), 12) << "the radius knob follows its edit";

    // Colors: "Activate" enables the red, green and blue rows.
    ChooseTab(dialog, 4);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6613)));
    PressButton(dialog, 6601);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6613)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6652)));
    for (int bar : {6613, 6615, 6623, 6625, 6633, 6635, 6652, 6662, 6672})
        EXPECT_NEAR(ThumbPlace(dialog, bar), 0.5, 0.05) << "the 0 of -50..50 stands in the middle, bar " << bar;
    shot("colors");
    SetDlgItemTextA(dialog, 6614, "20");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 6613, TBM_GETPOS, 0, 0), 20) << "the red offset's knob follows its edit";
    PressButton(dialog, 6641);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 6601)) << "one adjustment at a time";
    EXPECT_EQ(FieldText(dialog, 6614), "0") << "choosing the other adjustment zeroes the edits";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6652)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6613)));

    // Editor: the tolerance spin steps its edit.
    ChooseTab(dialog, 5);
    EXPECT_EQ(FieldText(dialog, 6751), "12");
    SendMessageA(dialog, WM_VSCROLL, SB_LINEUP, LPARAM(GetDlgItem(dialog, 6752)));
    EXPECT_EQ(FieldText(dialog, 6751), "13");
    PressButton(dialog, 6747);
    PressButton(dialog, 6743);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 6747)) << "one tool at a time";
    shot("editor");

    // Mask: the quad scan is the tool at the start; Hide turns into Show.
    ChooseTab(dialog, 6);
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 6851));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 6831)));
    PressButton(dialog, 6879);
    EXPECT_EQ(FieldText(dialog, 6879), "Show");
    shot("mask");
}

TEST(Win32ImageProcessing, ExportWritesTheImageThroughTheSaveDialogAndRenamesThePicture) {
    PictureWindow p;
    HWND dialog = OpenImageProcessing(p);
    ASSERT_NE(dialog, nullptr);
    const std::string target = TempFilePath("qv-export.png");
    std::remove(target.c_str());
    SetDlgItemTextA(dialog, 6121, target.c_str());
    DriveDialogWhenUp("Save As", [&](HWND d) {
        // The file name field of the system's save dialog, by either of its ids.
        SetDlgItemTextA(d, 1148, target.c_str());
        SetDlgItemTextA(d, 1152, target.c_str());
        PressButton(d, IDOK);
    });
    PressButton(dialog, 6132);
    PumpFor(200);
    ASSERT_TRUE(DrivenDialogActed) << "the save dialog opened";
    FILE* written = std::fopen(target.c_str(), "rb");
    ASSERT_NE(written, nullptr) << target;
    unsigned char signature[4] = {};
    EXPECT_EQ(std::fread(signature, 1, 4, written), 4u);
    std::fclose(written);
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    // A board is more than its picture: the item alone takes the name (the
    // file name, being in the board's folder) and the board is modified.
    EXPECT_EQ(FieldText(dialog, 6121), "qv-export.png");
    EXPECT_NE(DocumentPath(p.window->ActiveDataFile), target);
    EXPECT_TRUE(p.window->ActiveDataFile->subType & kDocModified);
    EXPECT_EQ(GetCurrentImage(p.array)->state, 255);
    std::remove(target.c_str());
}

namespace {

// The picture's bytes (blue, green, red) at a column and a row from the top.
std::vector<int> PixelBytesAt(Cell* array, int column, int row) {
    const PixelBuffer* image = GetCurrentImage(array);
    if (!image || column < 0 || row < 0 || column >= image->columns || row >= image->rows) return {};
    const uint8_t* p = image->rowTable[row] + 4 * column;
    return {p[0], p[1], p[2]};
}

// Brings the cross-hair onto the world point with real mouse moves: aimed
// half a grid step past it, as the cross-hair snaps down to the grid.
void CrossHairTo(EditingWindow* w, double x, double y) {
    for (int tries = 0; tries < 3; tries++) {
        int dx = int(std::lround((x + w->GridStep / 2 - w->CursorPoint.x - w->SnapRemainder.x) * w->Zoom));
        int dy = -int(std::lround((y + w->GridStep / 2 - w->CursorPoint.y - w->SnapRemainder.y) * w->Zoom));
        InputMoveBy(dx, dy);
    }
}

}  // namespace

// Painting by hand on the Editor tab. In the view's ordinary state a left
// click starts a pan and reaches no tool; the middle button (or the space
// bar) takes up the cross-hair, and then a click captures the colour under
// it and a drag with the round brush paints it.
TEST(Win32ImageProcessing, RealMouseCapturesAColourAndPaintsItWithTheRoundBrush) {
    PictureWindow p;
    HWND dialog = OpenImageProcessing(p);
    ASSERT_NE(dialog, nullptr);
    EditingWindow* w = p.window;
    HWND view = Hwnd(w->View);
    ChooseTab(dialog, 5);
    // A round brush of radius 1 without feathering, and "Capture Left",
    // which runs first and clears itself; all set before the view is used,
    // as a click in the dialog takes the focus from the view.
    PressButton(dialog, 6747);
    TypeInto(dialog, 6754, "1");
    TypeInto(dialog, 6757, "0");
    PressButton(dialog, 6721);
    ASSERT_TRUE(IsDlgButtonChecked(dialog, 6721));
    ASSERT_TRUE(IsDlgButtonChecked(dialog, 6747));
    SetForegroundWindow(p.frame);
    SetFocus(view);
    PumpFor(300);
    // The dialog moved off the view, so that the clicks land on the view.
    RECT r, d;
    GetWindowRect(view, &r);
    GetWindowRect(dialog, &d);
    SetWindowPos(dialog, nullptr, r.right + 4, d.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(100);
    InputMoveTo(r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2);
    ASSERT_EQ(WindowFromPoint(POINT{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2}), view);

    // Without the cross-hair a left click is the view's own: nothing captured.
    InputButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(w->CrossHairState, kCrossHairOff);
    EXPECT_EQ(FieldText(dialog, 6731), "");
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 6721));

    InputButton(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    ASSERT_EQ(w->CrossHairState, kCrossHairDrawn);
    ASSERT_GT(w->Zoom, 0.0);

    // Capture the colour of a pixel in the left quarter of the picture.
    CrossHairTo(w, 0.5, 0.75);
    const std::string column = FieldText(dialog, 6711), row = FieldText(dialog, 6712);
    ASSERT_FALSE(column.empty()) << "the cross-hair is on the picture";
    const std::vector<int> captured = PixelBytesAt(p.array, std::stoi(column), std::stoi(row));
    ASSERT_EQ(captured.size(), 3u);
    const std::string swatch = FieldText(dialog, 6716);
    InputButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(FieldText(dialog, 6731), swatch);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 6721)) << "the capture box clears itself";
    EXPECT_EQ(PixelBytesAt(p.array, std::stoi(column), std::stoi(row)), captured) << "capturing changes nothing";

    // The brush dragged to the right over the right half of the picture.
    ASSERT_EQ(w->CrossHairState, kCrossHairDrawn);
    CrossHairTo(w, 1.4, 0.75);
    const int startColumn = std::stoi(FieldText(dialog, 6711)), paintedRow = std::stoi(FieldText(dialog, 6712));
    ASSERT_NE(PixelBytesAt(p.array, startColumn, paintedRow), captured);
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    PumpFor(100);
    InputMoveBy(int(std::lround(0.2 * w->Zoom)), 0);   // about four pixels
    const int endColumn = std::stoi(FieldText(dialog, 6711));
    press.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &press, sizeof press);
    PumpFor(200);
    EXPECT_GT(endColumn, startColumn);
    for (int c = startColumn; c <= endColumn; c++)
        EXPECT_EQ(PixelBytesAt(p.array, c, paintedRow), captured) << "column " << c;
    EXPECT_NE(PixelBytesAt(p.array, endColumn + 3, paintedRow), captured) << "the brush stops where the drag ended";
    EXPECT_EQ(FieldText(dialog, 6768), "Un-Do");
    EXPECT_EQ(WriteFramePng(p.frame, TestOutputFolder() + "zodariv-painted.png"), 1);

    // Un-Do gives the picture back.
    PressButton(dialog, 6768);
    EXPECT_NE(PixelBytesAt(p.array, startColumn, paintedRow), captured);
}

// A tab chosen with the mouse shows its own controls and nothing of the
// tab left: what the screen holds after the click equals a full repaint.
TEST(Win32ImageProcessing, ATabChosenByMouseLeavesNoPixelsOfTheTabLeft) {
    PictureWindow p;
    HWND dialog = OpenImageProcessing(p);
    ASSERT_NE(dialog, nullptr);
    SetForegroundWindow(dialog);
    PumpFor(300);
    HWND tabs = GetDlgItem(dialog, 6000);
    for (int tab : {4, 0, 2}) {   // Colors, back to General, then Filters
        RECT item{};
        SendMessageA(tabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&item));
        MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&item), 2);
        SendClickAt((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        PumpFor(300);
        ASSERT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), tab);
        RECT client;
        GetClientRect(dialog, &client);
        const std::vector<uint32_t> shown = Screenshot(dialog, client.right, client.bottom);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        const std::vector<uint32_t> repainted = Screenshot(dialog, client.right, client.bottom);
        ASSERT_EQ(shown.size(), repainted.size());
        size_t differing = 0;
        for (size_t i = 0; i < shown.size(); i++) differing += shown[i] != repainted[i];
        EXPECT_LT(differing, 30u) << "pixels left over after choosing tab " << tab;
    }
}
