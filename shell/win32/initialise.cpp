// The Win32 share of the start-up: loading the icons, cursors and menus,
// creating the shared fonts from their descriptions, registering the view
// classes and making the help windows. Each call leaves a handle null when
// the system refuses; nothing is reported, as the start-up must go on.
#include "shell/win32/initialise.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "graphic/win32/graphicwindow.h"
#include "core/datafile.h"
#include "shell/framekinds.h"
#include "shell/initialise.h"
#include "shell/quicklaunch.h"
#include "shell/win32/contexthelp.h"
#include "shell/win32/quicklaunch.h"
#include "text/win32/textwindow.h"

// Fills the handles and records that other Win32 code draws and prints with. The steps lean on one
// another: RegisterViewClasses puts ArrowCursor into its classes, so LoadStartupResources has to
// come before it, and the print set-up, the fonts' measuring and the help windows use
// QuickLaunchWindowHandle, so the hidden window has to exist by then. A font that could not be
// made stays null and is not measured.
HICON FrameIcons[10];
HICON LockIcon, UnlockIcon;
HICON AutoguiderIcons[4][3];
HICON UpFolderIcon;
HCURSOR ArrowCursor;
HMENU EditorMenus[9];
HMENU PopupMenuBar;
HMENU PopupMenus[6];
HFONT SharedFontHandles[kSharedFontCount];
HFONT MenuFont;
TEXTMETRICA ScreenFontMetrics, StatusFontMetrics, DialogFontMetrics, MenuFontMetrics;
PRINTDLGA PrintDialogState;

namespace {

HICON LoadNamedIcon(const char* name, int size) {
    // LoadImageA takes the wanted size, so the 16 pixel icons come from their small picture if the
    // resource has one.
    return static_cast<HICON>(LoadImageA(ProgramInstance(), name, IMAGE_ICON, size, size, 0));
}

LOGFONTA LogFontOf(const FontDescription& font) {
    LOGFONTA log = {};
    log.lfHeight = font.height;
    log.lfWidth = font.width;
    log.lfEscapement = font.escapement;
    log.lfOrientation = font.orientation;
    log.lfWeight = font.weight;
    log.lfItalic = font.italic;
    log.lfUnderline = font.underline;
    log.lfStrikeOut = font.strikeOut;
    log.lfCharSet = font.charSet;
    log.lfOutPrecision = font.outPrecision;
    log.lfClipPrecision = font.clipPrecision;
    log.lfQuality = font.quality;
    log.lfPitchAndFamily = font.pitchAndFamily;
    // The smaller of the two sizes is copied, so neither array is overrun; the last byte is then
    // zeroed because a name that fills the array would have no end.
    std::memcpy(log.lfFaceName, font.face, sizeof font.face < LF_FACESIZE ? sizeof font.face : LF_FACESIZE);
    log.lfFaceName[LF_FACESIZE - 1] = 0;
    return log;
}

void Measure(HDC dc, HFONT font, TEXTMETRICA* metrics) {
    if (!dc || !font) return;
    // The previous font is selected back before the context is released, as a font should not stay
    // selected in a context that is given up. With no context or font the metrics keep their old
    // contents.
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, metrics);
    SelectObject(dc, old);
}

}  // namespace

void LoadStartupResources() {
    ArrowCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    char name[16];
    for (int i = 0; i < 10; i++) {
        std::snprintf(name, sizeof name, "a%02d", i);
        FrameIcons[i] = LoadNamedIcon(name, 32);
    }
    LockIcon = LoadNamedIcon("bLock", 16);
    UnlockIcon = LoadNamedIcon("bUnlk", 16);
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 3; column++) {
            std::snprintf(name, sizeof name, "pba%d%d", row, column);
            AutoguiderIcons[row][column] = LoadNamedIcon(name, 16);
        }
    UpFolderIcon = LoadNamedIcon("bUpDir", 16);
    // The nine editor kinds follow one another from kEditorText, so index i stands for kind
    // kEditorText + i here and in RegisterViewClasses; a new kind has to keep that order.
    for (int i = 0; i < 9; i++) EditorMenus[i] = LoadMenuA(ProgramInstance(), FrameKindOf(kEditorText + i)->menu);
    PopupMenuBar = LoadMenuA(ProgramInstance(), "MenuPop");
    // The pop-ups belong to PopupMenuBar and go when it is destroyed, so they must not be
    // destroyed singly. Their order has to match PopupMenuIndex.
    for (int i = 0; i < 6; i++) PopupMenus[i] = PopupMenuBar ? GetSubMenu(PopupMenuBar, i) : nullptr;
}

