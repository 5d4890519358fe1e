// The EditingWindow record: the state of one editing window (frame, view,
// bars, tool windows, documents, view transform, command steps), or of a
// preview sub-window inside a dialog, and the list of all editing windows.
// Making the windows themselves and closing them belongs to the frame code;
// this file only makes, lays out and frees the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/cell.h"
#include "core/programstate.h"
#include "core/windowtypes.h"

struct EditingWindow;
struct TextEntryState;

// A step of a multi-click command; the answer is not read.
using ClickStepHandler = int (*)(EditingWindow* window);
// The in-place text entry's hold on the keys: mode 0 a key code, mode 1 the
// start on a Text item (the item's address, 0 for a new text).
using KeyHookHandler = int (*)(EditingWindow* window, uintptr_t codeOrItem, int mode);

struct WorldPoint {
    double x, y;   // document units
};

// The part of an owner's view that a linked window (the overview) frames.
struct LocatorRect {
    double x1, y1, x2, y2;   // world; empty when x1 >= x2 or y1 >= y2
};

// One display unit of a window: how many of it make an inch, and its name.
struct UnitEntry {
    double factor;   // units per inch
    char name[8];    // at most 7 characters, NUL-terminated
};

constexpr int kUnitCount = 16;
// The tool windows of an editing window by their index in ToolWindows.
enum ToolWindowIndex {
    kToolQueryItems = 0,
    kToolGisDataWindow = 1,
    kToolEmbroideryBox = 2,
    kToolZodAriv = 3,
    kToolCamera = 4,
    kToolAutoguider = 5,
    kToolCapture = 6,
    kToolQuickZoom = 7,
    kToolPickComponents = 8,
};
constexpr int kToolWindowCount = 9;
constexpr int kModelessToolWindows = 7;   // the tool windows the message loop serves: QueryItems to Capture
constexpr int kPromptSize = 256;
constexpr int kDefaultUnitDecimals = 5;
constexpr int kPositionModeNew = 8;        // position mode of a new record
constexpr int kSubWindowMark = 1;          // sub-window mark of a dialog's preview pane
constexpr int kFileDialogPreviewMark = 2;  // a file dialog's preview: read in part, a click zooms it

// The text view's caret, scroll, block and size, and its two cached line
// cells. Lines and columns count from 0; columns are display columns (a tab
// reaches the next multiple of 8).
struct TextViewState {
    int32_t TopLineIndex;        // the line shown at the top
    int32_t ScrollPixelsX;       // horizontal scroll, pixels
    int32_t CaretLineIndex;
    int32_t CaretColumn;
    int32_t BlockFlags;          // kBlock* bits of core/textview.h; 0 no block
    int32_t BlockStartLine;      // the block's anchor corner
    int32_t BlockStartColumn;
    int32_t BlockEndLine;        // its moving corner (the corners are not ordered)
    int32_t BlockEndColumn;
    int32_t TextLineCount;       // line limit of the view: the greatest line the caret keys reach
    int32_t WidestLineWidth;     // widest line width (a recount adds one); 0 asks for a recount
    int32_t CharWidth;           // pixels
    int32_t LineHeight;          // pixels
    int32_t HoverTicks;          // timer ticks until the hover cross-probe
    int32_t TextClientWidth;     // the view's client area, pixels, kept by the window
    int32_t TextClientHeight;
    int32_t RepaintCountdown;    // timer ticks until the view is repainted
    Cell* CaretLineCell;         // the caret line's cell, or null when not cached
    Cell* TopLineCell;           // the top line's cell, or null when not cached
};

// A number of the Block menu's transform as a ValueCell holds it: the
// payload is a double, or with the precision nibble 15 in the sub-type a
// ratio of two floats (numerator, denominator; the numerator alone when the
// denominator is 0).
struct BlockTransformValue {
    CellWord payload;
    uint8_t subType;
};

// The Block menu's transform, applied to what Block Move and Block Copy put
// on the GrabList.
struct BlockTransformState {
    BlockTransformValue BlockRotation;   // turns; 0 none
    BlockTransformValue BlockScale;      // factor; 1.0 none
    uint16_t BlockTransformFlags;        // bit 0 mirror on X, bit 1 on Y, bits 2-3 the scale mode
};
// RedrawRequest bits: what the view's next repaint does.
constexpr uint32_t kRepaintAll = 0x1;            // the whole view is invalidated and drawn
constexpr uint32_t kRepaintNoBackground = 0x2;   // once: without the background
constexpr uint32_t kRepaintLayerOnce = 0x4;      // once: only the current layer
constexpr uint32_t kRepaintLayerOnly = 0x8;      // only the current layer, until changed
constexpr uint32_t kRepaintOnceBits = kRepaintAll | kRepaintNoBackground | kRepaintLayerOnce;   // cleared by a repaint
constexpr uint32_t kRepaintNewLayer = kRepaintOnceBits;   // all, once without background and only the current layer
constexpr uint32_t kRepaintOnly = kRepaintAll | kRepaintLayerOnce | kRepaintLayerOnly;   // only the current layer from now on

