// The crop and rectangularization templates. See pixeldialogs.h.
#include "dialogs/pixeldialogs.h"

#include <algorithm>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "dialogs/fieldtext.h"
#include "resources/commandcodes.rh"

QuadTarget QuadTargetMemory = {};

constexpr int kCropFields[3] = {2144, 2145, 2148};   // X, Y, ring radius
constexpr int kCropUnitCombo = 2146;
constexpr int kQuadUnitCombo = 2616;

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
    d->values.texts[2144] = Real(x, 3);
    d->values.texts[2145] = Real(y, 3);
    d->values.texts[2148] = Real(r, 3);
    PutUnits(d, kCropUnitCombo, sub >> 4);
    d->values.checks[2149] = (type & 0x80) != 0;
    d->values.checks[2147] = (type & 4) != 0;
    d->values.checks[2142] = (type & 3) == 3;
    d->values.checks[2143] = (type & 3) == 2;
    d->values.checks[2141] = (type & 3) != 3 && (type & 3) != 2;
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
    d->values.texts[2614] = Real(t.width * f, decimals);
    d->values.texts[2615] = Real(t.height * f, decimals);
    Cell resolution{};
    resolution.a.d = t.resolution;
    resolution.subType = ValueSubType(6, unit);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatFractionLengthText(d->window, out, &resolution);
    d->values.texts[2613] = buffer;
    PutUnits(d, kQuadUnitCombo, unit);
    d->values.checks[2617] = (t.flags & 1) != 0;
    d->values.checks[2612] = (t.flags & 2) == 0;
    d->values.texts[2618] = std::to_string(t.margin);
    UpdatePixelDialogControls(d);
    return 1;
}

void UpdatePixelDialogControls(ItemDialog* d) {
    if (d->form->command == CMD_EDIT_CROP) {
        bool fixed = IsChecked(d->values, 2142), aspect = IsChecked(d->values, 2143);
        Enable(d, 2144, fixed || aspect);
        Enable(d, 2145, fixed || aspect);
        Enable(d, 2146, fixed);
        Enable(d, 2147, fixed);
        Enable(d, 2148, fixed);
    } else {
        bool fit = IsChecked(d->values, 2612);
        for (int id : {2613, 2614, 2615, 2616}) Enable(d, id, fit);
        Enable(d, 2618, IsChecked(d->values, 2617));
    }
}

void ChangePixelDialogUnit(ItemDialog* d, int comboId, int newUnit) {
    ListFill& fill = d->values.lists[comboId];
    int old = fill.selection < 0 ? 0 : fill.selection;
    fill.selection = newUnit;
    double scale = Factor(d, newUnit) / Factor(d, old);
    if (comboId == kCropUnitCombo) {
        for (int id : kCropFields) d->values.texts[id] = Real(ReadRealText(FieldText(d->values, id)) * scale, 3);
    } else if (comboId == kQuadUnitCombo) {
        int decimals = newUnit >= 0 && newUnit < kUnitCount && std::strcmp(d->window->UnitsTable[newUnit].name, "Pixels") == 0 ? 0 : 3;
        for (int id : {2614, 2615}) d->values.texts[id] = Real(ReadRealText(FieldText(d->values, id)) * scale, decimals);
        Cell resolution{};
        resolution.a.d = ReadRealText(FieldText(d->values, 2613)) / Factor(d, old);
        resolution.subType = ValueSubType(6, newUnit);
        char buffer[kFieldBufferSize];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatFractionLengthText(d->window, out, &resolution);
        d->values.texts[2613] = buffer;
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
    int type = IsChecked(d->values, 2142) ? (IsChecked(d->values, 2147) ? kConstraintTargetRings : kConstraintFixedSize)
               : IsChecked(d->values, 2143) ? kConstraintFixedAspect
                                            : kConstraintUnconstrained;
    int unit = SelectedIndex(d->values, kCropUnitCombo);
    if (unit < 0) unit = 0;
    Cell x{}, y{}, r{};
    double vx = ReadLengthText(d->window, FieldText(d->values, 2144), unit, &x);
    double vy = ReadLengthText(d->window, FieldText(d->values, 2145), unit, &y);
    double vr = ReadLengthText(d->window, FieldText(d->values, 2148), unit, &r);
    // Checked before anything is stored, so that escaping afterwards keeps the old values.
    if (type >= kConstraintFixedAspect && !(vx > 0.0)) return Refuse(d, 2144, kCropError, "Pix constraint error");
    if (type >= kConstraintFixedAspect && !(vy > 0.0)) return Refuse(d, 2145, kCropError, "Pix constraint error");
    if (vr < 0.0) return Refuse(d, 2148, nullptr, nullptr);
    Cell* record = GetHeaderRecord(d->head, kHeaderKeyDefaultFill);
    if (!record) return Refuse(d, 0, nullptr, nullptr);
    FreeChain(record);
    ChainAppendFields(record, kLineConstraint, x.subType, uint16_t(type), WordOfFloat(ClampToFloat(vx)), WordOfFloat(ClampToFloat(vy)));
    ChainAppendFields(record, kLineRingRadius, r.subType, 0, WordOfFloat(ClampToFloat(vr)), WordOfInt(0));
    EditingWindow* w = d->window;
    if (IsChecked(d->values, 2149)) {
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
    int unit = SelectedIndex(d->values, kQuadUnitCombo);
    if (unit < 0) unit = 0;
    Cell wc{}, hc{}, rc{};
    double width = ReadLengthText(d->window, FieldText(d->values, 2614), unit, &wc);
    double height = ReadLengthText(d->window, FieldText(d->values, 2615), unit, &hc);
    double resolution = ReadLengthText(d->window, FieldText(d->values, 2613), unit, &rc);
    if (!(resolution > 0.0)) resolution = 1.0 / 300.0;
    if (!(width > 0.0)) return Refuse(d, 2614, kQuadError, "Pix rectangle error");
    if (!(height > 0.0)) return Refuse(d, 2615, kQuadError, "Pix rectangle error");
    QuadTarget t;
    t.width = width;
    t.height = height;
    t.resolution = resolution;
    t.units = std::max(wc.subType, hc.subType);
    t.flags = (IsChecked(d->values, 2617) ? 1 : 0) | (IsChecked(d->values, 2612) ? 0 : 2);
    t.margin = int32_t(ReadClampedInt(FieldText(d->values, 2618), 0, 65535));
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
