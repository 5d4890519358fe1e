// The Block menu's settings dialogs: one procedure for the templates of
// Build Component, Block Copy, the block's layers and transform, Flood
// Fill, Track Isolation, Isolation Output and its sequencing variant. What
// each shows and stores is decided by dialogs/blockdialogs.h,
// isolation/setupdialogs.h and isolation/outputfields.h; this file moves
// their records into the controls and back.
#include <windows.h>

#include <string>

#include "commands/block.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/win32/handles.h"
#include "dialogs/blockdialogs.h"
#include "dialogs/fillers.h"
#include "dialogs/win32/dialogs.h"
#include "dialogs/win32/fields.h"
#include "dialogs/win32/swatches.h"
#include "isolation/setupdialogs.h"
#include "isolation/win32/isoout.h"
#include "isolation/win32/outputdialog.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/isolation.rh"

namespace {

// Runs several modal dialogs through one window procedure, told apart by the command code kept in
// init. RunBlockDialog picks the template, and WM_INITDIALOG allocates this state, stores it in
// DWLP_USER and has OpenTemplate fill the matching record and write it to the controls. Command
// later reads the controls back into the same record, passes it on to be stored and ends the
// dialog with a result that RunBlockDialog returns. WM_DESTROY gives the state to FreeDialogState.
// The command code must be known to TemplateOf, OpenTemplate and Command alike for a template to
// work fully.
struct BlockDialog {
    uint32_t init;
    EditingWindow* window;
    BlockComponentFields component;
    BlockCopyFields copy;
    BlockLayersFields layers;
    BlockRotateFields rotate;
    FloodFillFields flood;
    TrackIsolationFields isolation;
    IsolationOutputDialog output;   // the "IsolationOutput" template's fields
};

// The accelerated spin step: a held arrow steps faster every four repeats.
int SpinRepeatCount = 0;

// The names are the dialog resources' own names. Null for any other code makes RunBlockDialog
// answer 0 without opening a window.
const char* TemplateOf(uint32_t init) {
    switch (init) {
    case CMD_BLOCK_BUILD_COMPONENT: return "BlockComponent";
    case CMD_BLOCK_COPY: return "BlockCopy";
    case CMD_BLOCK_LAYERS: return "BlockLayers";
    case CMD_BLOCK_ROTATE: return "BlockRotate";
    case CMD_BLOCK_FLOOD_FILL: return "FloodFill";
    case CMD_BLOCK_TRACK_ISOLATION: return "TrackIsolation";
    case CMD_BLOCK_ISOLATION_OUTPUT: return "IsolationOutput";
    case CMD_BLOCK_ISOLATION_SEQUENCE: return "IsolationSequence";
    default: return nullptr;
    }
}

// Undoes the hover help registration made in WM_INITDIALOG while the dialog still exists, then
// ends it. Closing paths that follow a completed opening go through here.
void Finish(HWND dialog, INT_PTR result) {
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, result);
}

void WriteComponent(HWND dialog, const BlockComponentFields& f) {
    for (int n = 0; n < kBlockComponentFieldCount; n++) {
        SetFieldText(dialog, COMPONENT_FIELD(n), f.fields[n].c_str());
        // An empty label leaves the text that the template already has.
        if (!f.labels[n].empty()) SetFieldText(dialog, COMPONENT_LABEL(n), f.labels[n].c_str());
    }
}

void ReadComponent(HWND dialog, BlockComponentFields* f) {
    for (int n = 0; n < kBlockComponentFieldCount; n++) f->fields[n] = GetWholeFieldText(dialog, COMPONENT_FIELD(n));
}

// Kept apart from WriteRotate because a click on one box rewrites all four without touching the
// numbers being typed.
void WriteTransformBoxes(HWND dialog, const BlockRotateFields& f) {
    Check(dialog, BLOCK_MIRROR_X, f.mirrorX);
    Check(dialog, BLOCK_MIRROR_Y, f.mirrorY);
    Check(dialog, BLOCK_SCALE_X_ONLY, f.scaleXOnly);
    Check(dialog, BLOCK_SCALE_Y_ONLY, f.scaleYOnly);
}

