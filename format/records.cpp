// The record line syntax of the native text format: the keyword table, the
// writer of one record per cell and the parser of one line, which hand each
// record kind to its writer (recordwrite.cpp) or field reader
// (recordread.cpp); components and their ends, which move the parser's
// cursor; and the pin order of pads. Header records share the grammar;
// their fields are read and written by their own module, reached from the
// two switches below.
#include "format/records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "format/headerrecords.h"
#include "format/recordparts.h"

const RecordKeyword kRecordKeywords[] = {
    {"Line", kRecordLine},
    {"Fill", kRecordFill},
    {"FillMore", kRecordFillMore},
    {"Arc", kRecordArc},
    {"Spiral", kRecordSpiral},
    {"Pad", kRecordPad},
    {"Via", kRecordVia},
    {"Text", kRecordText},
    {"Bitmap", kRecordPixelArray},
    {"PixelArray", kRecordPixelArray},
    {"Component", kRecordComponent},
    {"EndComp", kRecordEndComp},
    {"BlockRegion", kHeaderKeyBlockRegion},
    {"Units", kHeaderKeyUnits},
    {"ZeroPoint", kHeaderKeyZeroPoint},
    {"Gridsnaps", kHeaderKeyGridsnaps},
    {"Display", kHeaderKeyDisplay},
    {"Print", kHeaderKeyPrint},
    {"Layer", kHeaderKeyLayer},
    {"Font", kHeaderKeyFont},
    {"NetScan", kHeaderKeyNetScan},
    {"FloodFill", kHeaderKeyFloodFill},
    {"TopIsolation", kHeaderKeyTopIsolation},
    {"BottomIsolation", kHeaderKeyBottomIsolation},
    {"DrillIsolation", kHeaderKeyDrillIsolation},
    {"RouteIsolation", kHeaderKeyRouteIsolation},
    {"PathIsolation", kHeaderKeyPathIsolation},
    {"BomOut", kHeaderKeyBomOut},
    {"Library", kHeaderKeyLibrary},
    {"GerberOut", kHeaderKeyGerberOut},
    {"GerberFile", kHeaderKeyGerberFile},
    {"AutoRoute", kHeaderKeyAutoRoute},
    {"PlaceComponent", kHeaderKeyPlaceComponent},
    {"PlaceXYDimension", kHeaderKeyPlaceXYDimension},
    {"DefaultLine", kHeaderKeyDefaultLine},
    {"DefaultArc", kHeaderKeyDefaultArc},
    {"DefaultSpiral", kHeaderKeyDefaultSpiral},
    {"DefaultPad", kHeaderKeyDefaultPad},
    {"DefaultVia", kHeaderKeyDefaultVia},
    {"DefaultText", kHeaderKeyDefaultText},
    {"DefaultXYDimension", kHeaderKeyPlaceXYDimension},
};
const int kRecordKeywordCount = int(sizeof kRecordKeywords / sizeof kRecordKeywords[0]);
constexpr int kRecordKeywordLimit = 48;   // rows the look-up's index holds
static_assert(sizeof kRecordKeywords / sizeof kRecordKeywords[0] <= kRecordKeywordLimit, "the keyword index is too small");

