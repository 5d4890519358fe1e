// The Image Processing dialog: its start and close, the tab control showing
// one group of controls at a time, the view's private messages, the undo
// pairs' buttons, the refresh of the General tab and the General tab's
// fields, Apply and Export. The rules are zodariv/zodariv.h's.
#include "zodariv/win32/zodarivdialog.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/docevents.h"
#include "core/items.h"
#include "core/programstate.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/win32/handles.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "format/savefile.h"
#include "graphic/grablist.h"
#include "graphic/windowposts.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "zodariv/zodarivtabs.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/pixeldialogs.rh"

// What the dialog's tab controls show, so that only changed values are
// written back; while writing, the edits' change notices are the dialog's
// own and are not handled again.
struct ZodArivSkin {
    // The record as the controls last held it: ReadTabControls copies the texts and boxes it read
    // into it, ShowTabControls copies the whole record after writing. A field that differs from it
    // is one the handlers changed, and it gets written.
    ZodArivControls shown;
    // Setting an edit's text sends EN_CHANGE at once, inside the call, so OnCommand would enter
    // the tab handlers again with a half-written set of controls. It tests this flag for the tab
    // groups' ids and returns early.
    bool writing = false;
    // Until this is set, `shown` holds only defaults and can't be compared against, so the first
    // pass writes without comparing.
    bool shownOnce = false;   // every control was written once
};

namespace {

// The name text of a pixel array; an array without a name cell gives an empty string. FillNameList
// and RefreshGeneral both take their texts from here, so that the exact search in the name list
// can match.
std::string ItemName(Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    char text[1024] = "";
    if (cells.name) CopyCellTextRaw(text, sizeof text, cells.name);
    return text;
}

// The lock of the General tab's sizes: its caption and icon show the record's state.
void ShowLock(HWND dialog, ZodArivState* s, bool locked) {
    // The state is stored along with the caption, so ProportionalUpdate and Apply go by what the
    // button shows. LoadIconA hands out shared icons, so none is destroyed here.
    s->sizesLocked = locked;
    SetDlgItemTextA(dialog, ZODARIV_LOCK, locked ? "Locked" : "Unlocked");
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), locked ? "bLock" : "bUnlk");
    SendDlgItemMessageA(dialog, ZODARIV_LOCK, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
}

void Repaint(ZodArivState* s) {
    if (s->window) InvalidateView(s->window);
}

// Trackbar messages are numbers above WM_USER that mean something else to other control classes,
// so the class name is checked before TBM_ messages are sent. For a null control the name stays
// empty and the answer is false.
bool IsTrackbar(HWND control) {
    char name[32] = "";
    GetClassNameA(control, name, sizeof name);
    return lstrcmpiA(name, TRACKBAR_CLASSA) == 0;
}

// Declared ahead because ShowTabControls calls it when a handler asks for a window refresh, while
// its definition needs the tab switching further down.
void RefreshGeneral(HWND dialog, ZodArivState* s);
void SendTabChange(HWND dialog, ZodArivState* s);

// An edit's text into a field of a tab's record, at most 1099 characters;
// without the control the field stays.
constexpr size_t kEditTextLimit = 1099;
// The existence test matters: without it, a control the template lacks would replace the record's
// value with an empty text.
void ReadEdit(HWND dialog, int id, std::string& field) {
    if (GetDlgItem(dialog, id)) field = GetFieldText(dialog, id, kEditTextLimit);
}

// A field of a tab's record into its edit when the edit shows another text
// (always the first time).
void ShowEdit(HWND dialog, int id, const std::string& field, const std::string& shown, bool first) {
    // Rewriting an edit moves its caret to the start, so the edit the user is typing in must be
    // left alone while its text equals the record's.
    if (first || shown != field) SetFieldText(dialog, id, field.c_str());
}

// A field of a tab's record into its box, or into the enabled state of a
// control, when the control shows another (always the first time).
void ShowBox(HWND dialog, int id, bool field, bool shown, bool first) {
    if (first || shown != field) CheckDlgButton(dialog, id, field ? BST_CHECKED : BST_UNCHECKED);
}
void ShowEnabled(HWND dialog, int id, bool field, bool shown, bool first) {
    if (first || shown != field) EnableWindow(GetDlgItem(dialog, id), field);
}

// Takes the texts and the box only. The Apply button's enabled state belongs to the handlers and
// is never read back from the window.
void ReadHistogramTab(HWND dialog, HistogramTabFields& f) {
    for (int k = 0; k < 4; k++) {
        ReadEdit(dialog, kLevelLowEdits[k], f.levels[k].low);
        ReadEdit(dialog, kLevelHighEdits[k], f.levels[k].high);
    }
    for (int k = 0; k < 3; k++) ReadEdit(dialog, kCurveEdits[k], f.curves[k]);
    ReadEdit(dialog, ZODARIV_LUM_CURVE, f.luminanceCurve);
    ReadEdit(dialog, ZODARIV_GREY_CURVE, f.greyCurve);
    for (int k = 0; k < 3; k++) ReadEdit(dialog, kReadoutFields[k], f.readout[k]);
    ReadBox(dialog, ZODARIV_FLATTEN, f.flatten);
}

// `f` is the record to show and `shown` what the controls hold now; each pair is compared on its
// own, so one changed level rewrites one edit.
void ShowHistogramTab(HWND dialog, const HistogramTabFields& f, const HistogramTabFields& shown, bool first) {
    for (int k = 0; k < 4; k++) {
        ShowEdit(dialog, kLevelLowEdits[k], f.levels[k].low, shown.levels[k].low, first);
        ShowEdit(dialog, kLevelHighEdits[k], f.levels[k].high, shown.levels[k].high, first);
    }
    for (int k = 0; k < 3; k++) ShowEdit(dialog, kCurveEdits[k], f.curves[k], shown.curves[k], first);
    ShowEdit(dialog, ZODARIV_LUM_CURVE, f.luminanceCurve, shown.luminanceCurve, first);
    ShowEdit(dialog, ZODARIV_GREY_CURVE, f.greyCurve, shown.greyCurve, first);
    for (int k = 0; k < 3; k++) ShowEdit(dialog, kReadoutFields[k], f.readout[k], shown.readout[k], first);
    ShowBox(dialog, ZODARIV_FLATTEN, f.flatten, shown.flatten, first);
    ShowEnabled(dialog, ZODARIV_HISTOGRAM_APPLY, f.applyEnabled, shown.applyEnabled, first);
}

// Like the other tab readers, it leaves the enabled flags in the record untouched, because those
// flow only from the record to the window.
void ReadFiltersTab(HWND dialog, FiltersTabFields& f) {
    ReadEdit(dialog, ZODARIV_FILTER_LOW, f.levels.low);
    ReadEdit(dialog, ZODARIV_FILTER_HIGH, f.levels.high);
    ReadBox(dialog, ZODARIV_FILTER_DIM, f.dim);
    ReadBox(dialog, ZODARIV_FILTER_MEDIUM, f.medium);
    ReadBox(dialog, ZODARIV_FILTER_BRIGHT, f.bright);
    ReadEdit(dialog, ZODARIV_FILTER_RADIUS, f.radius);
    ReadEdit(dialog, ZODARIV_FILTER_EFFECT, f.effect);
    ReadBox(dialog, ZODARIV_FILTER_LUMINANCE, f.luminance);
    ReadBox(dialog, ZODARIV_FILTER_CHROMINANCE, f.chrominance);
    ReadBox(dialog, ZODARIV_FILTER_SATURATION, f.saturation);
    ReadBox(dialog, ZODARIV_ARITHMETIC_ADD, f.add);
    ReadBox(dialog, ZODARIV_ARITHMETIC_MULTIPLY, f.multiply);
    ReadBox(dialog, ZODARIV_ARITHMETIC_CLIP_BELOW, f.clipBelow);
    ReadBox(dialog, ZODARIV_ARITHMETIC_CLIP_ABOVE, f.clipAbove);
    ReadEdit(dialog, ZODARIV_ARITHMETIC_OPERAND, f.operand);
}

