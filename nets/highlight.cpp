// Highlighting. A change of marks made in a window is drawn there at once,
// inside one screen output with the cross-hair off; a change of a whole
// document's marks (a signal selected or cleared) is announced, and every
// window showing the document repaints it.
#include "nets/highlight.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "graphic/crosshair.h"
#include "graphic/view.h"
#include "nets/scanindex.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/screenhold.h"

namespace {

// The range test leans on the numeric order of the kItem constants. Comparing ItemKind instead of
// the raw tag lets a marked item pass like an unmarked one.
bool Drawable(const Cell* item) {
    uint8_t kind = ItemKind(item);
    return kind >= kItemLine && kind <= kItemText && kind != kItemDefaultFill;
}

bool LineArcOrPad(const Cell* item) {
    uint8_t kind = ItemKind(item);
    return kind == kItemLine || kind == kItemArc || kind == kItemPad;
}

// Screen output on the window's view with the cross-hair off, for the
// lifetime of the record, inside a hold of the document (the marks change
// while the report workers run too); no output for a null window.
struct HeldOutput {
    // Declared first, so it is constructed before the output begins and destroyed after the
    // destructor's body: the hold spans the drawing too. It is taken even when the window is null.
    ScreenHold hold;
    explicit HeldOutput(EditingWindow* w) : window(w) {
        if (!window) return;
        BeginScreenOutput(window->View);
        shown = EraseCrossHair(window);
    }
    ~HeldOutput() {
        if (!window) return;
        // Put back only when the constructor really erased it, and before the output ends, so that
        // it belongs to the same output.
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
    }
    EditingWindow* window;
    bool shown = false;
};

// Clears the marks of every drawable item of the window's current document
// (the caller holds the output) and draws the ones that had any.
void ClearMarksInWindow(EditingWindow* window) {
    Cell* dataFile = window->ActiveDataFile;
    if (!dataFile) return;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (!Drawable(item) || ItemMarks(item) == 0) return;
        // Kind and marks share the tag, so masking with the kind bits drops whatever mark the item
        // had, not the highlight colour alone.
        item->tag &= kItemKindMask;
        RedrawItem(window, item);
    });
}

// A reference without its gate letter (a-t at the end).
std::string DropGateLetter(std::string reference) {
    // "U3b" becomes "U3", while "U3" and "U3B" stay as they are, since only lower case counts. The
    // size test keeps a reference of one letter from becoming empty.
    if (reference.size() > 1 && reference.back() >= 'a' && reference.back() <= 't') reference.pop_back();
    return reference;
}

// The reference of a Component whose second inner cell is its reference
// field, or false.
bool ComponentReference(Cell* component, std::string* reference) {
    Cell* inner = component->link;
    if (!inner) return false;
    Cell* first = NextMember(inner);
    Cell* second = first ? NextMember(first) : nullptr;
    // The members form a ring that leads back to `inner`. A ring with fewer than two members
    // therefore gives `inner` itself here, which must not be read as a field.
    if (!second || second == inner || CellKey(second) != 0x010E) return false;
    char text[128];
    GetComponentField(component, text, sizeof text, 1, -1);
    *reference = text;
    return true;
}

}  // namespace

int ClearItemHighlights(EditingWindow* window, Cell* dataFile) {
    if (!window || !dataFile) return 0;
    bool current = dataFile == window->ActiveDataFile;
    // A document that is not the window's current one gets a null window: its marks still change
    // under the hold, but nothing is drawn.
    HeldOutput output(current ? window : nullptr);
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (!Drawable(item) || ItemMarks(item) == 0) return;
        item->tag &= kItemKindMask;
        if (current) RedrawItem(window, item);
    });
    return 1;
}

