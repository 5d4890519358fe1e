// File > Gerber Out and File > Save Pixel Image as a user meets them under
// Wine, reached through the menu bar with real clicks and keys: the Gerber
// Output dialog comes up with every label of every tab whole, Confirm
// writes the board's layer files beside it, Apply stores without closing
// and Escape keeps what Apply stored, added tabs take their places and
// Delete removes the chosen one; with a report's log window open the
// command says why it cannot run, in a box whose sentences the system
// wraps; a document with three pictures asks "Select Image" first, where
// Escape saves nothing and a chosen picture is the one saved. When
// QV_GERBER_OUT names a folder (tests/win32/gerber-to-gerbv sets it) the
// layer files and the program's own 300-dpi picture of each layer are left
// there for gerbv to compare.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "output/gerberwriter.h"
#include "output/rasterise.h"
#include "resources/gerberout.rh"
#include "tests/win32/realinput.h"
#include "tests/win32/window_helpers.h"

namespace {

// 4 by 3 inches: copper on both sides with through-hole and surface pads,
// a fill, a silk text and a mask opening; five files set up, no mask swell
// (the printed picture has none).
const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: plot.pcb\r\nFile Type: PCB\r\n\r\n"
    "Units:: Default:1.000000\" Table:25.4mm\r\n"
    "Display:: BackgroundColor:000000\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+FFFFFF Name:Border\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+FFFFFF Name:Silk\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+FFFFFF Name:Top\r\n"
    "Layer:: Type:10 Screen:+0000FF Print:+FFFFFF Name:Bottom\r\n"
    "Layer:: Type:1 Screen:+00AA00 Print:+FFFFFF Name:TopMask\r\n"
    "GerberOut:: MaskPadSwell:0 StencilPadShrink:0 PlanePadSwell:.005 PlaneHoleSwell:.03 FloodLineWidth:.002\r\n"
    "GerberFile:: Type:0 Suffix:TOP Layers:2\r\n"
    "GerberFile:: Type:8 Suffix:BOT Layers:3\r\n"
    "GerberFile:: Type:6 Suffix:TSS Layers:1\r\n"
    "GerberFile:: Type:2 Suffix:TSM Layers:4\r\n"
    "GerberFile:: Type:4 Suffix:DRL\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.05 Vertices:.5,.5;3,.5\r\n"
    "Line:: Layer:\"Top\" Width:.02 Vertices:1,2;2.5,2.5\r\n"
    "Pad:: Layer:\"Top\" Type:T1 Center:1,1.5 Size:.2 Hole:.08\r\n"
    "Pad:: Layer:\"Top\" Type:T2 Center:2,1.5 Size:.15 Hole:.06\r\n"
    "Pad:: Layer:\"Top\" Type:S2 Center:3,1.5 Size:.2,.1\r\n"
    "Fill:: Layer:\"Top\" Width:0 Bounds:3,2;3.8,2.8 Vertices:3,2;3.8,2;3.8,2.8;3,2.8\r\n"
    "Arc:: Layer:\"Bottom\" Center:2,2 Radius:.5 Width:.04\r\n"
    "Pad:: Layer:\"TopMask\" Type:S2 Center:3.5,1 Size:.1\r\n"
    "Text:: Layer:\"Silk\" InsertionPoint:.3,1 Height:.2 Length:2.5 Data:QUORVANTA\r\n\r\n"
    "END OF FILE\r\n";

const char* const kSuffixes[] = {"TOP", "BOT", "TSS", "TSM", "DRL"};

// ---- Steps taken inside the modal loops of menus, dialogs and boxes
// (realinput.h's script).

using realinput::Script;
using realinput::ScriptDone;
using realinput::StartScript;
using realinput::WhenDialogUp;

HWND Dialog(const char* caption) { return FindWindowA("#32770", caption); }

// The menu's item of that mnemonic chosen with its key.
realinput::Step MenuKey(char letter) {
    return realinput::WhenShown(std::string("the menu of '") + letter + "'",
                                [] { return FindWindowA("#32768", nullptr); },
                                [letter](HWND) { SendKey(WORD(VkKeyScanA(letter) & 0xFF)); });
}

// Clicks the frame's menu bar entry (0 is "&File").
void ClickMenuBar(HWND frame, int index) {
    SetForegroundWindow(frame);
    PumpFor(100);
    RECT r{};
    ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), UINT(index), &r));
    SendClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ClickControl(HWND dialog, int id) { SendClickOn(GetDlgItem(dialog, id)); }

