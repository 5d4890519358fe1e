// The status bar's parts and the tools of its tool-tip control.
#include "shell/win32/statustools.h"

#include <windows.h>
#include <commctrl.h>

#include "core/datafile.h"
#include "shell/statuspanes.h"
#include "shell/statustools.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/statusbar.h"

namespace {

// Builds a frame's status bar with five owner-drawn parts and a tool-tip control, and keeps both
// fitted to the bar's width. CreateStatusBar stores the two handles in the EditingWindow; the
// other functions work from those fields and treat null as not made. Edges are computed and set
// first, then the part rectangles are fetched and turned into tool areas, so a changed edge has to
// be followed by moving the tools. Creation registers the tools, and later layouts address them by
// the same ids.
constexpr int kStatusBarId = 4001;
constexpr int kStatusTextDrop = 2;   // pixels the panes draw below a part's top

}  // namespace

void CreateStatusBar(EditingWindow* window) {
    if (window->StatusBar) return;
    HWND frame = Hwnd(window->Frame);
    HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 240, 20, frame,
                               reinterpret_cast<HMENU>(kStatusBarId), ProgramInstance(), nullptr);
    if (!bar) return;
    window->StatusBar = HandleOf(bar);
    // The panes draw their texts in the status font 2 pixels below a part's
    // top: the bar is made as high as that needs.
    TEXTMETRICA font = {};
    {
        StatusDc sdc(bar);
        if (sdc.dc) GetTextMetricsA(sdc.dc, &font);
    }
    // The height stays 0 when no device context or metrics could be had, and the bar then keeps
    // its default height. A font 16 pixels high asks for a minimum of 18.
    if (font.tmHeight > 0) {
        SendMessageA(bar, SB_SETMINHEIGHT, WPARAM(font.tmHeight + kStatusTextDrop), 0);
        // The control applies a new minimum height when it handles WM_SIZE, so this must follow
        // SB_SETMINHEIGHT.
        SendMessageA(bar, WM_SIZE, 0, 0);
    }
    RECT r;
    GetWindowRect(bar, &r);
    // The parts of a new bar; the frame's layout sets those of its kind.
    int edges[5];
    StatusPartEdges(kEditorText, 0, int(r.right - r.left), MeasureStatusPanes(window), edges);
    SendMessageA(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    for (int part = 0; part < 5; part++) SendMessageA(bar, SB_SETTEXTA, WPARAM(part | SBT_OWNERDRAW), 0);

    HWND tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, ProgramInstance(), nullptr);
    if (!tips) return;
    window->ToolTips = HandleOf(tips);
    ScreenRect parts[5];
    for (int part = 0; part < 5; part++) GetStatusPartRect(window, part, &parts[part]);
    for (const StatusTool& tool : LayoutStatusTools(parts, StatusCharWidth(window))) {
        TOOLINFOA info = {};
        // The size of the structure's first version, which older and newer common controls both
        // accept; a larger size can make TTM_ADDTOOL fail.
        info.cbSize = TTTOOLINFOA_V1_SIZE;
        // The tip control watches the bar's mouse messages itself; without this flag they would
        // have to be relayed to it.
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = bar;
        info.uId = UINT_PTR(tool.id);
        info.rect = RECT{tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom};
        info.lpszText = const_cast<char*>(StatusToolTip(tool.id, 2));   // the kind's tips follow with the layout
        SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
}

// The tip control is owned by the frame, not the bar, so it needs its own DestroyWindow. Null
// fields make a second call do nothing and let CreateStatusBar build a new pair.
void DestroySubWindowChildren(EditingWindow* window) {
    if (window->ToolTips) DestroyWindow(Hwnd(window->ToolTips));
    window->ToolTips = nullptr;
    if (window->StatusBar) DestroyWindow(Hwnd(window->StatusBar));
    window->StatusBar = nullptr;
}

void DestroyStatusBar(EditingWindow* window) { DestroySubWindowChildren(window); }

void LayoutStatusBar(EditingWindow* window) {
    if (!window->StatusBar) return;
    HWND bar = Hwnd(window->StatusBar);
    RECT r;
    // The width is taken from the bar as it stands, so the bar must have its new size before this
    // runs.
    GetWindowRect(bar, &r);
    int edges[5];
    StatusPartEdges(EditorKindOf(window), window->DrawModes, int(r.right - r.left), MeasureStatusPanes(window), edges);
    SendMessageA(bar, SB_SETPARTS, 5, reinterpret_cast<LPARAM>(edges));
    if (!window->ToolTips) return;
    ScreenRect parts[5];
    for (int part = 0; part < 5; part++) GetStatusPartRect(window, part, &parts[part]);
    for (const StatusTool& tool : LayoutStatusTools(parts, StatusCharWidth(window))) {
        MoveStatusTool(window, tool.id, tool.rect);
        // These ids have texts that depend on the editor kind; the other tools keep the text given
        // at creation.
        if (tool.id < 2 || tool.id == 100 || tool.id == 101)
            SetStatusToolTip(window, tool.id, StatusToolTip(tool.id, EditorKindOf(window)));
    }
}
