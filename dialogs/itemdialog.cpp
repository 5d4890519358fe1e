// The item property dialogs without their controls: templates, filling the
// fields from a default record, change tracking, checks and the rebuild of
// the record on confirm, and the edit of one picked item. See itemdialog.h.
#include "dialogs/itemdialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/options.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "dialogs/fieldtext.h"
#include "dialogs/pixeldialogs.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"
#include "resources/layercombo.rh"

// FindItemTemplate picks a row by command, and the row then steers the filling, the checks and the
// rebuild. Kinds 1 to 6 are line, fill, arc, spiral, pad and text; 0 marks the two picture
// dialogs, which have functions of their own. The place and edit forms of a kind share one default
// record, so confirming either rewrites what the other shows next. The place of a button among the
// scope buttons gives its scope number, and the last value is the bit where that number starts in
// the result word: 28 for line and arc, whose filter boxes take bits 24 to 27, otherwise 24.
const ItemTemplate kItemTemplates[] = {
    {CMD_PLACE_LINE, "PlaceLine", "Place Line", kHeaderKeyDefaultLine, 1, 0,
     PLACE_LINE_CONFIRM, ITEM_LINE_WIDTH, {0}, 0},
    {CMD_PLACE_FILL, "PlaceFill", "Place Fill", kHeaderKeyDefaultFill, 2, 0,
     PLACE_FILL_CONFIRM, ITEM_LINE_WIDTH, {0}, 0},
    {CMD_PLACE_ARC, "PlaceArc", "Place Arc", kHeaderKeyDefaultArc, 3, 0,
     PLACE_ARC_CONFIRM, ITEM_ARC_WIDTH, {0}, 0},
    {CMD_PLACE_SPIRAL, "PlaceSpiral", "Place Spiral", kHeaderKeyDefaultSpiral, 4, 0,
     PLACE_SPIRAL_CONFIRM, ITEM_ARC_WIDTH, {0}, 0},
    {CMD_PLACE_PAD, "PlacePad", "Place Pad", kHeaderKeyDefaultPad, 5, 0,
     PLACE_PAD_CONFIRM, ITEM_PAD_PIN_NAME, {0}, 0},
    {CMD_PLACE_TEXT, "PlaceText", "Place Text", kHeaderKeyDefaultText, 6, 0,
     PLACE_TEXT_CONFIRM, ITEM_TEXT_SIZE, {0}, 0},
    {CMD_EDIT_LINE, "EditLine", "Edit Line", kHeaderKeyDefaultLine, 1, 1,
     EDIT_LINE_SCOPE_ITEM, ITEM_LINE_WIDTH,
     {EDIT_LINE_SCOPE_ITEM, EDIT_LINE_SCOPE_COMPONENT, EDIT_LINE_SCOPE_FILE, EDIT_LINE_SCOPE_CONTIGUOUS}, 28},
    {CMD_EDIT_ARC, "EditArc", "Edit Arc", kHeaderKeyDefaultArc, 3, 1,
     EDIT_ARC_SCOPE_ITEM, ITEM_ARC_WIDTH,
     {EDIT_ARC_SCOPE_ITEM, EDIT_ARC_SCOPE_COMPONENT, EDIT_ARC_SCOPE_FILE, 0}, 28},
    {CMD_EDIT_FILL, "EditFill", "Edit Fill", kHeaderKeyDefaultFill, 2, 1,
     EDIT_FILL_SCOPE_ITEM, ITEM_LINE_WIDTH,
     {EDIT_FILL_SCOPE_ITEM, EDIT_FILL_SCOPE_COMPONENT, EDIT_FILL_SCOPE_BLOCK, EDIT_FILL_SCOPE_FILE}, 24},
    {CMD_EDIT_SPIRAL_DIALOG, "EditSpiral", "Edit Spiral", kHeaderKeyDefaultSpiral, 4, 1,
     EDIT_SPIRAL_SCOPE_ITEM, ITEM_ARC_WIDTH,
     {EDIT_SPIRAL_SCOPE_ITEM, EDIT_SPIRAL_SCOPE_COMPONENT, EDIT_SPIRAL_SCOPE_BLOCK, EDIT_SPIRAL_SCOPE_FILE}, 24},
    {CMD_EDIT_PAD, "EditPad", "Edit Pad/Via", kHeaderKeyDefaultPad, 5, 1,
     EDIT_PAD_SCOPE_ITEM, ITEM_PAD_PIN_NAME,
     {EDIT_PAD_SCOPE_ITEM, EDIT_PAD_SCOPE_COMPONENT, EDIT_PAD_SCOPE_BLOCK, EDIT_PAD_SCOPE_FILE}, 24},
    {CMD_EDIT_TEXT_PARAMETERS, "EditText", "Edit Text", kHeaderKeyDefaultText, 6, 1,
     EDIT_TEXT_SCOPE_ITEM, ITEM_TEXT_SIZE,
     {EDIT_TEXT_SCOPE_ITEM, EDIT_TEXT_SCOPE_COMPONENT, EDIT_TEXT_SCOPE_BLOCK, EDIT_TEXT_SCOPE_FILE}, 24},
    {CMD_EDIT_CROP, "PixCRRS", "Crop, Rotate, and Resample", kHeaderKeyDefaultFill, 0, 0,
     CRRS_CONFIRM, DLG_ESCAPE, {0}, 0},
    {CMD_EDIT_RECTANGULARIZE, "PixQDOR", "Pixel Rectangularization", 0, 0, 0,
     QDOR_CONFIRM, DLG_ESCAPE, {0}, 0},
};
const int kItemTemplateCount = int(sizeof kItemTemplates / sizeof kItemTemplates[0]);

// Null for a command without a template, which InitItemDialog turns into its answer 0.
const ItemTemplate* FindItemTemplate(int command) {
    for (const ItemTemplate& t : kItemTemplates)
        if (t.command == command) return &t;
    return nullptr;
}

// The parameter rows of the edit templates by bit index of the result word
// (the modify bit; the scrutinize bit is 12 above), null for none.
constexpr int kRowCount = 12;
// The position in these tables is the bit position in the result word, so they must stay in step
// with EditRowOf, which reads the same bits when the edit is applied. A pad's drill row is index
// 4: its modify bit is 4 and its scrutinize bit 16.
static const ItemRowMember* ItemRowsByBit(uint8_t kind) {
    using F = ItemFields;
    static const ItemRowMember kLineRows[kRowCount] = {&F::layer, &F::lineWidth, &F::bulge, &F::lineStyle,
                                                          nullptr, nullptr, nullptr, &F::signal, &F::colour,
                                                          &F::origin, nullptr, nullptr};
    // A fill has no bulge, so its style moves up to bit 2, where a line has the bulge. Applying an
    // edit therefore has to know a fill from a line.
    static const ItemRowMember kFillRows[kRowCount] = {&F::layer, &F::lineWidth, &F::lineStyle, nullptr,
                                                          nullptr, nullptr, nullptr, &F::signal, &F::colour,
                                                          &F::origin, nullptr, nullptr};
    static const ItemRowMember kArcRows[kRowCount] = {&F::layer, &F::arcWidth, &F::arcRadius, &F::arcStart,
                                                         &F::arcSweep, &F::eccentricity, &F::arcRotation,
                                                         &F::signal, &F::colour, &F::origin, nullptr, nullptr};
    static const ItemRowMember kSpiralRows[kRowCount] = {&F::layer, &F::arcWidth, &F::arcRadius,
                                                            &F::spiralEndRadius, &F::arcStart, &F::arcSweep,
                                                            nullptr, &F::signal, &F::colour, &F::origin,
                                                            nullptr, nullptr};
    static const ItemRowMember kPadRows[kRowCount] = {&F::layer, &F::padType, &F::padSizeX, &F::padSizeY,
                                                         &F::padDrill, &F::padRotation, &F::pin, &F::signal,
                                                         &F::colour, &F::origin, nullptr, nullptr};
    // A text has no signal and no origin row: bit 7 is its string, bit 9 stays free, and bits 10
    // and 11, unused by the other kinds, are its arc radius and aspect.
    static const ItemRowMember kTextRows[kRowCount] = {&F::layer, &F::textSize, &F::textRotation, &F::anchor,
                                                          &F::mirror, &F::font, &F::textStyle, &F::dataString,
                                                          &F::colour, nullptr, &F::textArcRadius, &F::aspect};
    switch (kind) {
    case 1: return kLineRows;
    case 2: return kFillRows;
    case 3: return kArcRows;
    case 4: return kSpiralRows;
    case 5: return kPadRows;
    case 6: return kTextRows;
    default: return nullptr;
    }
}
// ---- Filling the values

