// Status texts and panes on the real system: a frame with a view, a
// five-part status bar and its tool tips. The function pop-up is made from
// its template, shows the prompt at the bottom of the view, takes new texts,
// keeps longer when "Hide popup messages" is clicked and goes when the
// frame's countdown cancels it; the panes set their tips and tool
// rectangles and paint the layer colour; the grid and layer menus are
// filled; the layer items measure themselves; menu help reaches the
// menu-help window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/options.h"
#include "shell/quicklaunch.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statusbar.h"
#include "tests/win32/window_helpers.h"

namespace {

// What the stand-in help window was told last.
UINT HelpItem = 0xFFFF;
int HelpCalls = 0;
// Zero here means that no WM_COMMAND has arrived yet. The hover-help test depends on that to show
// that nothing is sent while ContextHelpWindow is null.
WPARAM HoverCommand = 0;
LPARAM HoverDialog = 0;

// Stands in for both help windows: the tests put its handle into MenuHelpWindow or
// ContextHelpWindow. It only records what arrives, so a test can compare the message parameters
// after the call. In message 4009 the lParam is the item to explain, and 0 asks for the help to be
// hidden.
LRESULT CALLBACK MenuHelpStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 4009) {
        HelpItem = UINT(lParam);
        HelpCalls++;
        return 0;
    }
    if (message == WM_COMMAND) {
        HoverCommand = wParam;
        HoverDialog = lParam;
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Ends a tracked pop-up menu as soon as the menu loop idles.
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer is made without a window, so the system picks its id and the one passed in here is
    // the only handle to it. Unless it is killed it fires again every 200 ms and could end the
    // next menu too early.
    KillTimer(nullptr, id);
    EndMenu();
}

