// The pieces the version 2, 3 and 4 readers build their documents from.
// Everything here works on cells already in the pool and never reads past a
// NUL; what a damaged line holds can only make items without sense, never
// an unsafe one.
#include "format/legacyparts.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "core/datafile.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/options.h"
#include "format/recordparts.h"
#include "format/records.h"
#include "format/values.h"
#include "core/componentfields.h"

namespace {

using uchar = unsigned char;

// Once one append has failed, `whole` stays false and later appends do nothing, so callers can add
// cell after cell and leave the check to LinkItem.
void Append(ItemBuilder& b, uint8_t tag, uint8_t subType, CellWord a, CellWord w) {
    if (!b.whole) return;
    Cell* cell = ChainAppendValue(b.last, tag, subType, a, w);
    if (!cell) {
        b.whole = false;
        return;
    }
    b.last = cell;
}

// The sub-cell of a bounds code among the cells before the outline; made
// behind the first sub-cell when missing. Null when the pool gives out.
Cell* BoundsCell(Cell* line, uint8_t code) {
    // The search ends at the first outline vertex or at the text (tag 0), so a long outline is not
    // walked for each bounds cell.
    for (Cell* c = line->link; c && c->tag != kLineVertexX && c->tag != 0; c = c->link)
        if (c->tag == code) return c;
    // Going in behind line->link keeps the width as the Line's first sub-cell, which AddOldVertex
    // demands before it accepts the next vertex.
    return ChainAppendValue(line->link, code, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
}

void SetDouble(Cell* cell, double value) {
    // A plain double is about to replace the ratio's two words, so the low four bits of the
    // sub-type must stop saying ratio; the upper four are kept.
    if (IsRatioCell(cell)) cell->subType = uint8_t((cell->subType & 0xF0) | kCoordinateSubType);
    cell->a.d = value;
    cell->b.u = 0;
}

}  // namespace

ItemBuilder StartItem(uint32_t tagWord) {
    Cell* item = AllocTaggedCell(tagWord);
    // With no first cell `whole` starts false, so the Add functions skip the builder and never
    // touch its null `last`.
    return ItemBuilder{item, item, item != nullptr};
}

void AddValue(ItemBuilder& b, uint8_t tag, uint8_t subType, double value) {
    Append(b, tag, subType, WordOf(AsReadBack(value)), WordOfInt(0));
}

void AddRatio(ItemBuilder& b, uint8_t tag, uint8_t unit, float numerator, float denominator) {
    Append(b, tag, ValueSubType(kRatioPrecision, unit), WordOfFloat(numerator), WordOfFloat(denominator));
}

void AddWords(ItemBuilder& b, uint8_t tag, uint8_t subType, CellWord a, CellWord b2) {
    Append(b, tag, subType, a, b2);
}

bool HasOldText(const char* text) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') text++;
    return *text != 0;
}

void AddOldText(ItemBuilder& b, const char* text) {
    if (!b.whole || !HasOldText(text)) return;
    // The text closes the chain: it hangs on the last sub-cell, whose link
    // is still free.
    if (!StoreTextChunks(b.last, text)) b.whole = false;
}

Cell* LinkItem(ItemBuilder& b, Cell* insertion) {
    if (!b.item) return nullptr;
    if (!b.whole) {
        DropItem(b);
        return nullptr;
    }
    // From here the list holds the item although `b` still points at it, so DropItem must not be
    // called on this builder afterwards.
    ListInsertBefore(b.item, insertion);
    return b.item;
}

void DropItem(ItemBuilder& b) {
    if (!b.item) return;
    // The sub-cells hang from the item's link, so they are freed before the item's own cell. The
    // builder is then cleared, which makes a second DropItem harmless and later adds do nothing.
    FreeChain(b.item);
    FreeCell(b.item);
    b = ItemBuilder{};
}

void AddOldValues(ItemBuilder& b, const OldValue* values, size_t count) {
    for (size_t i = 0; i < count; i++) AddValue(b, values[i].tag, values[i].subType, values[i].value);
}

