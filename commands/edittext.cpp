// Pad, text and component appliers of the Edit menu, with the anchor shift
// that keeps an edited text's letters in place and the pin-number label
// that follows a schematic pin's new number.
#include "commands/edittext.h"

#include <cstring>
#include <string>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/component.h"
#include "commands/editapply.h"
#include "commands/editmatch.h"
#include "commands/grab.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/undo.h"
#include "core/textscan.h"
#include "graphic/view.h"
#include "core/componentfields.h"

namespace {


// ---- Pads

struct PadEdit {
    Cell* record;
    // w indexes the working record, p the picked pad. Both point into the chains of those records,
    // so they are views and not copies.
    PadCells w, p;
    uint32_t answer;
    const UnitEntry* units;
};

// A type that points at the record itself means the record has no type cell. The record's own
// sub-type must not be taken for a pad's then, so 0 is used.
uint8_t WorkingPadSubType(const PadEdit& e) { return e.w.type == e.record ? 0 : e.w.type->subType; }

// Attributes that the answer does not scrutinize are ignored, so with no scrutinize bit set each
// pad of the scope matches. CompareValues answers nonzero for a difference, which is why a true
// result rejects the candidate.
bool PadMatches(const PadEdit& e, const PadCells& c) {
    uint32_t a = e.answer;
    if (!SamePlacing(a, c.item, e.p.item)) return false;
    if (EditScrutinizes(a, 1) && ItemStyle(c.item) != ItemStyle(e.p.item)) return false;
    if (EditScrutinizes(a, 2) && CompareValues(c.sizeX, e.p.sizeX, e.units)) return false;
    if (EditScrutinizes(a, 3) && CompareValues(c.sizeY, e.p.sizeY, e.units)) return false;
    if (EditScrutinizes(a, 4) && CompareValues(c.hole, e.p.hole, e.units)) return false;
    // The null units table makes the comparison read the unit nibble as an angle unit.
    if (EditScrutinizes(a, 5) && CompareValues(c.rotation, e.p.rotation, nullptr)) return false;
    if (EditScrutinizes(a, 6) && (c.pin->a.u != e.p.pin->a.u || c.pin->b.u != e.p.pin->b.u)) return false;
    return SameSignalColour(a, c.signal, e.p.signal, c.color, e.p.color);
}

// For optional cells: CopyToChain alone would turn a missing one into a zero cell, so the
// replacement would gain an attribute that its source does not have.
void CopyPresent(ChainBuilder* chain, uint8_t code, const Cell* cell) {
    if (!IsMissingCell(cell)) CopyToChain(chain, code, cell);
}

Cell* PadReplacement(const PadEdit& e, const PadCells& c) {
    uint32_t a = e.answer;
    uint8_t working = WorkingPadSubType(e);
    // The sub-type holds the origin in its high nibble and the pad type in its low one, and each
    // is chosen by its own modify bit. With a working 0x21, a candidate 0x13 and only bit 1 set,
    // the result is 0x10 | 0x01 = 0x11.
    uint8_t origin = EditModifies(a, 9) ? working & 0xF0 : c.item->subType & 0xF0;
    uint8_t type = EditModifies(a, 1) ? working & 0x0F : c.item->subType & 0x0F;
    Cell* item = NewEditedReplacement(a, e.record, c.item, uint8_t(origin | type));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyPresent(&chain, kPadColor, EditModifies(a, 8) ? e.w.color : e.p.color);
    // The centre comes from the candidate and has no modify bit, so an edit of many pads leaves
    // each where it is.
    CopyToChain(&chain, kPadCenterX, c.centerX);
    CopyToChain(&chain, kPadCenterY, c.centerY);
    CopyToChain(&chain, kPadSizeX, EditModifies(a, 2) ? e.w.sizeX : c.sizeX);
    CopyToChain(&chain, kPadSizeY, EditModifies(a, 3) ? e.w.sizeY : c.sizeY);
    CopyToChain(&chain, kPadHole, EditModifies(a, 4) ? e.w.hole : c.hole);
    CopyPresent(&chain, kPadRotation, EditModifies(a, 5) ? e.w.rotation : c.rotation);
    CopyPresent(&chain, kPadPin, EditModifies(a, 6) ? e.w.pin : c.pin);
    CopySignalToChain(&chain, EditModifies(a, 7) ? e.w.signal : c.signal);
    return FinishReplacement(item, chain);
}

// Used for "this item" alone. The modify bits are not looked at: the picked pad gives its tag and
// centre, and the working record all the rest, its 16-bit value being the layer.
Cell* PadFromWorking(const PadEdit& e) {
    Cell* item = NewReplacement(e.p.item, WorkingPadSubType(e), e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kPadColor, e.w.color);
    CopyToChain(&chain, kPadCenterX, e.p.centerX);
    CopyToChain(&chain, kPadCenterY, e.p.centerY);
    CopyToChain(&chain, kPadSizeX, e.w.sizeX);
    CopyToChain(&chain, kPadSizeY, e.w.sizeY);
    CopyToChain(&chain, kPadHole, e.w.hole);
    CopyPresent(&chain, kPadRotation, e.w.rotation);
    CopyPresent(&chain, kPadPin, e.w.pin);
    return FinishFromWorking(item, &chain, e.record, e.w.signal, e.w.text);
}

// The text a pin cell shows: its pin record's name, else its number.
std::string PinText(const Cell* pin) {
    if (IsMissingCell(pin)) return "0";
    // The pin record in word B wins over the number. Without one, the first half of word A is
    // shown as a signed number.
    if (pin->b.cell) {
        char name[256];
        CopyRecordText(name, sizeof name, pin->b.cell);
        return name;
    }
    return std::to_string(int32_t(pin->a.u32[0]));
}

// The label gets the working pin's text, journalled with the run.
void RewritePinLabel(EditRun* run, Cell* label, const Cell* pin) {
    // The area is taken in before and after the change, because the new text may be shorter or
    // longer than the old.
    GrowExtents(&run->changed, label);
    // Journalled before the text is touched, so that undo gets the old label. If the journal
    // refuses, the label stays as it was.
    if (!JournalModified(run->head, label, UndoJoinAt(run->index))) return;
    run->index++;
    Cell* last = DropChainText(label);
    if (last) StoreCellText(last, PinText(pin).c_str());
    // The length still belongs to the old text until it is measured again, and the area taken next
    // depends on it.
    MeasureTextLength(label);
    GrowExtents(&run->changed, label);
}

}  // namespace

int ApplyPadEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    if (!run.head || !picked) return 1;
    PadEdit e{GetHeaderRecord(run.head, kHeaderKeyDefaultPad), {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexPadCells(&e.w, e.record);
    IndexPadCells(&e.p, picked);
    int mode = EditOtherMode(answer);
    if (mode == kEditThisItem) {
        // The label is looked up and rewritten while the picked pad is still in its ring, since
        // ReplaceInRun puts another item in its place. The label's change then opens the undo step
        // and the pad joins it.
        if (EditModifies(answer, 6)) {
            Cell* label = FindPinNumberText(window, picked);
            if (label) RewritePinLabel(&run, label, e.w.pin);
        }
        ReplaceInRun(&run, picked, PadFromWorking(e));
    } else if (mode >= kEditComponent && mode <= kEditInFile) {
        ScanEditScope(&run, picked, mode, [&](Cell* c) -> Cell* {
            if (ItemKind(c) != kItemPad) return nullptr;
            PadCells cells;
            IndexPadCells(&cells, c);
            return PadMatches(e, cells) ? PadReplacement(e, cells) : nullptr;
        });
    }
    return FinishEditRun(&run);
}

// ---- Texts

namespace {

// Where the anchor puts the letters, from the left, bottom corner: the
// shift between two anchors is the difference of their places.
double AnchorPlace(int code, double size, double height) {
    // Only the low two bits count, so callers may pass the whole anchor word, shifted by 2 for the
    // vertical part.
    switch (code & 3) {
    case 0: return 0;             // left / bottom
    case 1: return size / 2;      // centre
    case 2: return size;          // right / top
    default: return -height / 3;  // offset
    }
}

}  // namespace

// Moves the new text's origin by the distance between the two anchors, so that the letters stay
// where they were. Only newText is written. It must run before the replacement is linked, while
// the old text can still be read.
int ShiftTextForAnchor(Cell* oldText, Cell* newText) {
    TextCells o, n;
    if (!oldText || !newText) return 0;
    IndexTextCells(&o, oldText);
    IndexTextCells(&n, newText);
    uint32_t from = o.format->a.u32[0], to = n.format->a.u32[0];
    if (from == to) return 0;
    // The old text's size is used, since its letters are the ones to keep in place. A mirrored
    // text has a negative length, which turns the horizontal shift round with it.
    double length = GetCellValue(o.length), height = GetCellValue(o.height);
    double dx = AnchorPlace(int(to), length, height) - AnchorPlace(int(from), length, height);
    // From anchor 0 (left, bottom) to 6 (right, centre), with length 2 and height 0.3, dx is 2 - 0
    // = 2 and dy is 0.15 - 0 = 0.15.
    double dy = AnchorPlace(int(to >> 2), height, height) - AnchorPlace(int(from >> 2), height, height);
    double turns = GetCellValue(o.rotation);
    // So far the shift runs along the text's own axes. It has to be turned with the text before it
    // is added to document coordinates.
    if (turns != 0) RotatePointTurns(dx, dy, turns);
    // The ZeroCell stands for every missing attribute, so writing a coordinate into it would
    // change them all.
    if (!IsZeroCell(n.x)) SetCellDouble(n.x, CellDouble(n.x) + dx);
    if (!IsZeroCell(n.y)) SetCellDouble(n.y, CellDouble(n.y) + dy);
    return 1;
}

namespace {

struct TextEdit {
    Cell* record;
    TextCells w, p;
    uint32_t answer;
    const UnitEntry* units;
};

uint32_t Anchor(const TextCells& t) { return t.format->a.u32[0]; }
uint16_t Font(const TextCells& t) { return uint16_t(t.format->b.u & 0xFFFF); }
// The format cell's word B packs the font in its low 16 bits and the style above them. Word A
// starts with the anchor, and the sub-type is the mirror flag.
uint16_t Style(const TextCells& t) { return uint16_t((t.format->b.u >> kTextStyleShift) & 0xFFFF); }

std::string WholeText(const TextCells& t) {
    char text[4096];
    CopyCellText(text, sizeof text, t.text);
    return text;
}

bool TextMatches(const TextEdit& e, const TextCells& c) {
    // Texts number their attributes differently from pads: bit 1 is the height and bit 7 the text
    // itself, and bit 9 is not used. SamePlacing and SameSignalColour therefore do not fit here.
    // Bit 11 is scrutinized at bit 23, right below the mode.
    uint32_t a = e.answer;
    if (EditScrutinizes(a, 0) && ItemLayer(c.item) != ItemLayer(e.p.item)) return false;
    if (EditScrutinizes(a, 1) && CompareValues(c.height, e.p.height, e.units)) return false;
    if (EditScrutinizes(a, 2) && CompareValues(c.rotation, e.p.rotation, nullptr)) return false;
    if (EditScrutinizes(a, 3) && Anchor(c) != Anchor(e.p)) return false;
    if (EditScrutinizes(a, 4) && c.format->subType != e.p.format->subType) return false;
    if (EditScrutinizes(a, 5) && Font(c) != Font(e.p)) return false;
    if (EditScrutinizes(a, 6) && Style(c) != Style(e.p)) return false;
    if (EditScrutinizes(a, 7) && WholeText(c) != WholeText(e.p)) return false;
    if (EditScrutinizes(a, 8) && CompareColours(c.color, e.p.color)) return false;
    if (EditScrutinizes(a, 10) && CompareValues(c.arc, e.p.arc, e.units)) return false;
    if (EditScrutinizes(a, 11) && CompareValues(c.aspect, e.p.aspect, nullptr)) return false;
    return true;
}

// A length cell: the magnitude given (1.0 for 0), negative for a mirrored
// text.
void AddLength(ChainBuilder* chain, double magnitude, bool mirrored, uint8_t subType) {
    if (magnitude < 0) magnitude = -magnitude;
    // The mirror is kept in the sign, which a zero length could not carry.
    if (magnitude == 0) magnitude = 1.0;
    Cell* cell = CopyToChain(chain, kTextLength, nullptr);
    if (!cell) return;
    cell->subType = subType;
    SetCellDouble(cell, mirrored ? -magnitude : magnitude);
}

void CopyNonZero(ChainBuilder* chain, uint8_t code, const Cell* cell) {
    if (!IsMissingCell(cell) && GetCellValue(cell) != 0.0) CopyToChain(chain, code, cell);
}

// The format cell of a replacement: each of anchor, mirror, font and style
// from the working record when its modify bit is set.
void AddFormat(ChainBuilder* chain, const TextEdit& e, const TextCells& c) {
    Cell* format = CopyToChain(chain, kTextFormat, c.format);
    if (!format) return;
    format->subType = c.format->subType;   // a missing format cell is a plain one
    uint32_t a = e.answer;
    const Cell* w = e.w.format;
    if (EditModifies(a, 3)) format->a.u32[0] = w->a.u32[0];
    if (EditModifies(a, 4)) format->subType = w->subType;
    // With a working word of 0x00020005, a candidate's 0x00010003 and only bit 5 set, the result
    // is 0x00010005: the new font with the old style.
    uint64_t font = EditModifies(a, 5) ? w->b.u & 0xFFFF : c.format->b.u & 0xFFFF;
    uint64_t style = EditModifies(a, 6) ? w->b.u & 0xFFFF0000u : c.format->b.u & 0xFFFF0000u;
    format->b.u = font | style;
}

Cell* TextReplacement(const TextEdit& e, const TextCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, c.item->subType);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyPresent(&chain, kTextColor, EditModifies(a, 8) ? e.w.color : e.p.color);
    CopyToChain(&chain, kTextHeight, EditModifies(a, 1) ? e.w.height : c.height);
    CopyToChain(&chain, kTextX, c.x);
    CopyToChain(&chain, kTextY, c.y);
    // The mirror is held twice, as the format's sub-type and as the sign of the length. Bit 4 must
    // steer both, here and in AddFormat, or the two would disagree.
    bool mirrored = EditModifies(a, 4) ? e.w.format->subType != 0 : GetCellValue(c.length) < 0;
    // The magnitude is still that of the candidate's old text and height. ReplaceInRun measures
    // the replacement once it is linked.
    AddLength(&chain, GetCellValue(c.length), mirrored, kCoordinateSubType);
    CopyToChain(&chain, kTextRotation, EditModifies(a, 2) ? e.w.rotation : c.rotation);
    CopyNonZero(&chain, kTextArc, EditModifies(a, 10) ? e.w.arc : c.arc);
    CopyNonZero(&chain, kTextAspect, EditModifies(a, 11) ? e.w.aspect : c.aspect);
    AddFormat(&chain, e, c);
    CopyTextToChain(&chain, EditModifies(a, 7) ? e.record : c.item);
    return FinishReplacement(item, chain);
}

bool HasText(const Cell* record) {
    for (const Cell* c = record->link; c; c = c->link)
        if (c->tag == kCodeText) return true;
    return false;
}

Cell* TextFromWorking(const TextEdit& e) {
    Cell* item = NewReplacement(e.p.item, e.p.item->subType, e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kTextColor, e.w.color);
    CopyToChain(&chain, kTextHeight, e.w.height);
    CopyToChain(&chain, kTextX, e.p.x);
    CopyToChain(&chain, kTextY, e.p.y);
    AddLength(&chain, GetCellValue(e.w.length), e.w.format->subType != 0,
              IsMissingCell(e.w.length) ? kCoordinateSubType : e.w.length->subType);
    CopyNonZero(&chain, kTextRotation, e.w.rotation);
    CopyNonZero(&chain, kTextArc, e.w.arc);
    // An aspect of 1.0 is no stretching, the same as having no aspect cell, so it is left out.
    if (!IsMissingCell(e.w.aspect) && GetCellValue(e.w.aspect) != 0.0 && GetCellValue(e.w.aspect) != 1.0)
        CopyToChain(&chain, kTextAspect, e.w.aspect);
    Cell* format = CopyToChain(&chain, kTextFormat, e.w.format);
    if (format) format->subType = e.w.format->subType;
    // A working record without any text cell does not blank the item: the picked text's own words
    // are kept.
    CopyTextToChain(&chain, HasText(e.record) ? e.record : e.p.item);
    return FinishReplacement(item, chain);
}

}  // namespace

int ApplyTextEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    if (!run.head || !picked) return 1;
    TextEdit e{GetHeaderRecord(run.head, kHeaderKeyDefaultText), {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexTextCells(&e.w, e.record);
    IndexTextCells(&e.p, picked);
    int mode = EditOtherMode(answer);
    if (mode == kEditThisItem) {
        Cell* replacement = TextFromWorking(e);
        // The replacement is not linked yet, so moving its origin needs no journal entry of its
        // own.
        if (replacement) ShiftTextForAnchor(picked, replacement);
        ReplaceInRun(&run, picked, replacement);
    } else if (mode >= kEditComponent && mode <= kEditInFile) {
        ScanEditScope(&run, picked, mode, [&](Cell* c) -> Cell* {
            if (ItemKind(c) != kItemText) return nullptr;
            TextCells cells;
            IndexTextCells(&cells, c);
            if (!TextMatches(e, cells)) return nullptr;
            Cell* replacement = TextReplacement(e, cells);
            if (replacement) ShiftTextForAnchor(c, replacement);
            return replacement;
        });
    }
    return FinishEditRun(&run);
}

// ---- Components

namespace {

constexpr int kComponentFields = 10;        // the name and P1 to P9
constexpr int kComponentFieldLimit = 240;   // characters kept of one field

// The fields and rotation of the DefaultComponent line, as the component
// dialog writes them: " Rotation:" turns, then " Name:" and " Pn:" each
// followed by a quoted word.
struct ComponentFields {
    double rotation;
    std::string field[kComponentFields];
};

// Answers false only when the document has no such line. A line without "Name:" still answers
// true, with all fields empty. A missing "Rotation:" gives 0.
bool ReadComponentFields(Cell* head, ComponentFields* f) {
    Cell* ring = GetDefaultComponentText(head);
    Cell* line = ring ? NextMember(ring) : nullptr;
    if (!line || line == ring || line->tag != kTagTextLine) return false;
    std::string text(65536, '\0');
    int n = CopyCellTextRaw(text.data(), text.size(), line->link);
    text.resize(size_t(n > 0 ? n : 0));
    f->rotation = 0;
    size_t at = text.find("Rotation:");
    // 9 is the length of "Rotation:", as 5 is that of "Name:" below.
    if (at != std::string::npos) f->rotation = ParseReal(text.c_str() + at + 9);
    at = text.find("Name:");
    if (at == std::string::npos) return true;
    char word[kComponentFieldLimit + 1];
    const char* p = text.c_str() + at + 5;
    ReadWord(word, p, kComponentFieldLimit);
    f->field[0] = word;
    // ReadWord moves p past the word it reads. For P3:"10k", d is 3, p goes behind the colon and
    // field 3 becomes 10k. A word that is not a numbered key is read and dropped, so that the loop
    // gets past it.
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == ';') p++;
        if (!*p) break;
        bool numbered = p[0] == 'P' && p[1] >= '0' && p[1] <= '9';
        int d = p[1] - '0';
        const char* colon = numbered ? std::strchr(p, ':') : nullptr;
        if (colon) p = colon + 1;
        ReadWord(word, p, kComponentFieldLimit);
        if (colon) f->field[d] = word;
    }
    return true;
}

