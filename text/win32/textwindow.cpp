// The text view on Windows: painting the portable painter's pixels, the
// caret, scroll bars, keys, mouse and the menu commands the frame passes on.
#include "text/win32/textwindow.h"

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/programstate.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "text/spellingmenu.h"
#include "text/textcommands.h"
#include "text/textedit.h"
#include "text/textkeys.h"
#include "text/textpaint.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"
#include "text/textviewhooks.h"
#include "text/win32/textsearchdialog.h"

namespace {

constexpr int kCaretHeight = 3;
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 4;
constexpr int kScrollMargin = 10;

HWND ViewOf(EditingWindow* w) { return reinterpret_cast<HWND>(w->View); }

EditingWindow* RecordOfView(HWND view) {
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node)) {
        EditingWindow* w = WindowOfNode(node);
        if (ViewOf(w) == view) return w;
    }
    return nullptr;
}

bool HasFocus(EditingWindow* w) { return w->View && GetFocus() == ViewOf(w); }

void MakeCaret(EditingWindow* w) {
    if (!HasFocus(w)) return;
    DestroyCaret();
    CreateCaret(ViewOf(w), nullptr, std::max(1, CharWidth(w)), kCaretHeight);
    int x = CaretColumn(w) * CharWidth(w) - ScrollPixelsX(w);
    int y = (CaretLineIndex(w) - TopLineIndex(w) + 1) * LineHeight(w) - 1;
    SetCaretPos(x, y);
    ShowCaret(ViewOf(w));
}

void EnsureMeasured(EditingWindow* w) {
    if (CharWidth(w) <= 0 || LineHeight(w) <= 0) MeasureTextFont(w, ScreenFont);
}

void Paint(HWND view, EditingWindow* w) {
    PAINTSTRUCT ps;
    HideCaret(view);
    HDC dc = BeginPaint(view, &ps);
    RECT client;
    GetClientRect(view, &client);
    if (client.right > 0 && client.bottom > 0) {
        std::vector<uint32_t> pixels(size_t(client.right) * size_t(client.bottom));
        TextCanvas canvas{pixels.data(), client.right, client.bottom, client.right};
        if (w) {
            EnsureMeasured(w);
            PaintTextWindow(w, canvas);
        } else {
            std::fill(pixels.begin(), pixels.end(), kTextBackground);
        }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;   // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(client.right), DWORD(client.bottom), 0, 0, 0, UINT(client.bottom),
                          pixels.data(), &info, DIB_RGB_COLORS);
    }
    EndPaint(view, &ps);
    ShowCaret(view);
}

// The document counted once: line limit, widest line, the caret's cell.
void RefreshTextCaret(EditingWindow* w) {
    ForgetTextLineCells(w);
    if (!w->ActiveDataFile) return;
    EnsureMeasured(w);
    Cell* c = w->ActiveDataFile;
    int count = 0, widest = 0;
    while (NextItem(c)) {
        if (count == CaretLineIndex(w)) CaretLineCell(w) = c;
        count++;
        widest = std::max(widest, MemberDisplayWidth(c));
    }
    WidestLineWidth(w) = widest + 1;
    TextLineCount(w) = count + 1;
    UpdateTextScrollRanges(w);
    MakeCaret(w);
    UpdateTextStatus(w);
}

void Scroll(EditingWindow* w, int bar, int code) {
    HWND view = ViewOf(w);
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(view, bar, &info);
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -int(info.nPage); break;
    case SB_PAGEDOWN: step = int(info.nPage); break;
    case SB_THUMBTRACK: step = int(int16_t(info.nTrackPos)) - int(int16_t(info.nPos)); break;
    default: break;
    }
    int32_t& position = bar == SB_VERT ? TopLineIndex(w) : ScrollPixelsX(w);
    int limit = std::max(0, info.nMax - int(info.nPage) + 1);
    int next = std::clamp(position + step, 0, limit);
    if (next == position) return;
    position = next;
    SetScrollPos(view, bar, next, TRUE);
    if (bar == SB_VERT) TopLineCell(w) = nullptr;
    InvalidateRect(view, nullptr, FALSE);
    MakeCaret(w);
}

void ScrollBy(EditingWindow* w, int lines) {
    int limit = std::max(0, TextLineCount(w) + 1);
    int next = std::clamp(TopLineIndex(w) + lines, 0, limit);
    if (next == TopLineIndex(w)) return;
    TopLineIndex(w) = next;
    TopLineCell(w) = nullptr;
    UpdateTextScrollRanges(w);
    InvalidateRect(ViewOf(w), nullptr, FALSE);
    MakeCaret(w);
}