Cell* ReadOldSignal(Cell* head, const char* cursor) {
    // The cast keeps bytes above 0x7F from comparing as negative where char is signed. A NUL is
    // also at or below the blank, so an empty rest of line gives null.
    if (uchar(*cursor) <= ' ') return nullptr;
    std::string name(cursor);
    while (!name.empty() && uchar(name.back()) <= ' ') name.pop_back();
    // Cut as a record's Signal field is, so that a save reads back the same.
    if (name.size() > size_t(kSignalNameLimit)) name.resize(size_t(kSignalNameLimit));
    return GetSignalName(head, name.data());
}

void AddOldPin(ItemBuilder& b, Cell* head, const char*& cursor) {
    std::string word;
    while (uchar(*cursor) > ' ') word.push_back(*cursor++);
    // The cursor moves past the ending character only when there is one; at the end of the line it
    // stays on the NUL.
    if (*cursor) cursor++;
    // The word "12" goes into word A as 12, while "A1" becomes a PinRecord in word B. An empty
    // word also passes the digit test and takes the number branch.
    bool digits = true;
    for (char c : word) digits = digits && c >= '0' && c <= '9';
    if (digits) {
        const char* p = word.c_str();
        AddWords(b, kPadPin, 0, WordOfInt(ReadInt(p)), WordOfInt(0));
        return;
    }
    Cell* pin = GetPinName(head, word.c_str());
    // A pin that cannot be had spoils the whole item: the AddWords below then adds nothing and
    // LinkItem frees what was built.
    if (!pin) b.whole = false;
    AddWords(b, kPadPin, 0, WordOfInt(0), WordOfPtr(pin));
}

