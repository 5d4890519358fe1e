// The item decoders. Each walks the attribute chain once, up to the text
// that closes it, filing every sub-cell by its whole tag byte; then the
// kind's own rules complete the record: arc angles into range, a spiral's
// missing form derived, a pad's rotation reduced, a component's text
// resolved, a PixelArray's pending transforms carried out.
#include "core/decode.h"

#include <cmath>
#include <utility>

#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/pixelturns.h"
#include "core/textchain.h"
#include "core/units.h"

namespace {

constexpr int kComponentWalkLimit = 1024;   // steps back to the enclosing list head
constexpr int kSignalPadLimit = 15;         // members after the head searched for "&@"

void StartRecord(uint8_t& kind, uint8_t& flags, uint16_t& layer, int32_t& colour, const Cell* item) {
    kind = item->tag & kItemKindMask;
    // A default record stands for the kind in its sub-type's low nibble.
    if (kind == kItemHeaderRecord) kind = item->subType & 0x0F;
    flags = item->subType;
    layer = item->value;
    colour = -1;
}

int32_t ColourOf(const Cell* cell) { return int32_t(cell->a.u32[0]); }
Cell* RecordOf(const Cell* cell) { return cell->b.cell; }   // SignalRecord, PinRecord

bool IsDefaultRecord(const Cell* item) { return (item->tag & kItemKindMask) == kItemHeaderRecord; }

// An arc's sweep and rotation are brought into range by one turn at most:
// one added when below it, one taken off when above it. A stored value
// within a turn of its range so lands in it, a zero sweep on the full
// circle; one further out stays out (only damaged input holds such), and
// drawing and extents take such a sweep as the full circle. What is not a
// number is a full circle, or no rotation.
double NormalizeSweep(double sweep) {
    if (!std::isfinite(sweep)) return 1.0;
    if (sweep <= 0.0) return sweep + 1.0;
    return sweep > 1.0 ? sweep - 1.0 : sweep;
}
double NormalizeArcRotation(double rotation) {
    if (!std::isfinite(rotation)) return 0.0;
    if (rotation < 0.0) return rotation + 1.0;
    return rotation > 1.0 ? rotation - 1.0 : rotation;
}

// The SignalRecord of a Pad: word B of its last code-2 cell, as DecodePad
// reads it.
Cell* PadSignal(const Cell* pad) {
    Cell* signal = nullptr;
    for (Cell* sub = pad->link; sub && sub->tag != kCodeText; sub = sub->link)
        if (sub->tag == kPadSignal) signal = RecordOf(sub);
    return signal;
}

// A text of exactly "&" and one more character: that character, else 0.
char LabelReference(const Cell* text) {
    if (!text) return 0;
    const char* chars = CellChars(text);
    return chars[0] == '&' && chars[1] != 0 && chars[2] == 0 ? chars[1] : 0;
}

}  // namespace

Cell* FindEnclosingComponent(Cell* item) {
    if (!item) return nullptr;
    Cell* cell = PrevMember(item);
    for (int step = 0; cell && step < kComponentWalkLimit; step++, cell = PrevMember(cell)) {
        if (cell->tag != 0) continue;
        // A ComponentListHead: tag 0, sub-type 0, linked both ways with its
        // Component. Other tag-0 cells (a DataFile head, a window's list
        // head) end the search.
        Cell* component = cell->link;
        if (cell->subType == 0 && component && ItemKind(component) == kItemComponent && component->link == cell)
            return cell;
        return nullptr;
    }
    return nullptr;
}

void DecodeLine(LineData* out, Cell* item) {
    *out = LineData{};
    StartRecord(out->kind, out->flags, out->layer, out->colour, item);
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kCodeText: out->text = sub; break;
        case kLineColor: out->colour = ColourOf(sub); break;
        case kLineSignal: out->signal = RecordOf(sub); break;
        case kLineWidth:
            out->width = GetCellValue(sub);
            // A default record keeps its Style in the width cell's value.
            if (IsDefaultRecord(item)) out->flags = uint8_t(sub->value);
            break;
        case kLineX1: out->x1 = CellDouble(sub); break;
        case kLineY1: out->y1 = CellDouble(sub); break;
        case kLineX2: out->x2 = CellDouble(sub); break;
        case kLineY2: out->y2 = CellDouble(sub); break;
        case kLineVertexX:
            // Only a vertex pair starts an outline; a lone x cell is none.
            if (!out->firstVertex && sub->link && sub->link->tag == kLineVertexY) out->firstVertex = sub;
            break;
        case kLineBulge: out->bulge = GetCellValue(sub); break;
        default: break;   // cost, constraint, ring radius and marked cells
        }
        if (out->text) break;
    }
}

