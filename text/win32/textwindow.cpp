// The text view on Windows: painting the portable painter's pixels, the
// caret, scroll bars, keys, mouse and the menu commands the frame passes on.
#include "text/win32/textwindow.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "resources/generaldialogs.rh"
#include "text/spellingmenu.h"
#include "text/textcommands.h"
#include "text/textcrossprobe.h"
#include "text/textedit.h"
#include "text/textkeys.h"
#include "text/textpaint.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"
#include "text/textviewhooks.h"
#include "text/win32/textprinting.h"
#include "text/win32/textsearchdialog.h"
#include "text/win32/textwindowhooks.h"

namespace {

constexpr int kCaretHeight = 3;
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverTimerMs = 55;          // one tick of the hover countdown
constexpr int kHoverStartTicks = 2;         // ticks from the last mouse move to the probe
constexpr int kMenuStripPixels = 6;         // the pointer this near the top shows a hidden menu bar
constexpr uint32_t kClearedBlockTicks = 8;  // DragTickCounter grows by this when a click drops a block

HWND ViewOf(EditingWindow* w) { return reinterpret_cast<HWND>(w->View); }

EditingWindow* RecordOfView(HWND view) {
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node)) {
        EditingWindow* w = WindowOfNode(node);
        if (ViewOf(w) == view) return w;
    }
    // A dialog's text preview is in no list: its frame's data is its record.
    auto* w = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(GetParent(view), GWLP_USERDATA));
    return w && w->SubWindowMark && ViewOf(w) == view ? w : nullptr;
}

bool HasFocus(EditingWindow* w) { return w->View && GetFocus() == ViewOf(w); }

void MakeCaret(EditingWindow* w) {
    if (!HasFocus(w)) return;
    DestroyCaret();
    CreateCaret(ViewOf(w), nullptr, std::max(1, w->Text.CharWidth), kCaretHeight);
    int x = w->Text.CaretColumn * w->Text.CharWidth - w->Text.ScrollPixelsX;
    int y = (w->Text.CaretLineIndex - w->Text.TopLineIndex + 1) * w->Text.LineHeight - 1;
    SetCaretPos(x, y);
    ShowCaret(ViewOf(w));
}

void EnsureMeasured(EditingWindow* w) {
    if (w->Text.CharWidth <= 0 || w->Text.LineHeight <= 0) MeasureTextFont(w, TextFontOf(w));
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
    RecountTextDocument(w);
    UpdateTextScrollRanges(w);
    MakeCaret(w);
    UpdateTextStatus(w);
}

// A scroll bar's request as a step: a line, a page or the thumb's travel.
void Scroll(EditingWindow* w, int bar, int code) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(ViewOf(w), bar, &info);
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -int(info.nPage); break;
    case SB_PAGEDOWN: step = int(info.nPage); break;
    case SB_THUMBTRACK: step = int(int16_t(info.nTrackPos)) - int(int16_t(info.nPos)); break;
    default: break;
    }
    ScrollTextView(w, bar == SB_VERT, step);
}

void MouseToCaret(EditingWindow* w, LPARAM lParam) {
    int x = int(int16_t(LOWORD(lParam))), y = int(int16_t(HIWORD(lParam)));
    EnsureMeasured(w);
    w->Text.CaretColumn = std::max(0, (x + w->Text.ScrollPixelsX) / w->Text.CharWidth);
    w->Text.CaretLineIndex = std::max(0, y / w->Text.LineHeight + w->Text.TopLineIndex);
}

void ButtonDown(EditingWindow* w, LPARAM lParam) {
    if (!w->ActiveDataFile) return;
    PushCaretUndo(w, kUndoNewStep);
    PushBlockUndo(w, kUndoJoinStep);
    if (w->Text.CaretLineCell) TrimCaretLine(w);
    SetCapture(ViewOf(w));
    MouseToCaret(w, lParam);
    w->Text.CaretLineCell = nullptr;
    CaretLine(w);   // a click below the last line makes the lines up to it
    DragTickCounter = 1;
    if (w->Text.BlockFlags) {
        ClearTextBlock(w);
        DragTickCounter += kClearedBlockTicks;
    }
    w->Text.BlockStartLine = w->Text.BlockEndLine = w->Text.CaretLineIndex;
    w->Text.BlockStartColumn = w->Text.BlockEndColumn = w->Text.CaretColumn;
    w->Text.BlockFlags = kBlockStream | kBlockMarked | kBlockDragging;
    MakeCaret(w);
    UpdateTextStatus(w);
}