// Clicks a tab of the dialog's tab control.
void ClickTab(HWND dialog, int tabControl, int tab) {
    HWND tabs = GetDlgItem(dialog, tabControl);
    RECT item{};
    SendMessageA(tabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&item));
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&item), 2);
    SendClickAt((item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

// The labels cut on each tab of the dialog from the first tab on, each
// line after its tab's name; the dialog is left on the last tab it shows.
std::string CutOffLabelsOfTabs(HWND dialog, int first) {
    const std::vector<std::string> names = TabTexts(GetDlgItem(dialog, GERBER_TABS));
    std::string cut;
    for (size_t tab = size_t(first); tab < names.size(); tab++) {
        ClickTab(dialog, GERBER_TABS, int(tab));
        PumpFor(200);
        cut += CutOffLabels(dialog, names[tab] + ": ");
    }
    return cut;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Stem(const std::string& path) { return path.substr(0, path.rfind('.')); }

EditingWindow* OpenBoard(const char* name, const std::string& text) {
    PrepareFrames();
    const std::string path = TempFilePath(name);
    { std::ofstream(path, std::ios::binary) << text; }
    for (const char* suffix : kSuffixes) DeleteFileA((Stem(path) + "." + suffix).c_str());
    EditingWindow* w = OpenQueuedWindow(path, 2);
    if (!w) return nullptr;
    MoveWindow(Hwnd(w->Frame), 40, 40, 900, 640, TRUE);
    PumpFor(300);
    return w;
}

// The program's own picture of the layer file's source at 300 dpi, as a
// binary PPM: only the file's layers printed (in black), through-hole pads
// as the file plots them (none on the silk screen, no holes in a mask).
void WriteOwnPicture(EditingWindow* w, const GerberFileJob& job, const std::string& path) {
    Cell* document = w->ActiveDataFile;
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer) continue;
        Cell* print = FindSubCell(m, kLayerCodePrint);
        bool source = false;
        for (uint16_t layer : job.layers) source |= layer == m->value;
        if (print) print->a.u = source ? 0xFFFFFF : 0x1000000;
    }
    const int width = 4 * 300, height = 3 * 300;
    std::vector<uint32_t> pixels(size_t(width) * height);
    OutputRaster r;
    r.Document = document;
    r.Band = Canvas{0xFFFFFF, -1, pixels.data(), height - 1, width - 1, width * 4};
    r.Scale = 300;
    const uint8_t type = job.type & 7;
    r.Flags = type == 6 ? 0x600 : type == 2 ? 0x100 : 0;
    RasteriseDocument(r);
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int row = height - 1; row >= 0; row--)
        for (int x = 0; x < width; x++) {
            const uint32_t p = pixels[size_t(row) * width + x];
            const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
}

}  // namespace