void DecodeArc(ArcData* out, Cell* item) {
    *out = ArcData{};
    StartRecord(out->kind, out->flags, out->layer, out->colour, item);
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kCodeText: out->text = sub; break;
        case kArcColor: out->colour = ColourOf(sub); break;
        case kArcSignal: out->signal = RecordOf(sub); break;
        case kArcWidth: out->width = GetCellValue(sub); break;
        case kArcCenterX: out->centerX = CellDouble(sub); break;
        case kArcCenterY: out->centerY = CellDouble(sub); break;
        case kArcRadius: out->radius = GetCellValue(sub); break;
        case kArcStart: out->start = GetCellValue(sub); break;
        case kArcSweep: out->sweep = GetCellValue(sub); break;
        case kArcEccentricity: out->eccentricity = CellDouble(sub); break;
        case kArcRotation: out->rotation = GetCellValue(sub); break;
        default: break;
        }
        if (out->text) break;
    }
    out->start = NormalizeTurns(out->start);
    out->sweep = NormalizeSweep(out->sweep);
    if (!(out->eccentricity >= 0.0)) out->eccentricity = 0.0;   // NaN too
    if (out->eccentricity > 1.0) out->eccentricity = 1.0;
    out->rotation = NormalizeArcRotation(out->rotation);
}

void DecodeSpiral(SpiralData* out, Cell* item) {
    *out = SpiralData{};
    StartRecord(out->kind, out->flags, out->layer, out->colour, item);
    unsigned present = 0;   // bit n: code n was found
    for (Cell* sub = item->link; sub; sub = sub->link) {
        if (sub->tag < 16) present |= 1u << sub->tag;
        switch (sub->tag) {
        case kCodeText: out->text = sub; break;
        case kSpiralColor: out->colour = ColourOf(sub); break;
        case kSpiralSignal: out->signal = RecordOf(sub); break;
        case kSpiralWidth: out->width = GetCellValue(sub); break;
        case kSpiralCenterX: out->centerX = CellDouble(sub); break;
        case kSpiralCenterY: out->centerY = CellDouble(sub); break;
        case kSpiralX1: out->x1 = CellDouble(sub); break;
        case kSpiralY1: out->y1 = CellDouble(sub); break;
        case kSpiralX2: out->x2 = CellDouble(sub); break;
        case kSpiralY2: out->y2 = CellDouble(sub); break;
        case kSpiralRadius1: out->radius1 = GetCellValue(sub); break;
        case kSpiralRadius2: out->radius2 = GetCellValue(sub); break;
        case kSpiralAngle1: out->angle1 = GetCellValue(sub); break;
        case kSpiralAngle2: out->angle2 = GetCellValue(sub); break;
        default: break;
        }
        if (out->text) break;
    }
    constexpr unsigned kCentre = 1u << kSpiralCenterX | 1u << kSpiralCenterY;
    constexpr unsigned kPoints = 1u << kSpiralX1 | 1u << kSpiralY1 | 1u << kSpiralX2 | 1u << kSpiralY2;
    constexpr unsigned kPolar = 1u << kSpiralRadius1 | 1u << kSpiralRadius2 | 1u << kSpiralAngle1 | 1u << kSpiralAngle2;
    constexpr unsigned kForms = kCentre | kPoints | kPolar;   // codes 4 to 13
    unsigned form = present & kForms;
    if (form == (kCentre | kPolar)) {
        double dx, dy;
        PolarTurns(dx, dy, out->radius1, out->angle1);
        out->x1 = out->centerX + dx;
        out->y1 = out->centerY + dy;
        PolarTurns(dx, dy, out->radius2, out->angle2);
        out->x2 = out->centerX + dx;
        out->y2 = out->centerY + dy;
    } else if (form == (kCentre | kPoints)) {
        out->radius1 = PointDistance(out->centerX, out->centerY, out->x1, out->y1);
        out->angle1 = DirectionTurns(out->centerX, out->centerY, out->x1, out->y1);
        out->radius2 = PointDistance(out->centerX, out->centerY, out->x2, out->y2);
        out->angle2 = DirectionTurns(out->centerX, out->centerY, out->x2, out->y2);
    }
}