static void PutUnitCombo(ItemDialog* d, ListFill* combo, int unit) {
    // Entry i stands for unit i of the window's table, so the selection can be used directly as a
    // unit number.
    ListFill fill;
    int count = UnitTableCount(d->window);
    int angleTable = count > 0 && std::strcmp(d->window->UnitsTable[0].name, "\xB0") == 0;
    for (int i = 0; i < count; i++)
        fill.entries.push_back({UnitLongName(d->window->UnitsTable[i].name, angleTable), nullptr, i});
    // A unit outside the table falls back to the first. With an empty table the selection is 0 but
    // there are no entries, and SelectedEntry answers null.
    fill.selection = unit < count ? unit : 0;
    *combo = fill;
}

static void PutLength(ItemDialog* d, ItemRow& row, const Cell* cell) {
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    int unit = 0;
    // The formatter also hands back the unit it wrote the number in. The combo box must select
    // that same unit, or the text would be read back as another length.
    FormatLengthText(d->window, out, cell, 0, &unit);
    row.shown = true;
    row.text = buffer;
    PutUnitCombo(d, &row.unit, unit);
}

static void PutAngle(ItemRow& row, const Cell* cell, int defaultOne) {
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatAngleText(out, cell, defaultOne);
    row.shown = true;
    row.text = buffer;
    // The angle names stand in the order of the unit numbers. A cell whose unit lies above the
    // last angle unit gets entry 0.
    FixedListEntries(kAngleUnitNames, 4, ValueUnit(cell) <= kAngleUnitGrads ? ValueUnit(cell) : 0, &row.unit);
}

static void PutScale(ItemRow& row, const Cell* cell, int defaultDecimals, const char* unitText) {
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // A ratio has no unit to choose, so the row gets a fixed label in place of a combo box.
    FormatScaleFactorText(out, cell, defaultDecimals);
    row.shown = true;
    row.text = buffer;
    row.unitText = unitText;
}

// The combo box field of `row`, which the template shows.
static ListFill* ListOf(ItemRow& row) {
    row.shown = true;
    return &row.list;
}

static void PutColour(ItemDialog* d, const Cell* colour) {
    d->fields.colour.shown = true;
    // Without a colour the row is shown but stays empty, and AddColour then adds no colour
    // sub-cell when the record is rebuilt.
    if (!colour || colour->a.i < 0) return;
    char six[16], eight[16];
    // The field gets six digits, the colour itself. The swatch gets eight, so the top byte of the
    // word goes along to it.
    FormatHex(six, sizeof six, colour->a.u32[0], 6);
    FormatHex(eight, sizeof eight, colour->a.u32[0], 8);
    d->fields.colour.text = six;
    d->fields.colourSwatch = eight;
}

static void PutRecordText(ItemDialog* d, const Cell* first) {
    // Larger than the 1024 characters RebuildRecord stores at most.
    char buffer[1100];
    CopyCellText(buffer, sizeof buffer, first);
    d->fields.dataString.shown = true;
    d->fields.dataString.text = buffer;
}

static void PutSignal(ItemDialog* d, const Cell* signal) {
    d->fields.signal.shown = true;
    // The sub-cell points to the signal's own record and the dialog shows that record's name.
    // AddSignal goes the way back, from the typed name to a record.
    if (!signal || !signal->b.cell) return;
    char name[256];
    CopyRecordText(name, sizeof name, signal->b.cell);
    d->fields.signal.text = name;
}

// The edit templates' rows shared by the kinds but the text: origin, signal and data string.
static void PutEditRows(ItemDialog* d, int origin, const Cell* signal, const Cell* text) {
    FixedListEntries(kOriginNames, 3, origin, ListOf(d->fields.origin));
    PutSignal(d, signal);
    PutRecordText(d, text);
}

// Counts of the whole document for the filters of "EditLine" and "EditArc".
struct FilterCounts {
    int components, marked, arcs, lines;
};
static void CountForFilters(Cell* list, FilterCounts* c, int depth) {
    // The member list is a ring: the walk ends when it is back at its head. Header records and
    // nested list heads are no items and are not counted.
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        uint8_t kind = ItemKind(m);
        if (kind == kItemListHead) continue;
        if (ItemMarks(m)) c->marked++;
        if (kind == kItemArc) c->arcs++;
        if (kind == kItemLine) c->lines++;
        // A component's link leads to its own member list, which is counted with the same totals.
        // The depth test ends the descent after 16 nested levels, though a component at the last
        // level is still counted itself.
        if (kind == kItemComponent && m->link) {
            c->components++;
            if (depth < 16) CountForFilters(m->link, c, depth + 1);
        }
    }
}

static void PutFilters(ItemDialog* d, bool arc, const char* noun, const char* otherNoun) {
    FilterCounts counts{};
    CountForFilters(d->head, &counts, 0);
    // The row order fixes the bits: box i becomes bit 24 + i in EditResultWord, and
    // EditFilterTakes tests them in this order.
    struct {
        bool applies;
        int pickBit;
        const char* only;
        const char* exclude;
    } rows[3] = {
        {counts.components > 0, kPickInComponent, "Component %s only", "Exclude component %s"},
        {d->window->DefinedBlock != nullptr, kPickInBlock, "Blocked %s only", "Exclude blocked %s"},
        {counts.marked > 0, kPickHighlighted, "Highlighted %s only", "Exclude highlighted %s"},
    };
    ItemFilterBox* boxes = d->fields.filters;
    for (int i = 0; i < 3; i++) {
        char text[64];
        // The wording follows the item picked. If it lies in a component the box reads "Component
        // lines only", otherwise "Exclude component lines". Either way a checked box means "like
        // the picked item", which is how EditFilterTakes compares.
        std::snprintf(text, sizeof text, (d->editPickFlags & rows[i].pickBit) ? rows[i].only : rows[i].exclude, noun);
        boxes[i].text = text;
        // A filter that can make a difference in this document starts checked; one that cannot is
        // cleared and disabled.
        boxes[i].checked = rows[i].applies;
        boxes[i].disabled = !rows[i].applies;
    }
    boxes[3].text = std::string("Edit matching ") + otherNoun;
    // The fourth box lets the other kind join the edit, so it needs at least one arc for the line
    // dialog or one line for the arc dialog.
    bool matching = arc ? counts.lines > 0 : counts.arcs > 0;
    boxes[3].checked = matching;
    boxes[3].disabled = !matching;
}

static void PutLayerCombo(ItemDialog* d, Cell* record) {
    LayerComboEntries(d->head, record->value, ListOf(d->fields.layer));
}