// What a command hands to the shared parameter dialogs and gets back.
union ParameterValue {
    char text[256];   // a file name, a library group, NUL-terminated
    double number;    // a rotation in turns or a scaling factor
};

struct EditingWindow {
    // The same 32 bytes as a Cell, so that the record is a member of its
    // document ring: link = its node of the EditingWindowList; tag always 0
    // (marks a record among a ring's DataFileNodes and QueuedFiles);
    // sub-type = EditorKind in the low four bits; words A and B = previous
    // and next member of the document ring (a ring of one when it shares
    // nothing). Reach it with WindowRing().
    Cell Header;

    uint32_t CreationTick;       // TimerTicks when made (or the shared window's)
    int32_t InitialEditorKind;   // editor kind after the command line of the start
    int32_t Monitor;             // index into MonitorTable
    int32_t PositionMode;        // 0-10; kPositionModeNew when made
    int32_t ShowFlag;            // show the window as soon as it exists
    int32_t SubWindowMark;       // 0 editing window, 1 sub-window, 2 set by some dialogs
    uint32_t OptionFlags;        // copy of the program's OptionFlags with this window's bar bits

    WindowHandle Frame;
    WindowHandle StatusBar;
    WindowHandle FileTabBar;
    WindowHandle ToolTips;       // tool-tip control of the frame
    WindowHandle View;           // the editor view ("QuorTxt", "QuorPcb" ...)
    WindowHandle LinkedWindow;   // master: frame of the window that opened this one as its companion
    WindowHandle LogWindow;      // companion: frame of the text window that takes reports and logs
    WindowHandle FunctionPopup;  // pop-up of function messages
    MenuHandle Menu;             // the frame's menu

    ThreadHandle WorkerThread;   // running worker thread, or null
    uint32_t WorkerThreadId;
    uint32_t WorkerCommand;      // (dialog result << 16) + CommandCode, or the bare CommandCode
    WindowHandle ProgressWindow; // Progress window of the worker

    Cell* ActiveDataFile;        // head of the document shown, or null

    // Placement (left, top, width, height) until the window is laid out;
    // afterwards the view's client rectangle in screen coordinates.
    ScreenRect WindowRect;
    LocatorRect Locator;         // drawn by the repaint in XOR over a linked view

    uint32_t QueuedFileCount;    // files waiting in the ring; bit 15 while one is opened
    int32_t OpenedForNames;      // 1 while a window made for named files waits for the first to open
    int32_t ViewOverlayCountdown;    // timer ticks left
    int32_t FunctionPopupCountdown;  // timer ticks left
    int32_t GridHoldCountdown;       // timer ticks left
    int32_t AutosaveCountdown;       // timer ticks left
    int32_t ProjectOpen;         // set by the open dialogs
    ScreenRect GridPaneRect;     // status-bar panes
    ScreenRect LayerPaneRect;
    uint32_t BarsHidden;         // 0, or 15 when the view key hid all four bars
    uint16_t PendingMenuLetter;  // first key of a two-key command
    int32_t MenuLetterTicks;     // ticks left for the second key

    TextViewState Text;          // the text view's caret, scroll and block
    int32_t VisibleBlanks;       // text view: not 0 shows blanks and tabs as visible signs
    int32_t CrossHairState;
    ScreenPoint CrossHairScreenPos;  // screen pixel where the cross-hair lines were last drawn
    int32_t CrossHairStyle;      // 0 full lines, 1 or 2 dashed
    int32_t RubberBandMode;      // 0 none, 1 dashed cross-hair, 2 also a rectangle from FirstPoint to the cursor

    Cell GrabList;               // head of the items carried on the cursor; an empty ring when made

    double Zoom;                 // pixels per document unit
    WorldPoint ViewOrigin;       // world point at the client's left and bottom edge
    WorldPoint ZeroPoint;        // grid origin
    WorldPoint CursorPoint;      // cross-hair position
    WorldPoint PreviousPoint;
    WorldPoint RubberBandOrigin;
    WorldPoint FirstPoint;       // points stored by the click steps of a command
    WorldPoint SecondPoint;
    double Extents[4];           // of the active document: min x, min y, max x, max y

    Cell* DefinedBlock;          // the active document's BlockRegion record, null when none
    WorldPoint SourceReferencePoint;  // the BlockRegion's reference point
    BlockTransformState BlockTransform;   // set by the Block menu's dialog
    uint32_t GridFormat;         // the grid value's sub-type: decimals in bits 0-3, unit index in bits 4-7
    double GridStep;             // inches; 0 until GridUnit has run
    WorldPoint SnapRemainder;    // mouse movement not yet shown because of grid snapping
    uint32_t RedrawRequest;      // kRepaint* bits asking the view for a repaint; the RepaintRequest of the graphic view
    uint32_t DrawModes;          // copy of the Display record's DrawModes
    double DotSpacing;           // copies of the Display record: grid dot spacing, inches
    uint32_t DotColor;           // screen colours 0x00RRGGBB
    uint32_t BackgroundColor;
    uint32_t HighlightColor;
    uint32_t AttentionColor;
    int32_t OrthoMode;           // 0 off, 1 90 degrees, 2 45 degrees, 3 both