void Drag(EditingWindow* w, LPARAM lParam) {
    if (!(w->Text.BlockFlags & kBlockDragging) || GetCapture() != ViewOf(w)) return;
    MouseToCaret(w, lParam);
    w->Text.CaretColumn = std::min(w->Text.CaretColumn, std::max(0, w->Text.WidestLineWidth - 1));
    w->Text.CaretLineIndex = std::min(w->Text.CaretLineIndex, w->Text.TextLineCount);
    w->Text.BlockEndLine = w->Text.CaretLineIndex;
    w->Text.BlockEndColumn = w->Text.CaretColumn;
    w->Text.CaretLineCell = nullptr;
    InvalidateRect(ViewOf(w), nullptr, FALSE);
    PlaceTextCaret(w);
}

// The right click: the word under it marked, and the spelling pop-up with
// the lexicon's suggestions for it (not in a preview sub-window, where the
// right click makes the text smaller).
void SpellingPopup(EditingWindow* w, LPARAM lParam) {
    if (!w->ActiveDataFile) return;
    PushCaretUndo(w, kUndoNewStep);
    PushBlockUndo(w, kUndoJoinStep);
    if (w->Text.CaretLineCell) TrimCaretLine(w);
    if (w->Text.BlockFlags) {
        ClearTextBlock(w);
        DragTickCounter += kClearedBlockTicks;
    }
    MouseToCaret(w, lParam);
    w->Text.CaretLineCell = nullptr;
    if (!w->SubWindowMark) MakeCaret(w);
    std::string word = MarkWordAtCaret(w);
    if (w->SubWindowMark) return;
    std::vector<std::string> items = SpellingMenuItems(word);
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
    HWND owner = w->Frame ? reinterpret_cast<HWND>(w->Frame) : ViewOf(w);
    int chosen = int(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x,
                                    at.y + w->Text.LineHeight / 2, 0, owner, nullptr));
    DestroyMenu(menu);
    int suggestion = chosen - CMD_TEXT_SPELL_SUGGESTION;
    if (suggestion >= 0 && size_t(suggestion) < items.size()) InsertSuggestion(w, items[size_t(suggestion)].c_str());
    else if (chosen) SpellingPopupCommand(w, chosen);
}

// The pointer came over the view while a window working with it is in
// front (one of its tool windows, the window it reports to or its log
// window): the view takes the keyboard back.
void TakeFocusFromCompanions(EditingWindow* w, HWND view) {
    HWND front = GetForegroundWindow();
    if (!front || front == view || GetFocus() == view) return;
    bool companion = front == reinterpret_cast<HWND>(w->LinkedWindow) || front == reinterpret_cast<HWND>(w->LogWindow);
    for (WindowHandle tool : w->ToolWindows) companion = companion || (tool && front == reinterpret_cast<HWND>(tool));
    if (companion) SetFocus(view);
}

// The hover countdown: when it runs out over the view of the foreground
// frame, the line and column under the pointer are probed in the linked
// window.
void HoverTick(EditingWindow* w) {
    if (w->Text.HoverTicks <= 0 || --w->Text.HoverTicks > 0) return;
    if (!w->Frame || GetForegroundWindow() != reinterpret_cast<HWND>(w->Frame)) return;
    EnsureMeasured(w);
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(ViewOf(w), &at);
    int column = std::max(0, (int(at.x) + w->Text.ScrollPixelsX) / w->Text.CharWidth);
    int line = std::max(0, int(at.y) / w->Text.LineHeight + w->Text.TopLineIndex);
    CrossProbeTextLine(w, TextLinkedWindow(w), line, column, false);
}