void WriteRotate(HWND dialog, const BlockRotateFields& f) {
    FillListControl(dialog, BLOCK_ROTATE_UNIT_COMBO, f.rotationUnit);
    SetFieldText(dialog, BLOCK_ROTATE_FIELD, f.rotation.c_str());
    SetFieldText(dialog, BLOCK_SCALE_FIELD, f.scale.c_str());
    SetFieldText(dialog, BLOCK_RATIO_FIELD, f.ratio.c_str());
    WriteTransformBoxes(dialog, f);
}

void ReadRotate(HWND dialog, BlockRotateFields* f) {
    f->rotation = GetWholeFieldText(dialog, BLOCK_ROTATE_FIELD);
    ReadListControl(dialog, BLOCK_ROTATE_UNIT_COMBO, f->rotationUnit);
    f->scale = GetWholeFieldText(dialog, BLOCK_SCALE_FIELD);
    f->mirrorX = Checked(dialog, BLOCK_MIRROR_X);
    f->mirrorY = Checked(dialog, BLOCK_MIRROR_Y);
    f->scaleXOnly = Checked(dialog, BLOCK_SCALE_X_ONLY);
    f->scaleYOnly = Checked(dialog, BLOCK_SCALE_Y_ONLY);
}

// The lists of "FloodFill" by control.
struct FloodList {
    ListFill FloodFillFields::*fill;
    int id;
};
// One table drives writing, reading and ListOfControl, so a list added here is filled, read back
// and drawn without further code.
const FloodList kFloodLists[] = {{&FloodFillFields::hotSignal, FLOOD_HOT_SIGNAL_COMBO},
                                 {&FloodFillFields::coldSignal, FLOOD_COLD_SIGNAL_COMBO},
                                 {&FloodFillFields::targetLayer, LAYER_COMBO},
                                 {&FloodFillFields::sourceLayers, FLOOD_SOURCE_LIST}};

void WriteFloodFill(HWND dialog, const FloodFillFields& f) {
    for (const FloodList& l : kFloodLists) FillListControl(dialog, l.id, f.*l.fill);
    SetFieldText(dialog, FLOOD_LINE_FIELD, f.line.c_str());
    SetFieldText(dialog, FLOOD_TO_LINE_FIELD, f.toLine.c_str());
    SetFieldText(dialog, FLOOD_TO_PAD_FIELD, f.toPad.c_str());
    SetFieldText(dialog, FLOOD_HATCH_GRID_FIELD, f.hatchGrid.c_str());
}

void ReadFloodFill(HWND dialog, FloodFillFields* f) {
    for (const FloodList& l : kFloodLists) ReadListControl(dialog, l.id, f->*l.fill);
    f->line = GetWholeFieldText(dialog, FLOOD_LINE_FIELD);
    f->toLine = GetWholeFieldText(dialog, FLOOD_TO_LINE_FIELD);
    f->toPad = GetWholeFieldText(dialog, FLOOD_TO_PAD_FIELD);
    f->hatchGrid = GetWholeFieldText(dialog, FLOOD_HATCH_GRID_FIELD);
}

// The fields and lists of a "TrackIsolation" group by the top group's ids.
struct SideText {
    std::string IsolationSideFields::*text;
    int id;
};
// The ids are those of the top group. The bottom group's controls must lie exactly
// ISOLATION_BOTTOM_OFFSET above them, because both sides are reached by adding side times that
// offset.
const SideText kSideTexts[] = {{&IsolationSideFields::passes, ISOLATION_PASS_FIELD},
                               {&IsolationSideFields::tool, ISOLATION_TOOL_FIELD},
                               {&IsolationSideFields::overlap, ISOLATION_OVERLAP_FIELD},
                               {&IsolationSideFields::clearance, ISOLATION_CLEARANCE_FIELD},
                               {&IsolationSideFields::floodTool, ISOLATION_FLOOD_TOOL_FIELD},
                               {&IsolationSideFields::floodOverlap, ISOLATION_FLOOD_OVERLAP_FIELD},
                               {&IsolationSideFields::floodClearance, ISOLATION_FLOOD_CLEARANCE_FIELD},
                               {&IsolationSideFields::angle, ISOLATION_ANGLE_FIELD}};
struct SideList {
    ListFill IsolationSideFields::*fill;
    int id;
};
const SideList kSideLists[] = {{&IsolationSideFields::targetLayer, ISOLATION_TARGET_COMBO},
                               {&IsolationSideFields::signal, ISOLATION_SIGNAL_COMBO},
                               {&IsolationSideFields::sourceLayers, ISOLATION_SOURCE_LIST}};