static void FillLineOrFill(ItemDialog* d, Cell* record) {
    ItemFields& f = d->fields;
    LineCells c;
    IndexLineCells(&c, record);
    PutLength(d, f.lineWidth, c.width);
    // In the default record the width cell's value carries the style in its low bits and the
    // origin in bits 4 to 7: 0x12 is style 2 with origin 1. RebuildRecord packs it the same way.
    if (d->form->kind == 1) {
        FixedListEntries(kLineStyleNames, 4, c.width->value & 3, ListOf(f.lineStyle));
        PutAngle(f.bulge, c.bulge ? c.bulge : &ZeroCell, 0);
    } else {
        FixedListEntries(kFillStyleNames, 8, c.width->value & 7, ListOf(f.lineStyle));
    }
    PutColour(d, c.color);
    if (d->form->edit) {
        PutEditRows(d, (c.width->value >> 4) & 0x0F, c.signal, c.text);
    } else if (d->form->kind == 2) {
        // The rectangle constraint of the fill steps.
        const Cell* k = c.constraint;
        // A fill record without a constraint sub-cell is freeform: type 0, with 1 by 1 put into
        // the size fields.
        int type = k ? k->value : 0;
        int unit = k ? ValueUnit(k) : 0;
        int decimals = k ? ValuePrecision(k) : 0;
        double x = k ? k->a.f[0] : 1.0, y = k ? k->b.f[0] : 1.0;
        // A fixed size is kept in inches and shown in its unit, so 2 inches in millimetres appear
        // as 50.8. A fixed aspect is a bare pair of numbers and is not scaled.
        double factor = type == kConstraintFixedSize && unit ? d->window->UnitsTable[unit].factor : 1.0;
        char buffer[64];
        // Above 14 decimals the precision is not used and six are written instead.
        FormatReal(buffer, sizeof buffer, x * factor, decimals > 14 ? 6 : decimals);
        f.crop.sizeX = buffer;
        FormatReal(buffer, sizeof buffer, y * factor, decimals > 14 ? 6 : decimals);
        f.crop.sizeY = buffer;
        PutUnitCombo(d, &f.crop.sizeUnit, type == kConstraintFixedSize ? unit : 0);
        bool rectangular = type >= 1 && type <= 3;
        f.crop.freeform = !rectangular;
        f.crop.rectangular = rectangular;
        // Freeform leaves "unconstrained" chosen as well, so that one of the three choices is set
        // if the user turns to rectangular.
        f.crop.unconstrained = !rectangular || type == kConstraintUnconstrained;
        f.crop.fixedSize = type == kConstraintFixedSize;
        f.crop.fixedAspect = type == kConstraintFixedAspect;
        // Has to come last, since it works from the buttons just set.
        UpdateFillConstraintControls(d);
    }
}

// The disabled states follow entirely from the chosen buttons, so this must run again whenever one
// of them changes. The two size fields serve both a fixed size and a fixed aspect; the unit serves
// the fixed size alone, because a ratio has none.
void UpdateFillConstraintControls(ItemDialog* d) {
    CropFields& c = d->fields.crop;
    bool rectangular = c.rectangular;
    c.choiceDisabled = !rectangular;
    c.sizeDisabled = !(rectangular && (c.fixedSize || c.fixedAspect));
    c.unitDisabled = !(rectangular && c.fixedSize);
}

static void FillArc(ItemDialog* d, Cell* record) {
    ItemFields& f = d->fields;
    ArcCells c;
    IndexArcCells(&c, record);
    PutLength(d, f.arcWidth, c.width);
    PutLength(d, f.arcRadius, c.radius);
    PutAngle(f.arcStart, c.start, 0);
    PutAngle(f.arcSweep, c.sweep, 1);
    PutScale(f.eccentricity, c.eccentricity, 1, "Ratio:  r/R");
    PutAngle(f.arcRotation, c.rotation, 0);
    PutColour(d, c.color);
    // Bits 4 to 7 of the width cell's value hold the origin, as for lines. An arc has no style in
    // the bits below.
    if (d->form->edit) PutEditRows(d, (c.width->value >> 4) & 0x0F, c.signal, c.text);
}

static void FillSpiral(ItemDialog* d, Cell* record) {
    ItemFields& f = d->fields;
    SpiralCells c;
    IndexSpiralCells(&c, record);
    PutLength(d, f.arcWidth, c.width);
    PutLength(d, f.arcRadius, c.radius1);
    PutLength(d, f.spiralEndRadius, c.radius2);
    PutAngle(f.arcStart, c.angle1, 0);
    PutAngle(f.arcSweep, c.angle2, 1);
    PutColour(d, c.color);
    // The end-point test applies to editing alone; when placing, the four rows stay enabled.
    if (d->form->edit) {
        PutEditRows(d, (c.width->value >> 4) & 0x0F, c.signal, c.text);
        // A spiral kept by its end points has no radii and angles to edit.
        if (IsZeroCell(c.radius1) || IsZeroCell(c.radius2) || IsZeroCell(c.angle1) || IsZeroCell(c.angle2))
            for (ItemRow* row : {&f.arcRadius, &f.spiralEndRadius, &f.arcStart, &f.arcSweep}) row->disabled = true;
    }
}

static void FillPad(ItemDialog* d, Cell* record) {
    ItemFields& f = d->fields;
    PadCells c;
    IndexPadCells(&c, record);
    // When the pad has no type sub-cell the index points to the record itself, which means type 0.
    // Otherwise the sub-type holds the type in its low three bits and the origin in the high four,
    // so 0x12 is type 2 with origin 1.
    int type = c.type == record ? 0 : c.type->subType;
    FixedListEntries(kPadTypeNames, 8, type & 7, ListOf(f.padType));
    PutLength(d, f.padSizeX, c.sizeX);
    PutLength(d, f.padSizeY, c.sizeY);
    PutLength(d, f.padDrill, c.hole);
    PutAngle(f.padRotation, c.rotation, 0);
    char pin[256];
    // The pin sub-cell holds either a pointer to a name record or a plain number. RebuildRecord
    // decides between the two by the characters typed.
    if (c.pin->b.cell) {
        CopyRecordText(pin, sizeof pin, c.pin->b.cell);
    } else {
        int number = int(c.pin->a.i);
        // When placing, pin number 0 is offered as 1. The edit dialog shows the 0 as it is.
        FormatInt(pin, sizeof pin, number == 0 && !d->form->edit ? 1 : number);
    }
    f.pin.shown = true;
    f.pin.text = pin;
    PutColour(d, c.color);
    if (d->form->edit) PutEditRows(d, type >> 4, c.signal, c.text);
}

static void FillText(ItemDialog* d, Cell* record) {
    ItemFields& f = d->fields;
    TextCells c;
    IndexTextCells(&c, record);
    // The place record tells mirroring by the format cell's sub-type or by a negative length. The
    // edit record goes by the sign of the length alone, which RebuildRecord writes for the edit
    // form.
    int mirrored = c.format->subType != 0 || c.length->a.d < 0.0;
    if (d->form->edit) mirrored = c.length->a.d < 0.0;
    FixedListEntries(kTextMirrorNames, 2, mirrored, ListOf(f.mirror));
    PutLength(d, f.textSize, c.height);
    PutAngle(f.textRotation, c.rotation, 0);
    PutLength(d, f.textArcRadius, c.arc);
    PutScale(f.aspect, c.aspect, 3, "Ratio: W/H");
    // The format cell packs four values: the anchor in the low four bits of its first word, the
    // font in the low 16 bits of the second, the style in the four bits above those, and the
    // mirror flag in the sub-type. A second word of 0x20005 is font 5 with style 2.
    FixedListEntries(kAnchorCodeNames, 16, int(c.format->a.u32[0] & 15), ListOf(f.anchor));
    FontComboEntries(d->head, int(c.format->b.u32[0] & 0xFFFF), ListOf(f.font));
    FixedListEntries(kTextStyleNames, 16, int((c.format->b.u32[0] >> 16) & 15), ListOf(f.textStyle));
    PutColour(d, c.color);
    if (d->form->edit) PutRecordText(d, c.text);
}