void ShowFiltersTab(HWND dialog, const FiltersTabFields& f, const FiltersTabFields& shown, bool first) {
    ShowEdit(dialog, ZODARIV_FILTER_LOW, f.levels.low, shown.levels.low, first);
    ShowEdit(dialog, ZODARIV_FILTER_HIGH, f.levels.high, shown.levels.high, first);
    ShowBox(dialog, ZODARIV_FILTER_DIM, f.dim, shown.dim, first);
    ShowBox(dialog, ZODARIV_FILTER_MEDIUM, f.medium, shown.medium, first);
    ShowBox(dialog, ZODARIV_FILTER_BRIGHT, f.bright, shown.bright, first);
    ShowEdit(dialog, ZODARIV_FILTER_RADIUS, f.radius, shown.radius, first);
    ShowEdit(dialog, ZODARIV_FILTER_EFFECT, f.effect, shown.effect, first);
    ShowBox(dialog, ZODARIV_FILTER_LUMINANCE, f.luminance, shown.luminance, first);
    ShowBox(dialog, ZODARIV_FILTER_CHROMINANCE, f.chrominance, shown.chrominance, first);
    ShowBox(dialog, ZODARIV_FILTER_SATURATION, f.saturation, shown.saturation, first);
    // One flag drives the whole radius row, so its controls go grey or live together.
    for (int id : kFilterRadiusRow) ShowEnabled(dialog, id, f.radiusEnabled, shown.radiusEnabled, first);
    ShowEnabled(dialog, ZODARIV_FILTER_COMPUTE, f.computeEnabled, shown.computeEnabled, first);
    ShowBox(dialog, ZODARIV_ARITHMETIC_ADD, f.add, shown.add, first);
    ShowBox(dialog, ZODARIV_ARITHMETIC_MULTIPLY, f.multiply, shown.multiply, first);
    ShowBox(dialog, ZODARIV_ARITHMETIC_CLIP_BELOW, f.clipBelow, shown.clipBelow, first);
    ShowBox(dialog, ZODARIV_ARITHMETIC_CLIP_ABOVE, f.clipAbove, shown.clipAbove, first);
    // The operand edit has two independent sides, its text and its enabled state, and either can
    // be written without the other.
    ShowEdit(dialog, ZODARIV_ARITHMETIC_OPERAND, f.operand, shown.operand, first);
    ShowEnabled(dialog, ZODARIV_ARITHMETIC_OPERAND, f.operandEnabled, shown.operandEnabled, first);
    ShowEnabled(dialog, ZODARIV_ARITHMETIC_COMPUTE, f.arithmeticComputeEnabled, shown.arithmeticComputeEnabled, first);
}

// This tab has edits alone, so ReadTabControls can copy its record into the skin whole, with no
// enabled flags to keep back.
void ReadCloningTab(HWND dialog, CloningTabFields& f) {
    ReadEdit(dialog, ZODARIV_CLONE_RADIUS, f.radius);
    ReadEdit(dialog, ZODARIV_CLONE_FEATHER, f.feather);
    ReadEdit(dialog, ZODARIV_CLONE_OFFSET_X, f.offsetX);
    ReadEdit(dialog, ZODARIV_CLONE_OFFSET_Y, f.offsetY);
}

void ShowCloningTab(HWND dialog, const CloningTabFields& f, const CloningTabFields& shown, bool first) {
    ShowEdit(dialog, ZODARIV_CLONE_RADIUS, f.radius, shown.radius, first);
    ShowEdit(dialog, ZODARIV_CLONE_FEATHER, f.feather, shown.feather, first);
    ShowEdit(dialog, ZODARIV_CLONE_OFFSET_X, f.offsetX, shown.offsetX, first);
    ShowEdit(dialog, ZODARIV_CLONE_OFFSET_Y, f.offsetY, shown.offsetY, first);
}

// The Colors tab's boxes and edits into its record.
void ReadColorsTab(HWND dialog, ColorsTabFields& f) {
    for (int k = 0; k < 6; k++) ReadEdit(dialog, kRgbEdits[k], f.rgb[k]);
    for (int k = 0; k < 3; k++) ReadEdit(dialog, kHslEdits[k], f.hsl[k]);
    ReadBox(dialog, ZODARIV_RGB_ACTIVATE, f.rgbActive);
    ReadBox(dialog, ZODARIV_HSL_ACTIVATE, f.hslActive);
}

// What of the Colors tab's record differs from what its controls show
// (everything the first time) into the controls.
void ShowColorsTab(HWND dialog, const ColorsTabFields& f, const ColorsTabFields& shown, bool first) {
    for (int k = 0; k < 6; k++) ShowEdit(dialog, kRgbEdits[k], f.rgb[k], shown.rgb[k], first);
    for (int k = 0; k < 3; k++) ShowEdit(dialog, kHslEdits[k], f.hsl[k], shown.hsl[k], first);
    ShowBox(dialog, ZODARIV_RGB_ACTIVATE, f.rgbActive, shown.rgbActive, first);
    ShowBox(dialog, ZODARIV_HSL_ACTIVATE, f.hslActive, shown.hslActive, first);
    // ColorRowControls(true) lists the controls governed by the RGB flag and
    // ColorRowControls(false) those of the HSL flag; the Activate boxes themselves are written
    // separately above.
    for (int id : ColorRowControls(true)) ShowEnabled(dialog, id, f.rgbEnabled, shown.rgbEnabled, first);
    for (int id : ColorRowControls(false)) ShowEnabled(dialog, id, f.hslEnabled, shown.hslEnabled, first);
}

// The cursor pixel's fields of the Editor or Mask tab (ids in the order of
// CursorPixelFields).
void ReadCursorPixel(HWND dialog, const int (&ids)[6], CursorPixelFields& f) {
    // The position in this array pairs a field with its control id, so it must keep the same order
    // as `ids` and as the two arrays in ShowCursorPixel; a swap would put one channel's value in
    // another's edit.
    std::string* fields[6] = {&f.column, &f.row, &f.red, &f.green, &f.blue, &f.value};
    for (int k = 0; k < 6; k++) ReadEdit(dialog, ids[k], *fields[k]);
}

void ShowCursorPixel(HWND dialog, const int (&ids)[6], const CursorPixelFields& f, const CursorPixelFields& shown,
                     bool first) {
    // `fields` and `were` are walked with one index, so both must list the members in the same
    // order.
    const std::string* fields[6] = {&f.column, &f.row, &f.red, &f.green, &f.blue, &f.value};
    const std::string* were[6] = {&shown.column, &shown.row, &shown.red, &shown.green, &shown.blue, &shown.value};
    for (int k = 0; k < 6; k++) ShowEdit(dialog, ids[k], *fields[k], *were[k], first);
}

// The Editor and Mask tabs share ReadCursorPixel and differ only in the id table they pass.
void ReadEditorTab(HWND dialog, EditorTabFields& f) {
    ReadCursorPixel(dialog, kEditorPixelFields, f.pixel);
    // The two swatches keep their colour as hexadecimal window text. DrawTabItem paints from that
    // text, so it is read and written like an edit's.
    ReadEdit(dialog, ZODARIV_LEFT_SWATCH, f.leftColour);
    ReadEdit(dialog, ZODARIV_RIGHT_SWATCH, f.rightColour);
    ReadBox(dialog, ZODARIV_CAPTURE_LEFT, f.captureLeft);
    ReadBox(dialog, ZODARIV_CAPTURE_RIGHT, f.captureRight);
    ReadBox(dialog, ZODARIV_EDITOR_SET_PIXELS, f.setPixels);
    ReadBox(dialog, ZODARIV_EDITOR_QUAD_FLOOD, f.quadFlood);
    ReadBox(dialog, ZODARIV_EDITOR_OCTO_FLOOD, f.octoFlood);
    ReadBox(dialog, ZODARIV_EDITOR_MATCHING, f.matching);
    ReadBox(dialog, ZODARIV_EDITOR_ROUND_BRUSH, f.roundBrush);
    ReadBox(dialog, ZODARIV_EDITOR_SQUARE_BRUSH, f.squareBrush);
    ReadEdit(dialog, ZODARIV_EDITOR_TOLERANCE, f.tolerance);
    ReadEdit(dialog, ZODARIV_EDITOR_RADIUS, f.radius);
    ReadEdit(dialog, ZODARIV_EDITOR_FEATHER, f.feather);
}