// The screen font chosen from the fixed-pitch fonts: measured, shown and
// kept as the setting.
void ChooseScreenFont(EditingWindow* w) {
    LOGFONTA font = {};
    font.lfHeight = -ScreenFont.cellHeight;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lstrcpynA(font.lfFaceName, ScreenFont.face.c_str(), LF_FACESIZE);
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = w->Frame ? reinterpret_cast<HWND>(w->Frame) : ViewOf(w);
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_NOSTYLESEL | CF_NOSCRIPTSEL | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontA(&choice)) return;
    int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
    ScreenFont.face = font.lfFaceName;
    ScreenFont.cellHeight = std::clamp(height, kSmallestFontHeight, kLargestFontHeight);
    MeasureTextFont(w, ScreenFont);
    ShowTextScrolled(w);
    PostMessageA(ViewOf(w), WM_COMMAND, CMD_ZOOM_SAVE, 0);
}

// The printing font chosen from the screen fonts and kept as the setting.
void ChoosePrinterFont(EditingWindow* w) {
    LOGFONTA font = {};
    ReadPrinterFont(&font);
    CHOOSEFONTA choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = w->Frame ? reinterpret_cast<HWND>(w->Frame) : ViewOf(w);
    choice.lpLogFont = &font;
    choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    if (!ChooseFontA(&choice)) return;
    const int32_t fields[13] = {int32_t(font.lfHeight), int32_t(font.lfWidth), int32_t(font.lfEscapement),
                                int32_t(font.lfOrientation), int32_t(font.lfWeight), font.lfItalic,
                                font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                                font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily};
    SetSetting("Printer Font", FontSettingText(fields, font.lfFaceName).c_str());
}

// The commands of the view that need the window system: dialogs. 1 when
// the command was one of them.
int WindowCommand(EditingWindow* w, int command) {
    switch (command) {
    case CMD_HELP_ABOUT: RunGeneralDialog(w, "HelpAbout", HELP_ABOUT_INIT); return 1;
    case CMD_HELP_FEATURES: RunGeneralDialog(w, "HelpFeatures", CMD_HELP_FEATURES); return 1;
    case CMD_HELP_OVERVIEW: RunGeneralDialog(w, "HelpOverview", HELP_TEXT_OVERVIEW_INIT); return 1;
    case CMD_SETUP_MOUSE_WHEEL: RunGeneralDialog(w, "MouseWheel", CMD_SETUP_MOUSE_WHEEL); return 1;
    case CMD_SETUP_SHELL_EXECUTE: RunGeneralDialog(w, "ShellExecute", CMD_SETUP_SHELL_EXECUTE); return 1;
    case CMD_SETUP_SCREEN_FONT: ChooseScreenFont(w); return 1;
    case CMD_SETUP_PRINTER_FONT: ChoosePrinterFont(w); return 1;
    case CMD_FILE_PRINT: PrintTextDocument(w); return 1;
    default: return 0;
    }
}

void ButtonUp(EditingWindow* w) {
    ReleaseCapture();
    if ((w->Text.BlockFlags & kBlockDragging)) {
        bool empty = w->Text.BlockStartLine == w->Text.BlockEndLine && w->Text.BlockStartColumn == w->Text.BlockEndColumn;
        w->Text.BlockFlags = empty ? 0 : kBlockStream | kBlockMarked;
    }
    // A click (not a drag) in a preview sub-window makes its text larger.
    if (w->SubWindowMark && !w->Text.BlockFlags && DragTickCounter < kClearedBlockTicks) ZoomPreviewText(w, 1);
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
    h.nMax = w->Text.WidestLineWidth * w->Text.CharWidth + kScrollMarginPixels;
    h.nPage = UINT(client.right);
    h.nPos = w->Text.ScrollPixelsX;
    SetScrollInfo(view, SB_HORZ, &h, TRUE);
    SCROLLINFO v = {};
    v.cbSize = sizeof v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    v.nMax = w->Text.TextLineCount + 1;
    v.nPage = UINT(client.bottom / std::max(1, w->Text.LineHeight));
    v.nPos = w->Text.TopLineIndex;
    SetScrollInfo(view, SB_VERT, &v, TRUE);
    int accepted = GetScrollPos(view, SB_VERT);
    if (accepted != w->Text.TopLineIndex) {
        w->Text.TopLineIndex = accepted;
        w->Text.TopLineCell = nullptr;
        InvalidateRect(view, nullptr, FALSE);
    }
}