// One walk both clears and marks: each item loses its old marks before it is tested against the
// signal. An item highlighted before and after therefore counts as changed too, and its area is
// announced again.
int HighlightSignalItems(Cell* dataFile, Cell* signal) {
    if (!dataFile) return 1;
    Extents changed = EmptyExtents();
    bool anyChanged = false;
    auto note = [&](Cell* item) {
        anyChanged = true;
        GrowExtents(&changed, item);
    };
    char name[256] = "";
    if (signal) CopyRecordText(name, sizeof name, signal);
    {
        ScreenHold hold;   // the report workers read the marks
        WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
            uint8_t kind = ItemKind(item);
            if (kind < kItemLine || kind > kItemText) return;
            if (ItemMarks(item)) {
                item->tag &= kItemKindMask;
                note(item);
            }
            if (!signal) return;
            Cell* cell = FindSubCell(item, kLineSignal);
            // Signals are compared by the address of their record, so `signal` must be a record of
            // this same document.
            bool named = cell && cell->b.cell == signal;
            // A Text without a matching signal cell can still name the net by what it says. It
            // counts only when its layer is found and the layer's type cell passes the test below;
            // otherwise it stays unmarked.
            if (!named && kind == kItemText) {
                Cell* layer = FindLayer(dataFile, item->value);
                Cell* type = layer ? layer->link : nullptr;
                if (type && type->tag == kLayerCodeScreen && (type->subType & 3) == 2) {
                    char text[256];
                    Cell* chain = FindSubCell(item, kCodeText);
                    CopyCellText(text, sizeof text, chain);
                    named = EqualNoCase(text, name);
                }
            }
            if (named) {
                item->tag = uint8_t((item->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
                note(item);
            }
        });
    }
    // The hold ended with the block above, so the windows are told after it is released. Without a
    // change no window repaints.
    if (!anyChanged) return 1;
    // No window made this change: every window showing the document follows
    // the notice and draws the marks anew. A marked item whose outline
    // cannot be told asks for the whole picture.
    const Extents* area = IsEmptyExtents(changed) ? nullptr : &changed;
    for (EditingWindow* w = NextDocumentWindow(dataFile, nullptr, 1); w; w = NextDocumentWindow(dataFile, w, 1))
        DocumentAreaChanged(w, dataFile, area);
    return 1;
}

int HighlightSignalInWindow(EditingWindow* window, Cell* signal) {
    if (!window || !window->ActiveDataFile) return 1;
    {
        // This block ends the output, putting the cross-hair back, before the status text is
        // shown. Clearing is a full walk of its own, so an item of the same signal that was
        // already marked is drawn twice.
        HeldOutput output(window);
        ClearMarksInWindow(window);
        if (signal)
            WalkDocumentItems(window->ActiveDataFile, [&](Cell* item, Cell*) {
                if (!Drawable(item)) return;
                Cell* cell = FindSubCell(item, kLineSignal);
                if (!cell || cell->b.cell != signal) return;
                item->tag = uint8_t((item->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
                RedrawItem(window, item);
            });
    }
    char name[256] = "";
    if (signal) CopyRecordText(name, sizeof name, signal);
    ShowStatusText(window, name);
    return 1;
}

int SelectSignalByName(EditingWindow* window, const char* name) {
    if (!window || !name) return 1;
    ShowStatusText(window, name);
    Cell* current = window->ActiveDataFile;
    if (!current) return 1;
    auto select = [&](Cell* dataFile) {
        // Header records stand at the front of the ring, so the walk ends at the first member of
        // another kind.
        for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m)) {
            if (CellKey(m) != 0x700E) continue;
            char text[256];
            CopyRecordText(text, sizeof text, m);
            int order = 0;
            for (size_t i = 0;; i++) {   // letters folded, as the records are kept
                int a = FoldCase(uint8_t(text[i])), b = FoldCase(uint8_t(name[i]));
                // Stops at the first difference or at the common end. A shorter name sorts first:
                // record "NET" against "NET1" compares 0 with '1' and gives a negative order.
                if (a != b || !a) {
                    order = a - b;
                    break;
                }
            }
            // The search relies on the signal records being sorted by folded name. Looking for
            // "NET1" among "GND" and "VCC", "GND" gives a negative order and is passed; "VCC"
            // gives a positive one, which proves the name absent, so null is handed on and the
            // marks are cleared.
            if (order < 0) continue;
            HighlightSignalItems(dataFile, order == 0 ? m : nullptr);
            return;
        }
    };
    select(current);
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        // The current document was handled before the loop, so it is skipped here.
        if (m->tag != kTagDataFileNode || !m->link || m->link == current) continue;
        int kind = DataFileKind(m->link);
        if ((kind == kEditorPcb || kind == kEditorSchematic) && SameDocumentStem(m->link, current)) select(m->link);
    }
    return 1;
}