void MouseToCaret(EditingWindow* w, LPARAM lParam) {
    int x = int(int16_t(LOWORD(lParam))), y = int(int16_t(HIWORD(lParam)));
    EnsureMeasured(w);
    CaretColumn(w) = std::max(0, (x + ScrollPixelsX(w)) / CharWidth(w));
    CaretLineIndex(w) = std::max(0, y / LineHeight(w) + TopLineIndex(w));
}

void ButtonDown(EditingWindow* w, LPARAM lParam) {
    if (!w->ActiveDataFile) return;
    PushCaretUndo(w, 0);
    PushBlockUndo(w, 1);
    if (CaretLineCell(w)) TrimCaretLine(w);
    SetCapture(ViewOf(w));
    MouseToCaret(w, lParam);
    CaretLineCell(w) = nullptr;
    CaretLine(w);   // a click below the last line makes the lines up to it
    if (BlockFlags(w)) ClearTextBlock(w);
    BlockStartLine(w) = BlockEndLine(w) = CaretLineIndex(w);
    BlockStartColumn(w) = BlockEndColumn(w) = CaretColumn(w);
    BlockFlags(w) = kBlockStream | kBlockMarked | kBlockDragging;
    MakeCaret(w);
    UpdateTextStatus(w);
}

void Drag(EditingWindow* w, LPARAM lParam) {
    if (!(BlockFlags(w) & kBlockDragging) || GetCapture() != ViewOf(w)) return;
    MouseToCaret(w, lParam);
    CaretColumn(w) = std::min(CaretColumn(w), std::max(0, WidestLineWidth(w) - 1));
    CaretLineIndex(w) = std::min(CaretLineIndex(w), TextLineCount(w));
    BlockEndLine(w) = CaretLineIndex(w);
    BlockEndColumn(w) = CaretColumn(w);
    CaretLineCell(w) = nullptr;
    InvalidateRect(ViewOf(w), nullptr, FALSE);
    PlaceTextCaret(w);
}

// The spelling pop-up of a right click: the word under the pointer is
// marked and offered with its suggestions, adding and deleting it.
void SpellingPopup(EditingWindow* w, LPARAM lParam) {
    if (!w->ActiveDataFile) return;
    PushCaretUndo(w, 0);
    PushBlockUndo(w, 1);
    if (CaretLineCell(w)) TrimCaretLine(w);
    if (BlockFlags(w)) {
        ClearTextBlock(w);
        DragTickCounter += 8;
    }
    MouseToCaret(w, lParam);
    CaretLineCell(w) = nullptr;
    MakeCaret(w);
    std::vector<std::string> items = SpellingMenuItems(MarkWordAtCaret(w));
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (size_t i = 0; i < items.size(); i++)
        AppendMenuA(menu, MF_STRING, UINT_PTR(CMD_TEXT_SPELL_SUGGESTION + int(i)), items[i].c_str());
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, CMD_TEXT_SPELL_ADD_WORD, "<&Add word>");
    AppendMenuA(menu, MF_STRING, CMD_TEXT_SPELL_DELETE_WORD, "<&Delete word>");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, CMD_TEXT_SPELL_ESCAPE, "<&Escape>");
    POINT at = {};
    GetCursorPos(&at);
    int chosen = int(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y - LineHeight(w) / 2, 0,
                                    reinterpret_cast<HWND>(w->Frame), nullptr));
    DestroyMenu(menu);
    int suggestion = chosen - CMD_TEXT_SPELL_SUGGESTION;
    if (suggestion >= 0 && size_t(suggestion) < items.size()) InsertSuggestion(w, items[size_t(suggestion)].c_str());
    else if (chosen) SpellingPopupCommand(w, chosen);
}

void ButtonUp(EditingWindow* w) {
    ReleaseCapture();
    if ((BlockFlags(w) & kBlockDragging)) {
        bool empty = BlockStartLine(w) == BlockEndLine(w) && BlockStartColumn(w) == BlockEndColumn(w);
        BlockFlags(w) = empty ? 0 : kBlockStream | kBlockMarked;
    }
}

}  // namespace