namespace {

using uchar = unsigned char;

constexpr int kKeywordLimit = 31;

// A new item holding zeroed cells of the given codes, linked in front of
// the cursor; null (nothing linked) when the pool gives out.
Cell* NewRecordItem(Cell* cursor, uint8_t kind, std::initializer_list<uint8_t> codes) {
    Cell* item = AllocTaggedCell(kind);
    if (!item) return nullptr;
    Cell* last = item;
    for (uint8_t code : codes) {
        last = ChainAppend(last, code);
        if (!last) {
            FreeChain(item);
            FreeCell(item);
            return nullptr;
        }
    }
    ListInsertBefore(item, cursor);
    return item;
}

// How many Components enclose the insertion point's list, counted up to one
// more than the limit. The DataFile head ends the walk: while a reader has
// not yet given the document its EditorKind, the head's sub-type is 0 and it
// would pass for a list head, its DataFileNode for a Component.
int ComponentDepth(const Cell* dataFile, const Cell* insertion) {
    int depth = 0;
    const Cell* cell = insertion;
    while (depth <= kComponentNestingLimit) {
        const Cell* head = RingHead(cell);
        if (head == dataFile || !IsComponentListHead(head)) break;
        depth++;
        cell = head->link;
    }
    return depth;
}

// A Component with its inner list and ComponentHeader (bounds and rotation
// cells holding 0) in front of the cursor; its inner-list head becomes the
// cursor.
Cell* ParseComponent(RecordIn& r, Cell* cursor, const char* fields) {
    Cell* component =
        NewEmptyComponent(r.head, cursor, kItemComponent, {kCompX1, kCompY1, kCompX2, kCompY2, kCompRotation});
    if (!component) return cursor;
    Cell* inner = component->link;
    ListInsertBefore(component, cursor);
    ReadRecordFields(r, component, kComponentFieldSet, fields);
    return inner;
}

// The end of the component whose inner list the cursor is: its insertion
// point; the cursor moves behind the Component.
Cell* ParseEndComp(RecordIn& r, Cell* cursor, const char* fields) {
    // At the top of a document still without its EditorKind the head itself
    // looks like a list head: an "EndComp" there ends nothing.
    if (cursor == r.head || !IsComponentListHead(cursor)) return cursor;
    Cell* component = cursor->link;
    if (Cell* header = ComponentHeaderOf(component)) ReadRecordFields(r, header, kEndCompFieldSet, fields);
    return NextMember(component);
}

// The fill that a "FillMore" line continues: the Line item just before the
// cursor, or null.
Cell* FillBefore(Cell* cursor) {
    Cell* item = PrevMember(cursor);
    uint8_t kind = ItemKind(item);
    return item != cursor && (kind == kItemLine || kind == kItemDefaultFill) ? item : nullptr;
}

void RememberOutline(RecordRun* run, Cell* fill, Cell* outlineEnd) {
    if (!run || !outlineEnd) return;
    run->fill = fill;
    run->outlineEnd = outlineEnd;
}

}  // namespace

// ---- Cells of records

// A Component's inner-list head: tag 0, sub-type 0, linked to a Component
// that links back. A DataFile head has its EditorKind in the sub-type.
bool IsComponentListHead(const Cell* c) {
    return c && c->tag == 0 && c->subType == 0 && c->link && (c->link->tag & 0x0F) == kItemComponent &&
           c->link->link == c;
}

// The ComponentHeader of a Component (the first member of its inner list),
// or null.
Cell* RingHead(const Cell* member) {
    const Cell* c = member;
    do {
        if (c->tag == 0) return const_cast<Cell*>(c);
        c = NextMember(c);
    } while (c && c != member);
    return nullptr;
}

Cell* NewEmptyComponent(const Cell* dataFile, const Cell* insertion, uint32_t tagWord,
                        std::initializer_list<uint8_t> headerCodes) {
    if (ComponentDepth(dataFile, insertion) >= kComponentNestingLimit) return nullptr;
    Cell* component = AllocTaggedCell(tagWord);
    Cell* inner = AllocTaggedCell(0);
    Cell* header = AllocTaggedCell(kTagHeaderRecord);
    bool made = component && inner && header;
    Cell* last = header;
    for (uint8_t code : headerCodes)
        if (made && !(last = ChainAppend(last, code))) made = false;
    if (!made) {
        if (header) FreeChain(header);
        FreeCell(header);
        FreeCell(inner);
        FreeCell(component);
        return nullptr;
    }
    // A ring of one until it is linked, so that ReleaseCellTree can take it
    // back whole when filling it fails.
    MakeRingOfOne(component);
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    ListInsertBefore(header, inner);
    return component;
}

Cell* ComponentHeaderOf(Cell* component) {
    Cell* inner = component->link;
    if (!IsComponentListHead(inner)) return nullptr;
    Cell* header = NextMember(inner);
    return header != inner && header->tag == kTagHeaderRecord && header->subType == 0 ? header : nullptr;
}