void ShowEditorTab(HWND dialog, const EditorTabFields& f, const EditorTabFields& shown, bool first) {
    ShowCursorPixel(dialog, kEditorPixelFields, f.pixel, shown.pixel, first);
    ShowEdit(dialog, ZODARIV_LEFT_SWATCH, f.leftColour, shown.leftColour, first);
    ShowEdit(dialog, ZODARIV_RIGHT_SWATCH, f.rightColour, shown.rightColour, first);
    ShowBox(dialog, ZODARIV_CAPTURE_LEFT, f.captureLeft, shown.captureLeft, first);
    ShowBox(dialog, ZODARIV_CAPTURE_RIGHT, f.captureRight, shown.captureRight, first);
    ShowBox(dialog, ZODARIV_EDITOR_SET_PIXELS, f.setPixels, shown.setPixels, first);
    ShowBox(dialog, ZODARIV_EDITOR_QUAD_FLOOD, f.quadFlood, shown.quadFlood, first);
    ShowBox(dialog, ZODARIV_EDITOR_OCTO_FLOOD, f.octoFlood, shown.octoFlood, first);
    ShowBox(dialog, ZODARIV_EDITOR_MATCHING, f.matching, shown.matching, first);
    ShowBox(dialog, ZODARIV_EDITOR_ROUND_BRUSH, f.roundBrush, shown.roundBrush, first);
    ShowBox(dialog, ZODARIV_EDITOR_SQUARE_BRUSH, f.squareBrush, shown.squareBrush, first);
    ShowEdit(dialog, ZODARIV_EDITOR_TOLERANCE, f.tolerance, shown.tolerance, first);
    ShowEdit(dialog, ZODARIV_EDITOR_RADIUS, f.radius, shown.radius, first);
    ShowEdit(dialog, ZODARIV_EDITOR_FEATHER, f.feather, shown.feather, first);
}

// Reads neither the enabled state of the shape buttons nor the caption of the hide/show button;
// both are results of the handlers, kept in shapesEnabled and outlineHidden.
void ReadMaskTab(HWND dialog, MaskTabFields& f) {
    ReadCursorPixel(dialog, kMaskPixelFields, f.pixel);
    ReadBox(dialog, ZODARIV_MASK_ELLIPSE, f.ellipse);
    ReadBox(dialog, ZODARIV_MASK_RECTANGLE, f.rectangle);
    ReadBox(dialog, ZODARIV_MASK_POLYGON, f.polygon);
    ReadBox(dialog, ZODARIV_MASK_ROUND_BRUSH, f.roundBrush);
    ReadBox(dialog, ZODARIV_MASK_SQUARE_BRUSH, f.squareBrush);
    ReadBox(dialog, ZODARIV_MASK_QUAD_SCAN, f.quadScan);
    ReadBox(dialog, ZODARIV_MASK_OCTO_SCAN, f.octoScan);
    ReadBox(dialog, ZODARIV_MASK_MATCHING, f.matching);
    ReadEdit(dialog, ZODARIV_MASK_RADIUS, f.radius);
    ReadEdit(dialog, ZODARIV_MASK_TOLERANCE, f.tolerance);
    ReadBox(dialog, ZODARIV_FEATHER_MASKED, f.featherMasked);
    ReadBox(dialog, ZODARIV_FEATHER_UNMASKED, f.featherUnmasked);
    ReadEdit(dialog, ZODARIV_FEATHER_RADIUS, f.featherRadius);
}

void ShowMaskTab(HWND dialog, const MaskTabFields& f, const MaskTabFields& shown, bool first) {
    ShowCursorPixel(dialog, kMaskPixelFields, f.pixel, shown.pixel, first);
    ShowBox(dialog, ZODARIV_MASK_ELLIPSE, f.ellipse, shown.ellipse, first);
    ShowBox(dialog, ZODARIV_MASK_RECTANGLE, f.rectangle, shown.rectangle, first);
    ShowBox(dialog, ZODARIV_MASK_POLYGON, f.polygon, shown.polygon, first);
    // The three shape buttons share one flag and are enabled or disabled as a set.
    for (int id : {ZODARIV_MASK_ELLIPSE, ZODARIV_MASK_RECTANGLE, ZODARIV_MASK_POLYGON})
        ShowEnabled(dialog, id, f.shapesEnabled, shown.shapesEnabled, first);
    ShowBox(dialog, ZODARIV_MASK_ROUND_BRUSH, f.roundBrush, shown.roundBrush, first);
    ShowBox(dialog, ZODARIV_MASK_SQUARE_BRUSH, f.squareBrush, shown.squareBrush, first);
    ShowBox(dialog, ZODARIV_MASK_QUAD_SCAN, f.quadScan, shown.quadScan, first);
    ShowBox(dialog, ZODARIV_MASK_OCTO_SCAN, f.octoScan, shown.octoScan, first);
    ShowBox(dialog, ZODARIV_MASK_MATCHING, f.matching, shown.matching, first);
    ShowEdit(dialog, ZODARIV_MASK_RADIUS, f.radius, shown.radius, first);
    ShowEdit(dialog, ZODARIV_MASK_TOLERANCE, f.tolerance, shown.tolerance, first);
    ShowBox(dialog, ZODARIV_FEATHER_MASKED, f.featherMasked, shown.featherMasked, first);
    ShowBox(dialog, ZODARIV_FEATHER_UNMASKED, f.featherUnmasked, shown.featherUnmasked, first);
    ShowEdit(dialog, ZODARIV_FEATHER_RADIUS, f.featherRadius, shown.featherRadius, first);
    // The button's caption is the only display of outlineHidden, so the text is rewritten just
    // when the flag turns.
    if (first || shown.outlineHidden != f.outlineHidden)
        SetDlgItemTextA(dialog, ZODARIV_MASK_HIDE_SHOW, HideShowCaption(f.outlineHidden));
}

// Takes what the user may have changed into the record: texts and boxes.
// What the skin last showed follows what was read; the enabled states and
// captions keep what was last written.
void ReadTabControls(HWND dialog, ZodArivState* s) {
    // Must run before a handler changes the record: read afterwards, the old texts still in the
    // controls would overwrite the handler's results. The usual order is this, then the handler,
    // then ShowTabControls.
    ZodArivControls& c = s->controls;
    ReadEdit(dialog, ZODARIV_NAME, c.name);
    ReadHistogramTab(dialog, c.histogram);
    ReadFiltersTab(dialog, c.filters);
    ReadCloningTab(dialog, c.cloning);
    ReadColorsTab(dialog, c.colors);
    ReadEditorTab(dialog, c.editor);
    ReadMaskTab(dialog, c.mask);
    ZodArivControls& shown = s->skin->shown;
    shown.name = c.name;
    // The record is copied, then the flag the window really shows is put back. If applyEnabled was
    // already true in the record while the button was still disabled, copying it too would make
    // both sides equal and ShowEnabled would skip the EnableWindow call.
    HistogramTabFields histogram = c.histogram;
    histogram.applyEnabled = shown.histogram.applyEnabled;
    shown.histogram = histogram;
    // Four enabled flags of this tab are held back for the same reason as the Histogram tab's.
    FiltersTabFields filters = c.filters;
    filters.radiusEnabled = shown.filters.radiusEnabled;
    filters.computeEnabled = shown.filters.computeEnabled;
    filters.operandEnabled = shown.filters.operandEnabled;
    filters.arithmeticComputeEnabled = shown.filters.arithmeticComputeEnabled;
    shown.filters = filters;
    // No flags to hold back here, nor in the Editor tab below: what was read is all there is.
    shown.cloning = c.cloning;
    ColorsTabFields colors = c.colors;
    colors.rgbEnabled = shown.colors.rgbEnabled, colors.hslEnabled = shown.colors.hslEnabled;
    shown.colors = colors;
    shown.editor = c.editor;
    // Besides the enabled flag, outlineHidden is held back, since it stands for a caption that
    // ReadMaskTab doesn't read.
    MaskTabFields mask = c.mask;
    mask.shapesEnabled = shown.mask.shapesEnabled;
    mask.outlineHidden = shown.mask.outlineHidden;
    shown.mask = mask;
}

