// The crop and rectangularization templates. See pixeldialogs.h.
#include "dialogs/pixeldialogs.h"

#include <algorithm>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "dialogs/fieldtext.h"
#include "resources/commandcodes.rh"
#include "resources/dialogs.rh"

QuadTarget QuadTargetMemory = {};

constexpr int kCropFields[3] = {CROP_SIZE_X, CROP_SIZE_Y, CROP_RING_RADIUS};   // X, Y, ring radius

static double Factor(const ItemDialog* d, int unit) {
    if (unit <= 0 || unit >= kUnitCount) return 1.0;
    double f = d->window->UnitsTable[unit].factor;
    return f == 0.0 ? 1.0 : f;
}

static std::string Real(double v, int decimals) {
    char buffer[64];
    FormatReal(buffer, sizeof buffer, v, decimals > 14 ? 6 : decimals);
    return buffer;
}

static void PutUnits(ItemDialog* d, int comboId, int unit) {
    ListFill& fill = d->values.lists[comboId];
    fill = ListFill{};
    int count = UnitTableCount(d->window);
    for (int i = 0; i < count; i++) fill.entries.push_back({UnitLongName(d->window->UnitsTable[i].name, 0), nullptr, i});
    fill.selection = unit >= 0 && unit < count ? unit : 0;
}

static void Enable(ItemDialog* d, int id, bool on) {
    if (on) d->values.disabled.erase(id);
    else d->values.disabled.insert(id);
}

int InitCropDialog(ItemDialog* d) {
    EditingWindow* w = d->window;
    Cell* fillRecord = GetHeaderRecord(d->head, kHeaderKeyDefaultFill);
    int type = 0, sub = 0;
    double x = 1.0, y = 1.0, r = 0.5;
    if (w->CropMemoryFlags & 0x80) {
        type = w->CropMemoryFlags;
        sub = w->CropMemoryUnits;
        double f = Factor(d, sub >> 4);
        x = w->CropMemoryX * f;
        y = w->CropMemoryY * f;
        r = w->CropMemoryRadius * f;
    } else if (Cell* k = FindSubCell(fillRecord, kLineConstraint)) {
        type = k->value;
        sub = k->subType;
        // Stored in inches: shown in the unit they were typed in.
        double f = Factor(d, sub >> 4);
        x = k->a.f[0] * f;
        y = k->b.f[0] * f;
        Cell* ring = FindSubCell(fillRecord, kLineRingRadius);
        r = ring ? ring->a.f[0] * f : std::min(x, y) / 2;
    }
    d->values.texts[CROP_SIZE_X] = Real(x, 3);
    d->values.texts[CROP_SIZE_Y] = Real(y, 3);
    d->values.texts[CROP_RING_RADIUS] = Real(r, 3);
    PutUnits(d, CROP_SIZE_UNIT, sub >> 4);
    d->values.checks[CROP_REMEMBER] = (type & 0x80) != 0;
    d->values.checks[CROP_TARGET_RINGS] = (type & 4) != 0;
    d->values.checks[CROP_FIXED_SIZE] = (type & 3) == 3;
    d->values.checks[CROP_FIXED_ASPECT] = (type & 3) == 2;
    d->values.checks[CROP_UNCONSTRAINED] = (type & 3) != 3 && (type & 3) != 2;
    UpdatePixelDialogControls(d);
    return 1;
}

