// The "Setup Layers" dialog's portable half and `PlotLayerSetup`, which
// applies its table: the rows as the list shows them (six texts each), the
// row commands (insert, delete, drag, the side and colour toggles), the
// name checks of Confirm, the placement kept under "Setup Layers", and the
// rebuilding of the document's Layer records with every item moved to its
// layer's new number. The dialog procedure (win32/layersetup.cpp) moves
// rows into the list view and back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Cell;
struct EditingWindow;

// One row: the six cells of the list.
struct LayerRow {
    std::string seq;      // the layer's number at opening, decimal
    std::string name;
    std::string type;     // one of kLayerTypeNames
    std::string side;     // "Top" or "Bottom"
    std::string screen;   // 8 hex digits, "01" first = hidden
    std::string print;    // 8 hex digits, CMY form
};
extern const char* const kLayerTypeNames[8];

// The rows of the document's Layer records, in record order.
std::vector<LayerRow> ReadLayerRows(Cell* head);

// "&Insert Layer" at the row index: a row numbered one above the largest
// number below 0xFFF8 among the rows and the document's layers, named after
// it ("Eighth Layer"), Drawing, Top, shown white, printed 0; inserted at the
// index (at 1 for row 0). Answers the new row's index.
int InsertLayerRow(Cell* head, std::vector<LayerRow>& rows, int index);
// "&Delete Layer": row 0 is refused with the "Setup Layers Error" box; 1
// when the row went.
int DeleteLayerRow(std::vector<LayerRow>& rows, int index, void* owner);
// A drag of row `from` dropped on row `target`: the row lands just below the
// target. Row 0 is never dragged. 1 when a row moved.
int DropLayerRow(std::vector<LayerRow>& rows, int from, int target);
// A click on column `column`'s header: the sort word becomes that column,
// or, when the column is already its low nibble, the word with bit 4 (the
// direction) flipped. The word is kept and saved with the placement; the
// rows keep their order, which is the order of the layer numbers.
int NextLayerSortWord(int word, int column);
// Double clicks: the side flips; a colour's first two digits become "00"
// (shown) or "01" (hidden).
void FlipLayerSide(LayerRow& row);
void FlipLayerColour(std::string& colour);

// What an owner-drawn row shows of a colour cell: the swatch's colour
// (0xRRGGBB, a print cell's CMY turned back into RGB) with
// kLayerSwatchHidden added for a hidden or unprinted layer, and the
// cell's last six digits.
constexpr uint32_t kLayerSwatchHidden = 0x1000000;
uint32_t LayerSwatchColour(const std::string& cell, bool print);
std::string LayerColourDigits(const std::string& cell);
// The x of the centre of digit k (0 to 5) of a colour cell, from its
// column's left edge, for the font's average character width c: after the
// swatch, one character apart with a further pixel between the pairs.
int LayerColourDigitCentre(int c, int k);

// Confirm's name check: a name of row 0 repeated on a later row is refused
// with the error box; any other repeated name asks the merge question, which
// only Yes passes. 1 when the rows may be applied.
int CheckLayerRowNames(const std::vector<LayerRow>& rows, void* owner);

// Applies the rows to the window's active document: every Layer record is
// rebuilt from the rows in order (a repeated name merges into the first,
// "Ratnest" becomes 0xFFFF), every item off layer 0 (components entered)
// takes its layer's new number, GerberFile layer references follow, and
// items whose layer has no row go to a new "Deleted elements" layer one
// above the highest below 0xFFF0. A hidden row 0 is told (the box) and
// shown. The undo and redo stacks are emptied: their records name the old
// numbers. Answers 1; `moved` (when not null) gets the items moved to the
// deleted-elements layer.
int PlotLayerSetup(EditingWindow* window, const std::vector<LayerRow>& rows, void* owner, int* moved = nullptr);

// The dialog's placement: screen rectangle, horizontal scroll, sort word
// and the six column widths.
struct LayerTablePlacement {
    int rect[4];   // left, top, right, bottom
    int scroll;
    int sort;
    int widths[6];
};
// Reads a "Setup Layers" value: each number followed by exactly one
// separator of any kind. 0 when it is short (the placement unchanged).
int ParseLayerPlacement(const char* text, LayerTablePlacement* p);
// "l,t,r,b;scroll,sort:w0,w1,w2,w3,w4,w5".
std::string FormatLayerPlacement(const LayerTablePlacement& p);
// Whether the widths of columns 1 to 5 are too small to use (< 20 in all):
// then the defaults (14, 7, 7, 11, 11 horizontal base units) apply.
int LayerWidthsUnusable(const LayerTablePlacement& p);