void WriteTrackIsolation(HWND dialog, const TrackIsolationFields& f) {
    for (int side = 0; side < 2; side++) {
        // Side 0 adds nothing and uses the table's ids as they are; side 1 adds the offset once.
        const int offset = side * ISOLATION_BOTTOM_OFFSET;
        for (const SideList& l : kSideLists) FillListControl(dialog, l.id + offset, f.sides[side].*l.fill);
        for (const SideText& t : kSideTexts) SetFieldText(dialog, t.id + offset, (f.sides[side].*t.text).c_str());
    }
}

void ReadTrackIsolation(HWND dialog, TrackIsolationFields* f) {
    for (int side = 0; side < 2; side++) {
        const int offset = side * ISOLATION_BOTTOM_OFFSET;
        for (const SideList& l : kSideLists) ReadListControl(dialog, l.id + offset, f->sides[side].*l.fill);
        for (const SideText& t : kSideTexts) f->sides[side].*t.text = GetWholeFieldText(dialog, t.id + offset);
    }
}

// The record's list that a control shows, for drawing its entries; null for
// a control with none.
const ListFill* ListOfControl(const BlockDialog* s, int id) {
    // The answer points into the dialog's own state, so it is good only while the dialog lives.
    switch (s->init) {
    case CMD_BLOCK_LAYERS: return id == BLOCK_LAYER_LIST ? &s->layers.layers : nullptr;
    case CMD_BLOCK_FLOOD_FILL:
        for (const FloodList& l : kFloodLists)
            if (l.id == id) return &(s->flood.*l.fill);
        return nullptr;
    case CMD_BLOCK_TRACK_ISOLATION:
        // Searches the table backwards from the control: an id equal to a table id plus the offset
        // leads to the same list of side 1.
        for (int side = 0; side < 2; side++)
            for (const SideList& l : kSideLists)
                if (l.id + side * ISOLATION_BOTTOM_OFFSET == id) return &(s->isolation.sides[side].*l.fill);
        return nullptr;
    default: return nullptr;
    }
}

// The template's own opening; false for those that have none.
bool OpenTemplate(HWND dialog, BlockDialog* s) {
    EditingWindow* w = s->window;
    switch (s->init) {
    case CMD_BLOCK_BUILD_COMPONENT:
        OpenBlockComponentDialog(w, &s->component);
        WriteComponent(dialog, s->component);
        return true;
    // Nothing is filled in beforehand; the increment is first read when the user confirms.
    case CMD_BLOCK_COPY: return true;
    case CMD_BLOCK_LAYERS:
        OpenBlockLayersDialog(w, &s->layers);
        FillListControl(dialog, BLOCK_LAYER_LIST, s->layers.layers);
        return true;
    case CMD_BLOCK_ROTATE:
        OpenBlockRotateDialog(w, &s->rotate);
        WriteRotate(dialog, s->rotate);
        return true;
    case CMD_BLOCK_FLOOD_FILL:
        // A failed opening only beeps. The fields are still written and the dialog stays usable,
        // so the record has to be fit to show either way.
        if (!OpenFloodFillDialog(w, &s->flood)) ErrorBeep();
        WriteFloodFill(dialog, s->flood);
        return true;
    case CMD_BLOCK_TRACK_ISOLATION:
        if (!OpenTrackIsolationDialog(w, &s->isolation)) ErrorBeep();
        WriteTrackIsolation(dialog, s->isolation);
        return true;
    case CMD_BLOCK_ISOLATION_OUTPUT:
        // This opening call takes no window argument, so the window must be in the record before
        // the call.
        s->output.window = w;
        OpenIsolationOutputDialog(dialog, &s->output);
        return true;
    // The sequencing template ends up here. WM_INITDIALOG then returns at once and skips the help
    // box, the focus and the hover help.
    default: return false;
    }
}

void Spin(HWND dialog, HWND bar, int code) {
    // Releasing the arrow resets the count, so the next press starts slowly again. The count is
    // shared by all these dialogs.
    if (code == SB_ENDSCROLL) SpinRepeatCount = 0;
    else SpinRepeatCount++;
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    // Integer division sets the pace: repeats 1 to 3 step by 1, repeats 4 to 7 by 2, and repeat 8
    // by 3.
    int step = SpinRepeatCount / 4 + 1;
    if (code == SB_LINEDOWN) step = -step;
    // The field is found as the window just before the bar in the sibling order, so a template
    // must list each edit field directly before its scroll bar.
    HWND field = GetWindow(bar, GW_HWNDPREV);
    if (field) SpinFieldByUnit(dialog, field, step);
}

