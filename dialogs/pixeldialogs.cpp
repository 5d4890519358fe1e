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

// Fills, converts and checks the fields of two pixel dialogs, crop and rectangularization. Lengths
// are stored in inches and shown as text in a chosen unit. An Init function loads remembered or
// default values into d->fields, a unit change rescales the texts there, and a Confirm function
// parses them, checks them and only then stores. The rectangularization target is shared by all
// windows through QuadTargetMemory, which a confirm writes and the next opening reads. The crop
// memory belongs to one window and, when filled, goes ahead of the document's default fill record.
QuadTarget QuadTargetMemory = {};

// The factor turns inches into the unit: at 25.4, a length of 2 is shown as 50.8. Unit 0, an index
// outside the table and a zero entry count as 1, so the result can be divided by.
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

static void PutUnits(ItemDialog* d, ListFill* combo, int unit) {
    ListFill& fill = *combo;
    fill = ListFill{};
    int count = UnitTableCount(d->window);
    // Entries follow the table's order, so a position in the list is also the unit's number, and
    // the confirms use the selection directly.
    for (int i = 0; i < count; i++) fill.entries.push_back({UnitLongName(d->window->UnitsTable[i].name, 0), nullptr, i});
    fill.selection = unit >= 0 && unit < count ? unit : 0;
}