// Writes what the handlers changed into the controls.
void ShowTabControls(HWND dialog, ZodArivState* s) {
    // Compares the record with the skin control by control, writes the differences, then makes the
    // skin equal to the record. The one-shot requests `invalidated`, `typed` and `refreshWindow`
    // are carried out and cleared on the way.
    ZodArivControls& c = s->controls;
    ZodArivSkin& skin = *s->skin;
    // Taken once at the start, because shownOnce is set halfway through while the tab writers
    // above it depend on the old value.
    const bool first = !skin.shownOnce;
    skin.writing = true;
    for (int k = 0; k < 4; k++) {
        if (first || skin.shown.undoPairs[k] != c.undoPairs[k])
            SetDlgItemTextA(dialog, kUndoPairs[k].undo, UndoPairCaption(c.undoPairs[k]));
        // The undo button and the apply button of a pair follow one flag.
        ShowEnabled(dialog, kUndoPairs[k].undo, c.undoPairsEnabled[k], skin.shown.undoPairsEnabled[k], first);
        ShowEnabled(dialog, kUndoPairs[k].apply, c.undoPairsEnabled[k], skin.shown.undoPairsEnabled[k], first);
    }
    ShowHistogramTab(dialog, c.histogram, skin.shown.histogram, first);
    ShowFiltersTab(dialog, c.filters, skin.shown.filters, first);
    ShowCloningTab(dialog, c.cloning, skin.shown.cloning, first);
    ShowColorsTab(dialog, c.colors, skin.shown.colors, first);
    ShowEditorTab(dialog, c.editor, skin.shown.editor, first);
    ShowMaskTab(dialog, c.mask, skin.shown.mask, first);
    skin.shownOnce = true;
    // The record may name ids that have no control in the template, or whose control isn't a
    // trackbar; those are passed over.
    for (const auto& [id, bar] : c.trackbars) {
        HWND control = GetDlgItem(dialog, id);
        if (!control || !IsTrackbar(control)) continue;
        auto it = skin.shown.trackbars.find(id);
        const bool known = it != skin.shown.trackbars.end();
        // A bar not shown before, or one whose range changed, gets range and position together.
        // With the range unchanged only the position is sent, and with both unchanged the bar
        // isn't touched, so a thumb being dragged isn't disturbed.
        if (!known || it->second.lo != bar.lo || it->second.hi != bar.hi) {
            SetTrackbarRange(control, bar.lo, bar.hi, bar.position);
            // The radius and colour trackbars page by single steps.
            const bool fine = id == ZODARIV_FILTER_RADIUS_BAR || id == ZODARIV_CLONE_RADIUS_BAR ||
                              InGroup(id, ZODARIV_GROUP_COLORS);
            // A click beside the thumb moves it by this page size: from 40 to 41 on a fine bar,
            // from 40 to 56 on the others.
            SendMessageA(control, TBM_SETPAGESIZE, 0, fine ? 1 : 16);
        } else if (it->second.position != bar.position) {
            SendMessageA(control, TBM_SETPOS, TRUE, bar.position);
        }
    }
    // Some controls need repainting although no text or state of theirs was rewritten, such as a
    // histogram. They are invalidated without erasing, after the texts they may draw from have
    // been written.
    for (int id : c.invalidated)
        if (HWND control = GetDlgItem(dialog, id)) InvalidateRect(control, nullptr, FALSE);
    c.invalidated.clear();
    // ShowEdit skips an edit whose text is unchanged, so its modified flag would stay set after
    // typing. Clearing it here keeps OnCommand from counting a later notice as typed again.
    for (int id : c.typed) SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0);
    c.typed.clear();
    // Comes after the clearing above, so the skin doesn't carry requests that are already done.
    skin.shown = c;
    skin.writing = false;
    // Handled last, with `writing` off and the skin up to date, because RefreshGeneral may switch
    // tab groups. The flag is cleared before the call, so one request leads to one refresh.
    if (c.refreshWindow) {
        c.refreshWindow = false;
        RefreshGeneral(dialog, s);
    }
}

// The portable refresh, then what only the window shows.
void Refresh(HWND dialog, ZodArivState* s) {
    // The record has to be brought up to date first; ShowTabControls only compares and writes. It
    // also runs RefreshGeneral if the update asked for it through refreshWindow.
    UpdateZodArivTabs(s);
    ShowTabControls(dialog, s);
}

// The buttons and modifier keys held down, as a set of kKey bits for the portable handlers, which
// know nothing of virtual key codes. Shift with the left button gives kKeyShift | kKeyLeft.
int KeysDown() {
    const struct {
        int key, bit;
    } keys[] = {{VK_LBUTTON, kKeyLeft}, {VK_RBUTTON, kKeyRight}, {VK_SHIFT, kKeyShift},
                {VK_CONTROL, kKeyCtrl}, {VK_MBUTTON, kKeyMiddle}, {VK_MENU, kKeyAlt}};
    int down = 0;
    // GetKeyState sets the top bit of its 16-bit result for a key that is down, which makes the
    // value negative. The low bit, a toggle state, is ignored that way.
    for (const auto& k : keys)
        if (GetKeyState(k.key) < 0) down |= k.bit;
    return down;
}

// SB_LINELEFT and SB_LINERIGHT have the same values as SB_LINEUP and SB_LINEDOWN, so this serves
// WM_HSCROLL and WM_VSCROLL alike. Page steps, thumb drags and the end notice all become
// kScrollOther.
int ScrollCode(int code) { return code == SB_LINELEFT ? kScrollLineLeft : code == SB_LINERIGHT ? kScrollLineRight : kScrollOther; }

// Fills the name box with the active document's pixel arrays. The entries carry Cell pointers as
// item data, so the list has to be filled again when another document is shown; OnCommand turns a
// chosen entry back into its cell. Without a document the list stays empty.
void FillNameList(HWND dialog, ZodArivState* s) {
    SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_RESETCONTENT, 0, 0);
    Cell* head = s->window ? s->window->ActiveDataFile : nullptr;
    if (!head) return;
    // The members form a ring that leads back to the document's head, which ends the walk. The low
    // four bits of the tag hold the kind of item.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if ((m->tag & 15) != kItemPixelArray) continue;
        const LRESULT at = SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_ADDSTRING, 0, LPARAM(ItemName(m).c_str()));
        // The pointer goes to the index the box answered, which need not be the last one if the
        // box sorts. CB_ERR and CB_ERRSPACE are negative and leave nothing to attach to.
        if (at >= 0) SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_SETITEMDATA, WPARAM(at), LPARAM(m));
    }
}

// The group's controls that exist, n below `count`.
template <typename Action>
void ForGroup(HWND dialog, int group, int count, Action action) {
    // Ids within a group may have gaps; GetDlgItem answers null for those and they are skipped.
    for (int n = 0; n < count; n++)
        if (HWND c = GetDlgItem(dialog, GroupFirstId(group) + n)) action(c);
}