void DecodePad(PadData* out, Cell* item) {
    *out = PadData{};
    StartRecord(out->kind, out->flags, out->layer, out->colour, item);
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kCodeText: out->text = sub; break;
        case kPadColor: out->colour = ColourOf(sub); break;
        case kPadSignal: out->signal = RecordOf(sub); break;
        case kPadType: out->flags = sub->subType; break;   // DefaultPad, DefaultVia
        case kPadCenterX: out->centerX = CellDouble(sub); break;
        case kPadCenterY: out->centerY = CellDouble(sub); break;
        case kPadSizeX: out->sizeX = GetCellValue(sub); break;
        case kPadSizeY: out->sizeY = GetCellValue(sub); break;
        case kPadHole: out->hole = GetCellValue(sub); break;
        case kPadRotation: out->rotation = GetCellValue(sub); break;
        case kPadPin:
            out->pinRecord = RecordOf(sub);
            out->pinNumber = out->pinRecord ? 0 : int32_t(sub->a.u32[0]);
            break;
        default: break;
        }
        if (out->text) break;
    }
    // A pad looks the same after half a turn, and after a quarter turn with
    // its sizes exchanged. A negative rotation is left to the drawing.
    double r = out->rotation;
    if (!std::isfinite(r)) r = 0.0;
    if (r >= 0.5) r = std::fmod(r, 0.5);
    if (r >= 0.25) {
        r -= 0.25;
        std::swap(out->sizeX, out->sizeY);
    }
    out->rotation = r;
}

Cell* DecodeText(TextData* out, Cell* item, Cell* component) {
    *out = TextData{};
    StartRecord(out->kind, out->flags, out->layer, out->colour, item);
    out->flags = 0;   // the mirror selection of the format cell, below
    for (Cell* sub = item->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kCodeText: out->text = sub; break;
        case kTextColor: out->colour = ColourOf(sub); break;
        case kTextHeight: out->height = GetCellValue(sub); break;
        case kTextX: out->x = CellDouble(sub); break;
        case kTextY: out->y = CellDouble(sub); break;
        case kTextLength:
            out->length = CellDouble(sub);
            out->lines = sub->value;
            break;
        case kTextFormat:
            out->anchor = sub->a.u32[0];
            out->font = uint8_t(sub->b.u32[0] & 0xFF);
            out->style = uint8_t((sub->b.u32[0] >> kTextStyleShift) & 0xFF);
            out->flags = sub->subType;
            break;
        case kTextArc: out->arc = GetCellValue(sub); break;
        case kTextRotation: out->rotation = GetCellValue(sub); break;
        case kTextAspect: out->aspect = GetCellValue(sub); break;
        default: break;
        }
        if (out->text) break;
    }

    char reference = LabelReference(out->text);
    if (!reference || !component) return nullptr;
    Cell* head = component == kFindComponent ? FindEnclosingComponent(item) : component;
    if (!head) return nullptr;
    if (reference >= '0' && reference <= '9') {
        // The header is label 0 (the component's Name), PinLabel n follows.
        uint8_t n = uint8_t(reference - '0');
        Cell* member = NextMember(head);
        while (member != head && member->tag == kTagHeaderRecord && member->subType != n) member = NextMember(member);
        if (member == head || member->tag != kTagHeaderRecord) return nullptr;
        Cell* label = FirstTextCell(member);
        if (!label) return nullptr;
        out->text = label;
        return member;
    }
    if (reference == '@') {
        Cell* member = NextMember(head);
        for (int i = 0; i < kSignalPadLimit && member != head; i++, member = NextMember(member)) {
            if (ItemKind(member) != kItemPad) continue;
            Cell* signal = PadSignal(member);
            if (!signal) return nullptr;
            out->signal = signal;
            return member;
        }
    }
    return nullptr;
}