TEST(Win32GerberOut, FromTheMenuConfirmWritesTheLayerFiles) {
    EditingWindow* w = OpenBoard("qv-gerber-plot.pcb", kBoard);
    ASSERT_NE(w, nullptr);
    const std::string stem = Stem(TempFilePath("qv-gerber-plot.pcb"));
    std::vector<std::string> tabs;
    bool stampTicked = false, inches = false;
    std::string cutOff;
    StartScript({MenuKey('g'), WhenDialogUp("Gerber Output", [&](HWND dialog) {
                     tabs = TabTexts(GetDlgItem(dialog, GERBER_TABS));
                     EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-gerber-board.png"), 1);
                     stampTicked = IsDlgButtonChecked(dialog, GERBER_STAMP) == BST_CHECKED;
                     inches = IsDlgButtonChecked(dialog, GERBER_INCHES) == BST_CHECKED;
                     cutOff = CutOffLabelsOfTabs(dialog, 0);   // ends on Copper, to be seen in the picture
                     PumpFor(100);
                     EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-gerber-output.png"), 1);
                     ClickControl(dialog, GERBER_CONFIRM);
                 })});
    ClickMenuBar(Hwnd(w->Frame), 0);
    PumpUntil([] { return ScriptDone == Script.size() && !Dialog("Gerber Output"); }, 10000);
    ASSERT_EQ(ScriptDone, 2u);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Board", "Paste", "Silk", "Mask", "Copper"}));
    EXPECT_TRUE(stampTicked);
    EXPECT_TRUE(inches);
    EXPECT_EQ(cutOff, "") << "labels cut at their right edge";
    PumpUntil([&] { return Exists(stem + ".DRL"); }, 5000);
    for (const char* suffix : kSuffixes) {
        const std::string text = ReadWhole(stem + "." + suffix);
        ASSERT_FALSE(text.empty()) << suffix << " was not written";
        if (std::string(suffix) == "DRL") {
            EXPECT_EQ(text.rfind("M48\n;qv-gerber-plot.pcb ", 0), 0u) << text;
            EXPECT_NE(text.find("T02C0.0800\n"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.rfind("G04 qv-gerber-plot.pcb ", 0), 0u) << "the file/date stamp:\n" << text;
            EXPECT_EQ(text.substr(text.size() - 5), "M02*\n") << suffix;
        }
    }

    // For the comparison with gerbv: the files and the program's pictures.
    if (const char* folder = std::getenv("QV_GERBER_OUT")) {
        for (const GerberFileJob& job : GerberFileJobs(w->ActiveDataFile)) {
            const std::string target = std::string(folder) + "\\plot." + job.suffix;
            EXPECT_TRUE(CopyFileA((stem + "." + job.suffix).c_str(), target.c_str(), FALSE)) << target;
            if ((job.type & 7) != 4) WriteOwnPicture(w, job, std::string(folder) + "\\own-" + job.suffix + ".ppm");
        }
    }
    SetModified(w->ActiveDataFile, 0);
    CloseEditingWindow(w);
    PumpFor(200);
}

TEST(Win32GerberOut, ApplyStoresWithoutClosingAndEscapeKeepsIt) {
    EditingWindow* w = OpenBoard("qv-gerber-apply.pcb", kBoard);
    ASSERT_NE(w, nullptr);
    const std::string stem = Stem(TempFilePath("qv-gerber-apply.pcb"));
    bool applyAtFirst = true, applyAfterChange = false, applyAfterStore = true, stillOpen = false;
    std::string storedWhileOpen;
    StartScript({MenuKey('g'), WhenDialogUp("Gerber Output", [&](HWND dialog) {
                     applyAtFirst = IsWindowEnabled(GetDlgItem(dialog, GERBER_APPLY));
                     ClickTab(dialog, GERBER_TABS, 4);
                     PumpFor(300);
                     // The bottom copper file disabled with the mouse, then applied.
                     ClickControl(dialog, GERBER_CONTROL(4, 1, GERBER_ROLE_DISABLED));
                     PumpFor(200);
                     applyAfterChange = IsWindowEnabled(GetDlgItem(dialog, GERBER_APPLY));
                     ClickControl(dialog, GERBER_APPLY);
                     PumpFor(300);
                     applyAfterStore = IsWindowEnabled(GetDlgItem(dialog, GERBER_APPLY));
                     stillOpen = IsWindowVisible(dialog);
                     for (const GerberFileJob& job : GerberFileJobs(w->ActiveDataFile))
                         storedWhileOpen += job.suffix + " ";
                     // Enabled again, then escaped with the key.
                     ClickControl(dialog, GERBER_CONTROL(4, 1, GERBER_ROLE_ENABLED));
                     PumpFor(200);
                     SendKey(VK_ESCAPE);
                 })});
    ClickMenuBar(Hwnd(w->Frame), 0);
    PumpUntil([] { return ScriptDone == Script.size() && !Dialog("Gerber Output"); }, 10000);
    ASSERT_EQ(ScriptDone, 2u);
    EXPECT_FALSE(applyAtFirst);
    EXPECT_TRUE(applyAfterChange);
    EXPECT_FALSE(applyAfterStore);
    EXPECT_TRUE(stillOpen) << "Apply does not close the dialog";
    EXPECT_EQ(storedWhileOpen, "DRL TSS TSM TOP ") << "stored in tab order, without the bottom copper";
    std::string after;
    for (const GerberFileJob& job : GerberFileJobs(w->ActiveDataFile)) after += job.suffix + " ";
    EXPECT_EQ(after, "DRL TSS TSM TOP ") << "Escape keeps what Apply stored";
    EXPECT_NE(w->ActiveDataFile->subType & kDocModified, 0) << "Apply marked the board";
    EXPECT_FALSE(Exists(stem + ".TOP")) << "Escape writes nothing";
    SetModified(w->ActiveDataFile, 0);
    CloseEditingWindow(w);
    PumpFor(200);
}

TEST(Win32GerberOut, AddedTabsTakeTheirPlacesAndDeleteRemovesTheChosenOne) {
    EditingWindow* w = OpenBoard("qv-gerber-tabs.pcb", kBoard);
    ASSERT_NE(w, nullptr);
    std::vector<std::string> added, afterDelete;
    std::string cutOff;
    int shownAfterDelete = -1;
    StartScript({MenuKey('g'), WhenDialogUp("Gerber Output", [&](HWND dialog) {
                     ClickControl(dialog, GERBER_ADD_NON_COPPER);
                     PumpFor(200);
                     ClickControl(dialog, GERBER_ADD_COPPER);
                     PumpFor(200);
                     ClickControl(dialog, GERBER_ADD_COPPER);
                     PumpFor(200);
                     added = TabTexts(GetDlgItem(dialog, GERBER_TABS));
                     cutOff = CutOffLabelsOfTabs(dialog, 5);   // the mid layers' and the non-copper file's
                     ClickTab(dialog, GERBER_TABS, 5);   // "Layer 1"
                     PumpFor(300);
                     ClickControl(dialog, GERBER_CONTROL(5, 0, GERBER_ROLE_DELETE));
                     PumpFor(300);
                     afterDelete = TabTexts(GetDlgItem(dialog, GERBER_TABS));
                     shownAfterDelete = int(SendDlgItemMessageA(dialog, GERBER_TABS, TCM_GETCURSEL, 0, 0));
                     EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-gerber-mid-layer.png"), 1);
                     SendKey(VK_ESCAPE);
                 })});
    ClickMenuBar(Hwnd(w->Frame), 0);
    PumpUntil([] { return ScriptDone == Script.size() && !Dialog("Gerber Output"); }, 10000);
    ASSERT_EQ(ScriptDone, 2u);
    EXPECT_EQ(added, (std::vector<std::string>{"Board", "Paste", "Silk", "Mask", "Copper", "Layer 1", "Layer 2", "N/C 1"}))
        << "mid layers before the non-copper files";
    EXPECT_EQ(cutOff, "") << "labels cut at their right edge";
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"Board", "Paste", "Silk", "Mask", "Copper", "Layer 2", "N/C 1"}));
    EXPECT_EQ(shownAfterDelete, 5) << "the tab now at the deleted one's place";
    EXPECT_EQ(GerberFileJobs(w->ActiveDataFile).size(), 5u) << "escaped: the document keeps its set-up";
    EXPECT_EQ(w->ActiveDataFile->subType & kDocModified, 0);
    CloseEditingWindow(w);
    PumpFor(300);
}

