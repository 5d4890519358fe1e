// The status bar's coordinate panes and the message pane's pop-up menus:
// the texts of line and column or cursor position, of angle and distance,
// the items of the grid-snap and layer menus, and the dispatch of a part's
// drawing request to its painter. Drawing itself is a window-system call.
#include "shell/statuspanes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "graphic/view.h"
#include "shell/commandcodes.h"
#include "shell/quicklaunch.h"
#include "shell/statustexts.h"

namespace {

constexpr uint32_t kLayerHiddenBit = 0x1000000;

// The unit selection of the window's grid: decimals and the factor of the
// display unit. The grid step is worked out first when it is not known.
void DisplayUnit(EditingWindow* window, int* decimals, double* factor) {
    if (window->GridStep == 0.0) GridUnit(window);
    *decimals = int(window->GridFormat & 0x0F);
    *factor = window->UnitsTable[(window->GridFormat >> 4) & 0x0F].factor;
}

void WriteNumber(char (&text)[64], double value, int decimals) {
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendText(out, "\t\t");
    AppendReal(out, value, decimals);
}

bool Inside(const ScreenRect& r, ScreenPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Whether a LayerRecord is listed: its chain reaches the name before a
// screen colour that hides the layer.
bool IsListedLayer(const Cell* layer) {
    for (const Cell* sub = layer->link; sub; sub = sub->link) {
        if (sub->tag == kLayerCodeScreen && (sub->a.u & kLayerHiddenBit)) return false;
        if (sub->tag == 0) return true;
    }
    return false;
}

StatusMenuItem MenuItem(uint32_t id, const char* text) {
    StatusMenuItem item = {};
    item.id = id;
    CopyText(item.text, sizeof item.text, text);
    return item;
}

}  // namespace

// ---- The widths of the panes

namespace {

// What a pane needs beside its text. The bar leaves 2 pixels between two
// parts; the painters keep 4 pixels free at a part's left and right, and
// DrawStatusText starts a text 3 pixels into the rectangle it is given.
constexpr int kPartGap = 2;
constexpr int kPaneInset = 4;
constexpr int kTextInset = 3;
// A coordinate half: the right half's number begins 3 pixels after the
// middle and ends 4 before the part's right (the left half's ends at the
// middle, so it needs less); the halves share the gap before the part.
constexpr int kHalfMargin = kTextInset + kPaneInset + kPartGap / 2;
// A pane drawn into its rectangle shrunk by 4 pixels at either side.
constexpr int kShrunkPaneMargin = kPartGap + kPaneInset + kTextInset + kPaneInset;
// The clock is drawn into its whole part; the rest leaves room at the
// bar's right edge.
constexpr int kClockMargin = 10;
constexpr int kPaneLayoutSlack = 4;   // pixels a part's rectangle lies inside its edge

// The longest texts of the panes of fixed content: a line or column of a
// text window; the clock, and the longest sound name that replaces it while
// sounds are off. Coordinates: see LongestCoordinate.
const char kLongestLineNumber[] = "99999999";   // a text of tens of millions of lines shows its numbers whole
const char kLongestCoordinate[] = "-999.99999";   // at the default 5 decimals, without a document
const char kLongestClock[] = "12:59pm";
const char kLongestSoundName[] = "Finished";
const char kWidestIndicators[] = "W W W W";

}  // namespace

namespace {

// The longest coordinate of the grid's decimals d: below 1000 a number shows
// d decimals and rounds up to at most "-1000." and d digits; from 1000 on it
// shows at most 2, 1 or 0 decimals, which rounding can take to "-100000.0".
// The coordinate panes are as wide as the document's grid needs, which
// leaves the message pane room at a small window width, and a grid of more
// decimals than the default widens them instead of cutting its numbers.
std::string LongestCoordinate(EditingWindow* window) {
    if (!window->ActiveDataFile) return kLongestCoordinate;
    int decimals;
    double factor;
    DisplayUnit(window, &decimals, &factor);
    if (decimals <= 3) return "-100000.0";
    return "-1000." + std::string(size_t(decimals), '0');
}

}  // namespace

StatusPaneWidths MeasureStatusPanes(EditingWindow* window) {
    StatusPaneWidths widths;
    std::string number = EditorKindOf(window) == kEditorText ? kLongestLineNumber : LongestCoordinate(window);
    widths.numberHalf = MeasureStatusText(window, number.c_str()) + kHalfMargin;
    // The letters' four tools are two average characters wide each, from
    // the part's left.
    widths.indicators = std::max(MeasureStatusText(window, kWidestIndicators) + kShrunkPaneMargin,
                                 8 * StatusCharWidth(window) + kPartGap);
    widths.clock =
        std::max(MeasureStatusText(window, kLongestClock), MeasureStatusText(window, kLongestSoundName)) + kClockMargin;
    return widths;
}

int DrawStatusPane(EditingWindow* window, int part) {
    switch (part) {
    case kStatusCoordinates:
        UpdateStatusPanes(window);
        return 1;
    case kStatusAngleDistance:
        UpdateAngleDistancePane(window);
        return 1;
    case kStatusIndicators:
        UpdateIndicatorPane(window);
        return 1;
    case kStatusMessage:
        UpdateGridLayerPane(window);
        return 1;
    case kStatusClock:
        UpdateClock(window);
        return 1;
    default:   // the bar has no such part
        return 0;
    }
}

// ---- Coordinate panes

int CoordinateDecimals(double value, int decimals) {
    double magnitude = std::trunc(std::fabs(value));
    if (magnitude >= 100000.0 && decimals >= 1) return 0;
    if (magnitude >= 10000.0 && decimals > 1) return 1;
    if (magnitude >= 1000.0 && decimals > 2) return 2;
    return decimals;
}

void BuildCoordinateTexts(EditingWindow* window, CoordinateTexts* texts) {
    texts->left[0] = texts->right[0] = 0;
    int kind = EditorKindOf(window);
    if (kind == kEditorText) {
        OutCursor left = OutCursorOf(texts->left, sizeof texts->left);
        AppendText(left, "\t\t");
        AppendInt(left, int32_t(int64_t(window->Text.CaretLineIndex) + 1));
        OutCursor right = OutCursorOf(texts->right, sizeof texts->right);
        AppendText(right, "\t\t");
        AppendInt(right, int32_t(int64_t(window->Text.CaretColumn) + 1));
        return;
    }
    if (kind < kEditorPcb || kind > kEditorImageMap || window->Zoom == 0.0) return;
    int decimals;
    double factor;
    DisplayUnit(window, &decimals, &factor);
    double x = (window->CursorPoint.x - window->ZeroPoint.x) * factor;
    double y = (window->CursorPoint.y - window->ZeroPoint.y) * factor;
    WriteNumber(texts->left, x, CoordinateDecimals(x, decimals));
    WriteNumber(texts->right, y, CoordinateDecimals(y, decimals));
}

void BuildAngleDistanceTexts(EditingWindow* window, CoordinateTexts* texts) {
    texts->left[0] = texts->right[0] = 0;
    int kind = EditorKindOf(window);
    if (kind < kEditorPcb || kind > kEditorImageMap || window->Zoom == 0.0) return;
    int decimals;
    double factor;
    DisplayUnit(window, &decimals, &factor);
    WorldPoint from = window->RubberBandOrigin;
    if (from.x == 0.0 && from.y == 0.0) from = window->ZeroPoint;
    double dx = (window->CursorPoint.x - from.x) * factor;
    double dy = (window->CursorPoint.y - from.y) * factor;

    OutCursor angle = OutCursorOf(texts->left, sizeof texts->left);
    AppendText(angle, "\t\t");
    AppendReal(angle, DirectionTurns(0.0, 0.0, dx, dy) * 360.0, 2);
    AppendText(angle, "\xB0");

    double distance = std::sqrt(dx * dx + dy * dy);
    WriteNumber(texts->right, distance, CoordinateDecimals(distance, decimals));
}

void UpdateStatusPanes(EditingWindow* window) {
    if (!window || !window->StatusBar) return;
    // A grid of other decimals needs coordinate panes of another width: the
    // bar is laid out again before the numbers are drawn.
    ScreenRect part;
    if (EditorKindOf(window) != kEditorText && GetStatusPartRect(window, kStatusCoordinates, &part) &&
        std::abs(part.right - 2 * MeasureStatusPanes(window).numberHalf) > kPaneLayoutSlack)
        LayoutStatusBar(window);
    CoordinateTexts texts;
    BuildCoordinateTexts(window, &texts);
    DrawStatusHalves(window, kStatusCoordinates, texts.left, texts.right);
    if (window->DrawModes & kDrawModeAngleDistance) UpdateAngleDistancePane(window);
}

void UpdateAngleDistancePane(EditingWindow* window) {
    if (!window || !window->StatusBar) return;
    CoordinateTexts texts;
    BuildAngleDistanceTexts(window, &texts);
    DrawStatusHalves(window, kStatusAngleDistance, texts.left, texts.right);
}

// ---- Pop-up menus

std::vector<StatusMenuItem> BuildGridSnapMenu(EditingWindow* window) {
    std::vector<StatusMenuItem> items;
    Cell* grids = window->ActiveDataFile ? GetHeaderRecord(window->ActiveDataFile, kHeaderKeyGridsnaps) : nullptr;
    if (!grids) return items;
    int inUse = grids->value;
    // The first value is the snap in use, a copy of one in the table.
    int k = 1;
    for (const Cell* value = grids->link ? grids->link->link : nullptr; value && k <= kPopupMenuLimit;
         value = value->link, k++) {
        StatusMenuItem item = {};
        item.id = kGridSnapMenuFirst + uint32_t(k);
        OutCursor out = OutCursorOf(item.text, sizeof item.text);
        AppendGridSnapText(window, out, value);
        item.checked = k == inUse;
        items.push_back(item);
    }
    items.push_back(MenuItem(0, ""));
    items.push_back(MenuItem(CMD_SETUP_GRID_SNAPS, "Edit Table"));
    return items;
}

std::vector<StatusMenuItem> BuildLayerMenu(EditingWindow* window) {
    std::vector<StatusMenuItem> items;
    Cell* file = window->ActiveDataFile;
    Cell* display = file ? GetHeaderRecord(file, kHeaderKeyDisplay) : nullptr;
    if (!display) return items;
    uint16_t current = display->value;
    for (Cell* member = NextMember(file);
         member != file && member->tag == kTagHeaderRecord && CellKey(member) <= kHeaderKeyLayer;
         member = NextMember(member)) {
        if (CellKey(member) != kHeaderKeyLayer || !IsListedLayer(member)) continue;
        if (items.size() == size_t(kPopupMenuLimit)) {
            // Too many to list: the layer dialog chooses instead.
            items.assign(1, MenuItem(CMD_ZOOM_LAYER, "Select New Layer"));
            break;
        }
        StatusMenuItem item = {};
        item.id = kLayerMenuFirst + uint32_t(items.size());
        item.layer = member;
        item.checked = member->value == current;
        uint32_t colour;
        ReadLayerMenuEntry(member, &colour, item.text, sizeof item.text);
        items.push_back(item);
    }
    items.push_back(MenuItem(0, ""));
    items.push_back(MenuItem(CMD_SETUP_LAYERS, "Modify Layer Table"));
    return items;
}

int StatusPaneMenuAt(const EditingWindow* window, ScreenPoint point) {
    if (Inside(window->GridPaneRect, point)) return 1;
    if (Inside(window->LayerPaneRect, point)) return 2;
    return 0;
}

LayerItemGeometry LayoutLayerMenuItem(const ScreenRect& item) {
    int h = item.bottom - item.top;
    int middle = (item.top + item.bottom) / 2;
    LayerItemGeometry g;
    g.swatch = ScreenRect{item.right - 2 * h + 6, item.top + 3, item.right - 6, item.bottom - 3};
    g.dot = ScreenRect{item.left + 6, middle - 4, item.left + 12, middle + 2};
    return g;
}

int ReadLayerMenuEntry(const Cell* layer, uint32_t* colour, char* name, int size) {
    *colour = 0;
    if (size > 0) name[0] = 0;
    if (!layer) return 0;
    const Cell* screen = FindSubCell(const_cast<Cell*>(layer), kLayerCodeScreen);
    if (screen) *colour = uint32_t(screen->a.u) & 0xFFFFFF;
    const Cell* text = FindSubCell(const_cast<Cell*>(layer), 0);
    if (text && size > 0) CopyCellText(name, size_t(size), text);
    return screen && (screen->a.u & kLayerHiddenBit) ? 1 : 0;
}