int InitCropDialog(ItemDialog* d) {
    EditingWindow* w = d->window;
    Cell* fillRecord = GetHeaderRecord(d->head, kHeaderKeyDefaultFill);
    int type = 0, sub = 0;
    double x = 1.0, y = 1.0, r = 0.5;
    // Bit 0x80 marks the window's memory as filled and puts it ahead of the document's record;
    // with neither, the defaults 1, 1 and 0.5 stay.
    if (w->CropMemoryFlags & 0x80) {
        type = w->CropMemoryFlags;
        sub = w->CropMemoryUnits;
        // The unit's number sits above the low four bits: 0x36 >> 4 gives unit 3.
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
    CropFields& c = d->fields.crop;
    c.sizeX = Real(x, 3);
    c.sizeY = Real(y, 3);
    c.ringRadius = Real(r, 3);
    PutUnits(d, &c.sizeUnit, sub >> 4);
    // The low two bits hold the shape and the others tested are separate flags: 0x87 reads as
    // remembered, with target rings, fixed size.
    c.remember = (type & 0x80) != 0;
    c.targetRings = (type & 4) != 0;
    c.fixedSize = (type & 3) == 3;
    c.fixedAspect = (type & 3) == 2;
    c.unconstrained = (type & 3) != 3 && (type & 3) != 2;
    UpdatePixelDialogControls(d);
    return 1;
}

int InitQuadDialog(ItemDialog* d) {
    QuadTarget t = QuadTargetMemory;
    // The shared memory is all zero until a first confirm, so the defaults step in: 3 by 2 inches
    // at 1/300, margin 30. Units of 3 give unit 0, and flags of 0 mean no crop and an absolute
    // target.
    if (t.width == 0.0 || t.height == 0.0 || t.resolution == 0.0 || (t.units & 0xFF) == 0)
        t = QuadTarget{3.0, 2.0, 1.0 / 300.0, 3, 0, 30};
    int unit = (t.units >> 4) & 0x0F;
    double f = Factor(d, unit);
    int decimals = std::strcmp(d->window->UnitsTable[unit].name, "Pixels") == 0 ? 0 : 3;
    QuadFields& q = d->fields.quad;
    q.width = Real(t.width * f, decimals);
    q.height = Real(t.height * f, decimals);
    Cell resolution{};
    resolution.a.d = t.resolution;
    resolution.subType = ValueSubType(6, unit);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatFractionLengthText(d->window, out, &resolution);
    q.resolution = buffer;
    PutUnits(d, &q.unit, unit);
    q.crop = (t.flags & 1) != 0;
    q.absolute = (t.flags & 2) == 0;
    q.margin = std::to_string(t.margin);
    UpdatePixelDialogControls(d);
    return 1;
}

void UpdatePixelDialogControls(ItemDialog* d) {
    if (d->form->command == CMD_EDIT_CROP) {
        CropFields& c = d->fields.crop;
        // A fixed aspect leaves the two sizes open to entry but not the unit or the rings, which
        // need a fixed size.
        c.sizeDisabled = !(c.fixedSize || c.fixedAspect);
        c.unitDisabled = !c.fixedSize;
        c.ringsDisabled = !c.fixedSize;
    } else {
        QuadFields& q = d->fields.quad;
        q.targetDisabled = !q.absolute;
        q.marginDisabled = !q.crop;
    }
}

void ChangePixelDialogUnit(ItemDialog* d, ListFill* combo, int newUnit) {
    ListFill& fill = *combo;
    // The old selection must be read before it is overwritten, since the scale is new factor over
    // old: from 1 to 25.4, "2.000" becomes "50.800".
    int old = fill.selection < 0 ? 0 : fill.selection;
    fill.selection = newUnit;
    double scale = Factor(d, newUnit) / Factor(d, old);
    CropFields& c = d->fields.crop;
    QuadFields& q = d->fields.quad;
    if (combo == &c.sizeUnit) {
        for (std::string* text : {&c.sizeX, &c.sizeY, &c.ringRadius})
            *text = Real(ReadRealText(text->c_str()) * scale, 3);
    } else if (combo == &q.unit) {
        int decimals = newUnit >= 0 && newUnit < kUnitCount && std::strcmp(d->window->UnitsTable[newUnit].name, "Pixels") == 0 ? 0 : 3;
        for (std::string* text : {&q.width, &q.height})
            *text = Real(ReadRealText(text->c_str()) * scale, decimals);
        Cell resolution{};
        resolution.a.d = ReadRealText(q.resolution.c_str()) / Factor(d, old);
        resolution.subType = ValueSubType(6, newUnit);
        char buffer[kFieldBufferSize];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatFractionLengthText(d->window, out, &resolution);
        q.resolution = buffer;
    }
    NoteItemDialogChange(d, nullptr);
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
    const CropFields& c = d->fields.crop;
    // Target rings count only together with a fixed size, and a fixed size wins over a fixed
    // aspect if both are set.
    int type = c.fixedSize     ? (c.targetRings ? kConstraintTargetRings : kConstraintFixedSize)
               : c.fixedAspect ? kConstraintFixedAspect
                               : kConstraintUnconstrained;
    int unit = c.sizeUnit.selection;
    if (unit < 0) unit = 0;
    Cell x{}, y{}, r{};
    double vx = ReadLengthText(d->window, c.sizeX.c_str(), unit, &x);
    double vy = ReadLengthText(d->window, c.sizeY.c_str(), unit, &y);
    double vr = ReadLengthText(d->window, c.ringRadius.c_str(), unit, &r);
    // Checked before anything is stored, so that escaping afterwards keeps the old values.
    if (type >= kConstraintFixedAspect && !(vx > 0.0))
        return Refuse(d, CROP_SIZE_X, kCropError, "Pix constraint error");
    if (type >= kConstraintFixedAspect && !(vy > 0.0))
        return Refuse(d, CROP_SIZE_Y, kCropError, "Pix constraint error");
    // A radius of 0 is accepted; a negative one is refused for all shapes, with no message text.
    if (vr < 0.0) return Refuse(d, CROP_RING_RADIUS, nullptr, nullptr);
    Cell* record = GetHeaderRecord(d->head, kHeaderKeyDefaultFill);
    if (!record) return Refuse(d, 0, nullptr, nullptr);
    // All checks are passed by now. The old chain goes first so that the record ends up with one
    // constraint and one radius instead of gathering a pair at each confirm.
    FreeChain(record);
    ChainAppendFields(record, kLineConstraint, x.subType, uint16_t(type), WordOfFloat(ClampToFloat(vx)), WordOfFloat(ClampToFloat(vy)));
    ChainAppendFields(record, kLineRingRadius, r.subType, 0, WordOfFloat(ClampToFloat(vr)), WordOfInt(0));
    EditingWindow* w = d->window;
    if (c.remember) {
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
    const QuadFields& q = d->fields.quad;
    int unit = q.unit.selection;
    if (unit < 0) unit = 0;
    Cell wc{}, hc{}, rc{};
    double width = ReadLengthText(d->window, q.width.c_str(), unit, &wc);
    double height = ReadLengthText(d->window, q.height.c_str(), unit, &hc);
    double resolution = ReadLengthText(d->window, q.resolution.c_str(), unit, &rc);
    // A resolution that is not above zero falls back to 1/300, whereas such a width or height is
    // refused.
    if (!(resolution > 0.0)) resolution = 1.0 / 300.0;
    if (!(width > 0.0)) return Refuse(d, QDOR_WIDTH, kQuadError, "Pix rectangle error");
    if (!(height > 0.0)) return Refuse(d, QDOR_HEIGHT, kQuadError, "Pix rectangle error");
    QuadTarget t;
    t.width = width;
    t.height = height;
    t.resolution = resolution;
    // One unit is kept for both sides, the larger code winning: 0x13 and 0x36 give 0x36, so the
    // next opening shows unit 3.
    t.units = std::max(wc.subType, hc.subType);
    t.flags = (q.crop ? 1 : 0) | (q.absolute ? 0 : 2);
    t.margin = int32_t(ReadClampedInt(q.margin.c_str(), 0, 65535));
    EditingWindow* w = d->window;
    w->QuadTargetWidth = t.width;
    w->QuadTargetHeight = t.height;
    w->QuadTargetResolution = t.resolution;
    w->QuadTargetUnits = t.units;
    w->QuadTargetFlags = t.flags;
    w->QuadTargetMargin = t.margin;
    // The next opening starts from this copy, in any window; InitQuadDialog does not read the
    // window's own members back.
    QuadTargetMemory = t;
    *result = 1;
    return 1;
}
