// In-place text entry: start, keys, drawing, commit and the pin rename.
#include "graphic/textentry.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/undo.h"
#include "graphic/crosshair.h"
#include "graphic/view.h"
#include "nets/componentfields.h"
#include "render/backbuffer.h"
#include "render/drawtexts.h"
#include "render/itemdraw.h"
#include "render/raster.h"
#include "core/sound.h"

namespace {

// Lets a text be typed directly in the drawing, for a new item or an existing one. TextEntryKey in
// mode 1 loads the state through StartEntry and installs itself as the key hook; later keys edit
// the buffer until Enter or Esc ends the entry, while the vertical arrows move it to another text.
// The text is drawn in XOR, so drawing it again removes it: DrawEntryText has to run with the old
// state before the buffer, the caret or the view changes. Storing goes through StoreNewText or
// CommitEntryText, which may also rename the pad pin that a label belongs to.
constexpr uint8_t kCaretGlyph = 0xFE;
constexpr uint8_t kTabChar = 0x09;
constexpr int32_t kCaretLeftMargin = 48;   // pixels the view keeps around the caret
constexpr int32_t kCaretRightMargin = 32;
constexpr int32_t kCaretRowMargin = 24;

// A word character of the word moves: printable ASCII.
bool WordChar(uint8_t c) { return c >= 0x21 && c <= 0x7F; }


// Pointers to the state are dead after this, which is why FinishEntry calls it last. The hook goes
// with the state, so no further key is sent to an entry that has ended.
void EndEntry(EditingWindow* w) {
    delete w->TextEntry;
    w->TextEntry = nullptr;
    w->KeyHook = nullptr;
}

// Loads the state for the item (null: a new text) and shows it.
void StartEntry(EditingWindow* w, Cell* item) {
    // A running entry's state is reused, so StepToText moves on without an allocation that could
    // fail.
    if (!w->TextEntry) w->TextEntry = new (std::nothrow) TextEntryState;
    TextEntryState* e = w->TextEntry;
    // With no memory nothing is drawn, and TextEntryKey finds the pointer still null and installs
    // no hook.
    if (!e) return;
    *e = TextEntryState{};
    TextDrawRecord& r = e->record;
    r.mode = 1;   // one-pixel strokes, no insertion mark
    e->item = item;
    e->colour = -1;
    // Stays empty for a new text, which has no old drawing to remove, and so skips the repaint
    // below.
    Extents extents = EmptyExtents();
    if (!item) {
        Cell* defaults = GetHeaderRecord(w->ActiveDataFile, kHeaderKeyDefaultText);
        TextCells c;
        IndexTextCells(&c, defaults);
        r.layer = uint16_t(CurrentLayer(w));
        r.x = w->CursorPoint.x;
        r.y = w->CursorPoint.y;
        r.length = GetCellValue(c.length);
        r.height = GetCellValue(c.height);
        e->heightPrecision = c.height->subType;
        r.rotation = GetCellValue(c.rotation);
        r.arc = GetCellValue(c.arc);
        e->arcPrecision = c.arc->subType;
        r.aspect = GetCellValue(c.aspect);
        r.mirror = c.format->subType != 0 || r.length < 0.0;
        r.anchor = uint8_t(c.format->a.u32[0]);
        r.font = uint8_t(c.format->b.u32[0] & 0xFFFF);
        r.style = uint8_t(c.format->b.u32[0] >> 16);
        if (c.color) e->colour = int32_t(c.color->a.u32[0]);
        if (Cell* text = FirstTextCell(defaults)) CopyCellText(e->text, sizeof e->text, text);
    } else {
        TextData t;
        // The result is the cell CommitEntryText writes the text to; null means that the item
        // holds its own text.
        e->source = DecodeText(&t, item, kFindComponent);
        r.layer = item->value;
        r.x = t.x;
        r.y = t.y;
        r.length = t.length;
        r.height = t.height;
        r.rotation = t.rotation;
        r.arc = t.arc;
        r.aspect = t.aspect;
        r.anchor = uint8_t(t.anchor);
        r.font = t.font;
        r.style = t.style;
        e->heightPrecision = e->arcPrecision = 6;
        r.mirror = t.flags != 0 || t.length < 0.0;
        GrowExtents(&extents, item);
        item->tag |= kItemMarkGrabbed;   // the repaint leaves it out while it is typed
        GatherItemText(&t, e->text);
    }
    TurnSinCos(&r.sine, &r.cosine, r.rotation);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    if (item && !IsEmptyExtents(extents)) {
        // The item is already marked as grabbed, so this repaint takes its normal drawing away
        // before the XOR text appears. The margin is a third of the height: 2 units for a height
        // of 6.
        double grow = std::fabs(r.height) / 3.0;
        RepaintWorldRect(w, {extents.minX - grow, extents.minY - grow, extents.maxX + grow, extents.maxY + grow});
    }
    ShowEntryText(w);
    EndScreenOutput();
}

// A new Text item from the entry, appended to the document with undo.
void StoreNewText(EditingWindow* w, TextEntryState* e) {
    Cell* head = w->ActiveDataFile;
    const TextDrawRecord& r = e->record;
    // The item joins the document before its cells exist, so a failure further down has to delete
    // it again.
    Cell* item = ListAppendTagged(head, MakeItemTagWord(kItemText, 0, r.layer));
    if (!item) return;
    uint8_t precision = uint8_t(w->UnitDecimals > 0 ? w->UnitDecimals : kDefaultUnitDecimals);
    // The cells are chained one behind the other. A failed append leaves `last` null, which skips
    // the remaining appends and reaches the single check at the end.
    Cell* last = ChainAppendValue(item, kTextHeight, e->heightPrecision, WordOf(r.height), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kTextX, precision, WordOf(r.x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kTextY, precision, WordOf(r.y), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kTextLength, precision, WordOf(r.measuredLength), WordOfInt(0));
    // Values equal to the default get no cell: a rotation or arc of 0, an aspect of 0 or 1, and
    // below a colour of -1.
    if (last && r.rotation != 0.0) last = ChainAppendValue(last, kTextRotation, 6, WordOf(r.rotation), WordOfInt(0));
    if (last && r.arc != 0.0) last = ChainAppendValue(last, kTextArc, e->arcPrecision, WordOf(r.arc), WordOfInt(0));
    if (last && r.aspect != 0.0 && r.aspect != 1.0) last = ChainAppendValue(last, kTextAspect, 3, WordOf(r.aspect), WordOfInt(0));
    if (last)
        last = ChainAppendValue(last, kTextFormat, r.mirror ? kTextMirrored : 0, WordOfInt(r.anchor),
                                WordOfInt(int64_t(r.font) | int64_t(r.style) << kTextStyleShift));
    if (last && e->colour != -1) last = ChainAppendValue(last, kTextColor, 0, WordOfInt(e->colour), WordOfInt(0));
    // An empty entry skips StoreCellText, so only a failed store of real text counts as a failure
    // here.
    if (!last || (e->text[0] && !StoreCellText(last, e->text))) {
        DeleteRecord(item);   // no room: nothing half made stays
        return;
    }
    MeasureTextLength(item);
    // Journalled only once the item is complete, so undo never sees a partly built one.
    JournalAdded(head, item, kUndoNewStep);
    // FinishEntry tests this pointer next and draws the new item through it; after a failure it
    // stays null and nothing is drawn.
    e->item = item;
}

// Ends the entry: the item shown again as it now is.
void FinishEntry(EditingWindow* w, bool store) {
    TextEntryState* e = w->TextEntry;
    BeginScreenOutput(w->View);
    // Removes the XOR text while buffer and record still match what is on the screen.
    DrawEntryText(w);
    if (store && !e->item) {
        StoreNewText(w, e);
    } else if (e->item) {
        // Drops the grabbed mark that StartEntry set; with it the repaint would go on leaving the
        // item out.
        e->item->tag &= kItemKindMask;
        if (store) CommitEntryText(w);
    }
    if (e->item) {
        RedrawItem(w, e->item);
        InvalidateItem(w, e->item);
    }
    // StartEntry erased the cross-hair, so it is put back if it was tracking.
    if (w->CrossHairState == kCrossHairTracking) DrawCrossHair(w);
    EndScreenOutput();
    EndEntry(w);
}

// Moves the entry to the next Text item up or down the document's ring.
void StepToText(EditingWindow* w, bool down) {
    TextEntryState* e = w->TextEntry;
    Cell* item = e->item;
    BeginScreenOutput(w->View);
    DrawEntryText(w);
    item->tag &= kItemKindMask;
    // An unchanged text is passed over without a commit, so stepping through texts leaves no undo
    // steps.
    if (e->flags & kEntryChanged) CommitEntryText(w);
    RedrawItem(w, item);
    InvalidateItem(w, item);
    EndScreenOutput();
    Cell* next = item;
    // The whole tag is compared, so a text item carrying any mark is skipped. When no other text
    // is found the walk ends at the item itself, and the entry simply starts again on it.
    do {
        next = down ? NextMember(next) : PrevMember(next);
    } while (next != item && next->tag != kItemText);
    StartEntry(w, next);
}

int Refuse() {
    ErrorBeep();
    return 0;
}

// The insertion of one byte at the caret; the first key of an entry types
// over the whole text.
int Insert(EditingWindow* w, uint8_t c, uint32_t flagsBefore) {
    TextEntryState* e = w->TextEntry;
    // The flags are 0 only before the first key, since TextEntryKey sets kEntryKeyed for every
    // editing key. After an arrow key has been pressed, typing therefore inserts instead of
    // replacing the text.
    if (flagsBefore == 0) {
        e->text[0] = 0;
        e->caret = 0;
    }
    size_t n = std::strlen(e->text);
    // The buffer never overflows, whatever is typed or replayed.
    if (n + 1 >= sizeof e->text) return Refuse();
    e->flags |= kEntryChanged;
    // The count includes the terminator, so the tail stays a valid string after moving up by one.
    std::memmove(e->text + e->caret + 1, e->text + e->caret, n - size_t(e->caret) + 1);
    e->text[e->caret++] = char(c);
    return 1;
}

// What a key does to the buffer and caret; 1 used, 0 refused, -1 the key
// ends or moves the entry (handled by the caller).
int EditKey(EditingWindow* w, int code, uint32_t flagsBefore) {
    TextEntryState* e = w->TextEntry;
    int32_t n = int32_t(std::strlen(e->text));
    // Keeps the caret inside the text, so that the lengths passed to memmove below can't become
    // negative.
    if (e->caret > n) e->caret = n;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(e->text);
    switch (code) {
    case 0x4B00: case 0x4BE0: if (e->caret == 0) return Refuse(); e->caret--; return 1;   // Left
    case 0x4D00: case 0x4DE0: if (e->caret >= n) return Refuse(); e->caret++; return 1;  // Right
    case 0x4700: if (e->caret == 0) return Refuse(); e->caret = 0; return 1;              // Home
    case 0x4F00: if (e->caret >= n) return Refuse(); e->caret = n; return 1;              // End
    case 0x7300: case 0x9BE0:   // ^Left: back over blanks and the word
        if (e->caret == 0) return Refuse();
        // With "ab cd" and the caret at 5 this steps to 4, the word loop runs back to the blank at
        // 2, and the last line moves on to 3, the start of "cd". A word at the very start stops at
        // 0 and needs no correction. Bytes from 0x80 up, such as the degree sign, count as blanks.
        e->caret--;
        while (e->caret > 0 && !WordChar(t[e->caret])) e->caret--;
        while (e->caret > 0 && WordChar(t[e->caret])) e->caret--;
        if (!WordChar(t[e->caret])) e->caret++;
        return 1;
    case 0x7400: case 0x9DE0:   // ^Right: over the word, then the blanks
        // From 0 in "ab cd" the first loop stops at 2 and the second at 3.
        if (e->caret >= n) return Refuse();
        while (e->caret < n && WordChar(t[e->caret])) e->caret++;
        while (e->caret < n && !WordChar(t[e->caret])) e->caret++;
        return 1;
    case 0x0E08:   // Backspace
        if (e->caret == 0) return Refuse();
        // In "abc" with the caret at 1, three bytes move down ("bc" and the terminator), leaving
        // "bc".
        std::memmove(e->text + e->caret - 1, e->text + e->caret, size_t(n - e->caret) + 1);
        e->caret--;
        e->flags |= kEntryChanged;
        return 1;
    case 0x5300: case 0x53E0:   // Del
        if (e->caret >= n) return Refuse();
        // In "abc" with the caret at 1, two bytes move down ("c" and the terminator), leaving
        // "ac". The caret stays where it is.
        std::memmove(e->text + e->caret, e->text + e->caret + 1, size_t(n - e->caret));
        e->flags |= kEntryChanged;
        return 1;
    case 0x1C0A: case 0xE00A: return Insert(w, kLineBreakChar, flagsBefore);
    case 0x7900: return Insert(w, 0xBD, flagsBefore);   // Alt+2: one half
    case 0x7A00: return Insert(w, 0xBE, flagsBefore);   // Alt+3: three quarters
    case 0x7B00: return Insert(w, 0xBC, flagsBefore);   // Alt+4: one quarter
    case 0x2000: return Insert(w, 0xB0, flagsBefore);   // Alt+D: degree
    case 0x1600: return Insert(w, 0xB5, flagsBefore);   // Alt+U: micro
    case 0x8200: return Insert(w, 0xB1, flagsBefore);   // Alt+-: plus-minus
    case 0x1800: return Insert(w, 0x80, flagsBefore);   // Alt+O
    default:
        if ((code & 0xFF) == 0) return 1;   // keys without a character do nothing
        // The low byte of the key code is the character; the cases above catch the keys whose low
        // byte must not be typed.
        return Insert(w, uint8_t(code & 0xFF), flagsBefore);
    }
}

// The pin label of a pad as text: its pin number, or its PinRecord's name.
bool PadCentreIn(Cell* pad, double x1, double y1, double x2, double y2) {
    PadCells c;
    IndexPadCells(&c, pad);
    double x = CellDouble(c.centerX), y = CellDouble(c.centerY);
    // The borders count as inside, so in RenamePinFromLabel a pad centred exactly on the label's
    // upper edge is already found by the first pass.
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

}  // namespace

TextEntryState* TextEntryOf(EditingWindow* window) { return window->TextEntry; }

void PadPinLabel(Cell* pad, char* buffer, size_t size) {
    // Set before any early return, so a pad without a pin cell, or with neither a name nor a
    // usable number, gives an empty label.
    buffer[0] = 0;
    Cell* pin = FindSubCell(pad, kPadPin);
    if (!pin) return;
    // A linked record wins over the number. RenamePinFromLabel relies on this: it clears the link
    // when it stores a number.
    if (Cell* record = pin->b.cell) {
        if (Cell* text = FirstTextCell(record)) CopyCellText(buffer, size, text);
    } else if (pin->a.u32[0] < 0x8000) {
        std::snprintf(buffer, size, "%u", pin->a.u32[0]);
    }
}

void PinLabelBox(Cell* label, double box[4]) {
    TextData t;
    DecodeText(&t, label, nullptr);
    // The offsets are counted in sixths of the height, and the horizontal one follows the sign of
    // the length. They match the pen offsets in DrawEntryText: 3 units are half the height, 6 the
    // whole and 2 a third.
    double u = t.height / 6, s = t.length < 0 ? -u : u;
    static const double kVertical[4] = {0, -3, -6, 2};
    double hoff = 0;
    // The low two bits of the anchor choose the horizontal place and the next two the vertical
    // one. Anchor 9 (1 + 2 * 4) with length 20 and height 6 at (100, 50) gives hoff -10 and voff
    // -6: without margins the box runs from 90 to 110 and from 44 to 50.
    switch (t.anchor & 3) {
    case 1: hoff = -t.length / 2; break;
    case 2: hoff = -t.length; break;
    case 3: hoff = 2 * s; break;
    default: break;
    }
    double voff = kVertical[(t.anchor >> 2) & 3] * u;
    box[0] = t.x + hoff - kPinBoxMargin;
    box[1] = t.y + voff - kPinBoxMargin;
    box[2] = t.x + hoff + t.length + kPinBoxMargin;
    // The top edge gets no margin, because RenamePinFromLabel searches the strip above it in a
    // pass of its own.
    box[3] = t.y + voff + t.height;
}

int AbandonTextEntry(EditingWindow* window) {
    bool running = window->TextEntry || window->KeyHook;
    // Only the state and the hook go: nothing is drawn or stored and the item's tag is not
    // touched, all of which FinishEntry does.
    EndEntry(window);
    return running ? 1 : 0;
}

int TextEntryKey(EditingWindow* window, uintptr_t codeOrItem, int mode) {
    EditingWindow* w = window;
    if (mode < 0) return 0;
    // In mode 1 the argument is an item pointer, null for a new text; in the modes handled below
    // it is a key code.
    if (mode == 1) {
        if (!w->ActiveDataFile) return 0;
        StartEntry(w, reinterpret_cast<Cell*>(codeOrItem));
        if (!w->TextEntry) return 0;
        w->KeyHook = TextEntryKey;
        return 1;
    }
    TextEntryState* e = w->TextEntry;
    if (!e) return 0;
    int code = int(codeOrItem);
    // Taken before the keyed flag is set, because Insert recognises the first key by flags of 0.
    uint32_t flagsBefore = e->flags;
    e->flags |= kEntryKeyed;
    switch (code) {
    case 0x1C0D: case 0xE00D:   // Enter: store a change, or a new text
        // An existing item whose text was not changed is only shown again, without a commit or an
        // undo step.
        FinishEntry(w, (e->flags & kEntryChanged) || !e->item);
        return 1;
    case 0x011B:   // Esc: the item keeps its old text
        FinishEntry(w, false);
        return 1;
    case 0x4800: case 0x48E0: case 0x5000: case 0x50E0:
        if (e->item) StepToText(w, code == 0x5000 || code == 0x50E0);
        return 1;
    default: break;
    }
    BeginScreenOutput(w->View);
    // Erases the text as it was before EditKey alters buffer and caret; ShowEntryText then
    // measures and draws the result, also when the key was refused.
    DrawEntryText(w);
    int used = EditKey(w, code, flagsBefore);
    ShowEntryText(w);
    EndScreenOutput();
    return used;
}

double MeasureEntryText(EditingWindow* window) {
    TextEntryState* e = window->TextEntry;
    TextDrawRecord& r = e->record;
    double last = 0.0;
    int breaks = 0;
    double widest = MeasureTextRun(e->text, r.height, r.aspect, (r.style & kTextStyleMonoSpaced) != 0, &last, &breaks);
    // StartEntry treats a negative length as mirrored, so both widths take over the sign and the
    // anchor offsets in DrawEntryText turn with them.
    if (r.length < 0.0) {
        widest = -widest;
        last = -last;
    }
    r.measuredLength = widest;
    r.length = last;
    r.lineCount = uint16_t(breaks);
    return last;
}

void DrawEntryText(EditingWindow* window) {
    TextEntryState* e = window->TextEntry;
    if (!e) return;
    TextDrawRecord& r = e->record;
    double h = r.height;
    double savedHeight = r.height;
    r.colour = XorColour;
    switch (r.anchor & 3) {
    // Uses the length left by the last MeasureEntryText, so a changed text has to be measured
    // before it is drawn.
    case 1: r.penX = -r.measuredLength / 2; break;
    case 2: r.penX = -r.measuredLength; break;
    case 3: r.penX = h / 3; break;
    default: r.penX = 0; break;
    }
    switch ((r.anchor >> 2) & 3) {
    case 1: r.penY = -h / 2; break;
    case 2: r.penY = -h; break;
    case 3: r.penY = std::fabs(h) / 3; break;
    default: r.penY = 0; break;
    }
    r.lineStartX = r.penX;
    int32_t n = int32_t(std::strlen(e->text));
    if (e->caret > n) e->caret = n;
    auto drawChar = [&](uint8_t c) {
        double px = r.penX, py = r.penY;
        // The character is repeated for each visible rectangle. The pen is set back before every
        // repeat, since drawing moves it and the copies would otherwise run on side by side.
        while (NextVisibleRect(nullptr)) {
            r.penX = px;
            r.penY = py;
            r.character = c;
            DrawStrokeChar(window, &r);
        }
    };
    // Runs up to and including n, so a caret behind the last character is drawn too.
    for (int32_t i = 0; i <= n; i++) {
        if (i == e->caret) {
            // The caret takes no room: the pen goes back to where it was.
            e->caretX = r.penX;
            e->caretY = r.penY;
            drawChar(kCaretGlyph);
            r.penX = e->caretX;
            r.penY = e->caretY;
        }
        if (i == n) break;
        uint8_t c = uint8_t(e->text[i]);
        switch (c) {
        // Moves to the next multiple of 8 heights, counted from the text's anchor point: a pen at
        // 3 heights goes to 8, one at 9 heights to 16.
        case kTabChar: r.penX = (double((int64_t(r.penX / r.height) + 8) & ~int64_t(7))) * r.height; break;
        case kLineBreakChar: r.penX = r.lineStartX; r.penY -= 1.5 * r.height; break;
        case 0xC0: case 0xC1: break;
        // The two factors cancel out: a height of 10 becomes 8 and then 10 again. A changed height
        // also applies to the tabs, line steps and caret that follow.
        case 0xC2: r.height *= 0.8; break;
        case 0xC3: r.height *= 1.25; break;
        default: drawChar(c); break;
        }
    }
    // Undoes size changes left open in the text; otherwise the next drawing would start at another
    // height and not erase this one.
    r.height = savedHeight;
    r.colour = uint32_t(e->colour);
}

void ShowEntryText(EditingWindow* window) {
    TextEntryState* e = window->TextEntry;
    if (!e) return;
    MeasureEntryText(window);
    DrawEntryText(window);
    TextDrawRecord& r = e->record;
    double zoom = window->Zoom;
    if (zoom == 0.0) return;
    double cx = e->caretX, cy = e->caretY;
    // The caret position is relative to the anchor point and unrotated, so it is turned by the
    // text's rotation before the anchor's world position is added.
    RotateBySinCos(cx, cy, r.sine, r.cosine);
    double wx = r.x + cx, wy = r.y + cy;
    const ScreenRect& c = window->WindowRect;
    int32_t x = TruncPixel(zoom * (wx - window->ViewOrigin.x) + c.left + 0.5);
    int32_t y = TruncPixel(c.bottom - (wy - window->ViewOrigin.y) * zoom + 0.5);
    int32_t hp = TruncPixel(zoom * r.height + 0.5);
    // The upper limit also allows for the text height hp, because the caret position is its lower
    // end. With the window's left edge at 0, a caret at x = 10 gives dx = 48 - 10 = 38.
    int32_t dx = 0, dy = 0;
    if (y < c.top + kCaretRowMargin + hp) dy = c.top + kCaretRowMargin + hp - y;
    else if (y > c.bottom - kCaretRowMargin) dy = c.bottom - kCaretRowMargin - y;
    if (x < c.left + kCaretLeftMargin) dx = c.left + kCaretLeftMargin - x;
    else if (x > c.right - kCaretRightMargin) dx = c.right - kCaretRightMargin - x;
    if (dx == 0 && dy == 0) return;
    // The XOR text has to go before the origin changes, since afterwards it would be drawn at
    // other pixels and not cancel out. The screen output is closed around the scroll and opened
    // again for the final drawing.
    DrawEntryText(window);
    EndScreenOutput();
    // Signs differ because world y runs up: at zoom 2 a dx of 38 moves the origin 19 units to the
    // left, and a positive dy moves it up, so both shift the picture towards the margin.
    window->ViewOrigin.x -= dx / zoom;
    window->ViewOrigin.y += dy / zoom;
    ScrollViewPixels(window, dx, dy);
    BeginScreenOutput(window->View);
    DrawEntryText(window);
}

int CommitEntryText(EditingWindow* window) {
    TextEntryState* e = window->TextEntry;
    Cell* head = window->ActiveDataFile;
    Cell* item = e ? e->item : nullptr;
    if (!head || !item) return 0;
    Cell* target = e->source;
    int step = 0;
    if (!target) {
        // Has to come before the new text is stored, as it finds the pad by the item's old text. A
        // rename opens the undo step, and the changes below then join it one place further on.
        step = RenamePinFromLabel(window);
        target = item;
    }
    // "&" and a digit makes the label a pin reference again: the item takes it.
    if (e->text[0] == '&' && std::isdigit(uint8_t(e->text[1])) && e->text[2] == 0) target = item;
    // Journalled before the cells change, so that undo gets the old text.
    JournalModified(head, target, UndoJoinAt(step));
    Cell* last = LastAttribute(target);
    if (e->text[0]) StoreCellText(last, e->text);
    else FreeChain(last);
    // When the text lives in another cell the item still changes, because its length cell is
    // updated below, so it is journalled as well.
    if (target != item) JournalModified(head, item, UndoJoinAt(step + 1));
    if (Cell* length = FindSubCell(item, kTextLength)) SetCellDouble(length, e->record.measuredLength);
    InsertComponentSorted(head, target);
    return 1;
}

int RenamePinFromLabel(EditingWindow* window) {
    TextEntryState* e = window->TextEntry;
    Cell* head = window->ActiveDataFile;
    Cell* item = e ? e->item : nullptr;
    if (!item || !IsSchematicDocument(head) || item->value != kPinLabelLayer) return 0;
    double box[4];
    PinLabelBox(item, box);
    double x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    char old[kEntryTextSize] = {};
    if (Cell* text = FirstTextCell(item)) CopyCellText(old, sizeof old, text);
    // First a pad whose centre lies in the label's box, then one just above it.
    Cell* m = item;
    Cell* pad = nullptr;
    for (int pass = 0; pass < 2 && !pad; pass++) {
        // The first pass covers the box from y1 to y2, the second the strip of kPinBoxMargin above
        // it.
        double lo = pass == 0 ? y1 : y2, hi = pass == 0 ? y2 : y2 + kPinBoxMargin;
        for (Cell* start = m; (m = NextMember(m)) != start && m != item;) {
            if (ItemKind(m) != kItemPad || !PadCentreIn(m, x1, lo, x2, hi)) continue;
            char label[64];
            PadPinLabel(m, label, sizeof label);
            // Only the first pad found in the area is compared in a pass; a result of 0 is a match
            // with the label's text from before the entry.
            if (WildcardMatch(label, old) == 0) pad = m;
            break;
        }
    }
    if (!pad) return 0;
    JournalModified(head, pad, kUndoNewStep);
    // Starts as false for an empty text, which is then handled as a name and not as the number 0.
    // The cast to uint8_t matters because isdigit is undefined for negative char values.
    bool digits = e->text[0] != 0;
    for (const char* c = e->text; *c; c++) digits = digits && std::isdigit(uint8_t(*c));
    for (Cell* sub = pad->link; sub; sub = sub->link) {
        if (sub->tag != kPadPin) continue;
        if (digits) {
            // The link is cleared so that PadPinLabel reads the number; in the other branch the
            // link alone decides and the old number may stay.
            sub->b.cell = nullptr;
            sub->a.u = uint64_t(std::atoi(e->text));
        } else {
            sub->b.cell = GetPinName(head, e->text);
        }
    }
    RedrawItem(window, pad);
    InvalidateItem(window, pad);
    return 1;
}