void AddOldSignal(ItemBuilder& b, Cell* signal) {
    // Unlike a missing pin, a null signal leaves the builder whole, so the item is still linked,
    // only without a signal cell.
    if (signal) AddWords(b, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
}

Cell* LinkOldItem(Cell* head, uint32_t tagWord, const OldValue* values, size_t count, const char* signal,
                  Cell* insertion) {
    ItemBuilder b = StartItem(tagWord);
    AddOldValues(b, values, count);
    if (signal) AddOldSignal(b, ReadOldSignal(head, signal));
    LinkItem(b, insertion);
    return insertion;
}

bool AddOldVertex(Cell* insertion, uint16_t layer, double x, double y, uint8_t subType, bool bounds,
                  ObjectLineRun* run) {
    // The values are normalised before anything is stored or compared, so the vertex cells and the
    // box are made from the same numbers.
    x = AsReadBack(x);
    y = AsReadBack(y);
    Cell* line = PrevMember(insertion);
    // PrevMember gives back the insertion point itself when the ring has no other member, hence
    // the first test.
    if (line == insertion || line->tag != kItemLine || line->value != layer) return false;
    Cell* width = line->link;
    if (!width || width->tag != kLineWidth || GetCellValue(width) != 0.0) return false;

    // When the run already knows this Line, its last vertex is the place to append, and the
    // outline need not be walked again for each point. A known Line has a vertex already, so it
    // cannot be at its first one.
    bool known = run && run->fill == line && run->last;
    bool first = !known && !FirstFillVertex(line);
    // The vertices go behind the other sub-cells, in front of a text.
    Cell* last = known ? run->last : line;
    while (last->link && last->link->tag != 0) last = last->link;
    Cell* vx = ChainAppendValue(last, kLineVertexX, subType, WordOf(x), WordOfInt(0));
    if (!vx) return false;
    Cell* vy = ChainAppendValue(vx, kLineVertexY, subType, WordOf(y), WordOfInt(0));
    if (!vy) {
        // Takes the lone X out of the chain again, so that the outline keeps whole X, Y pairs and
        // a false answer means an unchanged Line.
        last->link = vx->link;
        FreeCell(vx);
        return false;
    }
    if (run) {
        run->fill = line;
        run->last = vy;
    }
    if (!bounds) return true;

    Cell* x1 = BoundsCell(line, kLineX1);
    Cell* y1 = BoundsCell(line, kLineY1);
    Cell* x2 = BoundsCell(line, kLineX2);
    Cell* y2 = BoundsCell(line, kLineY2);
    // The vertex is already part of the outline, so the answer is true even when a box cell could
    // not be had.
    if (!x1 || !y1 || !x2 || !y2) return true;
    // The first vertex replaces the Line's former ends; later ones only widen the box. Vertices
    // (1, 5) and (4, 2) give first x 1 to 1 and y 5 to 5, then x 1 to 4 and y 2 to 5.
    if (first) {
        SetDouble(x1, x);
        SetDouble(x2, x);
        SetDouble(y1, y);
        SetDouble(y2, y);
        return true;
    }
    if (x < GetCellValue(x1)) SetDouble(x1, x);
    if (x > GetCellValue(x2)) SetDouble(x2, x);
    if (y < GetCellValue(y1)) SetDouble(y1, y);
    if (y > GetCellValue(y2)) SetDouble(y2, y);
    return true;
}

double TurnsInCircle(double turns) {
    if (!std::isfinite(turns)) return 0.0;
    // Floor rounds downwards, so negative angles come out right as well: -0.25 gives -0.25 + 1 =
    // 0.75, and 2.5 gives 0.5.
    double inCircle = turns - std::floor(turns);
    // A tiny negative angle such as -1e-20 rounds to exactly 1.0 in the subtraction, which lies
    // outside the range and means the same direction as 0.
    return inCircle < 1.0 ? inCircle : 0.0;
}

namespace {

// Links the Component before the insertion point and answers its inner-list
// head.
Cell* LinkOldComponent(Cell* component, Cell* insertion) {
    ListInsertBefore(component, insertion);
    return component->link;
}

// The name and the fields of a type 6 line (OpenOldComponent).
void ReadOldComponentFields(Cell* component, const char* cursor, bool fourthIsNinth) {
    Cell* inner = component->link;
    Cell* header = ComponentHeaderOf(component);
    if (!header) return;
    // Takes the text up to the next 0x7F and steps over that byte, but not over a NUL, so calling
    // it at the end of the line just gives an empty field.
    auto nextField = [&cursor]() {
        std::string field;
        while (*cursor && uchar(*cursor) != 0x7F) field.push_back(*cursor++);
        if (*cursor) cursor++;
        return field;
    };
    Cell* last = header;
    while (last->link) last = last->link;
    std::string name = nextField();
    if (!name.empty()) StoreTextChunks(last, name.c_str());

    // The fields are gathered before any is stored, because the key of the fourth depends on how
    // many there are.
    std::string fields[kPinLabelCount];
    int count = 0;
    while (*cursor && count < kPinLabelCount) fields[count++] = nextField();
    for (int i = 0; i < count; i++) {
        // An empty field is no parameter; nor is one of blanks, which a
        // parameter's text is written without.
        if (fields[i].find_first_not_of(" \t") == std::string::npos) continue;
        // With the flag set, exactly four fields get the numbers 1, 2, 3 and 9, while five get 1
        // to 5. Empty fields count towards the four although they are not stored.
        int number = fourthIsNinth && count == 4 && i == 3 ? 9 : i + 1;
        Cell* record = ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | uint32_t(number) << 8);
        if (record) StoreTextChunks(record, fields[i].c_str());
    }
}

}  // namespace

Cell* OpenOldComponent(Cell* dataFile, Cell* insertion, uint16_t flags, const OldValue* header, size_t count,
                       const char* fields, bool fourthIsNinth) {
    // The header starts without cells: they follow in the order of the line.
    Cell* component = NewEmptyComponent(dataFile, insertion, MakeItemTagWord(kItemComponent, 0, flags), {});
    if (!component) return insertion;
    // The builder only borrows the header, which belongs to the component; a failure is therefore
    // undone by releasing the whole component, not by DropItem.
    ItemBuilder b = {ComponentHeaderOf(component), nullptr, true};
    b.last = b.item;
    AddOldValues(b, header, count);
    if (!b.whole) {
        ReleaseCellTree(component);
        return insertion;
    }
    // Only the header values are required: a name or field that finds no room is left out and the
    // component is linked all the same.
    ReadOldComponentFields(component, fields, fourthIsNinth);
    return LinkOldComponent(component, insertion);
}

void ResetComponentOrder(ComponentOrder* order) {
    if (!order) return;
    order->built = false;
    order->closed = false;
    order->last = nullptr;
    order->maxima.clear();
}

