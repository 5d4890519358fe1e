// The item property dialogs of the graphic editors: the place dialogs, which
// show and rewrite a DefaultLine, DefaultFill, DefaultArc, DefaultSpiral,
// DefaultPad or DefaultText record, and the edit dialogs, which show the
// record the Edit menu filled from the picked item and end with a result
// word (scope, filters, the parameters to compare and to change). Here is
// everything but the controls: the templates' table, filling the fields
// from the record, marking changed rows, checking and storing the
// values on confirm. win32/itemdialog.cpp is the dialog procedure.
#pragma once

#include <cstdint>
#include <string>

#include "core/cell.h"
#include "dialogs/fillers.h"
#include "core/editwindow.h"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"

// The control ids every item template shares are named in
// resources/dialogs.rh (ITEM_...) and resources/dialogbuttons.rh (DLG_...).

struct ItemTemplate {
    int command;             // CommandCode, the dialog's init parameter
    const char* name;        // template name in the resource script
    const char* caption;
    uint16_t recordKey;      // the default record shown
    uint8_t kind;            // item kind: 1 line, 2 fill, 3 arc, 4 spiral, 5 pad, 6 text
    int edit;                // 1 for the edit templates
    int confirm;             // main confirm button (edit: the "this item only" scope button)
    int focus;               // control focused at the start
    int scopeButtons[4];     // edit: the scope buttons, scope value 1 to 4 (0: none)
    int scopeShift;          // edit: 28 or 24
};
// The template of a CommandCode, or null.
const ItemTemplate* FindItemTemplate(int command);
extern const ItemTemplate kItemTemplates[];
extern const int kItemTemplateCount;

// One value row of a template: its field (an edit field or a combo box),
// the unit combo or static beside it and, in the edit templates, the row's
// scrutinize and modify boxes.
struct ItemRow {
    bool shown = false;          // the template has the row and the dialog filled it
    std::string text;            // an edit field's text
    ListFill list;               // a combo box field's entries
    ListFill unit;               // the unit combo; no entries: the row has none
    std::string unitText;        // a static in the unit combo's place ("Ratio: W/H")
    bool boxes = false;          // the row has scrutinize and modify boxes
    bool scrutinize = false;     // compare the parameter ("Scrutinize")
    bool modify = false;         // change the parameter ("Modify")
    bool disabled = false;       // the field, its spin bar, boxes and unit
};

// One of the filter boxes of "EditLine" and "EditArc".
struct ItemFilterBox {
    std::string text;
    bool checked = false;
    bool disabled = false;
};

// The rectangle constraint: the fill steps' in "PlaceFill", the crop's in "PixCRRS".
struct CropFields {
    bool freeform = false, rectangular = false;    // "PlaceFill": the fill styles
    bool unconstrained = false, fixedSize = false, fixedAspect = false;
    bool targetRings = false, remember = false;    // "PixCRRS"
    std::string sizeX, sizeY, ringRadius;          // the ring radius: "PixCRRS"
    ListFill sizeUnit;
    bool choiceDisabled = false;   // "PlaceFill": the three constraint buttons
    bool sizeDisabled = false;     // X and Y
    bool unitDisabled = false;
    bool ringsDisabled = false;    // "PixCRRS": the target rings box and the ring radius
};

// "PixQDOR": the target rectangle and resolution.
struct QuadFields {
    std::string resolution, width, height, margin;
    ListFill unit;
    bool crop = false;             // "Crop to size"
    bool absolute = false;         // "Fit to Absolute target rectangle size"
    bool targetDisabled = false;   // resolution, width, height and unit
    bool marginDisabled = false;
};

// What the templates show and what Confirm reads, a member per control.
// Rows that several kinds share (the widths, the arc's radius and angles,
// the colour) are one member.
struct ItemFields {
    ItemRow layer;
    ItemRow lineWidth, lineStyle, bulge;                 // line and fill (a fill's outline and fill style)
    ItemRow arcWidth, arcRadius, arcStart, arcSweep;     // arc and spiral (a spiral's start radius, end angle)
    ItemRow eccentricity, arcRotation, spiralEndRadius;
    ItemRow padType, padSizeX, padSizeY, padDrill, padRotation, pin;
    ItemRow textSize, textRotation, textArcRadius, aspect, anchor, mirror, font, textStyle;
    ItemRow dataString;                                  // edit: the data string, a text's string
    ItemRow colour;
    ItemRow signal, origin;                              // edit
    std::string colourSwatch;                            // the colour with 8 digits, as the swatch draws it
    ItemFilterBox filters[4];                            // "EditLine", "EditArc": component, block, highlight, matching
    bool scopeDisabled[4] = {};                          // edit: by scope button
    bool hideHelpTips = false;
    CropFields crop;
    QuadFields quad;
};