// The windows are static and shared by the suite, while the editing-window record and its data
// file are made anew for each test. State that a test leaves on the shared windows, such as tip
// texts and tool rectangles, is therefore still there for the next one.
class StatusWindowTest : public ::testing::Test {
protected:
    // One frame for the suite: under Wine destroying a top-level window
    // costs seconds.
    static void SetUpTestSuite() {
        // The status bar and tool tip classes must be registered before the windows below are
        // created from them.
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        RegisterTestClass("QuorStatusTest", DefWindowProcA, HBRUSH(COLOR_WINDOW + 1));
        RegisterTestClass("QuorMenuHelpStandIn", MenuHelpStandIn);

        frame = CreateWindowA("QuorStatusTest", "status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 900, 500,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        view = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 900, 400, frame, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
        bar = CreateWindowA(STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 20, frame, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
        RECT b;
        // A status bar fits itself to its parent's width whatever size it was created with, so its
        // real width is read back before the parts are laid out.
        GetClientRect(bar, &b);
        // Each number is the right edge of a part. The second part repeats 200 and so has no
        // width, and -1 carries the last part to the end of the bar. With a client width of 884
        // the fourth part, index 3, runs from 290 to 784.
        int edges[5] = {200, 200, 290, int(b.right) - 100, -1};
        SendMessageA(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
        // The part index sits in the low byte and the drawing type above it. Owner-drawn parts are
        // left to the parent, and the frame's DefWindowProcA does not paint them, so what appears
        // there comes from the pane code the tests call.
        for (int part = 0; part < 5; part++) SendMessageA(bar, SB_SETTEXTA, part | SBT_OWNERDRAW, 0);
        tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, frame, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        for (int id : {200, 201, 202, 203, 300, 301, 302}) {
            TOOLINFOA tool = {};
            // The short structure size is accepted by the older common controls as well, which
            // reject a larger one. Tip and ToolRect have to use the same size.
            tool.cbSize = TTTOOLINFOA_V1_SIZE;
            tool.uFlags = TTF_SUBCLASS;
            tool.hwnd = bar;
            // Without TTF_IDISHWND the id is a plain number. Together with the bar's handle it is
            // the key by which Tip and ToolRect find the tool again.
            tool.uId = UINT_PTR(id);
            tool.lpszText = const_cast<char*>("...");
            SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        }
        helpWindow = CreateWindowA("QuorMenuHelpStandIn", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    }
    static void TearDownTestSuite() {
        // The tool tip window is owned by the frame and would be destroyed with it, so it goes
        // first, while its handle is still valid. The view and the bar are children and need no
        // call of their own.
        DestroyWindow(helpWindow);
        DestroyWindow(tips);
        DestroyWindow(frame);
    }
    void SetUp() override {
        ASSERT_NE(nullptr, frame);
        window = NewEditingWindowRecord(kEditorPcb, 0);
        window->Frame = HandleOf(frame);
        window->View = HandleOf(view);
        window->StatusBar = HandleOf(bar);
        window->ToolTips = HandleOf(tips);
        // Function pop-ups are switched on for every test, and menu help is left off until a test
        // adds its flag.
        window->OptionFlags = kOptionPopupFunctionMessages;
        file = CreateDataFile(window, "board.pcb", uint32_t(kEditorPcb) << 16);
        window->ActiveDataFile = file;
        SetWindowLongPtrA(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    void TearDown() override {
        // The pop-up goes while the record still exists, and the frame's pointer to the record is
        // cleared before the record is freed. The frame outlives the test, so a pointer left there
        // would dangle. The ring is reached through the record and must also be released before
        // it.
        if (window->FunctionPopup) DestroyWindow(Hwnd(window->FunctionPopup));
        SetWindowLongPtrA(frame, GWLP_USERDATA, 0);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // Handles what is already queued and returns without waiting, so it only shows the effect of
    // messages posted before the call.
    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    static std::string Tip(int id) {
        char text[256] = {};
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V1_SIZE;
        tool.hwnd = bar;
        tool.uId = UINT_PTR(id);
        tool.lpszText = text;
        SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    // The rectangle is in the bar's client coordinates, the same as SB_GETRECT gives, so the two
    // can be compared directly. The text pointer stays null because only the rectangle is wanted.
    static RECT ToolRect(int id) {
        TOOLINFOA tool = {};
        tool.cbSize = TTTOOLINFOA_V1_SIZE;
        tool.hwnd = bar;
        tool.uId = UINT_PTR(id);
        SendMessageA(tips, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool));
        return tool.rect;
    }
    std::string PopupText() {
        char text[256] = {};
        GetDlgItemTextA(Hwnd(window->FunctionPopup), TIP_TEXT, text, sizeof text);
        return text;
    }
    // Walks from the header record to the end of its chain and appends there, so grids keep the
    // order of the calls and equal ones are not merged here. The decimals and the unit are packed
    // into the subtype: 0.1 with 1 and 1 reads "0.1mm" in the menu, 0.05 with 2 and 0 reads 0.05".
    void AddGrid(double value, int decimals, int unit) {
        Cell* last = GetHeaderRecord(file, kHeaderKeyGridsnaps);
        while (last->link) last = last->link;
        ChainAppendValue(last, 4, ValueSubType(decimals, unit), WordOf(value), WordOf(0.0));
    }

    static HWND frame, view, bar, tips, helpWindow;
    EditingWindow* window = nullptr;
    Cell* file = nullptr;
};

HWND StatusWindowTest::frame = nullptr;
HWND StatusWindowTest::view = nullptr;
HWND StatusWindowTest::bar = nullptr;
HWND StatusWindowTest::tips = nullptr;
HWND StatusWindowTest::helpWindow = nullptr;

}  // namespace

TEST_F(StatusWindowTest, FunctionPopUpShowsThePromptAtTheBottomOfTheView) {
    struct Case { char a, b; const char* prompt; };
    const Case cases[] = {
        {'P', 'L', "Position the cursor and click to place a line."},
        {'B', 'C', "Select target reference point for block copy."},
        {'Z', 'W', "Select first corner of zoom rectangle or <escape> to cancel."},
    };
    // The two letters are packed into one number, the first in the high byte: 'P' (0x50) and 'L'
    // (0x4C) give 0x504C.
    ShowCommandFunctionMessage(window, 'C', uint32_t(cases[0].a) << 8 | uint8_t(cases[0].b));
    HWND popup = Hwnd(window->FunctionPopup);
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(frame, GetWindow(popup, GW_OWNER));
    EXPECT_EQ(kFunctionPopupTicks, window->FunctionPopupCountdown);

    RECT viewRect, popupRect;
    GetWindowRect(view, &viewRect);
    GetWindowRect(popup, &popupRect);
    EXPECT_EQ(viewRect.bottom, popupRect.bottom);
    int viewMiddle = (viewRect.left + viewRect.right) / 2;
    int popupMiddle = (popupRect.left + popupRect.right) / 2;
    // One pixel is allowed for integer halving. A pop-up 301 wide centred in a view from 0 to 900
    // may start at 299, and its middle then comes out as 449 against 450.
    EXPECT_LE(std::abs(viewMiddle - popupMiddle), 1);

    for (const Case& c : cases) {
        // A low value is set first, so the check below proves that each prompt starts the
        // countdown afresh.
        window->FunctionPopupCountdown = 3;
        ShowCommandFunctionMessage(window, 'C', uint32_t(c.a) << 8 | uint8_t(c.b));
        EXPECT_EQ(popup, Hwnd(window->FunctionPopup)) << "one pop-up serves every prompt";
        EXPECT_EQ(c.prompt, PopupText());
        EXPECT_EQ(kFunctionPopupTicks, window->FunctionPopupCountdown);
    }
    // A null message does not close the pop-up itself. It cuts the countdown to 1 and leaves the
    // last text standing, so the closing is left to the countdown.
    ShowFunctionMessage(window, nullptr);
    EXPECT_EQ(1, window->FunctionPopupCountdown);
    EXPECT_EQ(cases[2].prompt, PopupText());
}

TEST_F(StatusWindowTest, FunctionPopUpHidesOnCancelAndTheCheckBoxSilencesThisWindow) {
    // Closed without the tick: the next prompt makes a new pop-up.
    ShowFunctionMessage(window, "first");
    HWND popup = Hwnd(window->FunctionPopup);
    ASSERT_NE(nullptr, popup);
    // SendMessage returns only after the pop-up has handled the cancel, so the window and the
    // handle in the record can be checked at once.
    SendMessageA(popup, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(nullptr, window->FunctionPopup);
    EXPECT_NE(0u, window->OptionFlags & kOptionPopupFunctionMessages);

    ShowFunctionMessage(window, "second");
    popup = Hwnd(window->FunctionPopup);
    ASSERT_NE(nullptr, popup);
    SendDlgItemMessageA(popup, TIP_HIDE_POPUPS, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(popup, TIP_HIDE_POPUPS));
    // Ticking the box adds 96 ticks to a full countdown, which keeps the pop-up open longer after
    // the click.
    EXPECT_EQ(kFunctionPopupTicks + 96, window->FunctionPopupCountdown);

    // The tick takes effect when the pop-up closes: the same cancel as before now also clears the
    // option bit, and later prompts make no pop-up.
    SendMessageA(popup, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(nullptr, window->FunctionPopup);
    EXPECT_EQ(0u, window->OptionFlags & kOptionPopupFunctionMessages);
    ShowFunctionMessage(window, "third");
    EXPECT_EQ(nullptr, window->FunctionPopup);
}

TEST_F(StatusWindowTest, PanesSetTheirTipsAndToolRectangles) {
    AddGrid(0.5, 3, 1);
    AddGrid(0.5, 3, 1);
    // The display record's value selects the current layer, here "Top" with the colour 0x0000FF
    // that the pixel check looks for.
    GetHeaderRecord(file, kHeaderKeyDisplay)->value = GetLayerByName(file, kLayerCopper, 0x0000FF, 0, "Top")->value;
    file->subType |= kDocModified;
    window->OrthoMode = kOrtho45;
    UpdateIndicatorPane(window);
    EXPECT_EQ("The File has been Modified", Tip(200));
    EXPECT_EQ("Absolute XY Position", Tip(201));
    // \xB0 is the degree sign as a single Latin-1 byte, and the space after it ends the escape.
    EXPECT_EQ("45\xB0 Ortho-Snap", Tip(202));

    SetFunctionMessage(window, 0x504C, "Place: Line");
    EXPECT_EQ("Current Function", Tip(300));
    RECT part;
    SendMessageA(bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&part));
    int cw = StatusCharWidth(window);
    ASSERT_GT(cw, 0);
    RECT message = ToolRect(300), grid = ToolRect(301);
    EXPECT_EQ(part.left, message.left);
    // The message area takes 13 character widths from the left of the part, for example 91 pixels
    // at a width of 7, and the grid tool starts right where it ends.
    EXPECT_EQ(part.left + 13 * cw, message.right);
    EXPECT_EQ(message.right, grid.left);
    EXPECT_EQ(window->GridPaneRect.right, grid.right);
    EXPECT_EQ(part.top, window->GridPaneRect.top);

    // The layer box is painted in the layer's colour.
    GridLayerText pane;
    // The layout is worked out again from the same text, part rectangle and character width, which
    // tells the test where the layer box lies in the bar.
    BuildGridLayerText(window, &pane);
    GridLayerLayout layout;
    LayoutGridLayerPane(pane, ScreenRect{part.left, part.top, part.right, part.bottom}, cw, &layout);
    // Any pending paint of the bar is done first. Coming later, it could wipe the pane that the
    // next call draws directly.
    UpdateWindow(bar);
    UpdateGridLayerPane(window);
    HDC dc = GetDC(bar);
    COLORREF inBox = GetPixel(dc, (layout.layerBox.left + layout.layerBox.right) / 2,
                              (layout.layerBox.top + layout.layerBox.bottom) / 2);
    ReleaseDC(bar, dc);
    // Layer colours are written as 0xRRGGBB, while a COLORREF keeps red in the low byte. Pure blue
    // would show up as red if the two orders were mixed up.
    EXPECT_EQ(RGB(0, 0, 0xFF), inBox);

    // With no function set and only a step prompt left, the same tool changes its tip from
    // "Current Function" to "Message area".
    SetFunctionMessage(window, 0, nullptr);
    CopyText(window->StepPrompt, kPromptSize, "Pick the end");
    UpdateGridLayerPane(window);
    EXPECT_EQ("Message area", Tip(300));
}

TEST_F(StatusWindowTest, GridAndLayerMenusAreFilledAndTracked) {
    AddGrid(0.1, 1, 1);
    AddGrid(0.05, 2, 0);
    AddGrid(0.1, 1, 1);
    GetHeaderRecord(file, kHeaderKeyGridsnaps)->value = 2;
    Cell* top = GetLayerByName(file, kLayerCopper, 0xFF0000, 0, "Top");
    GetLayerByName(file, kLayerCopper, 0x00FF00, 0, "Bottom");
    GetHeaderRecord(file, kHeaderKeyDisplay)->value = top->value;
    CopyText(window->CommandPrompt, kPromptSize, "Edit");
    // The record is new, so its pane rectangles must be laid out by this call before the click
    // points below are taken from them.
    UpdateGridLayerPane(window);

    HMENU gridTool = CreatePopupMenu();
    HMENU layerTool = CreatePopupMenu();
    AppendMenuA(gridTool, MF_STRING, 1, "stale");
    POINT inGrid = {window->GridPaneRect.left + 1, window->GridPaneRect.top + 2};
    POINT inLayer = {window->LayerPaneRect.left + 1, window->LayerPaneRect.top + 2};
    POINT outside = {window->GridPaneRect.left - 10, 2};
    // A point outside both panes is answered with 0 and opens no menu, which is why no timer is
    // needed yet.
    EXPECT_EQ(0, ShowStatusPaneMenu(window, outside, gridTool, layerTool));

    // Tracking a menu blocks until the menu closes, so the timer must be set beforehand. Its
    // callback kills it, so the second menu needs a new one.
    SetTimer(nullptr, 0, 200, EndMenuTimer);
    EXPECT_EQ(1, ShowStatusPaneMenu(window, inGrid, gridTool, layerTool));
    ASSERT_EQ(4, GetMenuItemCount(gridTool));
    struct Row { UINT id; const char* text; bool checked; };
    // The checked row matches the 2 stored in the grid record: 30720 + 2 is 30722.
    const Row rows[] = {{30721, "0.05\"", false}, {30722, "0.1mm", true}, {21319, "Edit Table", false}};
    for (const Row& r : rows) {
        char text[64] = {};
        GetMenuStringA(gridTool, r.id, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(r.text, text);
        EXPECT_EQ(r.checked, (GetMenuState(gridTool, r.id, MF_BYCOMMAND) & MF_CHECKED) != 0) << r.id;
    }

    SetTimer(nullptr, 0, 200, EndMenuTimer);
    EXPECT_EQ(1, ShowStatusPaneMenu(window, inLayer, gridTool, layerTool));
    ASSERT_EQ(4, GetMenuItemCount(layerTool));
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoA(layerTool, 30976, FALSE, &info));
    EXPECT_NE(0u, info.fType & MFT_OWNERDRAW);
    // The item carries the layer's own cell as its data, so the cell must stay alive as long as
    // the menu is in use.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(top), info.dwItemData);
    EXPECT_NE(0u, info.fState & MFS_CHECKED);

    // The request is built by hand and starts from zero sizes, so a height and width can only come
    // from the call.
    MEASUREITEMSTRUCT measure = {};
    measure.CtlType = ODT_MENU;
    measure.itemID = 30976;
    measure.itemData = reinterpret_cast<ULONG_PTR>(top);
    EXPECT_TRUE(MeasureLayerMenuItem(&measure));
    EXPECT_GT(measure.itemHeight, 4u);
    EXPECT_GT(measure.itemWidth, 2 * measure.itemHeight);
    // 30720 lies below the layer items, which start at 30976, and an id that is not a layer's must
    // be refused.
    measure.itemID = 30720;
    EXPECT_FALSE(MeasureLayerMenuItem(&measure));

    DestroyMenu(gridTool);
    DestroyMenu(layerTool);
}

TEST_F(StatusWindowTest, MenuHelpGoesToTheHelpWindowOrTheStatusBar) {
    HMENU menuBar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 0x464F, "&Open File");
    AppendMenuA(menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    // The record's menu bar lets the code tell a heading of the bar from an item inside a menu, as
    // the first case below needs.
    window->Menu = reinterpret_cast<MenuHandle>(menuBar);
    MenuHelpWindow = HandleOf(helpWindow);

    // The 0 comes from the system menu flag and not from menu help being off: an ordinary item
    // with the option off is answered with 1 further down.
    EXPECT_EQ(0, ShowMenuItemHelp(window, MAKEWPARAM(0, MF_SYSMENU), reinterpret_cast<LPARAM>(file)));
    EXPECT_EQ(0, HelpCalls);

    window->OptionFlags |= kOptionPopupMenuHelp;
    struct Case { WPARAM wParam; HMENU menu; UINT item; };
    // The low word of wParam is the item's id, or its position for a pop-up menu, and the high
    // word holds the flags. Only an item with a nonzero id under the mouse is explained. The other
    // cases send 0.
    const Case cases[] = {
        {MAKEWPARAM(0, MF_POPUP | MF_MOUSESELECT), menuBar, 0},   // a menu of the bar: hide
        {MAKEWPARAM(0x464F, 0), file, 0},                         // chosen by key: hide
        {MAKEWPARAM(0, MF_MOUSESELECT), file, 0},                 // id 0: hide
        {MAKEWPARAM(0x464F, MF_MOUSESELECT), file, 0x464F},      // explain the item
    };
    for (const Case& c : cases) {
        // The value is set to one that no case expects, so a 0 afterwards proves that a hide
        // message really came and is not left over from the case before.
        HelpItem = 0xFFFF;
        EXPECT_EQ(1, ShowMenuItemHelp(window, c.wParam, reinterpret_cast<LPARAM>(c.menu)));
        EXPECT_EQ(c.item, HelpItem);
    }
    EXPECT_EQ(4, HelpCalls);

    // With the option off the status bar explains, the help window hears nothing.
    window->OptionFlags &= ~kOptionPopupMenuHelp;
    EXPECT_EQ(1, ShowMenuItemHelp(window, MAKEWPARAM(0x464F, MF_MOUSESELECT), reinterpret_cast<LPARAM>(file)));
    EXPECT_EQ(1, ShowMenuItemHelp(window, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menuBar)));
    EXPECT_EQ(4, HelpCalls);

    // The help window handle is global and would carry over into later tests. The menu bar was
    // never attached to the frame, so it has to be destroyed here, which takes its File menu with
    // it.
    MenuHelpWindow = nullptr;
    window->Menu = nullptr;
    DestroyMenu(menuBar);
}

TEST_F(StatusWindowTest, DialogsRegisterWithTheHoverHelpWindow) {
    // The call reports 1 even when there is no window to tell, so the return value alone does not
    // show that anything was sent.
    EXPECT_EQ(1, RegisterHoverHelp(view, 1));   // no hover-help window: nothing sent
    EXPECT_EQ(0u, HoverCommand);
    ContextHelpWindow = HandleOf(helpWindow);
    // The second argument picks the command: 1 sends 39321 and 0 sends 39316. The dialog's handle
    // travels in lParam.
    EXPECT_EQ(1, RegisterHoverHelp(view, 1));
    EXPECT_EQ(39321u, HoverCommand);
    EXPECT_EQ(reinterpret_cast<LPARAM>(view), HoverDialog);
    EXPECT_EQ(1, RegisterHoverHelp(view, 0));
    EXPECT_EQ(39316u, HoverCommand);
    ContextHelpWindow = nullptr;
}