// Leaving (TCN_SELCHANGING) hides the tab's group, the Histogram tab both
// of its groups; entering shows the group and fits the tab control and the
// dialog to its lowest control; the cursor markers of the tab left go.
void ShowTabGroup(HWND dialog, ZodArivState* s, int code) {
    HWND tabs = GetDlgItem(dialog, ZODARIV_TABS);
    const int tab = int(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    // TCM_GETCURSEL answers -1 when no tab is selected; there is then no group to hide or show.
    if (tab < 0) return;
    Cell* item;
    const PixelBuffer* image = ZodArivImage(s, &item);
    if (code == int(TCN_SELCHANGING)) {
        // The count of 200 reaches over the colour group and the grey group. The image may have
        // turned grey since the group was shown, so its present state can't tell which of the two
        // is visible.
        ForGroup(dialog, TabGroup(tab, false), tab == kTabHistogram ? 200 : 100, [](HWND c) { ShowWindow(c, SW_HIDE); });
        return;
    }
    // Recorded on entering only, so while a tab is being left the record still names the old one.
    s->controls.tab = tab;
    const int group = TabGroup(tab, IsGreyImage(image));
    // The lowest edge seen so far, in screen coordinates; LONG_MIN stays if the group has no
    // controls, which selects the fallback height below.
    LONG bottom = LONG_MIN;
    ForGroup(dialog, group, 100, [&](HWND c) {
        ShowWindow(c, SW_SHOW);
        RECT r;
        GetWindowRect(c, &r);
        if (r.bottom > bottom) bottom = r.bottom;
    });
    const int b = LOWORD(GetDialogBaseUnits());
    RECT tabRect, dialogRect;
    GetWindowRect(tabs, &tabRect);
    GetWindowRect(dialog, &dialogRect);
    // With a base unit of 8, a border of 1 and the lowest control ending at 500, the tab control
    // ends at 500 + 2 + 8 = 510 and the dialog at 518. If their tops are at 100 and 60, the
    // heights set below are 410 and 458. An empty group gets 24 units instead.
    const LONG target = bottom == LONG_MIN ? tabRect.top + 24 * b : bottom + 2 * GetSystemMetrics(SM_CXBORDER) + b;
    POINT topLeft = {tabRect.left, tabRect.top};
    ScreenToClient(dialog, &topLeft);
    SetWindowPos(tabs, nullptr, 0, 0, tabRect.right - tabRect.left, target - tabRect.top, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(dialog, nullptr, 0, 0, dialogRect.right - dialogRect.left, target + b - dialogRect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RepaintTabPage(dialog);
    if (s->window) DropGrab(s->window);
}

// Plays a tab's leaving and entering without a user's click. TCM_SETCURSEL sends no TCN_ notices,
// and a change between grey and colour swaps the group while the tab stays the same, so both cases
// come through here.
void SendTabChange(HWND dialog, ZodArivState* s) {
    ShowTabGroup(dialog, s, TCN_SELCHANGING);
    ShowTabGroup(dialog, s, TCN_SELCHANGE);
}

// Takes the record the opener made; its item is the creation item until
// the window's choice replaces it.
void Start(HWND dialog, ZodArivState* s) {
    // The skin must exist before the first Refresh, since ShowTabControls writes through it.
    // Release frees it with the record.
    s->skin = new ZodArivSkin{};
    SetDialogIcon(dialog);
    HWND owner = GetParent(dialog);
    s->owner = reinterpret_cast<WindowHandle>(owner);
    s->view = s->window ? s->window->View : nullptr;
    s->dialog = reinterpret_cast<WindowHandle>(dialog);
    // From here on ZodArivProc finds the record; messages before this are answered with FALSE. It
    // is set before the controls are filled, so that their notices reach OnCommand.
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
    // The entry marks the dialog as open: OpenZodAriv refuses a second one while it is set, and
    // Release clears it.
    if (s->window) s->window->ToolWindows[kZodArivWindow] = s->dialog;
    s->item = s->window ? SelectPixelArray(s->window, s->item) : nullptr;
    // Right edge 2 pixels inside the frame's, top 2 below its top.
    RECT f, d;
    GetWindowRect(owner, &f);
    GetWindowRect(dialog, &d);
    // With the frame's right edge at 1000 and a dialog 300 wide, the left edge lands at 698. The
    // size is kept.
    SetWindowPos(dialog, nullptr, f.right - 2 - (d.right - d.left), f.top + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND tabs = GetDlgItem(dialog, ZODARIV_TABS);
    SendMessageA(tabs, TCM_SETMINTABWIDTH, 0, 32);
    for (int t = 0; t < kZodArivTabCount; t++) {
        TCITEMA entry = {};
        entry.mask = TCIF_TEXT;
        entry.pszText = const_cast<char*>(kZodArivTabNames[t]);
        SendMessageA(tabs, TCM_INSERTITEMA, t, LPARAM(&entry));
    }
    SendMessageA(tabs, TCM_SETCURSEL, 0, 0);
    // Every tab group starts hidden, whatever the template says, so that the switch at the end
    // shows exactly one.
    for (int id = ZODARIV_GROUP_FIRST(ZODARIV_GROUP_HISTOGRAMS); id < ZODARIV_GROUP_FIRST(ZODARIV_GROUP_COUNT); id++)
        if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, SW_HIDE);
    FillNameList(dialog, s);
    // An entry's position is its value: RefreshGeneral selects by index and Apply reads the index
    // back, so the order of the names matters here and in the depth list.
    for (const char* name : kAnchorNames) SendDlgItemMessageA(dialog, ZODARIV_ANCHOR, CB_ADDSTRING, 0, LPARAM(name));
    for (const char* name : kDepthNames) SendDlgItemMessageA(dialog, ZODARIV_DEPTH, CB_ADDSTRING, 0, LPARAM(name));
    ShowLock(dialog, s, false);
    EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), FALSE);
    ClearFilterCache(s);
    s->filterRegion = s->filterLowLevel = s->filterHighLevel = 0;
    // Resets the tab record, so it comes before the name is stored in it and before Refresh fills
    // it.
    InitZodArivControls(&s->controls);
    s->controls.name = GetWholeFieldText(dialog, ZODARIV_NAME);
    // With bit 0x8000 of the option flags clear, help tips start hidden. Both boxes are checked:
    // WM_NOTIFY asks DLG_HIDE_HELP_TIPS, and a click on ZODARIV_HIDE_TIPS is copied to it.
    if (s->window && !(s->window->OptionFlags & 0x8000)) {
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
        CheckDlgButton(dialog, ZODARIV_HIDE_TIPS, BST_CHECKED);
    }
    RegisterHoverHelp(dialog, 1);
    // The first Refresh writes every tab control, as shownOnce is still false. The tab is shown
    // afterwards, when the image and its grey state are known.
    Refresh(dialog, s);
    SendTabChange(dialog, s);
}

// Both ways out: the close commands and the frame destroying the dialog.
void Release(HWND dialog, ZodArivState* s) {
    // Frees the record and undoes what Start registered. After it `s` is dangling, so callers must
    // return without using it.
    if (!s) return;
    if (s->window) {
        DropGrab(s->window);
        // Cleared only while it still names this dialog, so an entry that belongs to another
        // window survives.
        if (s->window->ToolWindows[kZodArivWindow] == s->dialog) s->window->ToolWindows[kZodArivWindow] = nullptr;
    }
    RegisterHoverHelp(dialog, 0);
    // DestroyWindow sends more messages after the close commands have released the record. With
    // the pointer zeroed, ZodArivProc stops at its null test, and WM_DESTROY doesn't release a
    // second time.
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    delete s->skin;
    delete s;
}

// A typed change of the resolution or of a size while locked keeps the
// proportions of the image.
void ProportionalUpdate(HWND dialog, ZodArivState* s, int id) {
    // EN_CHANGE also comes when the program sets a text; the modified flag tells typing from that.
    // Without the test, filling in the computed fields would start another computation.
    if (!SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) return;
    // Typing in one of the three fields enables Apply even when the sizes aren't locked; only the
    // coupling below needs the lock.
    EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), TRUE);
    Cell* item;
    const PixelBuffer* image = ZodArivImage(s, &item);
    if (!image || !s->sizesLocked) return;
    const int W = image->columns, H = image->rows;
    // The proportions come from the image itself and not from the other fields, so repeated typing
    // doesn't pile up rounding.
    const double r = image->resolution;
    if (id == ZODARIV_RESOLUTION) {
        int32_t columns, rows;
        SizesForResolution(W, H, r, ReadRealField(dialog, ZODARIV_RESOLUTION), &columns, &rows);
        SetIntField(dialog, ZODARIV_COLUMNS, columns);
        SetIntField(dialog, ZODARIV_ROWS, rows);
        return;
    }
    int32_t other;
    double resolution;
    // The same computation serves both directions: for a typed height, width and height change
    // places in the call, and `other` is then the new width.
    if (id == ZODARIV_COLUMNS) SizeForWidth(W, H, r, ReadIntField(dialog, ZODARIV_COLUMNS), &other, &resolution);
    else SizeForWidth(H, W, r, ReadIntField(dialog, ZODARIV_ROWS), &other, &resolution);
    SetIntField(dialog, id == ZODARIV_COLUMNS ? ZODARIV_ROWS : ZODARIV_COLUMNS, other);
    char text[96];
    // The cursor is given eight bytes less than the buffer holds, as a margin at its end.
    OutCursor out = OutCursorOf(text, sizeof text - 8);
    AppendRealOrReciprocal(out, resolution, 14);
    std::string shown = text;
    // Bits 4 to 7 of GridFormat pick the unit whose name follows the number: 0x35 gives entry 3.
    if (s->window) shown += s->window->UnitsTable[(s->window->GridFormat >> 4) & 15].name;
    SetDlgItemTextA(dialog, ZODARIV_RESOLUTION, shown.c_str());
    // The computed text counts as untouched, so ProportionalUpdate leaves it alone until the user
    // types in it.
    SendDlgItemMessageA(dialog, ZODARIV_RESOLUTION, EM_SETMODIFY, FALSE, 0);
}