namespace {

std::string KeyOf(Cell* component) {
    // The map orders these keys as std::string does, byte by byte over the full fixed size. The
    // search in PlaceTopLevel relies on that order agreeing with CompareComponentKeys.
    std::string key(size_t(kComponentSortKeySize), ' ');
    ComponentSortKey(component, key.data());
    return key;
}

// The member after the header records.
Cell* FirstAfterHeaders(Cell* head) {
    Cell* m = NextMember(head);
    while (m != head && m->tag == kTagHeaderRecord) m = NextMember(m);
    return m;
}

// A member that InsertComponentSorted counts as part of the run.
bool InRun(const Cell* m) { return m->tag == kItemComponent; }

// `at` is where the key goes among the maxima (the first greater one).
void NoteMaximum(ComponentOrder& o, const std::string& key, Cell* component,
                 std::map<std::string, Cell*>::iterator at) {
    // A key joins only when greater than the maximum before it, so an equal key is not noted. The
    // run 10, 30, 20, 40 has the maxima 10, 30 and 40; searching them for 15 finds 30, the first
    // greater key in the whole run too.
    if (at == o.maxima.begin() || std::prev(at)->first < key) o.maxima.emplace_hint(at, key, component);
}

// Takes the run from the list, up to the member `stop` (the component just
// finished, which is not yet counted).
void BuildOrder(ComponentOrder& o, Cell* head, Cell* stop) {
    ResetComponentOrder(&o);
    o.built = true;
    // `stop` is left out because PlaceTopLevel adds that component itself, once it knows where it
    // goes.
    for (Cell* m = FirstAfterHeaders(head); m != head && m != stop; m = NextMember(m)) {
        if (!InRun(m)) {
            o.closed = true;
            return;
        }
        NoteMaximum(o, KeyOf(m), m, o.maxima.end());
        o.last = m;
    }
}

// The top-level component just finished at the end of the list: placed as
// InsertComponentSorted would place it when the Component before it has a
// greater key, else left where it is.
void PlaceTopLevel(ComponentOrder& o, Cell* head, Cell* component) {
    // The run is taken from the list only at the first finished component or after a reset; from
    // then on it is kept up to date below.
    if (!o.built) BuildOrder(o, head, component);
    std::string key = KeyOf(component);
    Cell* before = PrevMember(component);
    // Only a strictly greater key in front causes a move, so components with equal keys keep the
    // order of the file.
    bool move = InRun(before) && CompareComponentKeys(KeyOf(before).data(), key.data()) > 0;
    // The member just behind the run, or the first place after the header records while the run is
    // empty.
    Cell* runEnd = o.last ? NextMember(o.last) : FirstAfterHeaders(head);
    if (!move) {
        if (!o.closed && runEnd == component) {   // the run grows by it
            NoteMaximum(o, key, component, o.maxima.end());
            o.last = component;
        } else {
            // Another member stands between the run and this component, so neither it nor those
            // appended later can extend the run in place.
            o.closed = true;
        }
        return;
    }
    // The upper bound passes over an equal key, so the component goes behind its equals. With no
    // greater maximum it goes to the end of the run.
    auto next = o.maxima.upper_bound(key);
    Cell* place = next != o.maxima.end() ? next->second : runEnd;
    // The component cannot serve as its own insertion point once it is unlinked.
    if (place == component) return;
    ListUnlink(component);
    ListInsertBefore(component, place);
    if (next == o.maxima.end()) o.last = component;
    // `next` is still a valid hint, since the map has not changed since the search. The maxima
    // behind it remain maxima because their keys are greater than this one.
    NoteMaximum(o, key, component, next);
    // The move may leave an item of another kind right behind the run; the list head does not
    // count as one.
    if (!o.closed && NextMember(o.last) != head && !InRun(NextMember(o.last))) o.closed = true;
}

}  // namespace