void DecodePixelArray(PixelArrayData* out, Cell* item) {
    // Two passes at most: a rotation carried out clears its cell, and the
    // second pass reads the turned image. A rotation left pending (a marked
    // item) does not start another pass.
    for (int pass = 0; pass < 2; pass++) {
        *out = PixelArrayData{};
        out->kind = kItemPixelArray;
        out->layer = item->value;
        out->colour = -1;
        double x = 0.0, y = 0.0;
        Cell* pending = nullptr;
        bool hasImage = false;
        for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link) {
            switch (sub->tag) {
            case kPixX: x = CellDouble(sub); break;
            case kPixY: y = CellDouble(sub); break;
            case kPixTransform:
                pending = sub;
                out->rotation = CellDouble(sub);
                break;
            case kPixResolution: out->resolution = CellDouble(sub); break;
            case kSlotCurrentImage:
                hasImage = true;
                out->flags = sub->subType;
                out->columns = SlotColumns(sub);
                out->rows = SlotRows(sub);
                out->image = static_cast<PixelBuffer*>(sub->b.ptr);
                break;
            case kSlotSelectionMask: out->selectionMask = static_cast<PixelBuffer*>(sub->b.ptr); break;
            default: break;
            }
        }
        out->name = FirstTextCell(item);
        if (!hasImage || !out->image) return;
        if (!(out->resolution > 0.0)) out->resolution = 0.01;   // NaN too

        PixelBuffer* image = out->image;
        image->x = x;
        image->y = y;
        image->anchorCode = out->flags;
        image->resolution = out->resolution;

        if (pending) {
            // A mirror that is refused (a marked item) stays pending.
            if ((pending->subType & kPixMirrorXPending) && MirrorPixelArrayOnX(item))
                pending->subType &= uint8_t(~kPixMirrorXPending);
            if ((pending->subType & kPixMirrorYPending) && MirrorPixelArrayOnY(item))
                pending->subType &= uint8_t(~kPixMirrorYPending);
            if (out->rotation != 0.0 && pass == 0) {
                ApplyPixelArrayRotation(item, kTurnAnchorWithImage);
                if (CellDouble(pending) == 0.0) continue;
            }
        }

        double resolution = out->resolution;
        double width = out->columns * resolution;
        double height = out->rows * resolution;
        uint8_t anchor = out->flags;
        out->x1 = (anchor & kAnchorCentreX) ? x - width / 2 : (anchor & kAnchorRight) ? x - width : x;
        out->y1 = (anchor & kAnchorCentreY) ? y - height / 2 : (anchor & kAnchorTop) ? y - height : y;
        out->x2 = out->x1 + width - resolution;
        out->y2 = out->y1 + height - resolution;
        return;
    }
}

void DecodeComponent(ComponentData* out, Cell* item) {
    *out = ComponentData{};
    out->kind = kItemComponent;
    out->colour = -1;
    Cell* component = ItemKind(item) == kItemListHead ? item->link : item;
    if (!component) return;
    out->layer = component->value;
    Cell* head = component->link;
    if (!head) return;
    Cell* header = NextMember(head);
    if (!header || header == head || header->tag != kTagHeaderRecord) return;
    Cell* next = NextMember(header);
    if (next != head && next->tag == kTagHeaderRecord && next->subType == 1) out->firstParameter = next;
    for (Cell* sub = header->link; sub; sub = sub->link) {
        switch (sub->tag) {
        case kCodeText: out->name = sub; return;
        case kCompRotation: out->rotation = CellDouble(sub); break;
        case kCompX: out->x = CellDouble(sub); break;
        case kCompY: out->y = CellDouble(sub); break;
        case kCompX1: out->x1 = CellDouble(sub); break;
        case kCompY1: out->y1 = CellDouble(sub); break;
        case kCompX2: out->x2 = CellDouble(sub); break;
        case kCompY2: out->y2 = CellDouble(sub); break;
        default: break;
        }
    }
}