int HighlightPinByText(EditingWindow* window, const char* text, int keep) {
    if (!window || !text || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    HeldOutput output(window);
    std::string whole = text;
    // The first '-' or ',' parts reference and pin: "U3b-14" gives "U3" and "14". With neither,
    // the whole text is the reference and no pin is looked for.
    size_t split = whole.find_first_of("-,");
    bool hasPin = split != std::string::npos;
    std::string reference = DropGateLetter(whole.substr(0, split));
    std::string pin = hasPin ? whole.substr(split + 1) : "";
    if (!keep) ClearMarksInWindow(window);
    int result = 0;
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
        std::string ref;
        if (m->tag != kItemComponent || !ComponentReference(m, &ref)) continue;
        // The loop goes on after a match, because with the gate letters dropped several Components
        // can share a reference: "U3a" and "U3b" both answer to "U3". The answer gathers the bits
        // of them all, 3 when a pin matched as well.
        if (!EqualNoCase(DropGateLetter(ref), reference)) continue;
        result |= kPinTextComponentMatched;
        Cell* inner = m->link;
        for (Cell* item = NextMember(inner); item != inner; item = NextMember(item)) {
            uint8_t kind = ItemKind(item);
            if (kind == kItemPad && hasPin) {
                bool match = EqualNoCase(PadPinLabel(item), pin);
                if (match) result |= kPinTextPinMatched;
                // The old highlight bits are cleared first, so with `keep` set a pad marked by an
                // earlier call takes its new colour instead of carrying both.
                item->tag = uint8_t((item->tag & ~kItemMarkHighlight) |
                                    (match ? kItemMarkHighlighted : kItemMarkAttention));
            } else if (kind == kItemLine || kind == kItemArc || kind == kItemSpiral || kind == kItemText ||
                       kind == kItemPad) {
                // Pads come here too when the text names no pin. The mark is added without
                // clearing, so a 0x10 kept from an earlier call stays beside it.
                item->tag |= kItemMarkAttention;
            } else {
                continue;
            }
            RedrawItem(window, item);
        }
    }
    return result;
}

int HighlightComponentItems(EditingWindow* window, Cell* component, int keep) {
    if (!window || !component || !component->link) return 0;
    HeldOutput output(window);
    if (!keep) ClearMarksInWindow(window);
    int marked = 0;
    Cell* inner = component->link;
    for (Cell* item = NextMember(inner); item != inner; item = NextMember(item)) {
        uint8_t kind = ItemKind(item);
        if (kind != kItemLine && kind != kItemArc && kind != kItemSpiral && kind != kItemPad && kind != kItemText)
            continue;
        // Added to the marks the item has; items that already had this mark are drawn and counted
        // again.
        item->tag |= kItemMarkAttention;
        RedrawItem(window, item);
        marked++;
    }
    return marked;
}

int HighlightComponentByIndex(EditingWindow* window, int n) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    {
        // The output closes with this block, before HighlightComponentItems opens its own. The
        // marks are cleared even when `n` then turns out to be out of range.
        HeldOutput output(window);
        ClearMarksInWindow(window);
    }
    if (n < 0) return 0;
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m))
        if (m->tag == kItemComponent && n-- == 0) return HighlightComponentItems(window, m, 1);
    return 0;
}

int MarkItemAttention(EditingWindow* window, Cell* item) {
    if (!window || !item || !LineArcOrPad(item)) return 0;
    HeldOutput output(window);
    item->tag |= kItemMarkAttention;
    RedrawItem(window, item);
    return 1;
}

int HighlightItem(EditingWindow* window, Cell* item, int keep) {
    if (!window || !item || !LineArcOrPad(item)) return 0;
    HeldOutput output(window);
    if (!keep) ClearMarksInWindow(window);
    // Only the highlight bits are replaced: with `keep` set an attention mark gives way to 0x10,
    // while other marks in the tag survive.
    item->tag = uint8_t((item->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
    RedrawItem(window, item);
    return 1;
}

std::string PadPinLabel(Cell* pad) {
    Cell* pin = FindSubCell(pad, kPadPin);
    if (!pin) return "";
    // A name record takes precedence over the number. HighlightPinByText compares the label as
    // text, so pin number 14 matches "14" but not "014".
    if (pin->b.cell) {
        char text[128];
        CopyRecordText(text, sizeof text, pin->b.cell);
        return text;
    }
    return std::to_string(pin->a.i);
}