// The text of a name chain, trailing blanks and tabs dropped.
std::string ChainText(const Cell* first) {
    std::string text;
    for (const Cell* c = first; c && c->tag == 0; c = c->link) {
        const char* chars = CellChars(c);
        int n = 0;
        while (n < kCellTextSize && chars[n]) n++;
        text.append(chars, size_t(n));
        if (n < kCellTextSize) break;
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// ---- Records

uint16_t FindRecordKeyword(const char* keyword, size_t length) {
    if (!keyword || length == 0 || length > kKeywordLimit) return 0;
    // Every line of a file is looked up: the rows are chained in buckets by
    // first letter and length, and only a bucket's rows are compared.
    static const struct KeywordIndex {
        int8_t first[64];                      // bucket -> its first row, -1 for none
        int8_t next[kRecordKeywordLimit];      // row -> the next row of its bucket
        static int Bucket(int letter, size_t length) { return int((size_t(letter) * 7 + length) & 63); }
        KeywordIndex() {
            for (int8_t& b : first) b = -1;
            for (int i = kRecordKeywordCount - 1; i >= 0; i--) {   // backwards: table order within a bucket
                const char* word = kRecordKeywords[i].keyword;
                int b = Bucket(FoldCase(uchar(word[0])), std::strlen(word));
                next[i] = first[b];
                first[b] = int8_t(i);
            }
        }
    } index;
    for (int i = index.first[KeywordIndex::Bucket(FoldCase(uchar(keyword[0])), length)]; i >= 0; i = index.next[i])
        if (WordEqualsNoCase(keyword, length, kRecordKeywords[i].keyword)) return kRecordKeywords[i].code;
    return 0;
}

int WriteElementRecord(Cell* context, Cell* cell, OutCursor& out, double xOffset, double yOffset, int mode,
                       LayerRefCache* cache, const LayerRenumbering* renumbering) {
    if (!cell || !out.at) return 0;
    char* start = out.at;
    bool wasTruncated = out.truncated;
    out.truncated = false;
    RecordOut w{context, out, xOffset, yOffset, mode, cache, renumbering};
    switch (cell->tag & 0x0F) {
    case kItemLine:          // a Line, or a Fill when it has vertices
    case kItemDefaultFill: WriteLineRecord(w, cell); break;
    case kItemArc: WriteArcRecord(w, cell); break;
    case kItemSpiral: WriteSpiralRecord(w, cell); break;
    case kItemPad: WritePadRecord(w, cell); break;
    case kItemText: WriteTextRecord(w, cell); break;
    case kItemPixelArray: WritePixelArrayRecord(w, cell); break;
    case kItemComponent: WriteComponentRecord(w, cell); break;
    case kItemListHead:      // a component's inner-list head ends it
        if (IsComponentListHead(cell)) WriteEndComp(w, cell);
        else PutWhole(w, "Unknown:: Code:", cell->tag);
        break;
    case kItemHeaderRecord:
        // Header records are written field by field by their own writer;
        // each starts with a fresh layer name cache.
        if (cache) *cache = LayerRefCache{cache->dataFile, 0, 0, {}, {}};
        WriteHeaderRecord(context, cell, out, mode, renumbering);
        break;
    case kTagTextLine: WriteTextLine(w, cell); break;
    default: PutWhole(w, "Unknown:: Code:", cell->tag); break;
    }
    if (out.truncated) {
        out.at = start;
        *out.at = 0;
        return 0;
    }
    out.truncated = wasTruncated;
    return int(out.at - start);
}

int WriteElementText(Cell* context, Cell* cell, OutCursor& out, int mode, LayerRefCache* cache,
                     const LayerRenumbering* renumbering) {
    return WriteElementRecord(context, cell, out, 0.0, 0.0, mode, cache, renumbering);
}

int WriteElementString(Cell* context, Cell* cell, std::string& text, double xOffset, double yOffset, int mode,
                       LayerRefCache* cache, const LayerRenumbering* renumbering) {
    size_t size = 4096;
    while (true) {
        text.assign(size, '\0');
        OutCursor out = OutCursorOf(text.data(), size);
        int length = WriteElementRecord(context, cell, out, xOffset, yOffset, mode, cache, renumbering);
        if (!out.truncated) {
            text.resize(size_t(length));
            return length;
        }
        // A record that does not fit a gigabyte is left out (and a save of
        // it fails) rather than tried larger.
        if (size >= (size_t(1) << 30)) {
            text.clear();
            return 0;
        }
        size *= 4;
    }
}

Cell* ParseNativeRecord(Cell* head, Cell* cursor, const char* line, double xOffset, double yOffset, int defaultLayer,
                        int headerFlag, RecordRun* run) {
    if (!head || !cursor || !line || !cursor->a.cell || !cursor->b.cell) return cursor;
    // Pixel rows ("|") belong to the image of the PixelArray before the
    // cursor and are decoded by the pixel row reader; older object lines
    // (a digit 0 to 6, a blank, a digit) by the version 4 object reader.
    if (line[0] == '|') return cursor;
    if (line[0] >= '0' && line[0] <= '6' && line[1] == ' ' && IsDigit(uchar(line[2]))) return cursor;

    const char* colon = std::strchr(line, ':');
    if (!colon || colon[1] != ':') return cursor;
    size_t length = size_t(colon - line);
    while (length > 0 && line[length - 1] == ' ') length--;
    if (length > kKeywordLimit) return cursor;
    return ParseKeywordRecord(head, cursor, FindRecordKeyword(line, length), colon + 2, xOffset, yOffset,
                              defaultLayer, headerFlag, run);
}

Cell* ParseKeywordRecord(Cell* head, Cell* cursor, uint16_t code, const char* fields, double xOffset, double yOffset,
                         int defaultLayer, int headerFlag, RecordRun* run) {
    if (!head || !cursor || !fields || !cursor->a.cell || !cursor->b.cell) return cursor;
    RecordIn r{head, xOffset, yOffset, defaultLayer, run ? &run->tables : nullptr, run ? &run->units : nullptr,
               nullptr, run ? run->form : kRecordFormText};
    // The outline end is remembered only for the fill just read.
    Cell* fill = run ? run->fill : nullptr;
    Cell* outlineEnd = run ? run->outlineEnd : nullptr;
    if (run) run->fill = run->outlineEnd = nullptr;

    Cell* item = nullptr;
    switch (code) {
    case 0: return cursor;   // not a keyword of the table
    case kRecordLine:
        if ((item = NewRecordItem(cursor, kItemLine, {kLineWidth, kLineX1, kLineY1, kLineX2, kLineY2})))
            ReadRecordFields(r, item, kLineFieldSet, fields);
        return cursor;
    case kRecordFill:
        if ((item = NewRecordItem(cursor, kItemLine, {kLineWidth, kLineX1, kLineY1, kLineX2, kLineY2}))) {
            ReadRecordFields(r, item, kFillFieldSet, fields);
            RememberOutline(run, item, r.outlineEnd);
        }
        return cursor;
    case kRecordFillMore:
        if ((item = FillBefore(cursor))) {
            if (item == fill) r.outlineEnd = outlineEnd;
            ReadRecordFields(r, item, kFillFieldSet, fields);
            RememberOutline(run, item, r.outlineEnd);
        }
        return cursor;
    case kRecordArc:
        if ((item = NewRecordItem(cursor, kItemArc, {kArcWidth, kArcCenterX, kArcCenterY, kArcRadius, kArcStart,
                                                     kArcSweep, kArcRotation, kArcEccentricity})))
            ReadRecordFields(r, item, kArcFieldSet, fields);
        return cursor;
    case kRecordSpiral:
        if ((item = NewRecordItem(cursor, kItemSpiral, {kSpiralWidth, kSpiralCenterX, kSpiralCenterY})))
            ReadRecordFields(r, item, kSpiralFieldSet, fields);
        return cursor;
    case kRecordPad:
        if ((item = NewRecordItem(cursor, kItemPad, {kPadCenterX, kPadCenterY, kPadSizeX, kPadSizeY, kPadHole,
                                                     kPadRotation, kPadPin})))
            ReadRecordFields(r, item, kPadFieldSet, fields);
        return cursor;
    case kRecordVia: return cursor;
    case kRecordText:
        if ((item = NewRecordItem(cursor, kItemText, {kTextHeight, kTextX, kTextY, kTextLength, kTextFormat}))) {
            ReadRecordFields(r, item, kTextFieldSet, fields);
            if (r.form != kRecordFormFile) MeasureTextLength(item);
        }
        return cursor;
    case kRecordPixelArray:
        if ((item = NewRecordItem(cursor, kItemPixelArray, {kPixX, kPixY, kPixTransform, kPixResolution,
                                                           kSlotCurrentImage})))
            ReadRecordFields(r, item, kPixelArrayFieldSet, fields);
        return cursor;
    case kRecordComponent: return ParseComponent(r, cursor, fields);
    case kRecordEndComp: return ParseEndComp(r, cursor, fields);
    default:
        // Header records, only when asked for: their fields are read by the
        // header record parser, chosen by the HeaderRecord key in `code`.
        if ((code & 0xFF) == kTagHeaderRecord && headerFlag) {
            ParseHeaderRecord(head, code, fields, r.cursors, r.form == kRecordFormFile);
            if (run) run->units = UnitWordCache{};
        }
        return cursor;
    }
}

namespace {

// The pin text a member is sorted by; false (and `pin` empty or not to be
// used) when it takes no part: no pad, or no pin text, or one beginning
// with a blank.
bool PinTextOf(Cell* member, std::string& pin) {
    pin.clear();
    if (ItemKind(member) != kItemPad) return false;
    Cell* cell = FindSubCell(member, kPadPin);
    if (cell && cell->b.cell) pin = ChainText(cell->b.cell->link);
    else if (cell && int32_t(cell->a.i) != 0) pin = std::to_string(int32_t(cell->a.i));
    return !pin.empty() && pin[0] != ' ';
}

// True when the pads that take part already stand in pin order. Sorting
// then moves nothing (see below), and most components are read that way.
bool PadsInPinOrder(Cell* listHead) {
    std::string previous, pin;
    bool any = false;
    for (Cell* m = NextMember(listHead); m && m != listHead; m = NextMember(m)) {
        if (!PinTextOf(m, pin)) continue;
        if (any && NaturalCompare(previous.c_str(), pin.c_str()) > 0) return false;
        previous.swap(pin);
        any = true;
    }
    return true;
}

}  // namespace

int SortPadsByPin(Cell* listHead) {
    if (!listHead || listHead->tag != 0) return -1;
    if (PadsInPinOrder(listHead)) return 0;
    struct Member {
        Cell* cell;
        std::string pin;
        bool takesPart;
    };
    std::vector<Member> members;
    for (Cell* m = NextMember(listHead); m && m != listHead; m = NextMember(m)) {
        Member member{m, std::string(), false};
        member.takesPart = PinTextOf(m, member.pin);
        members.push_back(std::move(member));
    }
    std::vector<const Member*> sorted;
    for (const Member& m : members)
        if (m.takesPart) sorted.push_back(&m);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Member* a, const Member* b) { return NaturalCompare(a->pin.c_str(), b->pin.c_str()) < 0; });
    // Moving a lower pad in front of a higher one, again and again, ends
    // with the pads in order. A pad only ever moves towards the head, so
    // every other member ends up behind the pads that stood before it and
    // those that sort below the greatest of them (a prefix of the sorted
    // pads), and in front of all the others. This builds that end at once
    // rather than making the moves one by one, which could take a time that
    // grows with the cube of the pads.
    std::vector<const Member*> order;
    size_t placed = 0;
    const Member* greatest = nullptr;
    size_t greatestBefore = 0;   // pads before the member equal to the greatest
    for (const Member& m : members) {
        if (m.takesPart) {
            int c = greatest ? NaturalCompare(m.pin.c_str(), greatest->pin.c_str()) : 1;
            if (c > 0) {
                greatest = &m;
                greatestBefore = 1;
            } else if (c == 0) {
                greatestBefore++;
            }
            continue;
        }
        size_t prefix = 0;
        if (greatest) {
            auto below = std::lower_bound(sorted.begin(), sorted.end(), greatest, [](const Member* a, const Member* b) {
                return NaturalCompare(a->pin.c_str(), b->pin.c_str()) < 0;
            });
            prefix = size_t(below - sorted.begin()) + greatestBefore;
        }
        while (placed < prefix) order.push_back(sorted[placed++]);
        order.push_back(&m);
    }
    while (placed < sorted.size()) order.push_back(sorted[placed++]);
    // Count the pads whose place changed, then relink in the new order.
    int moved = 0;
    for (size_t i = 0; i < order.size(); i++) moved += order[i]->takesPart && order[i] != &members[i];
    for (const Member* m : order) ListMoveBefore(m->cell, listHead);
    return moved;
}