TEST(Win32GerberOut, WithAReportLogOpenItSaysWhyInWrappedParagraphs) {
    EditingWindow* w = OpenBoard("qv-gerber-log.pcb", kBoard);
    ASSERT_NE(w, nullptr);
    // File > Interactive Reports > Component Type/Value List opens the log.
    StartScript({MenuKey('i'), MenuKey('t')});
    ClickMenuBar(Hwnd(w->Frame), 0);
    ASSERT_TRUE(PumpUntil([&] { return w->LogWindow != nullptr && ScriptDone == 2; }, 10000));
    PumpFor(500);
    std::string text;
    auto readBox = [&](HWND box) {
        text = TextOf(GetDlgItem(box, 0xFFFF));
        EXPECT_EQ(WriteFramePng(box, TestOutputFolder() + "gerber-slave-window-box.png"), 1);
        SendKey(VK_RETURN);
    };
    StartScript({realinput::WhenShown("the error box", [] { return FindWindowA(nullptr, "Quorvanta Gerber Error"); },
                                      readBox)});
    // The log's frame now lies over the board's menu bar, so File > Gerber
    // Out comes as the menu sends it, to the board's frame.
    PostMessageA(Hwnd(w->Frame), WM_COMMAND, CMD_FILE_GERBER_OUT, 0);
    PumpUntil([] { return ScriptDone == Script.size() && !FindWindowA(nullptr, "Quorvanta Gerber Error"); }, 10000);
    ASSERT_EQ(ScriptDone, 1u);
    EXPECT_EQ(text,
              "This function cannot be run with an active \"slave\" window.\n\nTo continue with processing, you must "
              "close the current slave window and re-invoke this function.");
    EXPECT_EQ(Dialog("Gerber Output"), nullptr);
    SetModified(w->ActiveDataFile, 0);
    CloseEditingWindow(w);
    PumpFor(300);
}