// The dialog is reset first, so nothing of an earlier use remains. The answer is 0 when the
// command has no template, or when the window, its document or the default record is missing.
int InitItemDialog(ItemDialog* d, EditingWindow* window, int command, int editPickFlags) {
    *d = ItemDialog{};
    d->form = FindItemTemplate(command);
    if (!d->form || !window || !window->ActiveDataFile) return 0;
    d->window = window;
    d->head = window->ActiveDataFile;
    d->editPickFlags = editPickFlags;
    // Set before the picture dialogs branch off, because their functions return from here without
    // passing the lines further down.
    d->mainConfirm = d->enterTarget = d->form->confirm;
    if (command == CMD_EDIT_CROP) return InitCropDialog(d);
    if (command == CMD_EDIT_RECTANGULARIZE) return InitQuadDialog(d);
    Cell* record = GetHeaderRecord(d->head, d->form->recordKey);
    if (!record) return 0;
    PutLayerCombo(d, record);
    switch (d->form->kind) {
    case 1:
    case 2: FillLineOrFill(d, record); break;
    case 3: FillArc(d, record); break;
    case 4: FillSpiral(d, record); break;
    case 5: FillPad(d, record); break;
    case 6: FillText(d, record); break;
    default: return 0;
    }
    d->mainConfirm = d->form->confirm;
    // Enter in an edit dialog leads to the escape button until something is changed.
    // NoteItemDialogChange then turns it to the confirm button, so an untouched dialog does not
    // start an edit.
    d->enterTarget = d->form->edit ? DLG_ESCAPE : d->form->confirm;
    d->fields.hideHelpTips = !(window->OptionFlags & kOptionPopupDialogHelp);
    if (d->form->edit) {
        ItemFields& f = d->fields;
        // The kind's own rows get the pair of check boxes. NoteItemDialogChange relies on this
        // flag and checks no boxes on a row without it.
        const ItemRowMember* rows = ItemRowsByBit(d->form->kind);
        for (int b = 0; b < kRowCount; b++)
            if (rows[b]) (f.*rows[b]).boxes = true;
        // Rows compared from the start.
        using F = ItemFields;
        // Indexed by kind, with an empty row for the unused kind 0; the slots left over are null
        // and skipped. Just the compare boxes are set here, not the modify boxes, so these rows
        // narrow down the items but change nothing by themselves.
        static const ItemRowMember kFirstChecked[7][5] = {
            {},
            {&F::layer, &F::lineWidth},
            {&F::layer},
            {&F::layer, &F::arcWidth},
            {&F::layer, &F::arcWidth},
            {&F::padType, &F::padSizeX, &F::padSizeY, &F::padDrill},
            {&F::layer, &F::textSize}};
        for (ItemRowMember row : kFirstChecked[d->form->kind])
            if (row) (f.*row).scrutinize = true;
        // "Entire Component" and the block scope only where they can apply.
        int kindIsLineOrArc = d->form->kind == 1 || d->form->kind == 3;
        // For lines and arcs the component scope needs the pick to lie in a component; for the
        // other kinds any pick flag will do.
        if (kindIsLineOrArc ? !(editPickFlags & kPickInComponent) : editPickFlags == 0) f.scopeDisabled[1] = true;
        // Index 2 is the block scope in the other kinds alone. For lines and arcs the third button
        // is the whole file, which must stay usable without a block.
        if (!kindIsLineOrArc && !window->DefinedBlock) f.scopeDisabled[2] = true;
        if (d->form->kind == 1) PutFilters(d, false, "lines", "arcs");
        if (d->form->kind == 3) PutFilters(d, true, "arcs", "lines");
    }
    return 1;
}

// ---- Changes

void NoteItemDialogChange(ItemDialog* d, ItemRow* row) {
    // Done before the tests below, so a change reported with a null row still moves Enter to the
    // confirm button.
    d->enterTarget = d->mainConfirm;
    if (!d->form) return;
    if (row == &d->fields.colour) d->fields.colourSwatch = d->fields.colour.text.substr(0, 24);
    // A changed value is taken both as something to compare and as something to apply. The user
    // can clear either box afterwards.
    if (row && row->boxes && d->form->edit) row->scrutinize = row->modify = true;
}

// Units of the window's table per inch; 1 for the inch and a unit without a factor.
static double LengthUnitFactor(const ItemDialog* d, int unit) {
    // Unit 0 is the base. Answering 1 for an unknown unit or a zero factor lets callers divide by
    // the result.
    return unit > 0 && unit < kUnitCount && d->window->UnitsTable[unit].factor != 0.0 ? d->window->UnitsTable[unit].factor
                                                                                       : 1.0;
}

// Keeps the quantity and rewrites the number, going through the base unit: inches for lengths,
// turns for angles. With 25.4 millimetres to the inch, "0.5" becomes 12.7 on a change from inches
// to millimetres. Answers 0 for a row without a unit combo box.
int ChangeItemDialogUnit(ItemDialog* d, ItemRow* row, int newUnit) {
    if (!row || row->unit.entries.empty()) return 0;
    // Kept before the selection is overwritten, since the typed number is still in this unit.
    int old = row->unit.selection;
    row->unit.selection = newUnit;
    double v = ReadRealText(row->text.c_str());
    // Rows carry no mark for angles, so they are known by their list: four entries beginning with
    // "Turns". Changing those names or their number breaks the conversion here.
    bool angle = row->unit.entries.size() == 4 && row->unit.entries[0].text == "Turns";
    auto factor = [&](int unit) { return angle ? AngleUnitDivisor(unit) : LengthUnitFactor(d, unit); };
    // Units at or below 0 need no division: 0 is the base, and -1 means nothing was selected.
    if (old > 0) v /= factor(old);
    if (newUnit > 0) v *= factor(newUnit);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatRealFieldText(out, v, -6);
    row->text = buffer;
    NoteItemDialogChange(d, row);
    return 1;
}

// ---- Confirm

static int UnitOf(const ListFill& combo) { return combo.selection < 0 ? 0 : combo.selection; }

// 1 when the text begins with a character above the blank.
static bool Filled(const std::string& text) { return (unsigned char)text.c_str()[0] > ' '; }

// Reads the row as a length with its unit combo into a new sub-cell of the
// record; answers the length in inches.
static double AddLength(ItemDialog* d, Cell* record, uint8_t code, uint16_t value, const ItemRow& row) {
    // If no sub-cell could be added, the reading goes into a scratch cell and the caller still
    // gets the length.
    Cell* cell = ChainAppend(record, MakeItemTagWord(code, 0, value));
    Cell scratch{};
    return ReadLengthText(d->window, row.text.c_str(), UnitOf(row.unit), cell ? cell : &scratch);
}

static double AddAngle(Cell* record, uint8_t code, const ItemRow& row, int signedRange) {
    // The same scratch cell fallback as in AddLength. `signedRange` is set for a line's bulge and
    // clear for the other angles.
    Cell* cell = ChainAppend(record, MakeItemTagWord(code, 0, 0));
    Cell scratch{};
    return ReadAngleText(row.text.c_str(), row.unit.selection, cell ? cell : &scratch, signedRange);
}

// A field read as a plain number with its decimals (no unit).
static double AddPlain(Cell* record, uint8_t code, const ItemRow& row) {
    Cell* cell = ChainAppend(record, MakeItemTagWord(code, 0, 0));
    Cell scratch{};
    double v = ReadLengthText(nullptr, row.text.c_str(), kNoUnitCombo, cell ? cell : &scratch);
    // A plain number keeps just the low four bits of the sub-type; the eccentricity in
    // RebuildRecord is treated alike.
    if (cell) cell->subType &= 0x0F;
    return v;
}

static void AddColour(ItemDialog* d, Cell* record) {
    // An empty field adds no sub-cell. ReplaceCode reads that absence as "remove the colour" when
    // the edit is applied.
    if (!Filled(d->fields.colour.text)) return;
    // Only the 24 colour bits: a long hexadecimal text sets no flag bits.
    uint32_t colour = ParseHex(d->fields.colour.text.c_str()) & 0xFFFFFF;
    ChainAppendFields(record, kLineColor, 0, 0, WordOfInt(colour), WordOfInt(-1));
}

static void AddSignal(ItemDialog* d, Cell* record) {
    // As with the colour, an empty name leaves the signal out, which takes it off the item when
    // the signal row is applied.
    if (!Filled(d->fields.signal.text)) return;
    std::string name = d->fields.signal.text;
    Cell* signal = GetSignalName(d->head, name.data());
    if (signal) ChainAppendFields(record, kLineSignal, 0, 0, WordOfInt(0), WordOfPtr(signal));
}