int InitQuadDialog(ItemDialog* d) {
    QuadTarget t = QuadTargetMemory;
    if (t.width == 0.0 || t.height == 0.0 || t.resolution == 0.0 || (t.units & 0xFF) == 0)
        t = QuadTarget{3.0, 2.0, 1.0 / 300.0, 3, 0, 30};
    int unit = (t.units >> 4) & 0x0F;
    double f = Factor(d, unit);
    int decimals = std::strcmp(d->window->UnitsTable[unit].name, "Pixels") == 0 ? 0 : 3;
    d->values.texts[QDOR_WIDTH] = Real(t.width * f, decimals);
    d->values.texts[QDOR_HEIGHT] = Real(t.height * f, decimals);
    Cell resolution{};
    resolution.a.d = t.resolution;
    resolution.subType = ValueSubType(6, unit);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatFractionLengthText(d->window, out, &resolution);
    d->values.texts[QDOR_RESOLUTION] = buffer;
    PutUnits(d, QDOR_UNIT, unit);
    d->values.checks[QDOR_CROP] = (t.flags & 1) != 0;
    d->values.checks[QDOR_ABSOLUTE] = (t.flags & 2) == 0;
    d->values.texts[QDOR_MARGIN] = std::to_string(t.margin);
    UpdatePixelDialogControls(d);
    return 1;
}

void UpdatePixelDialogControls(ItemDialog* d) {
    if (d->form->command == CMD_EDIT_CROP) {
        bool fixed = IsChecked(d->values, CROP_FIXED_SIZE), aspect = IsChecked(d->values, CROP_FIXED_ASPECT);
        Enable(d, CROP_SIZE_X, fixed || aspect);
        Enable(d, CROP_SIZE_Y, fixed || aspect);
        Enable(d, CROP_SIZE_UNIT, fixed);
        Enable(d, CROP_TARGET_RINGS, fixed);
        Enable(d, CROP_RING_RADIUS, fixed);
    } else {
        bool fit = IsChecked(d->values, QDOR_ABSOLUTE);
        for (int id : {QDOR_RESOLUTION, QDOR_WIDTH, QDOR_HEIGHT, QDOR_UNIT}) Enable(d, id, fit);
        Enable(d, QDOR_MARGIN, IsChecked(d->values, QDOR_CROP));
    }
}

void ChangePixelDialogUnit(ItemDialog* d, int comboId, int newUnit) {
    ListFill& fill = d->values.lists[comboId];
    int old = fill.selection < 0 ? 0 : fill.selection;
    fill.selection = newUnit;
    double scale = Factor(d, newUnit) / Factor(d, old);
    if (comboId == CROP_SIZE_UNIT) {
        for (int id : kCropFields) d->values.texts[id] = Real(ReadRealText(FieldText(d->values, id)) * scale, 3);
    } else if (comboId == QDOR_UNIT) {
        int decimals = newUnit >= 0 && newUnit < kUnitCount && std::strcmp(d->window->UnitsTable[newUnit].name, "Pixels") == 0 ? 0 : 3;
        for (int id : {QDOR_WIDTH, QDOR_HEIGHT})
            d->values.texts[id] = Real(ReadRealText(FieldText(d->values, id)) * scale, decimals);
        Cell resolution{};
        resolution.a.d = ReadRealText(FieldText(d->values, QDOR_RESOLUTION)) / Factor(d, old);
        resolution.subType = ValueSubType(6, newUnit);
        char buffer[kFieldBufferSize];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatFractionLengthText(d->window, out, &resolution);
        d->values.texts[QDOR_RESOLUTION] = buffer;
    }
    NoteItemDialogChange(d, comboId);
}

static int Refuse(ItemDialog* d, int field, const char* message, const char* caption) {
    d->badField = field;
    d->message = message;
    d->caption = caption;
    return 0;
}

static const char kCropError[] =
    "You have specified a constrained rectangle\nwithout entering a pair of constraint values.\n\nPlease enter both "
    "an X and a Y constraint\nor select an unconstrained rectangle.";
static const char kQuadError[] =
    "You must enter a target XY image size\nand a target pixel resolution.\n\nPlease enter all parameters.";