// A row of ItemFields, for the tables that walk the rows.
using ItemRowMember = ItemRow ItemFields::*;

struct ItemDialog {
    const ItemTemplate* form;
    EditingWindow* window;
    Cell* head;                // the window's active DataFile
    int editPickFlags;         // edit templates: kPick* bits
    ItemFields fields;
    int mainConfirm;           // the button Enter triggers once a value changed
    int enterTarget;           // the button Enter triggers now
    // Set when a confirm is refused: the field to focus, and the message box
    // to show (null text: the Beep alone).
    int badField;
    const char* message;
    const char* caption;
};

// Fills the dialog's fields from its default record (made when missing).
// 0 for an unknown CommandCode or a window without a document.
int InitItemDialog(ItemDialog* d, EditingWindow* window, int command, int editPickFlags);

// A value was changed by the user (a typed field, a combo selection, a spin
// step) in `row`, or in a control outside the rows (null): Enter now
// confirms, and in the edit templates the row's scrutinize and modify boxes
// are checked.
void NoteItemDialogChange(ItemDialog* d, ItemRow* row);

// The unit combo of `row` now selects `newUnit`: the field's number is
// converted from the unit shown before. Answers 1 when the field was
// rewritten, 0 for a row without a unit combo.
int ChangeItemDialogUnit(ItemDialog* d, ItemRow* row, int newUnit);

// A spin step of a pad size (`spun` the row of size x or y) while both
// sizes hold the same length: the spun field is stepped at its last shown
// digit and the other takes the same length, so a square pad stays square.
// Answers 0, changing nothing, for another row or unequal sizes: the field
// then spins on its own.
int StepSquarePadSize(ItemDialog* d, ItemRow* spun, int step);

// The fill styles' radio buttons of "PlaceFill": which constraint controls
// are enabled.
void UpdateFillConstraintControls(ItemDialog* d);

// Confirm by `button` (the main confirm or, in an edit template, any scope
// button). Checks the values first: on a refusal nothing is stored,
// `badField` names the field to focus and `message` (when not null) the
// message to show; answers 0. A read-only document refuses every confirm.
// Otherwise the record is rebuilt, `*result` receives what the dialog ends
// with (1, or the edit result word) and the answer is 1.
int ConfirmItemDialog(ItemDialog* d, int button, uint32_t* result);

// ---- Applying an edit to the picked item

// Builds a copy of the item with the parameters whose modify bits are set in
// `result` taken from the default record, and puts it in the item's place
// as one undo step. Answers the new item, or null when nothing was changed
// (no modify bit that applies, a read-only document, the pool gave out).
Cell* ApplyItemEditToItem(Cell* head, Cell* item, Cell* record, uint32_t result);

// ---- Matching filters of "EditLine" and "EditArc"

// Where an item that a scope reaches lies, as the applier sees it.
struct EditCandidate {
    uint8_t kind;        // item kind (1 line or fill, 3 arc, ...)
    bool inComponent;
    bool inBlock;
    bool marked;         // carries a highlight mark
};
// 1 when an edit ended with `result` from the template of `editKind` (1 or
// 3) on an item picked with `pickFlags` also takes the candidate: the kind
// must be the edited one, or the other of line and arc with "Edit matching"
// checked; each checked filter keeps only the candidates that lie as the
// picked item lies (inside a Component, in the block, highlighted) or, when
// the picked item does not, only those that do not.
int EditFilterTakes(const EditCandidate& candidate, uint32_t result, int pickFlags, int editKind);

// ---- Fonts chosen with the system's font dialog ("<select new font>")

// The font name of a chosen face: the face, then " /" and B for bold and I
// for italic when either is chosen ("Arial /BI").
std::string FontChoiceName(const char* face, int bold, int italic);
// Finds or makes the font of the chosen face (a FontTable slot, or a
// document FontRecord from 16 up), puts its entry into the font combo
// before "<select new font>" unless an entry of that name is there, and
// selects it. Answers the font number, or -1 when no font could be had.
int AddChosenFont(ItemDialog* d, const char* face, int bold, int italic);