// Applies the General tab in two steps, first name, anchor, depth and sizes, then the resolution.
// The button goes off first, so it stays disabled when there is no image or the item refuses
// changes.
void Apply(HWND dialog, ZodArivState* s) {
    EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), FALSE);
    Cell* item;
    if (!ZodArivImage(s, &item) || RefusedReadOnly(s->window, item)) return;
    // Read, reset, show: the typed texts are saved into the record before the four undo pairs are
    // reset, and the buttons follow the reset at once.
    ReadTabControls(dialog, s);
    for (int pair = 0; pair < 4; pair++) ResetUndoPair(s, item, pair);
    ShowTabControls(dialog, s);
    GeneralTabFields f;
    f.name = GetWholeFieldText(dialog, ZODARIV_NAME);
    f.anchorEntry = int(SendDlgItemMessageA(dialog, ZODARIV_ANCHOR, CB_GETCURSEL, 0, 0));
    f.depthEntry = int(SendDlgItemMessageA(dialog, ZODARIV_DEPTH, CB_GETCURSEL, 0, 0));
    f.columns = ReadIntField(dialog, ZODARIV_COLUMNS);
    f.rows = ReadIntField(dialog, ZODARIV_ROWS);
    f.locked = s->sizesLocked;
    // Kept aside before anything is applied, because the Refresh below can fill the field from the
    // image again. It is put back afterwards, and the second step works from this copy, at most 64
    // characters long.
    const std::string resolution = GetFieldText(dialog, ZODARIV_RESOLUTION).substr(0, 64);
    const int done = ApplyGeneralTab(s->window, item, f);
    if (done < 0) ErrorBeep();
    // Any answer but 0 refreshes, a negative one included, so after the beep the controls show the
    // state the image is really in.
    if (done != 0) {
        Refresh(dialog, s);
        SetDlgItemTextA(dialog, ZODARIV_RESOLUTION, resolution.c_str());
        Repaint(s);
    }
    // Comes after the sizes on purpose: the text was typed for the image as it is to become. When
    // it is taken, the lock is released.
    if (ApplyGeneralResolution(s->window, item, resolution.c_str())) {
        ShowLock(dialog, s, false);
        Repaint(s);
    }
}

void Export(HWND dialog, ZodArivState* s) {
    Cell* item;
    if (!ZodArivImage(s, &item) || !s->window) return;
    // The alternate image and the selection mask are dropped from the item before the export goes
    // on.
    AlternateImageSlot(item, kSlotDelete);
    SelectionMaskSlot(item, kSlotDelete);
    const std::string text = GetWholeFieldText(dialog, ZODARIV_NAME).substr(0, 256);
    const std::string active = s->window->ActiveDataFile ? DocumentPath(s->window->ActiveDataFile) : "";
    std::string folder, file;
    // The active document's path goes in beside the typed name, so that a folder and a file name
    // can be worked out for the save box.
    SplitExportName(text, active, &folder, &file);
    const uint16_t code = ExportFileTypeCode(file);
    // Caption and pattern alternate, each ended by a null; the literal's own terminator supplies
    // the second null that ends the list. The order must match kFilterCodes.
    static const char kFilters[] = "Pixel Text (*.zuv)\0*.zuv\0Bitmap (*.bmp)\0*.bmp\0FITS (*.fit)\0*.fit\0"
                                   "JPEG (*.jpg)\0*.jpg\0PNG (*.png)\0*.png\0";
    static const uint16_t kFilterCodes[] = {0x5156, 0x424D, 0x4654, 0x4A50, 0x5047};   // QV BM FT JP PG
    // Filter indexes count from 1. The code 0x4A50 stands at i = 3 and selects filter 4; a code
    // not in the table leaves the first filter chosen.
    DWORD filterIndex = 1;
    for (DWORD i = 0; i < 5; i++)
        if (kFilterCodes[i] == code) filterIndex = i + 1;
    char path[1024] = "";
    // The buffer starts zeroed and one byte is held back, so a name that is too long is cut but
    // still terminated.
    std::strncpy(path, file.c_str(), sizeof path - 1);
    OPENFILENAMEA box = {};
    box.lStructSize = sizeof box;
    box.hwndOwner = Hwnd(s->owner);
    box.lpstrFilter = kFilters;
    box.nFilterIndex = filterIndex;
    box.lpstrFile = path;
    box.nMaxFile = sizeof path;
    box.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    box.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Zero means the user cancelled or the box failed; in both cases nothing is written.
    if (!GetSaveFileNameA(&box)) return;
    // The filter picked in the box decides the format, even if the typed extension says otherwise.
    // An index outside 1 to 5 falls back to the code found from the name.
    const uint16_t chosen = box.nFilterIndex >= 1 && box.nFilterIndex <= 5 ? kFilterCodes[box.nFilterIndex - 1] : code;
    const int done = ExportPixelArray(s->window, item, path, chosen, true);
    // The answer is a set of bits: 2 asks for a refresh of the dialog, 4 for the frame's caption
    // to take the new path and for the document's flags to be announced. Both can be set.
    if (done & 2) Refresh(dialog, s);
    if (done & 4) {
        SetFrameCaption(s->window, path);
        DocumentFlagsChanged(s->window, s->window->ActiveDataFile);
    }
}

// A click on a colour swatch of the Editor tab runs the colour chooser;
// a chosen colour is written as six and as eight hexadecimal digits.
void ChooseSwatchColour(HWND dialog, ZodArivState* s, int id) {
    const uint32_t colour = ReadHexField(dialog, id) & 0xFFFFFF;
    // The pointer position is remembered and restored after the chooser closes, so the pointer is
    // back where the swatch was clicked.
    POINT cursor;
    GetCursorPos(&cursor);
    const INT_PTR chosen = DialogBoxParamA(GetModuleHandleA(nullptr), "ChooseColor", dialog, ChooseColorProc, LPARAM(colour));
    SetCursorPos(cursor.x, cursor.y);
    // -1 means no colour was chosen, and the swatch keeps its text.
    if (chosen == -1) return;
    char text[32];
    // 0xFF8000 becomes "FF8000 00FF8000".
    std::snprintf(text, sizeof text, "%06X %08X", unsigned(chosen) & 0xFFFFFF, unsigned(chosen) & 0xFFFFFF);
    // Typed texts are saved first; a read after the new colour was stored would replace it with
    // the swatch's old text.
    ReadTabControls(dialog, s);
    (id == ZODARIV_LEFT_SWATCH ? s->controls.editor.leftColour : s->controls.editor.rightColour) = text;
    // The swatch paints from its window text, so it is queued for repainting, which
    // ShowTabControls does once the new text is in place.
    s->controls.invalidated.insert(id);
    ShowTabControls(dialog, s);
}