// Skips the cells in front of the text, such as the rotation in a name record. The raw copy is
// compared with fields that were also read raw.
std::string ItemTextRaw(const Cell* record) {
    const Cell* text = record->link;
    while (text && text->tag != kCodeText) text = text->link;
    char buffer[1024];
    CopyCellTextRaw(buffer, sizeof buffer, text);
    return buffer;
}

void SetRecordText(Cell* record, const std::string& text) {
    Cell* last = DropChainText(record);
    // An empty field leaves the record in place without a text.
    if (last && !text.empty()) StoreCellText(last, text.c_str());
}

bool IsFieldRecord(const Cell* r, int n) { return r->tag == kTagHeaderRecord && r->subType == n; }

// The field number k of a "&k" text, or -1.
int FieldReference(Cell* text) {
    char chars[8];
    CopyCellText(chars, sizeof chars, FindSubCell(text, kCodeText));
    // Only the first digit counts, so "&12" refers to field 1. The result is -1 or 0 to 9, which
    // makes it a valid index into the changed flags.
    if (chars[0] != '&' || chars[1] < '0' || chars[1] > '9') return -1;
    return chars[1] - '0';
}

}  // namespace

// Unlike the other appliers, this one modifies the component in place, ignores the edit word and
// answers 0 when there is nothing to work on. The fields are read before anything is changed, so a
// refusal leaves the component as it was.
int ApplyComponentEdit(EditingWindow* window, Cell* component, uint32_t) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    ComponentFields f;
    if (!head || !component || component->tag != kItemComponent || !component->link) return 0;
    if (!ReadComponentFields(head, &f)) return 0;
    EditRun run = StartEditRun(window, nullptr);
    GrowExtents(&run.changed, component);
    Cell* inner = component->link;
    Cell* name = NextMember(inner);
    // The rotation sits in the name record's chain, in front of its text.
    if (name != inner && IsFieldRecord(name, 0)) {
        Cell* rotation = nullptr;
        Cell* last = name;
        // Stops at the first text cell, so last ends as the cell just before the text, or as the
        // record itself. A rotation cell added after it lands in front of the text.
        for (Cell* c = name->link; c && c->tag != kCodeText; c = c->link) {
            if (c->tag == kCompRotation) rotation = c;
            last = c;
        }
        if (rotation) {
            if (JournalModified(head, name, UndoJoinAt(run.index))) {
                run.index++;
                SetCellDouble(rotation, f.rotation);
            }
        } else if (f.rotation != 0) {
            if (JournalModified(head, name, UndoJoinAt(run.index))) {
                run.index++;
                ChainAppendValue(last, kCompRotation, kCoordinateSubType, WordOf(f.rotation), WordOfInt(0));
            }
        }
    }
    bool changed[kComponentFields] = {};
    bool any = false;
    Cell* r = NextMember(inner);
    // Walks the field records and the numbers 0 to 9 side by side, which relies on the records
    // being in ascending order behind the inner head. With records 0, 1 and 3 and a text for field
    // 2, r waits at record 3 while 2 is added, and then matches n = 3.
    for (int n = 0; n < kComponentFields; n++) {
        if (r != inner && IsFieldRecord(r, n)) {
            // The text is compared first, so an unchanged field makes no journal entry. A field
            // counts as changed only if the journal took it.
            if (ItemTextRaw(r) != f.field[n] && JournalModified(head, r, UndoJoinAt(run.index))) {
                run.index++;
                SetRecordText(r, f.field[n]);
                changed[n] = any = true;
            }
            r = NextMember(r);
        } else if (!f.field[n].empty()) {
            // The tag goes in the low byte and the field number in the next, where IsFieldRecord
            // reads it as the sub-type: n = 2 adds 0x200.
            Cell* added = ListAppendTagged(r, uint32_t(kTagHeaderRecord) | uint32_t(n) << 8);
            if (!added) continue;
            // The text is stored before the record is journalled as added, so the journal gets it
            // complete. A refused record is taken out again.
            SetRecordText(added, f.field[n]);
            if (!JournalAdded(head, added, UndoJoinAt(run.index))) {
                DeleteRecord(added);
                continue;
            }
            run.index++;
            changed[n] = any = true;
        }
    }
    // Texts that hold "&k" show the value of field k, so their own cells stay the same while their
    // length changes. Each one that refers to a changed field is journalled and measured again.
    if (any) {
        for (Cell* c = NextMember(inner); c != inner; c = NextMember(c)) {
            if (ItemKind(c) != kItemText) continue;
            int k = FieldReference(c);
            if (k < 0 || !changed[k] || !JournalModified(head, c, UndoJoinAt(run.index))) continue;
            run.index++;
            MeasureTextLength(c);
        }
        // The ring keeps its components sorted, so this one is put in its place again after its
        // fields have changed.
        Cell* ring = RingHeadOf(component);
        if (ring) InsertComponentSorted(ring, component);
    }
    // Taken in a second time, because the new rotation or texts may cover another area than
    // before.
    GrowExtents(&run.changed, component);
    return FinishEditRun(&run);
}