Cell* EndOldComponent(Cell* dataFile, const char* cursor, Cell* insertion, double scale, uint8_t subType,
                      ObjectLineRun* run) {
    // Called only to move the cursor past the two numbers.
    ReadInt(cursor);
    ReadInt(cursor);
    double x = AsReadBack(ReadReal(cursor) * scale);
    double y = AsReadBack(ReadReal(cursor) * scale);
    Cell* inner = RingHead(insertion);
    // At the top level, or in a list that is not a component's, nothing is open and the insertion
    // point comes back unchanged. EndOpenComponents uses the same test to know when to stop.
    if (inner == dataFile || !IsComponentListHead(inner)) return insertion;
    // A Component and its inner-list head link to each other: component->link leads in,
    // inner->link leads back out.
    Cell* component = inner->link;
    if (Cell* header = ComponentHeaderOf(component)) {
        // Both cells go in directly behind the header, so adding Y first leaves the order X, Y in
        // front of the older cells.
        ChainAppendValue(header, kCompY, subType, WordOf(y), WordOfInt(0));
        ChainAppendValue(header, kCompX, subType, WordOf(x), WordOfInt(0));
    }
    SortPadsByPin(inner);
    // Taken now, because the component may be released or moved below, and the caller goes on from
    // this member.
    Cell* next = NextMember(component);
    if (ComponentExtents(component, nullptr, run ? run->extentsMode : 0) == 0) {
        // The run may point at a Line inside this component, whose cells are about to be freed.
        if (run) run->fill = run->last = nullptr;
        ReleaseCellTree(component);
        return next;
    }
    // The quick placement holds only for a component at the very end of the DataFile; nested ones,
    // or ones ended in front of other members, take the plain comparison below.
    if (run && run->order && next == dataFile) {
        PlaceTopLevel(*run->order, dataFile, component);
        return next;
    }
    Cell* before = PrevMember(component);
    if (before->tag == kItemComponent) {
        char key[kComponentSortKeySize], beforeKey[kComponentSortKeySize];
        ComponentSortKey(component, key);
        ComponentSortKey(before, beforeKey);
        if (CompareComponentKeys(key, beforeKey) < 0) InsertComponentSorted(RingHead(next), component);
    }
    return next;
}

void FillZeroWidthRectangles(Cell* head, uint8_t subType) {
    for (Cell* m = head; NextItem(m, head);) {
        if (m->tag != kItemLine) continue;
        Cell* width = FindSubCell(m, kLineWidth);
        // A Line without a width cell counts as one of width 0.
        if (width && GetCellValue(width) != 0.0) continue;
        Cell *x1 = nullptr, *y1 = nullptr, *x2 = nullptr, *y2 = nullptr, *last = m;
        bool vertices = false;
        for (Cell* c = m->link; c; c = c->link) {
            switch (c->tag) {
            case kLineX1: x1 = c; break;
            case kLineY1: y1 = c; break;
            case kLineX2: x2 = c; break;
            case kLineY2: y2 = c; break;
            case kLineVertexX:
            case kLineVertexY: vertices = true; break;
            default: break;
            }
            // Remembers the last sub-cell that is not text, so that the vertices go in front of a
            // text.
            if (c->tag != 0) last = c;
        }
        if (vertices) continue;
        double ax = GetCellValue(x1), ay = GetCellValue(y1), bx = GetCellValue(x2), by = GetCellValue(y2);
        // The corners run around the rectangle, not across it: ends (0, 0) and (2, 1) give (0, 0),
        // (2, 0), (2, 1), (0, 1).
        const double corners[4][2] = {{ax, ay}, {bx, ay}, {bx, by}, {ax, by}};
        for (const auto& p : corners) {
            Cell* vx = ChainAppendValue(last, kLineVertexX, subType, WordOf(p[0]), WordOfInt(0));
            Cell* vy = vx ? ChainAppendValue(vx, kLineVertexY, subType, WordOf(p[1]), WordOfInt(0)) : nullptr;
            if (!vy) break;
            last = vy;
        }
    }
}

// Passing over the PixelArrays already there keeps several images in the order in which they are
// read.
Cell* ImagePlace(Cell* head) {
    Cell* m = NextMember(head);
    while (m != head && m->tag == kTagHeaderRecord) m = NextMember(m);
    while (m != head && m->tag == kItemPixelArray) m = NextMember(m);
    return m;
}