// Sorts commands in three steps: the General tab and the buttons by id, then two special cases,
// then the tab groups by id range. TRUE means handled.
INT_PTR OnCommand(HWND dialog, ZodArivState* s, int id, int notice, HWND control) {
    switch (id) {
    case IDCANCEL:
    case ZODARIV_CLOSE:
    case DLG_ESCAPE:
        // The record is gone after Release, so nothing here may touch `s` again. The dialog is
        // modeless and is therefore ended with DestroyWindow, not EndDialog.
        Release(dialog, s);
        DestroyWindow(dialog);
        return TRUE;
    case ZODARIV_HIDE_TIPS:
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, IsDlgButtonChecked(dialog, ZODARIV_HIDE_TIPS));
        return TRUE;
    case ZODARIV_NAME:
        // A typed name is a rename still to be applied, while a picked entry switches to another
        // pixel array and leaves nothing to apply.
        if (notice == CBN_EDITCHANGE) EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), TRUE);
        if (notice == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_GETCURSEL, 0, 0);
            Cell* chosen =
                at < 0
                    ? nullptr
                    : reinterpret_cast<Cell*>(SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_GETITEMDATA, WPARAM(at), 0));
            // Picking the current array again skips the switch and the refresh, but the view is
            // still repainted and Apply turned off.
            if (chosen && chosen != s->item && s->window) {
                s->item = SelectPixelArray(s->window, chosen);
                Refresh(dialog, s);
            }
            Repaint(s);
            EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), FALSE);
        }
        return TRUE;
    case ZODARIV_ANCHOR:
    case ZODARIV_DEPTH:
        if (notice == CBN_SELCHANGE) EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), TRUE);
        return TRUE;
    case ZODARIV_RESOLUTION:
    case ZODARIV_COLUMNS:
    case ZODARIV_ROWS:
        if (notice == EN_CHANGE) ProportionalUpdate(dialog, s, id);
        return TRUE;
    case ZODARIV_LOCK: ShowLock(dialog, s, !s->sizesLocked); return TRUE;
    case ZODARIV_APPLY: Apply(dialog, s); return TRUE;
    case ZODARIV_EXPORT: Export(dialog, s); return TRUE;
    default: break;
    }
    if (id == CMD_EDIT_QUERY_ITEMS) {
        // The grab list is a ring whose own head is the end mark: if the first member is the head,
        // nothing is grabbed.
        Cell* first = s->window ? NextMember(&s->window->GrabList) : nullptr;
        // The histogram read-out is skipped when the frame isn't in front, when there is no
        // window, or when the first grabbed item is a pixel array. An empty grab list lets it
        // through.
        if (GetForegroundWindow() != Hwnd(s->owner) || !first ||
            (first != &s->window->GrabList && (first->tag & 15) == kItemPixelArray))
            return TRUE;
        ReadTabControls(dialog, s);
        ZodArivHistogramReadOut(s);
        ShowTabControls(dialog, s);
        return TRUE;
    }
    if (id == ZODARIV_LEFT_SWATCH || id == ZODARIV_RIGHT_SWATCH) {
        // Other notices from a swatch are swallowed here and don't reach the tab handlers below.
        if (notice == STN_CLICKED) ChooseSwatchColour(dialog, s, id);
        return TRUE;
    }
    if (id >= ZODARIV_GROUP_FIRST(ZODARIV_GROUP_HISTOGRAMS) && id < ZODARIV_GROUP_FIRST(ZODARIV_GROUP_COUNT)) {
        // These are echoes of ShowTabControls' own writes; reading the controls now would pull
        // half-written values into the record.
        if (s->skin->writing) return TRUE;
        ReadTabControls(dialog, s);
        // Typed edits are noted before the handler runs, so it can tell them apart;
        // ShowTabControls clears the set and the edits' modified flags.
        if (notice == EN_CHANGE && SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) s->controls.typed.insert(id);
        // Anything but EN_CHANGE is passed on as a click. A negative answer means the command
        // isn't known to the tabs, and the dialog reports it as unhandled.
        const int done = ZodArivTabCommand(s, id, notice == EN_CHANGE ? kNoticeChanged : kNoticeClicked);
        ShowTabControls(dialog, s);
        return done >= 0;
    }
    return FALSE;
}

// The owner-drawn histograms and swatches.
INT_PTR DrawTabItem(HWND dialog, ZodArivState* s, const DRAWITEMSTRUCT* d) {
    Cell* item;
    const PixelBuffer* image = ZodArivImage(s, &item);
    const int id = int(d->CtlID);
    if (id == ZODARIV_EDITOR_SWATCH || id == ZODARIV_LEFT_SWATCH || id == ZODARIV_RIGHT_SWATCH ||
        id == ZODARIV_MASK_SWATCH) {
        // A swatch without text is painted light grey; otherwise the low 24 bits of its
        // hexadecimal text give the colour.
        const bool empty = GetFieldText(dialog, id).empty();
        const uint32_t colour = empty ? 0xC0C0C0 : ReadHexField(dialog, id) & 0xFFFFFF;
        FillItemThroughBackBuffer(d->hwndItem, d->hDC, &d->rcItem, colour);
        return FALSE;
    }
    // Ties a histogram control to its colour, its index in the record's histograms and its display
    // levels. The order is blue 0, green 1, red 2; a grey image uses slot 0 as well, and the
    // Filters tab has slot 3 for itself.
    const struct {
        int id;
        uint32_t colour;
        int histogram, levels;
    } kHistograms[] = {{ZODARIV_RED_HISTOGRAM, 0xFF0000, 2, kLevelsRed},
                       {ZODARIV_GREEN_HISTOGRAM, 0x00FF00, 1, kLevelsGreen},
                       {ZODARIV_BLUE_HISTOGRAM, 0x0000FF, 0, kLevelsBlue},
                       {ZODARIV_GREY_HISTOGRAM, 0xFFFFFF, 0, kLevelsLuminance},
                       {ZODARIV_FILTER_HISTOGRAM, 0xFFFFFF, 3, kLevelsLuminance}};
    for (const auto& h : kHistograms) {
        if (h.id != id) continue;
        if (!image) return TRUE;
        // The visible value range is that of a low-level trackbar: the filter histogram follows
        // its own bar, and the other four share the blue one's.
        const TrackbarValue& window =
            s->controls.trackbars[id == ZODARIV_FILTER_HISTOGRAM ? ZODARIV_FILTER_LOW_BAR : ZODARIV_BLUE_LOW_BAR];
        // The bit count may be negative, so its magnitude is tested: -32 is drawn as a histogram,
        // 8 gets the notice instead.
        const int bits = image->bits < 0 ? -image->bits : image->bits;
        if (bits < 16) {
            DrawLabelledSwatch(d->hwndItem, d->hDC, &d->rcItem, h.colour, "Insufficient color depth");
            return TRUE;
        }
        const DisplayLevels& l = image->levels[h.levels];
        DrawHistogram(d->hwndItem, d->hDC, &d->rcItem, h.colour, window.lo, window.hi, s->histograms[h.histogram]);
        // The filter histogram gets the curve of the chosen brightness regions and returns before
        // the marker and the gamma curve.
        if (id == ZODARIV_FILTER_HISTOGRAM) {
            DrawFeatherCurve(d->hwndItem, d->hDC, &d->rcItem, window.lo, window.hi, int(l.low), int(l.high),
                             FilterRegionMode(s->controls.filters));
            return TRUE;
        }
        // The marker value is rounded to the nearest whole level before drawing: 127.6 becomes
        // 128.
        if (s->markerShown)
            DrawHistogramMarker(d->hwndItem, d->hDC, &d->rcItem, h.colour, window.lo, window.hi,
                                int(s->markerValues[h.histogram] + 0.5));
        DrawHistogramCurve(d->hwndItem, d->hDC, &d->rcItem, h.colour, window.lo, window.hi, int(l.low), int(l.high), l.gamma);
        return TRUE;
    }
    return d->CtlType != ODT_STATIC;
}

