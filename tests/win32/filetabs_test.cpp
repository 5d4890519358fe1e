// File tabs on the real tab control: three files opened into one window give
// three tabs, a click on a tab shows its document, a tab dragged by mouse
// messages lands in its new place with the documents reordered while the
// "FileTabButton" label follows it, a right click opens the "TabPop" menu
// on its tab's document with the items named by the document's state, and
// the tab's tool tip carries the file information only while the option is
// on.
// The frame here is a stand-in that hands its notifications to the tab code
// as the editing window's frame does.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "format/savefile.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/win32/filetabs.h"
#include "shell/initialise.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

EditingWindow* Shown = nullptr;   // the record the stand-in frame serves

LRESULT CALLBACK StandInFrame(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && Shown) {
        LRESULT result = 0;
        if (HandleFileTabNotify(Shown, reinterpret_cast<NMHDR*>(lParam), &result)) return result;
    }
    return DefWindowProcA(frame, message, wParam, lParam);
}

std::vector<std::string> RingNames(EditingWindow* window) {
    std::vector<std::string> names;
    for (int i = 0; Cell* node = DataFileNodeOfTab(window, i); i++)
        names.push_back(FileTabText(DocumentPath(node->link).c_str()));
    return names;
}

// The drag label: a dialog of this thread holding the static 39321.
HWND FindDragLabel() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (GetDlgItem(window, 39321) && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the tab pop-up showed while it was open, read by a timer inside the
// menu's own loop, which then closes the menu.
std::vector<std::string> shownTexts;
void CALLBACK ReadTabMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    shownTexts.clear();
    for (UINT id : {21574u, 21588u, 21580u, 21595u, 21587u}) {
        char text[64] = {};
        GetMenuStringA(PopupMenus[kPopupFileTab], id, text, sizeof text, MF_BYCOMMAND);
        shownTexts.push_back(text);
    }
    EndMenu();
}

LPARAM CentreOf(HWND bar, int tab, int dx = 0) {
    RECT r;
    SendMessageA(bar, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
    return MAKELPARAM((r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2);
}

class FileTabsWindow : public ::testing::Test {
protected:
    // One frame for the suite: under Wine destroying a top-level window
    // costs seconds.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        RegisterTestClass("QuorTabsTest", StandInFrame);
        frame = CreateWindowA("QuorTabsTest", "tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 800, 400, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
        bar = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_TOOLTIPS | TCS_BUTTONS,
                              0, 0, 800, 28, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
        view = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 30, 800, 300, frame, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "qv-filetabs\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        if (!PopupMenus[kPopupFileTab]) LoadStartupResources();
    }
    void SetUp() override {
        window = NewEditingWindowRecord(1, 0);
        ASSERT_NE(window, nullptr);
        window->Frame = HandleOf(frame);
        window->FileTabBar = HandleOf(bar);
        window->View = HandleOf(view);
        window->SubWindowMark = kSubWindowMark;   // keeps the recall list and the title alone
        SendMessageA(bar, TCM_DELETEALLITEMS, 0, 0);
        HookFileTabBar(window);
        Shown = window;
    }
    void TearDown() override {
        Shown = nullptr;
        RemoveWindowSubclass(bar, nullptr, 1);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // Opens the three files through the window's queue.
    void OpenThree() {
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
            std::string path = folder + name;
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fputs(name, file);
            std::fputs("\r\nsecond line\r\n", file);
            std::fclose(file);
        }
        ASSERT_EQ(QueueFilesByPattern(window, (folder + "*.txt").c_str(), 0, -1), 1);
        while (OpenNextQueuedFile(window)) PumpFor(30);
        PumpFor(30);
    }

    static HWND frame, bar, view;
    static std::string folder;
    EditingWindow* window = nullptr;
};
HWND FileTabsWindow::frame, FileTabsWindow::bar, FileTabsWindow::view;
std::string FileTabsWindow::folder;

TEST_F(FileTabsWindow, ThreeFilesSwitchAndDrag) {
    OpenThree();
    using Texts = std::vector<std::string>;
    EXPECT_EQ(TabTexts(bar), (Texts{"alpha.txt", "beta.txt", "gamma.txt"}));
    EXPECT_EQ(SendMessageA(bar, TCM_GETCURSEL, 0, 0), 2);
    ASSERT_NE(window->ActiveDataFile, nullptr);
    EXPECT_EQ(window->ActiveDataFile, DataFileNodeOfTab(window, 2)->link);

    // A click on the first tab: the control selects it and the frame shows it.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(bar, 0));
    SendMessageA(bar, WM_LBUTTONUP, 0, CentreOf(bar, 0));
    PumpFor(30);
    EXPECT_EQ(SendMessageA(bar, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(window->ActiveDataFile, DataFileNodeOfTab(window, 0)->link);
    EXPECT_EQ(TabTexts(bar), (Texts{"alpha.txt", "beta.txt", "gamma.txt"}));   // a click moves nothing

    // Switching by the ring and back keeps the tab selection in step.
    EXPECT_EQ(NextDataFile(window, 0), 1);
    PumpFor(30);
    EXPECT_EQ(SendMessageA(bar, TCM_GETCURSEL, 0, 0), 1);

    // Drag the first tab onto the right half of the last one; from the third
    // move on the label follows it, disabled, with the tab's text.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(bar, 0));
    for (int step = 1; step <= 2; step++)
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, CentreOf(bar, 0, step * 40));
    EXPECT_EQ(FindDragLabel(), nullptr);
    RECT tab0;
    SendMessageA(bar, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab0));
    for (int step = 3; step <= 4; step++)
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, CentreOf(bar, 0, step * 40));
    HWND label = FindDragLabel();
    ASSERT_NE(label, nullptr);
    char text[64] = {};
    GetDlgItemTextA(label, 39321, text, sizeof text);
    EXPECT_STREQ(text, "alpha.txt");
    EXPECT_FALSE(IsWindowEnabled(label));
    EXPECT_NE(GetForegroundWindow(), label);
    RECT placed;
    GetWindowRect(label, &placed);
    POINT origin = {tab0.left, tab0.top};
    ClientToScreen(bar, &origin);
    EXPECT_EQ(placed.left, origin.x + 160);   // it keeps its place under the mouse
    EXPECT_EQ(placed.top, origin.y);
    SendMessageA(bar, WM_LBUTTONUP, 0, CentreOf(bar, 2, 10));
    EXPECT_EQ(FindDragLabel(), nullptr);
    PumpFor(30);
    EXPECT_EQ(TabTexts(bar), (Texts{"beta.txt", "gamma.txt", "alpha.txt"}));
    EXPECT_EQ(RingNames(window), (Texts{"beta.txt", "gamma.txt", "alpha.txt"}));
    EXPECT_EQ(TabDragState.state, 0);

    // A drag cancelled by the right button moves nothing.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(bar, 0));
    for (int step = 1; step <= 4; step++)
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, CentreOf(bar, 0, step * 40));
    SendMessageA(bar, WM_RBUTTONDOWN, MK_RBUTTON, CentreOf(bar, 1));
    SendMessageA(bar, WM_LBUTTONUP, 0, CentreOf(bar, 2, 10));
    PumpFor(30);
    EXPECT_EQ(TabTexts(bar), (Texts{"beta.txt", "gamma.txt", "alpha.txt"}));
}