// Takes over the image whatever the outcome: either the linked item holds it or it is freed here,
// so the caller must not free it after a false.
bool LinkImageItem(Cell* head, PixelBuffer* image, uint8_t subType, const char* name) {
    ItemBuilder b = StartItem(MakeItemTagWord(kItemPixelArray, 0, 0));
    AddValue(b, kPixX, subType, image->x);
    AddValue(b, kPixY, subType, image->y);
    AddValue(b, kPixTransform, 0, 0.0);
    AddValue(b, kPixResolution, subType, image->resolution);
    // Columns fill the low 16 bits and rows the next 16: 640 by 480 gives 640 + 480 * 65536 =
    // 31457920. Widening before the shift keeps 32768 or more rows from overflowing an int.
    CellWord size = WordOfInt(int64_t(uint16_t(image->columns)) | int64_t(uint16_t(image->rows)) << 16);
    AddWords(b, kSlotCurrentImage, 0, size, WordOfPtr(image));
    if (b.whole && name && *name && !StoreCellText(b.last, name)) b.whole = false;
    if (!b.whole) {
        DropItem(b);   // frees cells only: the image is freed here

        FreePixelBuffer(image);
        return false;
    }
    ListInsertBefore(b.item, ImagePlace(head));
    return true;
}

int64_t FileBytesLeft(const BufferedFile* file) {
    // `offset` counts up to the end of the buffered bytes, so the part of the buffer not yet taken
    // is subtracted. With offset 4096, count 4096 and position 100, 100 bytes are consumed, and a
    // file of 5000 has 4900 left.
    int64_t consumed = file->offset - file->count + file->position;
    return file->size > consumed ? file->size - consumed : 0;
}

bool FileBeginsWith(const BufferedFile* file, const char* text) {
    size_t length = std::strlen(text);
    // Compares buffered bytes from the read position on and takes none of them, so it must run
    // before anything is read and with the buffer filled. Fewer buffered bytes than the text has
    // is no match.
    size_t count = file->count > file->position ? size_t(file->count - file->position) : 0;
    return count >= length && std::memcmp(file->buffer + file->position, text, length) == 0;
}

bool IsOldFileAsked(const Cell* dataFile, const BufferedFile* file, uint32_t requested, uint16_t fileType,
                    const char* signature) {
    uint16_t code = CodeOf(requested);
    if (code != 0 && code != fileType) return false;
    return dataFile && file && file->handle && !file->writing && FileBeginsWith(file, signature);
}

void StartDigitLines(DigitLineState* state, Cell* dataFile, const BufferedFile* file) {
    // The DataFile is the head of its own ring, so inserting before it appends at the end.
    state->insertion = dataFile;
    ResetComponentOrder(&state->order);
    state->run = ObjectLineRun{nullptr, nullptr, &state->order, nullptr, 0};
    state->errorBefore = file->error;
}

void ForgetDigitLineRun(DigitLineState* state) {
    state->run.fill = state->run.last = nullptr;
    ResetComponentOrder(&state->order);
}

bool DigitLinesCutShort(const DigitLineState* state, const BufferedFile* file) {
    // An error already set when reading began is not put down to the digit lines.
    return file->error != 0 && file->error != state->errorBefore;
}

void EndOpenComponents(DigitLineState* state, Cell* dataFile, uint8_t pointSub) {
    // The waiting Line may lie in a component about to be ended, so it must be gone before that
    // component is measured or released.
    DropWaitingPointLine(&state->run, dataFile);
    for (;;) {
        Cell* inner = RingHead(state->insertion);
        if (inner == dataFile || !IsComponentListHead(inner)) return;
        // Each pass gives back the member after the closed component, one level further out, so
        // the loop works its way up to the DataFile. The text stands for the two skipped numbers
        // and the point (0, 0).
        state->insertion = EndOldComponent(dataFile, "0 0 0 0", state->insertion, 1.0, pointSub, &state->run);
    }
}

// The second character is looked at only after a digit was found, so an empty line is not read
// past its NUL.
bool IsDigitLine(const char* line) { return line[0] >= '0' && line[0] <= '7' && line[1] == ' '; }

double EccentricityAsWritten(double eccentricity) { return ReadAsWritten(eccentricity, 6); }