static void AddText(Cell* record, const char* text) {
    // The text goes behind the last sub-cell, so this has to be the final step in building a
    // record. ReplaceCode and the string edit count on the text closing the chain.
    Cell* last = record;
    while (last->link) last = last->link;
    StoreCellText(last, text);
}

static int SelectedOr(const ItemRow& row, int fallback) {
    // Answers the index in the list, which for the fixed lists is also the value stored.
    int s = row.list.selection;
    return s < 0 ? fallback : s;
}

// Answers 0 in each case, so a check can return it directly. Without a message the dialog has just
// the field to point at.
static int Refuse(ItemDialog* d, int field, const char* message = nullptr, const char* caption = nullptr) {
    d->badField = field;
    d->message = message;
    d->caption = caption;
    return 0;
}

static const char kPadLayerConflict[] =
    "Surface mount pads may not be placed\nonto the pad master layer.\n\nPlease specify target layer or select\n"
    "through-hole pad type.";
static const char kPadHoleConflict[] =
    "Surface mount pads may not contain\na drill hole.\n\nPlease clear the hole size or select\nthrough-hole pad type.";
static const char kPadNoHole[] =
    "Through-hole pads are required to harbor a\ndrill hole.  The only allowable exception\nto this rule is in the "
    "creation of a padstack,\nin which case the pad must not have a pin\n\nname or number.\n\nPlease specify a hole "
    "size, remove the pin\nname, or select a surface mount pad type.";
static const char kPadSizeError[] =
    "Pads may not have a null or zero size\nin either the X and Y dimensions.\n\nPlease specify the desired pad size.";
static const char kFillConstraintError[] =
    "You have specified a constrained fill without\nentering a pair of constraint values.\n\nPlease enter both an X "
    "and a Y constraint or\nselect an unconstrained fill type.";
static const char kPlaceTextSizeError[] =
    "Text strings must valid entry\nin the Text Size field.\n\nPlease specify valid text size.";
static const char kEditTextSizeError[] =
    "Text elements must have a valid\nentry in the Text Size field.\n\nPlease specify valid text size.";
static const char kEditTextStringError[] =
    "Text elements must contain at least\none displayable character in the\nText String field.\n\nPlease specify "
    "a valid character\nstring.";

static double TypedLength(const ItemDialog* d, const ItemRow& row) {
    // The null cell means that the value is read but stored nowhere, so checks can use it before
    // the record is touched.
    return ReadLengthText(d->window, row.text.c_str(), UnitOf(row.unit), nullptr);
}

// Keeps a square pad square: when both sizes are equal before the step, the other size follows the
// one that was spun. Answers 0 and leaves the fields alone when the row is not a pad size or the
// sizes differ.
int StepSquarePadSize(ItemDialog* d, ItemRow* spun, int step) {
    ItemFields& f = d->fields;
    if (spun != &f.padSizeX && spun != &f.padSizeY) return 0;
    // Both lengths are taken before the step, since afterwards they would differ.
    double x = TypedLength(d, f.padSizeX), y = TypedLength(d, f.padSizeY);
    // Equal lengths however they are written ("0.5", "0.50", "12.7mm"); a
    // conversion may leave the last bit of a double apart.
    if (!(std::fabs(x - y) <= 1e-12 * std::fmax(std::fabs(x), std::fabs(y)))) return 0;
    ItemRow* other = spun == &f.padSizeX ? &f.padSizeY : &f.padSizeX;
    StepNumericText(spun->text, step);
    // The partner takes the same length: the same text in the same unit,
    // else the length written in its own unit.
    int unit = UnitOf(other->unit);
    if (unit == UnitOf(spun->unit)) {
        other->text = spun->text;
    } else {
        char buffer[kFieldBufferSize];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        // The stepped length is in inches and is written in the partner's unit: 0.6 inch becomes
        // 15.24 in a partner set to millimetres.
        FormatRealFieldText(out, TypedLength(d, *spun) * LengthUnitFactor(d, unit), -6);
        other->text = buffer;
    }
    // Both sizes changed, so both rows get their boxes checked, not just the one that was spun.
    NoteItemDialogChange(d, &f.padSizeX);
    NoteItemDialogChange(d, &f.padSizeY);
    return 1;
}

// The constraint of "PlaceFill" as its buttons choose it.
static int FillConstraintType(const CropFields& c) {
    // Fixed size wins if both flags are set, and neither means unconstrained.
    return c.fixedSize ? kConstraintFixedSize : c.fixedAspect ? kConstraintFixedAspect : kConstraintUnconstrained;
}

// Checks every value before anything is stored; answers 0 with the field to
// blame when the item could not be built from them.
static int CheckItemValues(ItemDialog* d) {
    const ItemTemplate* f = d->form;
    const ItemFields& v = d->fields;
    const ListEntry* layerEntry = SelectedEntry(v.layer.list);
    // "None" has data 0 but no record. It becomes -1 here so that the pad check below does not
    // take it for layer 0.
    int layer = layerEntry && layerEntry->record ? layerEntry->data : -1;
    switch (f->kind) {
    case 1:
    case 2:
        // Zero passes as a width; just a negative one is refused.
        if (TypedLength(d, v.lineWidth) < 0.0) return Refuse(d, ITEM_LINE_WIDTH);
        // The constraint fields exist in the place form alone, and they count when a rectangle
        // with fixed size or fixed aspect is chosen. In any other state their contents are not
        // looked at.
        if (f->kind == 2 && !f->edit && v.crop.rectangular && (v.crop.fixedSize || v.crop.fixedAspect)) {
            double x = ReadLengthText(d->window, v.crop.sizeX.c_str(), UnitOf(v.crop.sizeUnit), nullptr);
            double y = ReadLengthText(d->window, v.crop.sizeY.c_str(), UnitOf(v.crop.sizeUnit), nullptr);
            // !(x > 0.0) also refuses a value that is not a number.
            if (!(x > 0.0)) return Refuse(d, CROP_SIZE_X, kFillConstraintError, "Fill constraint error");
            if (!(y > 0.0)) return Refuse(d, CROP_SIZE_Y, kFillConstraintError, "Fill constraint error");
        }
        return 1;
    case 3:
        if (TypedLength(d, v.arcWidth) < 0.0) return Refuse(d, ITEM_ARC_WIDTH);
        if (TypedLength(d, v.arcRadius) < 0.0) return Refuse(d, ITEM_ARC_RADIUS);
        if (ReadRealText(v.eccentricity.text.c_str()) < 0.0) return Refuse(d, ITEM_ARC_ECCENTRICITY);
        return 1;
    case 4:
        if (TypedLength(d, v.arcWidth) < 0.0) return Refuse(d, ITEM_ARC_WIDTH);
        if (TypedLength(d, v.arcRadius) < 0.0) return Refuse(d, ITEM_ARC_RADIUS);
        if (TypedLength(d, v.spiralEndRadius) < 0.0) return Refuse(d, ITEM_SPIRAL_END_RADIUS);
        return 1;
    case 5: {
        int type = SelectedOr(v.padType, 0) & 7;
        double hole = TypedLength(d, v.padDrill);
        bool surface = type & kPadSurface;
        // The conflicts between type, layer and hole are tested before the sizes, and the first
        // failure decides which field is blamed.
        if (surface && layer == 0) return Refuse(d, LAYER_COMBO, kPadLayerConflict, "Pad layer/type conflict");
        if (surface && hole != 0.0) return Refuse(d, ITEM_PAD_DRILL, kPadHoleConflict, "Pad type/drill conflict");
        // Types 1 to 3 need a hole once a pin is given. With the pin field empty a zero hole
        // passes, which allows the padstack the message speaks of.
        if (type >= 1 && type <= 3 && Filled(v.pin.text) && hole == 0.0)
            return Refuse(d, ITEM_PAD_DRILL, kPadNoHole, "Pad type/drill conflict");
        // Sizes must be above zero: a negative size draws nothing sensible.
        if (!(TypedLength(d, v.padSizeX) > 0.0)) return Refuse(d, ITEM_PAD_SIZE_X, kPadSizeError, "Pad XY size error");
        if (!(TypedLength(d, v.padSizeY) > 0.0)) return Refuse(d, ITEM_PAD_SIZE_Y, kPadSizeError, "Pad XY size error");
        if (hole < 0.0) return Refuse(d, ITEM_PAD_DRILL);
        return 1;
    }
    case 6: {
        if (!(TypedLength(d, v.textSize) > 0.0))
            return f->edit ? Refuse(d, ITEM_TEXT_SIZE, kEditTextSizeError, "Edit Text Error")
                           : Refuse(d, ITEM_TEXT_SIZE, kPlaceTextSizeError, "Place Text Error");
        if (f->edit) {
            // One character above the blank within the first 256 is enough. Through the cast to
            // uint8_t, characters above 127 count as displayable as well.
            std::string text = v.dataString.text.substr(0, 256);
            bool shown = false;
            for (char c : text)
                if (uint8_t(c) > 32) shown = true;
            if (!shown) return Refuse(d, ITEM_DATA_STRING, kEditTextStringError, "Edit Text Error");
        }
        return 1;
    }
    default: return Refuse(d, 0);
    }
}