TEST_F(FileTabsWindow, ARightClickOpensTheTabMenuOnThatTabsDocument) {
    OpenThree();
    ASSERT_NE(PopupMenus[kPopupFileTab], nullptr);
    Cell* first = DataFileNodeOfTab(window, 0)->link;
    first->subType |= kDocReadOnly;
    auto rightClick = [&](int tab) {
        RECT r;
        SendMessageA(bar, TCM_GETITEMRECT, tab, reinterpret_cast<LPARAM>(&r));
        POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(bar, &at);
        SetCursorPos(at.x, at.y);
        shownTexts.clear();
        SetTimer(nullptr, 0, 300, ReadTabMenu);
        NMHDR header = {bar, UINT_PTR(GetDlgCtrlID(bar)), UINT(NM_RCLICK)};
        SendMessageA(frame, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
        PumpFor(30);
    };
    rightClick(0);
    EXPECT_EQ(window->ActiveDataFile, first);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Un-protect this &file", "Un-protect this projec&t",
                                                    "&Lock this file", "Loc&k this project", "&Save this file"}));
    rightClick(1);
    EXPECT_EQ(window->ActiveDataFile, DataFileNodeOfTab(window, 1)->link);
    EXPECT_EQ(shownTexts, (std::vector<std::string>{"Protect this &file", "Protect this projec&t", "&Lock this file",
                                                    "Loc&k this project", "&Save this file"}));
    first->subType &= ~kDocReadOnly;
}

TEST_F(FileTabsWindow, TipsFollowTheOption) {
    OpenThree();
    HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TCM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tips, nullptr);
    auto ask = [&](int tab) {
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = tips;
        info.hdr.idFrom = UINT_PTR(tab);
        info.hdr.code = TTN_GETDISPINFOA;
        SendMessageA(frame, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        return std::string(info.lpszText ? info.lpszText : info.szText);
    };
    window->OptionFlags &= ~0x4000u;
    EXPECT_EQ(ask(1), "");
    window->OptionFlags |= 0x4000u;
    std::string tip = ask(1);
    EXPECT_EQ(tip.find("Path:  "), 0u) << tip;
    EXPECT_NE(tip.find("\nFile:  beta.txt\n"), std::string::npos) << tip;
    EXPECT_NE(tip.find("Lines:  2"), std::string::npos) << tip;
    EXPECT_EQ(ask(7), "");
}

}  // namespace