    // Modeless tool windows; the first kModelessToolWindows get dialog
    // messages from the message loop.
    WindowHandle ToolWindows[kToolWindowCount];

    int32_t UnitDecimals;        // decimals of displayed values
    UnitEntry UnitsTable[kUnitCount];

    int32_t PendingCommand;      // command id of the current function, 0 when none
    char CommandPrompt[kPromptSize];
    char StepPrompt[kPromptSize];
    char PriorityStepPrompt[kPromptSize];
    ClickStepHandler ClickStep;
    ClickStepHandler PriorityClickStep;
    ClickStepHandler CancelStep;
    ClickStepHandler PriorityCancelStep;

    Cell* CurrentPixelArray;     // the PixelArray the pixel commands work on, or null
    int32_t PixelArrayIndex;     // its 1-based ordinal in the active document; 0 none, negative: choice disabled
    int32_t PixelArrayCount;     // PixelArrays of the active document when last counted
    Cell* ReferencePoints;       // ReferencePointPair chain of the rectification steps and star matching; freed with the window
    int32_t SuspendState;        // cursor suspension
    ScreenPoint SuspendMousePos;
    int32_t PanSpeed;            // pixels per tick of a sub-window's horizontal sweep; sign = direction

    ParameterValue ParameterBuffer;
    char EntryText[64];          // a library search pattern or a typed position
    char SignalNameText[64];

    // Item property dialogs.
    int32_t EditPickFlags;       // where the edited item lies: 1 in a Component, 2 in the block, 4 highlighted
    int32_t CropMemoryFlags;     // 0 nothing remembered, else the crop constraint type | 0x80
    int32_t CropMemoryUnits;     // unit index << 4 | decimals of the crop width
    double CropMemoryX;          // crop width, inches
    double CropMemoryY;          // crop height, inches
    double CropMemoryRadius;     // target ring radius, inches
    double QuadTargetWidth;      // rectangularization target, inches
    double QuadTargetHeight;     // inches
    double QuadTargetResolution; // target pixel size, inches
    int32_t QuadTargetFlags;     // 1 crop to size, 2 not fitted to the absolute rectangle
    int32_t QuadTargetMargin;    // crop margin, pixels
    int32_t QuadTargetUnits;     // unit index << 4 | decimals

    // ---- Graphic view interaction (keys, mouse and in-place text entry)
    KeyHookHandler KeyHook;      // takes every key while a text is typed in place; null when none
    int32_t CommandSource;       // where the view's next WM_COMMAND comes from
    int32_t HoverCountdown;      // ticks before the tool windows query the item under the cross-hair
    int32_t ReleasedUnderTool;   // CrossHairState | 8 while the cross-hair waits over a tool window
    TextEntryState* TextEntry;   // the text typed in place, owned while KeyHook runs; null when none
};

static_assert(std::is_standard_layout_v<EditingWindow>, "the record is read as a Cell");
static_assert(offsetof(EditingWindow, Header) == 0, "the record starts with a Cell's header");

// The record as a member of its document ring, and back. A ring member whose
// tag byte is 0 is an EditingWindow record.
inline Cell* WindowRing(EditingWindow* window) { return &window->Header; }
inline EditingWindow* WindowOfRingMember(Cell* member) {
    return reinterpret_cast<EditingWindow*>(member);
}
// The record of an EditingWindowList node.
inline EditingWindow* WindowOfNode(Cell* node) { return WindowOfRingMember(node->link); }
inline int EditorKindOf(const EditingWindow* window) { return window->Header.subType & 0x0F; }

// All editing windows: a ring of tag-15 nodes in creation order, each node's
// link pointing to its record. Sub-windows are never in it. Starts empty.
extern Cell EditingWindowList;

// A new record: editor kind = the low four bits of `editorKind` (1 when they
// are 0), show flag = the low four bits of `showFlag`, creation tick =
// TimerTicks, option word = OptionFlags, position mode 8, monitor =
// CurrentMonitor when it is a measured monitor (else 0), a document ring of
// one, an empty grab list, the inch and "mm" in the units table, and a new
// tag-15 node (a ring of one, not yet in the EditingWindowList). Every other
// field is zero. Null when memory or a Cell cannot be had; nothing is kept.
EditingWindow* NewEditingWindowRecord(int editorKind, int showFlag);

// Frees the record and its node, taking the node out of the EditingWindowList
// and the record out of its document ring. The documents are not released:
// close them first (ReleaseCellTree of the record) unless another record of
// the ring still shares them. 1, or 0 for null.
int FreeEditingWindowRecord(EditingWindow* window);