// The rotation's unit combo: the typed number is converted into the new unit.
void ChangeRotationUnit(HWND dialog, BlockRotateFields* f) {
    // The typed text must reach the record first, since the conversion works on the record and its
    // result then replaces the text.
    f->rotation = GetWholeFieldText(dialog, BLOCK_ROTATE_FIELD);
    LRESULT at = SendDlgItemMessageA(dialog, BLOCK_ROTATE_UNIT_COMBO, CB_GETCURSEL, 0, 0);
    // With no unit selected the typed number stays as it is.
    if (at == CB_ERR) return;
    // The unit comes from the entry's item data and not from its position, so the order of the
    // entries is free.
    ChangeBlockRotateUnit(f, int(SendDlgItemMessageA(dialog, BLOCK_ROTATE_UNIT_COMBO, CB_GETITEMDATA, WPARAM(at), 0)));
    SetFieldText(dialog, BLOCK_ROTATE_FIELD, f->rotation.c_str());
}

// Templates that write document records answer 0 when the pool gave out;
// the dialog then stays open with the Beep.
void StoreAndFinish(HWND dialog, BlockDialog* s, int stored, INT_PTR result) {
    // The state keeps what the user entered, so another attempt can be made from the same dialog.
    if (!stored) {
        ErrorBeep();
        return;
    }
    Finish(dialog, result);
}