namespace {

// A length within a few doubles' steps of its written digits is kept as
// read: those digits give it already, and reading them back may land a step
// away, which, beside coordinates kept as read, can tip a measured bound on
// half a written digit the other way. Nearly every length is one, told
// without writing it.
void KeepLengthAsWritten(Cell* item, uint8_t tag) {
    Cell* c = FindSubCell(item, tag);
    if (!c || IsRatioCell(c)) return;
    double value = CellDouble(c);
    // The tolerance grows with the value; for a length of 1 it is about 8.9e-16.
    double near = 4 * DBL_EPSILON * std::fabs(value);
    // This arithmetic test spares most lengths the slower way through text. With two decimals 0.25
    // returns here, while 0.1234 goes on and is stored as 0.12.
    if (std::fabs(RoundToDecimals(value, ValuePrecision(c)) - value) <= near) return;
    double written = ReadAsWritten(value, ValuePrecision(c));
    if (std::fabs(written - value) > near) c->a = WordOf(written);
}

}  // namespace

void KeepLengthsAsWritten(Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: KeepLengthAsWritten(item, kLineWidth); break;
    case kItemArc:
        KeepLengthAsWritten(item, kArcWidth);
        KeepLengthAsWritten(item, kArcRadius);
        break;
    case kItemPad:
        for (uint8_t tag : {kPadSizeX, kPadSizeY, kPadHole}) KeepLengthAsWritten(item, tag);
        break;
    case kItemText: KeepLengthAsWritten(item, kTextHeight); break;
    default: break;   // no length of its own decimals
    }
}

void AddAngleAsWritten(ItemBuilder& b, uint8_t tag, uint8_t subType, double turns) {
    AddAngleAsWritten(b, tag, subType, WordOf(turns), WordOfInt(0));
}

void AddAngleAsWritten(ItemBuilder& b, uint8_t tag, uint8_t subType, CellWord a, CellWord w) {
    // A scratch cell carries the angle through the writer and back through the reader, so both
    // rounding and sub-type follow the real file format.
    Cell cell = {};
    cell.subType = subType;
    cell.a = a;
    cell.b = w;
    char text[400] = {};   // longer than any angle a double writes
    // One byte is held back from the writer, so the zeroed buffer still ends in a NUL for
    // ReadAngleValue.
    OutCursor out = OutCursorOf(text, sizeof text - 1);
    // If the angle cannot be written in full, the scratch cell is left alone and the words go in
    // as given.
    if (FormatAngleValue(out, &cell, "") && !out.truncated) {
        const char* p = text;
        ReadAngleValue(&cell, p);
    }
    // The sub-type comes from the scratch cell, since reading back may have changed it along with
    // the value.
    Append(b, tag, cell.subType, cell.a, cell.b);
}

bool IsPointLine(Cell* item, Cell* head) {
    if (!item || ItemKind(item) != kItemLine || FirstFillVertex(item)) return false;
    LineCells cells;
    IndexLineCells(&cells, item);
    double x1 = GetCellValue(cells.x1), y1 = GetCellValue(cells.y1);
    double x2 = GetCellValue(cells.x2), y2 = GetCellValue(cells.y2);
    if (!head) return x1 == x2 && y1 == y2;
    // The ends are compared as written text, so two that differ only beyond the written digits
    // count as one point.
    return SameCoordinateText(head, x1, x2) && SameCoordinateText(head, y1, y2);
}

void DropWaitingPointLine(ObjectLineRun* run, Cell* head) {
    if (!run || !run->pointLine) return;
    Cell* line = run->pointLine;
    // The wait ends in either case, whether the Line is released or has become a Fill.
    run->pointLine = nullptr;
    if (!IsPointLine(line, head)) return;   // vertex lines made it a Fill
    if (run->fill == line) run->fill = run->last = nullptr;
    ReleaseCellTree(line);
}

void SettleNewLine(ObjectLineRun* run, Cell* made, Cell* head) {
    // A vertex line makes no item of its own, so it returns here and the waiting Line goes on
    // waiting for further vertices.
    if (!made) return;
    DropWaitingPointLine(run, head);   // the new item stands between it and any vertex line
    if (!IsPointLine(made, head)) return;
    LineCells cells;
    IndexLineCells(&cells, made);
    // AddOldVertex extends only Lines of width 0, so a point Line with any other width can never
    // become a Fill and is released at once.
    if (GetCellValue(cells.width) == 0.0) {
        if (run) run->pointLine = made;
        return;
    }
    ReleaseCellTree(made);
}