void PlaceTextCaret(EditingWindow* w) {
    if (!w || !w->View || (!w->StatusBar && !w->FileTabBar)) return;
    EnsureMeasured(w);
    int width = w->Text.TextClientWidth - w->Text.CharWidth;
    int rows = w->Text.TextClientHeight / w->Text.LineHeight - 1;
    int x = w->Text.CaretColumn * w->Text.CharWidth - w->Text.ScrollPixelsX;
    int row = w->Text.CaretLineIndex - w->Text.TopLineIndex;
    int dx = x < 0 ? -x : (x > width && width > 0 ? width - x : 0);
    int dy = row < 0 ? -row : (rows >= 0 && row > rows ? rows - row : 0);
    if (dx) w->Text.ScrollPixelsX = std::max(0, w->Text.ScrollPixelsX - dx);
    if (dy) {
        w->Text.TopLineIndex = std::max(0, w->Text.TopLineIndex - dy);
        w->Text.TopLineCell = nullptr;
    }
    if (dx || dy) {
        UpdateTextScrollRanges(w);
        InvalidateRect(ViewOf(w), nullptr, FALSE);
    }
    MakeCaret(w);
    UpdateTextStatus(w);
    if (w->LinkedWindow && HasFocus(w))
        CrossProbeTextLine(w, TextLinkedWindow(w), w->Text.CaretLineIndex, w->Text.CaretColumn, true);
}

void ShowTextScrolled(EditingWindow* w) {
    if (!w || !w->View) return;
    UpdateTextScrollRanges(w);
    InvalidateRect(ViewOf(w), nullptr, FALSE);
    MakeCaret(w);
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

void RestoreTextFrameBars(EditingWindow* w) {
    if (w && w->Frame) RestoreFrameBars(w);
}

void FocusTextView(EditingWindow* w) {
    if (w && w->View) SetFocus(ViewOf(w));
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
        SetTimer(view, kHoverTimer, kHoverTimerMs, nullptr);
        return 0;
    case WM_DESTROY:
        KillTimer(view, kHoverTimer);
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
        w->Text.TextClientWidth = LOWORD(lParam);
        w->Text.TextClientHeight = HIWORD(lParam);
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
        // The window and file keys work in an empty window too; the rest
        // of the keyboard waits for a document (TextKeyCommand sorts them).
        if (code)
            for (int i = 0; i < repeats; i++) TextKeyCommand(w, code);
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0;
    case WM_COMMAND:
        if (!RunTextSearchCommand(w, LOWORD(wParam)) && !WindowCommand(w, LOWORD(wParam)))
            TextMenuCommand(w, LOWORD(wParam));
        // What the command changed shows now, not when the queue next runs
        // dry (a Replace All, an undo or a jump to a line far away).
        UpdateWindow(view);
        return 0;
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            HoverTick(w);
            CountDownTextRepaint(w);
        }
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        SetFocus(view);
        Scroll(w, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        TextWheel(w, int(int16_t(HIWORD(wParam))), (LOWORD(wParam) & MK_CONTROL) != 0, (LOWORD(wParam) & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(view);
        if (wParam & MK_RBUTTON) {   // both buttons: the previous document
            DragTickCounter = 0;
            PreviousDataFile(w, 0);
            return 0;
        }
        ButtonDown(w, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(view);
        if (wParam & MK_LBUTTON) {   // both buttons: the next document
            DragTickCounter = 0;
            NextDataFile(w, 0);
            return 0;
        }
        SpellingPopup(w, lParam);
        return 0;
    case WM_RBUTTONUP:
        // A right click in a preview sub-window makes its text smaller.
        if (w->SubWindowMark && !w->Text.BlockFlags && DragTickCounter < kClearedBlockTicks) ZoomPreviewText(w, -1);
        DragTickCounter = 0;
        return 0;
    case WM_MOUSEMOVE:
        TakeFocusFromCompanions(w, view);
        FollowPointerForMenuBar(w, int(int16_t(HIWORD(lParam))) < kMenuStripPixels);
        w->Text.HoverTicks = kHoverStartTicks;
        if (wParam & MK_LBUTTON) Drag(w, lParam);
        return 0;
    case WM_LBUTTONUP:
        ButtonUp(w);
        return 0;
    default:
        return DefWindowProcA(view, message, wParam, lParam);
    }
}