// What the refresh shows beyond the portable record: the Histogram tab's
// caption and group, and the General tab's fields.
void RefreshGeneral(HWND dialog, ZodArivState* s) {
    // Without an item or an image the fields keep what they showed.
    if (!s || !s->item) return;
    PixelBuffer* image = GetCurrentImage(s->item);
    if (!image) return;
    const bool grey = IsGreyImage(image);
    HWND tabs = GetDlgItem(dialog, ZODARIV_TABS);
    char caption[33] = "";
    TCITEMA entry = {};
    entry.mask = TCIF_TEXT;
    entry.pszText = caption;
    entry.cchTextMax = sizeof caption;
    // The tab's present caption is the memory of which kind was shown last; only a change between
    // grey and colour rewrites it and swaps the group.
    SendMessageA(tabs, TCM_GETITEMA, kTabHistogram, LPARAM(&entry));
    const char* wanted = grey ? "Histogram" : "Histograms";
    if (lstrcmpiA(caption, wanted) != 0) {
        entry.pszText = const_cast<char*>(wanted);
        SendMessageA(tabs, TCM_SETITEMA, kTabHistogram, LPARAM(&entry));
        SendTabChange(dialog, s);
    }
    const std::string name = ItemName(s->item);
    const LRESULT found =
        SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name.c_str()));
    // When the name isn't found, -1 clears both the selection and the edit part, so the text has
    // to be set after this and not before.
    SendDlgItemMessageA(dialog, ZODARIV_NAME, CB_SETCURSEL, WPARAM(found), 0);
    if (found < 0) SetDlgItemTextA(dialog, ZODARIV_NAME, name.c_str());
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, s->item);
    // The low four bits of the subtype hold the anchor. Without a current image the entry is -1,
    // which empties the box.
    const int anchor = cells.currentImage ? AnchorEntryOf(cells.currentImage->subType & 15) : -1;
    SendDlgItemMessageA(dialog, ZODARIV_ANCHOR, CB_SETCURSEL, WPARAM(anchor), 0);
    SendDlgItemMessageA(dialog, ZODARIV_DEPTH, CB_SETCURSEL, WPARAM(DepthEntryOf(image)), 0);
    SetDlgItemTextA(dialog, ZODARIV_COLUMNS_LABEL,
                    ("Horizontal Size (" + std::to_string(image->columns) + " pixels):").c_str());
    SetIntField(dialog, ZODARIV_COLUMNS, image->columns);
    SetDlgItemTextA(dialog, ZODARIV_ROWS_LABEL,
                    ("Vertical Size (" + std::to_string(image->rows) + " pixels):").c_str());
    SetIntField(dialog, ZODARIV_ROWS, image->rows);
    // Each refresh unlocks the sizes, since the fields now show the image's own values.
    ShowLock(dialog, s, false);
    if (s->window && cells.resolution) SetFractionLengthField(s->window, dialog, ZODARIV_RESOLUTION, cells.resolution);
    // Comes after the fields are filled, so Apply ends up disabled whatever notices the filling
    // set off.
    EnableWindow(GetDlgItem(dialog, ZODARIV_APPLY), FALSE);
    const int tab = int(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    // The caption can already be right while the wrong group is visible, so the grey group's
    // visibility is compared with the image as well.
    if (tab == kTabHistogram && grey != bool(IsWindowVisible(GetDlgItem(dialog, ZODARIV_GREY_GROUP))))
        SendTabChange(dialog, s);
}

// A view message for the tabs: the record read first, shown after.
template <typename Handler>
LONG_PTR ForTabs(HWND dialog, ZodArivState* s, Handler handler) {
    // Wraps a portable handler in the read and show steps it depends on, and hands its answer
    // through for the message result.
    ReadTabControls(dialog, s);
    const LONG_PTR result = handler();
    ShowTabControls(dialog, s);
    return result;
}

}  // namespace

INT_PTR CALLBACK ZodArivProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null before Start has stored the record and after Release has cleared it; apart from
    // WM_INITDIALOG such messages get the default handling.
    ZodArivState* s = DialogState<ZodArivState>(dialog);
    if (message == WM_INITDIALOG) {
        Start(dialog, reinterpret_cast<ZodArivState*>(lParam));
        return TRUE;
    }
    if (!s) return FALSE;
    switch (message) {
    // Returned directly, because a close command has freed the record by the time OnCommand is
    // done.
    case WM_COMMAND: return OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam), HWND(lParam));
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->code == TTN_NEEDTEXTA && !IsDlgButtonChecked(dialog, DLG_HIDE_HELP_TIPS))
            ShowContextHelp(dialog, reinterpret_cast<NMTTDISPINFOA*>(lParam));
        else if (header->idFrom == ZODARIV_TABS && (header->code == TCN_SELCHANGING || header->code == TCN_SELCHANGE))
            ShowTabGroup(dialog, s, int(header->code));
        // For TCN_SELCHANGING, FALSE also means that the tab change may go ahead.
        return FALSE;
    }
    case WM_MOUSEMOVE:
        // Moving the pointer over the dialog brings it to the front, but only from its own frame,
        // never from another program's window.
        if (GetForegroundWindow() == Hwnd(s->owner)) SetForegroundWindow(dialog);
        return TRUE;
    case kMsgCursorMoved: {
        const int keys = KeysDown();
        // The two halves are signed: 0xFFFF must arrive as -1 and not as 65535.
        const int dx = int16_t(LOWORD(lParam)), dy = int16_t(HIWORD(lParam));
        // A dialog procedure's own return value only says whether the message was handled. The
        // answer for the sender of these private messages has to go through DWLP_MSGRESULT, with
        // TRUE returned.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT,
                          ForTabs(dialog, s, [&] { return ZodArivTabCursorMoved(s, int(wParam), dx, dy, keys); }));
        return TRUE;
    }
    case kMsgLeftDown:
    case kMsgRightDown:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, ForTabs(dialog, s, [&] { return ZodArivTabMouseDown(s, int(wParam)); }));
        return TRUE;
    case kMsgCrossHairShown:
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, ForTabs(dialog, s, [&] { return ZodArivTabCrossHair(s, int(wParam)); }));
        return TRUE;
    case WM_TIMER: {
        const HWND front = GetForegroundWindow();
        // The frame and the dialog both count as being in front, so working in either one keeps
        // the flag true for the timer handler.
        const bool foreground = front == Hwnd(s->owner) || front == dialog;
        ForTabs(dialog, s, [&] { return ZodArivTabTimer(s, TimerTicks, foreground); });
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        HWND control = HWND(lParam);
        // A null handle means a window's standard scroll bar and not a control, so there is no id
        // to work with.
        if (!control) return FALSE;
        const int id = GetDlgCtrlID(control);
        // Other scrolling controls report position 0, and their handlers go by the line-left and
        // line-right codes.
        const int position = IsTrackbar(control) ? int(SendMessageA(control, TBM_GETPOS, 0, 0)) : 0;
        ForTabs(dialog, s, [&] { return ZodArivTabScroll(s, id, ScrollCode(LOWORD(wParam)), position); });
        return TRUE;
    }
    case WM_DRAWITEM: return DrawTabItem(dialog, s, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        const int unit = HIWORD(GetDialogBaseUnits());
        // A base unit of 16 gives rows of 16 pixels; 20 alone is reduced, to 18.
        m->itemHeight = unit == 20 ? 18 : UINT(unit);
        return TRUE;
    }
    case kMsgLeftUp:
    // Button releases need nothing from the tabs, so the sender gets its wParam back unchanged.
    case kMsgRightUp: SetWindowLongPtrA(dialog, DWLP_MSGRESULT, LONG_PTR(wParam)); return TRUE;
    case kMsgDataFileShown:
        // The old entries point to cells of the document shown before, so the list is rebuilt
        // before an item is chosen from it.
        FillNameList(dialog, s);
        if (s->window && s->window->ActiveDataFile) {
            // Passing no item leaves the choice to the window; the array it answers is then
            // selected explicitly before the refresh reads it.
            s->item = SelectPixelArray(s->window, nullptr);
            if (s->item) SelectPixelArray(s->window, s->item);
            Refresh(dialog, s);
        }
        return TRUE;
    case WM_DESTROY: Release(dialog, s); return FALSE;
    default: return FALSE;
    }
}

// Answers 1 when the dialog was opened and 0 when it wasn't: without a window or an item, while
// one is already open for this window, or when creation fails.
int OpenZodAriv(EditingWindow* window, Cell* item) {
    if (!window || !item || window->ToolWindows[kZodArivWindow]) return 0;
    // The tab control and the trackbars are common controls; their classes must be registered
    // before the template is created, or creation fails.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    auto* s = new ZodArivState{};
    s->window = window;
    s->item = item;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), "ZodAriv", Hwnd(window->Frame), ZodArivProc, LPARAM(s));
    if (!dialog) {
        // WM_INITDIALOG takes the record, and the dialog frees it when it
        // goes; creation fails only before that message, leaving it here.
        delete s;
        return 0;
    }
    // Shown without being activated, so the keyboard stays with the frame.
    ShowWindow(dialog, SW_SHOWNOACTIVATE);
    return 1;
}