// The result word of an edit template ended by `button`.
static uint32_t EditResultWord(const ItemDialog* d, int button) {
    // Bits 0 to 11 say which rows to apply and bits 12 to 23 which to compare; the filters and the
    // scope lie above. Example: Edit Line closed with the whole-file button (scope 3), no filter
    // checked, layer and width compared and the width changed, gives 0x30003002.
    uint32_t word = 0;
    for (int scope = 0; scope < 4; scope++)
        if (d->form->scopeButtons[scope] == button) word |= uint32_t(scope + 1) << d->form->scopeShift;
    // For the other kinds the scope starts at bit 24, where these filters would collide with it.
    if (d->form->kind == 1 || d->form->kind == 3)
        for (int i = 0; i < 4; i++)
            if (d->fields.filters[i].checked) word |= 1u << (24 + i);
    const ItemRowMember* rows = ItemRowsByBit(d->form->kind);
    for (int b = 0; b < kRowCount; b++) {
        if (!rows[b]) continue;
        const ItemRow& row = d->fields.*rows[b];
        if (row.scrutinize) word |= 1u << (12 + b);
        if (row.modify) word |= 1u << b;
    }
    return word;
}

static void RebuildRecord(ItemDialog* d, Cell* record) {
    const ItemTemplate* f = d->form;
    const ItemFields& v = d->fields;
    const ListEntry* layerEntry = SelectedEntry(v.layer.list);
    bool layerChosen = layerEntry && layerEntry->record;
    // All old sub-cells go here, so whatever is not added again below is gone from the record.
    // That is why CheckItemValues has to pass first.
    FreeChain(record);
    // Arcs and spirals keep their layer when none is chosen; the others store 65535.
    if (layerChosen) record->value = uint16_t(layerEntry->data);
    else if (!(f->edit && (f->kind == 3 || f->kind == 4))) record->value = 0xFFFF;
    // The place forms have no origin row and store 0.
    int origin = f->edit ? SelectedOr(v.origin, 0) & 0x0F : 0;
    switch (f->kind) {
    case 1:
    case 2: {
        int style = SelectedOr(v.lineStyle, 0) & (f->kind == 1 ? 3 : 7);
        // The style goes into the low bits and the origin above it: style 2 with origin 1 gives
        // 0x12, as FillLineOrFill takes it apart.
        AddLength(d, record, kLineWidth, uint16_t(style | origin << 4), v.lineWidth);
        if (f->kind == 1) AddAngle(record, kLineBulge, v.bulge, 1);
        AddColour(d, record);
        // A freeform fill gets no constraint sub-cell, which FillLineOrFill reads back as type 0.
        if (f->kind == 2 && !f->edit && v.crop.rectangular) {
            int type = FillConstraintType(v.crop);
            // Both sizes share one sub-cell with room for two floats, so each is first read into a
            // cell of its own and then narrowed.
            Cell x{}, y{};
            ReadLengthText(d->window, v.crop.sizeX.c_str(), UnitOf(v.crop.sizeUnit), &x);
            ReadLengthText(d->window, v.crop.sizeY.c_str(), UnitOf(v.crop.sizeUnit), &y);
            auto asFloat = [](const Cell& c) { return ClampToFloat(GetCellValue(&c)); };
            // There is one sub-type for two numbers; the larger of the two is kept.
            uint8_t sub = x.subType > y.subType ? x.subType : y.subType;
            ChainAppendFields(record, kLineConstraint, sub, uint16_t(type), WordOfFloat(asFloat(x)),
                              WordOfFloat(asFloat(y)));
        }
        break;
    }
    case 3: {
        AddColour(d, record);
        AddLength(d, record, kArcWidth, uint16_t(origin << 4), v.arcWidth);
        AddLength(d, record, kArcRadius, 0, v.arcRadius);
        AddAngle(record, kArcStart, v.arcStart, 0);
        AddAngle(record, kArcSweep, v.arcSweep, 0);
        Cell* e = ChainAppend(record, MakeItemTagWord(kArcEccentricity, 0, 0));
        if (e) {
            double ratio = ReadLengthText(nullptr, v.eccentricity.text.c_str(), kNoUnitCombo, e);
            e->subType &= 0x0F;
            // A circle is stored as 0; above 1 the ellipse's axes are the other way round.
            if (ratio == 1.0) {
                e->a.d = 0.0;
                e->subType = 0;
            } else if (ratio > 1.0) {
                // The stored ratio stays at or below 1 this way: a typed 2 becomes 0.5.
                e->a.d = 1.0 / ratio;
                e->b.u = 0;
                e->subType = ValueSubType(4, 0);
            }
        }
        AddAngle(record, kArcRotation, v.arcRotation, 0);
        break;
    }
    case 4:
        AddColour(d, record);
        AddLength(d, record, kSpiralWidth, uint16_t(origin << 4), v.arcWidth);
        AddLength(d, record, kSpiralRadius1, 0, v.arcRadius);
        AddLength(d, record, kSpiralRadius2, 0, v.spiralEndRadius);
        AddAngle(record, kSpiralAngle1, v.arcStart, 0);
        AddAngle(record, kSpiralAngle2, v.arcSweep, 0);
        break;
    case 5: {
        int type = SelectedOr(v.padType, 0) & 7;
        // A pad keeps its type and origin in the sub-type of this cell, not in a width cell. Type
        // 2 with origin 1 gives 0x12.
        ChainAppend(record, MakeItemTagWord(kPadType, uint8_t(type | origin << 4), 0));
        AddColour(d, record);
        AddLength(d, record, kPadSizeX, 0, v.padSizeX);
        AddLength(d, record, kPadSizeY, 0, v.padSizeY);
        AddLength(d, record, kPadHole, 0, v.padDrill);
        AddAngle(record, kPadRotation, v.padRotation, 0);
        // Digits only: a pin number (clamped to what the word holds); any
        // other character: a pin name.
        std::string pin = v.pin.text.substr(0, 256);
        // An empty field has no character other than a digit and takes the number way too. "12" is
        // stored as a number, "A1" as a pin name.
        bool digits = pin.find_first_not_of("0123456789") == std::string::npos;
        Cell* record11 = ChainAppend(record, MakeItemTagWord(kPadPin, 0, 0));
        if (record11) {
            if (digits) record11->a.i = ReadClampedInt(pin.c_str(), 0, INT32_MAX);
            else record11->b.cell = GetPinName(d->head, pin.c_str());
        }
        break;
    }
    case 6: {
        AddColour(d, record);
        AddLength(d, record, kTextHeight, 0, v.textSize);
        int mirrored = SelectedOr(v.mirror, 0) == 1;
        // The 1.0 is no measured length: it merely carries the sign FillText reads for the edit
        // form. An edited item keeps the size of its own length.
        if (f->edit)
            ChainAppendFields(record, kTextLength, 6, 0, WordOf(mirrored ? -1.0 : 1.0), WordOfInt(0));
        AddAngle(record, kTextRotation, v.textRotation, 0);
        AddLength(d, record, kTextArc, 0, v.textArcRadius);
        AddPlain(record, kTextAspect, v.aspect);
        const ListEntry* font = SelectedEntry(v.font.list);
        // "<select new font>" left chosen stores font 0 rather than 65535.
        uint32_t fontNumber = font && font->data >= 0 ? uint32_t(font->data) & 0xFFFF : 0;
        uint32_t style = uint32_t(SelectedOr(v.textStyle, 0) & 15);
        CellWord b;
        // The shift binds before the or: font 5 with style 2 gives 0x20005.
        b.u = fontNumber | style << 16;
        ChainAppendFields(record, kTextFormat, uint8_t(mirrored), 0, WordOfInt(SelectedOr(v.anchor, 0) & 15), b);
        break;
    }
    default: break;
    }
    // A text has no signal row; its bit 7 stands for the string.
    if (f->edit && f->kind != 6) AddSignal(d, record);
    // A text's string may begin with blanks (it holds a displayable character,
    // checked above); the data string of the other kinds must not.
    bool textString = f->kind == 6 && !v.dataString.text.empty();
    if (f->edit && (textString || Filled(v.dataString.text))) {
        // Stored last, because AddText puts the text at the end of the chain.
        std::string text = v.dataString.text.substr(0, 1024);
        AddText(record, text.c_str());
    }
}