int ConfirmCropDialog(ItemDialog* d, uint32_t* result) {
    int type = IsChecked(d->values, CROP_FIXED_SIZE)
                   ? (IsChecked(d->values, CROP_TARGET_RINGS) ? kConstraintTargetRings : kConstraintFixedSize)
               : IsChecked(d->values, CROP_FIXED_ASPECT) ? kConstraintFixedAspect
                                                         : kConstraintUnconstrained;
    int unit = SelectedIndex(d->values, CROP_SIZE_UNIT);
    if (unit < 0) unit = 0;
    Cell x{}, y{}, r{};
    double vx = ReadLengthText(d->window, FieldText(d->values, CROP_SIZE_X), unit, &x);
    double vy = ReadLengthText(d->window, FieldText(d->values, CROP_SIZE_Y), unit, &y);
    double vr = ReadLengthText(d->window, FieldText(d->values, CROP_RING_RADIUS), unit, &r);
    // Checked before anything is stored, so that escaping afterwards keeps the old values.
    if (type >= kConstraintFixedAspect && !(vx > 0.0))
        return Refuse(d, CROP_SIZE_X, kCropError, "Pix constraint error");
    if (type >= kConstraintFixedAspect && !(vy > 0.0))
        return Refuse(d, CROP_SIZE_Y, kCropError, "Pix constraint error");
    if (vr < 0.0) return Refuse(d, CROP_RING_RADIUS, nullptr, nullptr);
    Cell* record = GetHeaderRecord(d->head, kHeaderKeyDefaultFill);
    if (!record) return Refuse(d, 0, nullptr, nullptr);
    FreeChain(record);
    ChainAppendFields(record, kLineConstraint, x.subType, uint16_t(type), WordOfFloat(ClampToFloat(vx)), WordOfFloat(ClampToFloat(vy)));
    ChainAppendFields(record, kLineRingRadius, r.subType, 0, WordOfFloat(ClampToFloat(vr)), WordOfInt(0));
    EditingWindow* w = d->window;
    if (IsChecked(d->values, CROP_REMEMBER)) {
        w->CropMemoryFlags = type | 0x80;
        w->CropMemoryUnits = x.subType;
        w->CropMemoryX = vx;
        w->CropMemoryY = vy;
        w->CropMemoryRadius = vr;
    } else {
        w->CropMemoryFlags = 0;
    }
    *result = 1;
    return 1;
}

int ConfirmQuadDialog(ItemDialog* d, uint32_t* result) {
    int unit = SelectedIndex(d->values, QDOR_UNIT);
    if (unit < 0) unit = 0;
    Cell wc{}, hc{}, rc{};
    double width = ReadLengthText(d->window, FieldText(d->values, QDOR_WIDTH), unit, &wc);
    double height = ReadLengthText(d->window, FieldText(d->values, QDOR_HEIGHT), unit, &hc);
    double resolution = ReadLengthText(d->window, FieldText(d->values, QDOR_RESOLUTION), unit, &rc);
    if (!(resolution > 0.0)) resolution = 1.0 / 300.0;
    if (!(width > 0.0)) return Refuse(d, QDOR_WIDTH, kQuadError, "Pix rectangle error");
    if (!(height > 0.0)) return Refuse(d, QDOR_HEIGHT, kQuadError, "Pix rectangle error");
    QuadTarget t;
    t.width = width;
    t.height = height;
    t.resolution = resolution;
    t.units = std::max(wc.subType, hc.subType);
    t.flags = (IsChecked(d->values, QDOR_CROP) ? 1 : 0) | (IsChecked(d->values, QDOR_ABSOLUTE) ? 0 : 2);
    t.margin = int32_t(ReadClampedInt(FieldText(d->values, QDOR_MARGIN), 0, 65535));
    EditingWindow* w = d->window;
    w->QuadTargetWidth = t.width;
    w->QuadTargetHeight = t.height;
    w->QuadTargetResolution = t.resolution;
    w->QuadTargetUnits = t.units;
    w->QuadTargetFlags = t.flags;
    w->QuadTargetMargin = t.margin;
    QuadTargetMemory = t;
    *result = 1;
    return 1;
}