// Answers TRUE for a command it has dealt with and FALSE for the rest. Each template reads its
// controls before it stores, because the record may be older than what is on screen.
INT_PTR Command(HWND dialog, BlockDialog* s, int id, int code) {
    EditingWindow* w = s->window;
    switch (s->init) {
    case CMD_BLOCK_BUILD_COMPONENT:
        if (id != COMPONENT_FIELDS_CONFIRM) return FALSE;
        ReadComponent(dialog, &s->component);
        StoreBlockComponentAnswer(w, BlockComponentAnswer(s->component));
        Finish(dialog, 1);
        return TRUE;
    case CMD_BLOCK_COPY:
        if (id != BLOCK_COPY_CONFIRM) return FALSE;
        s->copy.increment = GetWholeFieldText(dialog, BLOCK_COPY_INCREMENT);
        // The increment itself is the dialog's result. RunBlockDialog turns zero or a negative
        // number into 0, the same answer as Escape.
        Finish(dialog, BlockCopyIncrement(s->copy));
        return TRUE;
    case CMD_BLOCK_LAYERS:
        // Read on each command, before the id is looked at, so that the all/none button toggles
        // what is selected now and not what was selected at opening.
        ReadListControl(dialog, BLOCK_LAYER_LIST, s->layers.layers);
        if (id == BLOCK_LAYERS_ALL_NONE) {
            ToggleAllBlockLayers(&s->layers);
            FillListControl(dialog, BLOCK_LAYER_LIST, s->layers.layers);
            return TRUE;
        }
        // Without a block the button does nothing.
        if (id == BLOCK_LAYERS_CONFIRM && StoreBlockLayers(w, s->layers)) Finish(dialog, 1);
        return id == BLOCK_LAYERS_CONFIRM;
    case CMD_BLOCK_ROTATE:
        // The range test needs the four box ids to stay consecutive, from BLOCK_MIRROR_X to
        // BLOCK_SCALE_Y_ONLY.
        if (id >= BLOCK_MIRROR_X && id <= BLOCK_SCALE_Y_ONLY && code == BN_CLICKED) {
            CheckTransformBox(&s->rotate, id, Checked(dialog, id));
            // One click may change the state of other boxes in the record, so all four are written
            // back.
            WriteTransformBoxes(dialog, s->rotate);
            return TRUE;
        }
        if (id == BLOCK_ROTATE_UNIT_COMBO && code == CBN_SELCHANGE) {
            ChangeRotationUnit(dialog, &s->rotate);
            return TRUE;
        }
        if (id != BLOCK_ROTATE_CONFIRM) return FALSE;
        ReadRotate(dialog, &s->rotate);
        ConfirmBlockRotate(w, s->rotate);
        Finish(dialog, 1);
        return TRUE;
    case CMD_BLOCK_FLOOD_FILL:
        if (id != FLOOD_FILL_BUTTON && id != HATCH_FILL_BUTTON) return FALSE;
        ReadFloodFill(dialog, &s->flood);
        // The flood button gives 1 and the hatch button 1 plus the distance between the two ids.
        // The hatch id must stay the higher one, or its result would not be positive and would
        // read as cancelled.
        StoreAndFinish(dialog, s, StoreFloodFillDialog(w, s->flood), id - FLOOD_FILL_BUTTON + 1);
        return TRUE;
    case CMD_BLOCK_TRACK_ISOLATION:
        if (id < ISOLATION_TOP_BUTTON || id > ISOLATION_CONFIRM_BUTTON) return FALSE;
        ReadTrackIsolation(dialog, &s->isolation);
        // The result tells the caller which button was pressed, counted from
        // ISOLATION_BUTTON_BASE. It has to be above 0 to differ from a cancelled dialog.
        StoreAndFinish(dialog, s, StoreTrackIsolationDialog(w, s->isolation), id - ISOLATION_BUTTON_BASE);
        return TRUE;
    case CMD_BLOCK_ISOLATION_OUTPUT: {
        // Three outcomes matter: confirmed closes the dialog, not mine lets the message pass, and
        // anything else counts as handled with the dialog left open.
        int done = IsolationOutputCommand(dialog, &s->output, id, code);
        if (done == kIsolationOutputConfirmed) Finish(dialog, 1);
        return done != kIsolationOutputNotMine;
    }
    case CMD_BLOCK_ISOLATION_SEQUENCE:
        // What sequencing should store is not settled: Confirm keeps the
        // isolation records and settings as they are.
        if (id != ISOLATION_CONFIRM) return FALSE;
        Finish(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK BlockDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it. Windows sends some messages earlier, so the branches
    // that use the state test it first.
    auto* s = reinterpret_cast<BlockDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetDialogIcon(dialog);
        EditingWindow* w = DialogEditingWindow(dialog);
        // Without a document the dialog ends before any state is allocated, and its 0 reads as
        // cancelled.
        if (!w || !w->ActiveDataFile) {
            ErrorBeep();
            EndDialog(dialog, 0);
            return FALSE;
        }
        s = new BlockDialog{};
        s->init = uint32_t(lParam);
        s->window = w;
        // Stored before OpenTemplate, because filling controls can send messages back to this
        // procedure, which looks the state up here.
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
        if (!OpenTemplate(dialog, s)) return FALSE;
        // The box is the inverse of the option: it is checked when the pop-up help is off.
        CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, (w->OptionFlags & kOptionPopupDialogHelp) ? BST_UNCHECKED : BST_CHECKED);
        FocusControl(dialog, DLG_ESCAPE);
        RegisterHoverHelp(dialog, 1);
        // FALSE keeps the focus just set; TRUE would let Windows move it to its default control.
        return FALSE;
    }
    case WM_DESTROY:
        return FreeDialogState(dialog, s);
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Tested before the state is used, so Escape closes any of the templates.
        if (IsEscapeCommand(id)) {
            Finish(dialog, 0);
            return TRUE;
        }
        if (id == DLG_CONFIRM) return TRUE;   // Enter does nothing
        return s ? Command(dialog, s, id, HIWORD(wParam)) : FALSE;
    }
    case WM_VSCROLL:
        // lParam is the handle of a scroll bar control; it is null for a window's own scroll bar,
        // which has no field to step.
        if (lParam) Spin(dialog, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_MEASUREITEM:
        // Can arrive before WM_INITDIALOG, so the height must not depend on the state.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(LayerEntryHeight());
        return TRUE;
    case WM_DRAWITEM:
        if (s) {
            auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            DrawListFillEntry(ListOfControl(s, int(draw->CtlID)), draw);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int RunBlockDialog(EditingWindow* window, uint32_t init) {
    if (!window || !window->ActiveDataFile) return 0;
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    // This command has a procedure of its own and needs no template from TemplateOf.
    if (init == CMD_BLOCK_ISOLATION_FILE) return RunIsoOutDialog(window);
    const char* name = TemplateOf(init);
    if (!name) return 0;
    // The command code travels as lParam and becomes init in WM_INITDIALOG.
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), name, frame, BlockDialogProc, LPARAM(init));
    // DialogBoxParamA gives -1 when the dialog cannot be created; that, like Escape, becomes 0.
    return answer > 0 ? int(answer) : 0;
}