int ConfirmItemDialog(ItemDialog* d, int button, uint32_t* result) {
    // Clears the refusal of an earlier attempt, so no old message is shown with a new outcome.
    d->badField = 0;
    d->message = d->caption = nullptr;
    if (!d->form || !d->head) return Refuse(d, 0);
    // A read-only document blames the button pressed, since no field is at fault.
    if (CheckReadOnly(d->head, kReadOnlySilently)) return Refuse(d, button);
    if (d->form->command == CMD_EDIT_CROP) return ConfirmCropDialog(d, result);
    if (d->form->command == CMD_EDIT_RECTANGULARIZE) return ConfirmQuadDialog(d, result);
    // All values are checked before the rebuild, so a refused confirm leaves the default record as
    // it was.
    if (!CheckItemValues(d)) return 0;
    Cell* record = GetHeaderRecord(d->head, d->form->recordKey);
    if (!record) return Refuse(d, button);
    RebuildRecord(d, record);
    // A place form reports a plain 1. An edit form reports which rows to compare and apply, and
    // within which scope.
    if (result) *result = d->form->edit ? EditResultWord(d, button) : 1;
    return 1;
}

// ---- Applying an edit to one item

// The attribute codes and item fields behind each modify bit, by kind.
enum ItemPart { kPartNone, kPartLayer, kPartStyle, kPartOrigin, kPartCode, kPartTextAnchor, kPartTextMirror,
                kPartTextFont, kPartTextStyle, kPartTextString };
// An empty {} in the tables below is kPartNone, which ApplyItemEditToItem passes over.
struct EditRow {
    ItemPart part;
    uint8_t code;   // kPartCode: the attribute code replaced
};

// The counterpart of ItemRowsByBit: the same bit must mean the same row in both. `bit` has to lie
// between 0 and 11, as it indexes the tables directly.
static EditRow EditRowOf(uint8_t kind, int bit) {
    switch (kind) {
    case 1:   // line
    case 2: { // fill
        static const EditRow rows[kRowCount] = {{kPartLayer, 0}, {kPartCode, kLineWidth}, {kPartCode, kLineBulge},
                                                {kPartStyle, 0}, {}, {}, {}, {kPartCode, kLineSignal},
                                                {kPartCode, kLineColor}, {kPartOrigin, 0}, {}, {}};
        // Differs from the line table at bits 2 and 3: a fill has its style at bit 2 and nothing
        // at bit 3.
        static const EditRow fillRows[kRowCount] = {{kPartLayer, 0}, {kPartCode, kLineWidth}, {kPartStyle, 0},
                                                    {}, {}, {}, {}, {kPartCode, kLineSignal},
                                                    {kPartCode, kLineColor}, {kPartOrigin, 0}, {}, {}};
        return kind == 1 ? rows[bit] : fillRows[bit];
    }
    case 3: {
        static const EditRow rows[kRowCount] = {{kPartLayer, 0}, {kPartCode, kArcWidth}, {kPartCode, kArcRadius},
                                                {kPartCode, kArcStart}, {kPartCode, kArcSweep},
                                                {kPartCode, kArcEccentricity}, {kPartCode, kArcRotation},
                                                {kPartCode, kArcSignal}, {kPartCode, kArcColor}, {kPartOrigin, 0}, {}, {}};
        return rows[bit];
    }
    case 4: {
        static const EditRow rows[kRowCount] = {{kPartLayer, 0}, {kPartCode, kSpiralWidth}, {kPartCode, kSpiralRadius1},
                                                {kPartCode, kSpiralRadius2}, {kPartCode, kSpiralAngle1},
                                                {kPartCode, kSpiralAngle2}, {}, {kPartCode, kSpiralSignal},
                                                {kPartCode, kSpiralColor}, {kPartOrigin, 0}, {}, {}};
        return rows[bit];
    }
    case 5: {
        // The pad type is listed as a style because an item keeps it in the low half of its
        // sub-type, not in a sub-cell of its own.
        static const EditRow rows[kRowCount] = {{kPartLayer, 0}, {kPartStyle, 0}, {kPartCode, kPadSizeX},
                                                {kPartCode, kPadSizeY}, {kPartCode, kPadHole},
                                                {kPartCode, kPadRotation}, {kPartCode, kPadPin},
                                                {kPartCode, kPadSignal}, {kPartCode, kPadColor}, {kPartOrigin, 0}, {}, {}};
        return rows[bit];
    }
    case 6: {
        static const EditRow rows[kRowCount] = {{kPartLayer, 0}, {kPartCode, kTextHeight}, {kPartCode, kTextRotation},
                                                {kPartTextAnchor, 0}, {kPartTextMirror, 0}, {kPartTextFont, 0},
                                                {kPartTextStyle, 0}, {kPartTextString, 0}, {kPartCode, kTextColor},
                                                {}, {kPartCode, kTextArc}, {kPartCode, kTextAspect}};
        return rows[bit];
    }
    default: return {};
    }
}

// A copy of the chain behind `source` (sub-cells and closing text), in order.
static Cell* CopyChain(const Cell* source) {
    Cell* first = nullptr;
    // `tail` points to the link to fill next, which keeps the copies in order. An empty chain and
    // a failed copy both answer null, so the caller has to look at the source to tell them apart.
    Cell** tail = &first;
    for (const Cell* c = source; c; c = c->link) {
        Cell* copy = PushCellCopy(tail, c);
        if (!copy) {
            // FreeChain works on the chain behind a cell, so the partial copy is hung on a
            // temporary one.
            Cell holder{};
            holder.link = first;
            FreeChain(&holder);
            return nullptr;
        }
        tail = &copy->link;
    }
    return first;
}

// Replaces (or adds, or with no record cell removes) the item's sub-cells of `code`.
static int ReplaceCode(Cell* item, const Cell* record, uint8_t code) {
    // Walking by the address of the link lets the first sub-cell be taken out like any other.
    // Sub-cells that repeat the code are removed too.
    Cell** at = &item->link;
    while (*at) {
        Cell* c = *at;
        if (c->tag == code) {
            *at = c->link;
            FreeCell(c);
        } else {
            at = &c->link;
        }
    }
    const Cell* from = FindSubCell(const_cast<Cell*>(record), code);
    // The record without this attribute means that the item loses it, as with a cleared colour.
    // That counts as success.
    if (!from) return 1;
    // The new sub-cell goes in front of the closing text, or at the end when there is none.
    Cell** end = &item->link;
    while (*end && (*end)->tag != kCodeText) end = &(*end)->link;
    Cell* copy = AllocCell();
    if (!copy) return 0;
    *copy = *from;
    copy->link = *end;
    *end = copy;
    return 1;
}