void UpdateTextScrollRanges(EditingWindow* w) {
    if (!w || !w->View) return;
    HWND view = ViewOf(w);
    EnsureMeasured(w);
    RECT client;
    GetClientRect(view, &client);
    // Both bars stay on the view, greyed when the text fits, so the window
    // keeps its shape as a document grows and shrinks.
    SCROLLINFO h = {};
    h.cbSize = sizeof h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    h.nMax = WidestLineWidth(w) * CharWidth(w) + kScrollMargin;
    h.nPage = UINT(client.right);
    h.nPos = ScrollPixelsX(w);
    SetScrollInfo(view, SB_HORZ, &h, TRUE);
    SCROLLINFO v = {};
    v.cbSize = sizeof v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    v.nMax = TextLineCount(w) + 1;
    v.nPage = UINT(client.bottom / std::max(1, LineHeight(w)));
    v.nPos = TopLineIndex(w);
    SetScrollInfo(view, SB_VERT, &v, TRUE);
    int accepted = GetScrollPos(view, SB_VERT);
    if (accepted != TopLineIndex(w)) {
        TopLineIndex(w) = accepted;
        TopLineCell(w) = nullptr;
        InvalidateRect(view, nullptr, FALSE);
    }
}

void PlaceTextCaret(EditingWindow* w) {
    if (!w || !w->View || (!w->StatusBar && !w->FileTabBar)) return;
    EnsureMeasured(w);
    int width = TextClientWidth(w) - CharWidth(w);
    int rows = TextClientHeight(w) / LineHeight(w) - 1;
    int x = CaretColumn(w) * CharWidth(w) - ScrollPixelsX(w);
    int row = CaretLineIndex(w) - TopLineIndex(w);
    int dx = x < 0 ? -x : (x > width && width > 0 ? width - x : 0);
    int dy = row < 0 ? -row : (rows >= 0 && row > rows ? rows - row : 0);
    if (dx) ScrollPixelsX(w) = std::max(0, ScrollPixelsX(w) - dx);
    if (dy) {
        TopLineIndex(w) = std::max(0, TopLineIndex(w) - dy);
        TopLineCell(w) = nullptr;
    }
    if (dx || dy) {
        UpdateTextScrollRanges(w);
        InvalidateRect(ViewOf(w), nullptr, FALSE);
    }
    MakeCaret(w);
    UpdateTextStatus(w);
}

void InvalidateTextRows(EditingWindow* w, int top, int bottom) {
    if (!w || !w->View) return;
    RECT r;
    GetClientRect(ViewOf(w), &r);
    r.top = std::max(0, top);
    if (bottom >= 0) r.bottom = std::min(LONG(bottom), r.bottom);
    if (r.bottom > r.top) InvalidateRect(ViewOf(w), &r, FALSE);
}

void PostTextCommand(EditingWindow* w, int command, int toFrame) {
    WindowHandle target = toFrame ? w->Frame : w->View;
    if (target) PostMessageA(reinterpret_cast<HWND>(target), WM_COMMAND, WPARAM(command), 0);
}

int RunShellCommand(EditingWindow* w, const std::string& program, const std::string& parameters,
                    const std::string& folder) {
    HINSTANCE started = ShellExecuteA(reinterpret_cast<HWND>(w->Frame), "open", program.c_str(), parameters.c_str(),
                                      folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

LRESULT CALLBACK TextWindowProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    EditingWindow* w = RecordOfView(view);
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_ERASEBKGND:   // the paint covers the whole view
        return 1;
    case WM_PAINT:
        Paint(view, w);
        return 0;
    default:
        break;
    }
    if (!w) return DefWindowProcA(view, message, wParam, lParam);
    switch (message) {
    case WM_SIZE:
        TextClientWidth(w) = LOWORD(lParam);
        TextClientHeight(w) = HIWORD(lParam);
        UpdateTextScrollRanges(w);
        return 0;
    case WM_SETFOCUS:
        RefreshTextCaret(w);
        return 0;
    case WM_KILLFOCUS:
        ForgetTextLineCells(w);
        DestroyCaret();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        if (GetFocus() != view) SetFocus(view);
        int code = TextKeyCodeOf(uint32_t(lParam) & 0xFFFF0000u);
        int repeats = std::max(1, int(LOWORD(lParam)));
        if (code && w->ActiveDataFile)
            for (int i = 0; i < repeats; i++) TextKeyCommand(w, code);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0;
    case WM_COMMAND:
        if (!RunTextSearchCommand(w, LOWORD(wParam))) TextMenuCommand(w, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        SetFocus(view);
        Scroll(w, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        ScrollBy(w, -(int(int16_t(HIWORD(wParam))) * kWheelLines) / kWheelNotch);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(view);
        ButtonDown(w, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) Drag(w, lParam);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(w);
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(view);
        if (wParam & MK_LBUTTON) {
            DragTickCounter = 0;
            NextDataFile(w, 0);
        } else {
            SpellingPopup(w, lParam);
        }
        return 0;
    default:
        return DefWindowProcA(view, message, wParam, lParam);
    }
}