TEST(Win32SavePixelImage, ThreePicturesAskSelectImageFirst) {
    const std::string pictures =
        "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: three.pcb\r\nFile Type: PCB\r\n\r\n"
        "Layer:: Type:0 Screen:+FFFFFF Print:+FFFFFF Name:Silk\r\n\r\n"
        "PixelArray:: InsertionPoint:0,0 Resolution:.1 Anchor:BL Width:2 Height:1 Name:\"c.png\" SpectralBands:3 "
        "BitsPerBand:8\r\n|255,0,0 0,255,0\r\n"
        "PixelArray:: InsertionPoint:1,0 Resolution:.1 Anchor:BL Width:3 Height:1 Name:\"a.png\" SpectralBands:3 "
        "BitsPerBand:8\r\n|0,0,255 0,0,255 0,0,255\r\n"
        "PixelArray:: InsertionPoint:2,0 Resolution:.1 Anchor:BL Width:4 Height:1 Name:\"b.png\" SpectralBands:3 "
        "BitsPerBand:8\r\n|9,9,9 9,9,9 9,9,9 9,9,9\r\n\r\nEND OF FILE\r\n";
    EditingWindow* w = OpenBoard("qv-three-pictures.pcb", pictures);
    ASSERT_NE(w, nullptr);
    // The picture's bare name lies in the document's folder.
    const std::string saved = TempFilePath("b.png");
    DeleteFileA(saved.c_str());
    std::string proposed;

    // Escape in "Select Image": nothing is asked or saved.
    std::vector<std::string> names;
    StartScript({MenuKey('m'), WhenDialogUp("Select Image", [&](HWND dialog) {
                     HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
                     const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
                     for (LRESULT i = 0; i < count; i++) {
                         char name[64] = "";
                         SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(name));
                         names.push_back(name);
                     }
                     SendKey(VK_ESCAPE);
                 })});
    ClickMenuBar(Hwnd(w->Frame), 0);
    PumpUntil([] { return ScriptDone == Script.size() && !Dialog("Select Image"); }, 10000);
    ASSERT_EQ(ScriptDone, 2u);
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    PumpFor(500);
    EXPECT_EQ(Dialog("Save As"), nullptr) << "no save dialog after Escape";

    // "b.png" clicked and confirmed: the save dialog proposes its name, and
    // what it saves is that picture.
    StartScript({MenuKey('m'),
                 WhenDialogUp("Select Image",
                              [&](HWND dialog) {
                                  HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
                                  RECT item{};
                                  SendMessageA(list, LB_GETITEMRECT, 1, LPARAM(&item));
                                  MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&item), 2);
                                  SendClickAt((item.left + item.right) / 2, (item.top + item.bottom) / 2);
                                  PumpFor(200);
                                  SendClickOn(FindWindowExA(dialog, nullptr, "Button", "&Confirm"));
                              }),
                 WhenDialogUp("Save As", [&](HWND dialog) {
                     PumpFor(500);
                     proposed = TextOf(GetFocus());
                     WriteFramePng(dialog, TestOutputFolder() + "save-pixel-image.png");
                     SendKey(VK_RETURN);   // saved under the name proposed
                 })});
    ClickMenuBar(Hwnd(w->Frame), 0);
    PumpUntil([&] { return ScriptDone == Script.size() && Exists(saved); }, 15000);
    ASSERT_EQ(ScriptDone, 3u);
    EXPECT_EQ(proposed, "b.png");
    PumpFor(500);
    const std::string png = ReadWhole(saved);
    ASSERT_GT(png.size(), 24u) << "the chosen picture was saved";
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const int width = (uint8_t(png[16]) << 24) | (uint8_t(png[17]) << 16) | (uint8_t(png[18]) << 8) | uint8_t(png[19]);
    EXPECT_EQ(width, 4) << "b.png is four pixels wide";
    SetModified(w->ActiveDataFile, 0);
    CloseEditingWindow(w);
    PumpFor(300);
}