int DecodeItem(DecodedItem* out, Cell* item, Cell* component) {
    if (!out || !item) return 0;
    uint8_t kind = ItemKind(item);
    if (kind == kItemHeaderRecord) {
        // Only the default records (keys 0x510E to 0x5F0E) stand for a kind,
        // and none of them holds an image to decode.
        kind = (item->subType & 0xF0) == 0x50 ? item->subType & 0x0F : 0;
        if (kind == kItemPixelArray) kind = 0;
    }
    switch (kind) {
    case kItemLine:        // Line or Fill
        DecodeLine(&out->line, item);
        return 1;
    case kItemArc:
        DecodeArc(&out->arc, item);
        return 1;
    case kItemSpiral:
        DecodeSpiral(&out->spiral, item);
        return 1;
    case kItemPad:
        DecodePad(&out->pad, item);
        return 1;
    case kItemText:
        DecodeText(&out->text, item, component);
        return 1;
    case kItemPixelArray:
        DecodePixelArray(&out->pixelArray, item);
        return 1;
    default:               // list heads, default fills and vias, Components
        *out = DecodedItem{};
        return 0;
    }
}

// ---- In a display unit

namespace {

double UnitFactor(EditingWindow* window, const char* unit) {
    double factor = 1.0;
    GetUnitFactor(window ? &window->Header : nullptr, unit, &factor);
    return factor;
}

}  // namespace

void DecodeLineInUnit(EditingWindow* window, LineData* out, Cell* item, const char* unit) {
    DecodeLine(out, item);
    double f = UnitFactor(window, unit);
    out->x1 *= f;
    out->y1 *= f;
    out->x2 *= f;
    out->y2 *= f;
    out->width *= f;
}

void DecodeArcInUnit(EditingWindow* window, ArcData* out, Cell* item, const char* unit) {
    DecodeArc(out, item);
    double f = UnitFactor(window, unit);
    out->centerX *= f;
    out->centerY *= f;
    out->radius *= f;
    out->width *= f;
}

void DecodeSpiralInUnit(EditingWindow* window, SpiralData* out, Cell* item, const char* unit) {
    DecodeSpiral(out, item);
    double f = UnitFactor(window, unit);
    out->x1 *= f;
    out->y1 *= f;
    out->x2 *= f;
    out->y2 *= f;
    out->centerX *= f;
    out->centerY *= f;
    out->radius1 *= f;
    out->radius2 *= f;
    out->width *= f;
}

void DecodePadInUnit(EditingWindow* window, PadData* out, Cell* item, const char* unit) {
    DecodePad(out, item);
    double f = UnitFactor(window, unit);
    out->centerX *= f;
    out->centerY *= f;
    out->sizeX *= f;
    out->sizeY *= f;
    out->hole *= f;
}

Cell* DecodeTextInUnit(EditingWindow* window, TextData* out, Cell* item, Cell* component, const char* unit) {
    Cell* source = DecodeText(out, item, component);
    double f = UnitFactor(window, unit);
    out->x *= f;
    out->y *= f;
    out->length *= f;
    out->height *= f;
    out->arc *= f;
    return source;
}

void DecodePixelArrayInUnit(EditingWindow* window, PixelArrayData* out, Cell* item, const char* unit) {
    // The placement is linear in the insertion point and the resolution, so
    // scaling the decoded corners equals decoding scaled numbers; the image
    // header, written by the decode, stays in document units.
    DecodePixelArray(out, item);
    double f = UnitFactor(window, unit);
    out->x1 *= f;
    out->y1 *= f;
    out->x2 *= f;
    out->y2 *= f;
    out->resolution *= f;
}

void DecodeComponentInUnit(EditingWindow* window, ComponentData* out, Cell* item, const char* unit) {
    DecodeComponent(out, item);
    double f = UnitFactor(window, unit);
    out->x *= f;
    out->y *= f;
    out->x1 *= f;
    out->y1 *= f;
    out->x2 *= f;
    out->y2 *= f;
}