int ScreenPixelsPerInchY() {
    HDC screen = GetDC(nullptr);
    int pixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    // The answer is above 0 even when the screen gives none, so a caller can divide by it.
    return pixels > 0 ? pixels : 96;
}

void PreparePrintSetup() {
    std::memset(&PrintDialogState, 0, sizeof PrintDialogState);
    PrintDialogState.lStructSize = sizeof PrintDialogState;   // the system checks the size of its own record
    PrintDialogState.hwndOwner = Hwnd(QuickLaunchWindowHandle);
    PrintDialogState.hInstance = ProgramInstance();
    PrintDialogState.Flags = PD_PRINTSETUP | PD_RETURNDC;
}

void CreateSharedFonts() {
    // Slots below kScreenFont are left out and stay null.
    for (int i = kScreenFont; i < kSharedFontCount; i++) {
        LOGFONTA log = LogFontOf(SharedFonts[i]);
        SharedFontHandles[i] = CreateFontIndirectA(&log);
    }
    NONCLIENTMETRICSA metrics = {};
    // The system call refuses a record whose size is not filled in; MenuFont then stays null.
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        MenuFont = CreateFontIndirectA(&metrics.lfMenuFont);
    HWND hidden = Hwnd(QuickLaunchWindowHandle);
    HDC dc = GetDC(hidden);
    Measure(dc, SharedFontHandles[kScreenFont], &ScreenFontMetrics);
    Measure(dc, SharedFontHandles[kStatusFont], &StatusFontMetrics);
    Measure(dc, SharedFontHandles[kDialogFont], &DialogFontMetrics);
    Measure(dc, MenuFont, &MenuFontMetrics);
    if (dc) ReleaseDC(hidden, dc);
}

void RegisterViewClasses() {
    for (int i = 0; i < 9; i++) {
        WNDCLASSA view = {};
        // The text view and the eight graphic views each have their window
        // procedure.
        view.lpfnWndProc = i == 0 ? TextWindowProc : GraphicWindowProc;
        view.hInstance = ProgramInstance();
        view.hCursor = ArrowCursor;
        // A system colour is given as its index plus one, since 0 means no brush. With no brush
        // the system does not erase a graphic view's background; that is left to its window
        // procedure.
        view.hbrBackground = i == 0 ? reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1) : nullptr;
        view.lpszClassName = FrameKindOf(kEditorText + i)->viewClass;
        RegisterClassA(&view);
    }
}

void PrepareToolTips() {
    HWND tips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 100, 100,
                                Hwnd(QuickLaunchWindowHandle), nullptr, ProgramInstance(), nullptr);
    if (tips) DestroyWindow(tips);
}

void CreateHelpWindows() {
    // CreateDialogParamA makes modeless dialogs, which outlast this call and are destroyed along
    // with the hidden window.
    HWND parent = Hwnd(QuickLaunchWindowHandle);
    // A template that is missing leaves its window null.
    if (FindResourceA(ProgramInstance(), "ContextHelp", reinterpret_cast<LPCSTR>(RT_DIALOG)))
        ContextHelpWindow = HandleOf(CreateDialogParamA(ProgramInstance(), "ContextHelp", parent, ContextHelpProc, 0));
    if (FindResourceA(ProgramInstance(), "MenuHelp", reinterpret_cast<LPCSTR>(RT_DIALOG)))
        MenuHelpWindow = HandleOf(CreateDialogParamA(ProgramInstance(), "MenuHelp", parent, MenuHelpProc, 0));
}

void FocusEditingWindow(EditingWindow* record) {
    if (record && record->Frame) SetFocus(Hwnd(record->Frame));
}