// Works on a copy and swaps it in through the undo journal, so the original stays untouched until
// everything is built. The answer is the new item; the caller must go on with that one. Null means
// nothing was replaced. The compare, filter and scope bits are not looked at here: choosing the
// item is the caller's part.
Cell* ApplyItemEditToItem(Cell* head, Cell* item, Cell* record, uint32_t result) {
    if (!head || !item || !record || CheckReadOnly(head, kReadOnlySilently)) return nullptr;
    uint8_t kind = ItemKind(item);
    // Fills share the line's item kind and are known by having a vertex. They need kind 2, or bit
    // 2 would be applied as a bulge and not as the fill style.
    if (kind == kItemLine && FirstFillVertex(item)) kind = 2;
    if ((result & 0xFFF) == 0) return nullptr;
    Cell* copy = AllocCell();
    if (!copy) return nullptr;
    *copy = *item;
    // Just the kind bits are carried over; other bits of the tag are dropped.
    copy->tag = item->tag & kItemKindMask;
    // The copied neighbour links belong to the original. The copy starts as a ring of one instead.
    copy->a.cell = copy->b.cell = copy;
    copy->link = CopyChain(item->link);
    // CopyChain also answers null for an empty chain, so this is a failure just when the original
    // had sub-cells.
    if (item->link && !copy->link) {
        FreeCell(copy);
        return nullptr;
    }
    for (int bit = 0; bit < kRowCount; bit++) {
        if (!(result & (1u << bit))) continue;
        EditRow row = EditRowOf(kind, bit);
        switch (row.part) {
        case kPartNone: break;
        case kPartLayer: copy->value = record->value; break;
        case kPartStyle: {
            // A pad's type sits in the record's type cell, a line's style in its width cell.
            Cell* from = FindSubCell(record, kind == kItemPad ? kPadType : kLineWidth);
            uint8_t style = from ? (kind == kItemPad ? from->subType : uint8_t(from->value)) & 0x0F : 0;
            // The low half of the sub-type takes the style and the origin above it stays: 0x31
            // with style 2 becomes 0x32.
            copy->subType = uint8_t((copy->subType & 0xF0) | style);
            break;
        }
        case kPartOrigin: {
            Cell* from = FindSubCell(record, kind == kItemPad ? kPadType : kLineWidth);
            uint8_t origin = from ? (kind == kItemPad ? from->subType >> 4 : (from->value >> 4) & 0x0F) : 0;
            // The reverse of the style step: the high half is replaced and the low half stays.
            copy->subType = uint8_t((copy->subType & 0x0F) | origin << 4);
            break;
        }
        case kPartCode:
            ReplaceCode(copy, record, row.code);
            if (row.code == kLineWidth) {
                // The item's width cell carries no style: that lives in the sub-type.
                Cell* w = FindSubCell(copy, kLineWidth);
                if (w) w->value = 0;
            }
            break;
        case kPartTextAnchor:
        case kPartTextMirror:
        case kPartTextFont:
        case kPartTextStyle: {
            // Four rows share one format cell, so each moves its own part and leaves the others as
            // the item had them. If the item has no such cell yet, the record's is copied whole,
            // with all four parts.
            Cell* from = FindSubCell(record, kTextFormat);
            Cell* to = FindSubCell(copy, kTextFormat);
            if (!from) break;
            if (!to) {
                ReplaceCode(copy, record, kTextFormat);
                break;
            }
            if (row.part == kPartTextAnchor) to->a = from->a;
            if (row.part == kPartTextMirror) {
                to->subType = from->subType;
                Cell* length = FindSubCell(copy, kTextLength);
                // Turns the sign and keeps the size: a length of 2.5 becomes -2.5 when mirrored,
                // and -2.5 becomes 2.5 when not.
                if (length) length->a.d = (from->subType ? -1.0 : 1.0) * (length->a.d < 0 ? -length->a.d : length->a.d);
            }
            // With 0x10003 in the item and 0x20005 in the record, the font step gives 0x10005,
            // while the style step below, taken alone, gives 0x20003.
            if (row.part == kPartTextFont) to->b.u = (to->b.u & ~uint64_t(0xFFFF)) | (from->b.u & 0xFFFF);
            if (row.part == kPartTextStyle) to->b.u = (to->b.u & 0xFFFF) | (from->b.u & 0xFFFF0000u);
            break;
        }
        case kPartTextString: {
            char stored[1100];
            // The record's string is gathered into one buffer first, because the text may run over
            // several cells and StoreCellText lays them out anew.
            CopyCellText(stored, sizeof stored, FindSubCell(record, kCodeText));
            Cell* at = copy;
            while (at->link && at->link->tag != kCodeText) at = at->link;
            // Frees everything from the first text cell to the end of the chain, which relies on
            // the text being last. The new string is then stored behind the last sub-cell.
            Cell holder{};
            holder.link = at->link;
            FreeChain(&holder);
            StoreCellText(at, stored);
            break;
        }
        }
    }
    // On failure the copy still belongs to this function and is freed, sub-cells before the cell
    // itself.
    if (!JournalReplaced(head, item, copy, kUndoNewStep)) {
        FreeChain(copy);
        FreeCell(copy);
        return nullptr;
    }
    return copy;
}

int EditFilterTakes(const EditCandidate& candidate, uint32_t result, int pickFlags, int editKind) {
    // Bit 27, "Edit matching", lets lines join an edit of arcs and arcs an edit of lines.
    int otherKind = editKind == kItemLine ? kItemArc : kItemLine;
    if (candidate.kind != editKind && !(candidate.kind == otherKind && (result & (1u << 27)))) return 0;
    const struct {
        uint32_t bit;
        int pick;
        bool lies;
    } filters[3] = {{1u << 24, kPickInComponent, candidate.inComponent},
                    {1u << 25, kPickInBlock, candidate.inBlock},
                    {1u << 26, kPickHighlighted, candidate.marked}};
    // A set filter demands that the candidate agree with the picked item. With bit 24 set and the
    // pick inside a component, just candidates in components pass; with the pick outside, just
    // those outside do.
    for (const auto& f : filters)
        if ((result & f.bit) && f.lies != ((pickFlags & f.pick) != 0)) return 0;
    return 1;
}

std::string FontChoiceName(const char* face, int bold, int italic) {
    std::string name = face ? face : "";
    // Face "Sans" with both flags gives "Sans /BI", with italic alone "Sans /I", and with neither
    // the bare face. AddChosenFont looks fonts up by this full name, so a change of its form would
    // no longer match names already stored.
    if (bold || italic) name += std::string(" /") + (bold ? "B" : "") + (italic ? "I" : "");
    return name;
}

int AddChosenFont(ItemDialog* d, const char* face, int bold, int italic) {
    if (!d->head || !face || !face[0]) return -1;
    std::string name = FontChoiceName(face, bold, italic);
    const char* slots[kFontTableSlots];
    // The names of the fixed slots are handed over so that the search can match them along with
    // the document's own fonts.
    for (int i = 0; i < kFontTableSlots; i++) slots[i] = FontTable[i].name;
    int number = FindFont(d->head, name.c_str(), 1, slots);
    // 0 is both the number of the first slot and the sign of failure, so the slot's name decides
    // which of the two it is.
    if (number == 0 && std::strcmp(FontTable[0].name, name.c_str()) != 0) return -1;   // none found or made
    ListFill& fill = d->fields.font.list;
    for (size_t i = 0; i < fill.entries.size(); i++)
        if (fill.entries[i].text == name) {
            fill.selection = int(i);
            return number;
        }
    // The last entry is "<select new font>" and must stay last, so the new font goes in front of
    // it: with five entries it gets index 4. An empty list takes it at 0.
    size_t at = fill.entries.empty() ? 0 : fill.entries.size() - 1;
    fill.entries.insert(fill.entries.begin() + long(at), ListEntry{name, nullptr, number});
    fill.selection = int(at);
    return number;
}
