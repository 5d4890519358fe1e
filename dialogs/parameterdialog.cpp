// The one-field templates of the shared parameter dialog. See
// parameterdialog.h.
#include "dialogs/parameterdialog.h"

#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/netlistdialogs.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "nets/highlight.h"
#include "core/docinfo.h"
#include "resources/commandcodes.rh"
#include "resources/dialogs.rh"

// Serves a family of small dialogs from one table, in which a command number picks the row.
// InitParameterValues fills a ParameterFields record from the window and its open document, and
// ConfirmParameterValues later writes the edited record back to the window or answers a component.
// Init has to run first, since it stores the command in the record and the confirm looks up its
// row from there. Netlist commands are handed on to the netlist dialog functions in both
// directions. Two spin helpers stand apart: one turns scroll codes into a step, the other applies
// a step to a field's text.
static const ParameterTemplate kParameterTemplates[] = {
    {CMD_TAB_INFORMATION, "FileInformation", "File Information", 0, 0},
    {CMD_PLACE_COMPONENT, "PatternSearch", "Library Search", PATTERN_SEARCH_FIELD, PATTERN_SEARCH_CONFIRM},
    {kParamXYPosition, "XYPosition", "Absolute Cursor Positioning", XY_POSITION_FIELD, XY_POSITION_CONFIRM},
    {kParamLibraryGroupName, "LibraryGroupName", "Library Group Name", LIBRARY_GROUP_FIELD, LIBRARY_GROUP_CONFIRM},
    {CMD_PLACE_SIGNAL_NAME, "PlaceSignalName", "Signal Name", SIGNAL_NAME_FIELD, SIGNAL_NAME_CONFIRM},
    {CMD_GRAB_ROTATE_N, "RotationAngle", "Enter Rotation Angle", ROTATION_ANGLE_FIELD, ROTATION_ANGLE_CONFIRM},
    {CMD_GRAB_SCALE, "ScalingFactor", "Enter Scaling Factor", SCALING_FACTOR_FIELD, SCALING_FACTOR_CONFIRM},
    {CMD_ZOOM_SCALE, "ZoomScale", "Set Zoom Scale", ZOOM_SCALE_FIELD, ZOOM_SCALE_CONFIRM},
    {CMD_EDIT_LOCATE_COMPONENT, "LocateComponent", "Locate Component", LOCATE_REFERENCE, LOCATE_CONFIRM},
    {CMD_SETUP_SELECT_SIGNAL, "SelectSignal", "Select Signal", 0, SELECT_SIGNAL_CONFIRM},
    {CMD_NET_NETLIST_IN, "NetListIn", "Netlist Import", NETLIST_IN_FILE, NETLIST_IN_CONFIRM},
    {CMD_NET_NETLIST_OUT, "NetListOut", "Netlist Export", NETLIST_OUT_FILE, NETLIST_OUT_CONFIRM},
    {CMD_FILE_BOM_IMPORT, "BomImport", "BOM Import File", BOM_IMPORT_FILE, BOM_IMPORT_CONFIRM},
};

const ParameterTemplate* FindParameterTemplate(int command) {
    // A typed character is carried in the command itself, so 12289 to 12415 all share the
    // XYPosition row: 12341, which is 12288 plus 53 for '5', is looked up as 12288.
    if (command > kParamXYPosition && command < kParamXYPosition + 128) command = kParamXYPosition;
    for (const ParameterTemplate& t : kParameterTemplates)
        if (t.command == command) return &t;
    return nullptr;
}

int FormatMemorySize(OutCursor& out, uint64_t bytes) {
    if (bytes >= 1048576) return AppendReal(out, double(bytes) / 1048576.0, 1) + AppendText(out, " Mb");
    if (bytes >= 1024) return AppendReal(out, double(bytes) / 1024.0, 1) + AppendText(out, " Kb");
    return AppendReal(out, double(bytes), 0) + AppendText(out, " Bytes");
}

void SplitFileName(const char* name, std::string& path, std::string& file) {
    // The last backslash is the cut and belongs to neither part: C:\boards\main.pcb gives
    // C:\boards and main.pcb. A null name gives two empty strings.
    const char* slash = name ? std::strrchr(name, '\\') : nullptr;
    path = slash ? std::string(name, size_t(slash - name)) : std::string();
    file = slash ? std::string(slash + 1) : std::string(name ? name : "");
}


static void FileInformationValues(Cell* head, FileInformationTexts* info) {
    ElementCounts counts{};
    uint64_t bytes = CountElements(head, &counts);
    char name[1024] = {};
    if (head) CopyRecordText(name, sizeof name, FindHeaderRecord(head, kHeaderKeyFileName));
    SplitFileName(name, info->path, info->file);
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatMemorySize(out, bytes);
    info->memory = buffer;
    uint32_t pins = counts.surfaceMountPads + counts.throughHolePads;
    info->lines = std::to_string(counts.lines + counts.arcs);
    info->vias = std::to_string(counts.vias);
    info->smPads = std::to_string(counts.surfaceMountPads);
    info->thPads = std::to_string(counts.throughHolePads);
    info->smComponents = std::to_string(counts.surfaceMountComponents);
    info->thComponents = std::to_string(counts.throughHoleComponents);
    info->pins = std::to_string(pins);
    // The counts are unsigned, so the comparison keeps the difference from wrapping to a huge
    // number should more pads be counted as connected than exist.
    info->unusedPins = std::to_string(pins > counts.connectedPads ? pins - counts.connectedPads : 0);
    out = OutCursorOf(buffer, sizeof buffer);
    if (head) FileKindName(out, head);
    info->format = buffer;
}

static std::string ReferenceOf(Cell* component) {
    char reference[256];
    GetComponentField(component, reference, sizeof reference, 1, -1);
    return reference;
}

int ParameterSelectionChanged(EditingWindow* window, int control, const ParameterFields& fields) {
    if (!window || fields.command != CMD_SETUP_SELECT_SIGNAL || control != SELECT_SIGNAL_LIST) return 0;
    const ListEntry* chosen = SelectedEntry(fields.signals);
    if (!chosen) return 0;
    // The signal is selected in the window at once, which is why ConfirmParameterValues has
    // nothing left to store for this command.
    SelectSignalByName(window, chosen->text.c_str());
    return 1;
}

Cell* FindComponentByReference(Cell* head, const char* text) {
    // Reading the first character as unsigned keeps codes from 128 up above the blank; as a signed
    // char they would be negative and the text would be refused.
    if (!head || !text || uint8_t(text[0]) <= ' ') return nullptr;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && ItemKind(m) == kItemComponent && EqualNoCase(ReferenceOf(m), text))
            return m;
    return nullptr;
}

// The signal of the first item highlighted but not grabbed that has one.
static Cell* HighlightedSignal(Cell* head) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || (m->tag & 0x30) != 0x10) continue;
        Cell* signal = FindSubCell(m, kLineSignal);
        if (signal && signal->b.cell) return signal->b.cell;
    }
    return nullptr;
}

int InitParameterValues(EditingWindow* window, int command, ParameterFields* fields, int* focusConfirm) {
    const ParameterTemplate* t = FindParameterTemplate(command);
    if (!t || !window || !fields) return 0;
    *fields = ParameterFields{};
    fields->command = command;
    *focusConfirm = 0;
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    if (IsNetlistDialogCommand(t->command)) return InitNetlistDialogValues(window, t->command, &fields->netlist);
    switch (t->command) {
    case CMD_TAB_INFORMATION:
        FileInformationValues(window->ActiveDataFile, &fields->information);
        break;
    case CMD_PLACE_COMPONENT:
        fields->entry = std::string(window->EntryText, strnlen(window->EntryText, sizeof window->EntryText));
        break;
    case kParamXYPosition:
        // The low seven bits are the character, as 12288 is a multiple of 128: 12341 opens the
        // field with '5' already in it.
        fields->entry = std::string(1, char(command & 0x7F));
        break;
    case kParamLibraryGroupName:
        fields->entry = std::string(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
        *focusConfirm = uint8_t(window->ParameterBuffer.text[0]) > ' ';
        break;
    case CMD_PLACE_SIGNAL_NAME:
        fields->entry = std::string(window->SignalNameText, strnlen(window->SignalNameText, 63));
        *focusConfirm = uint8_t(window->SignalNameText[0]) > ' ';
        // "Bg Layer": None, then the layers from 6 up (the template without
        // the combo box leaves it alone).
        if (window->ActiveDataFile) LayerComboEntries(window->ActiveDataFile, ~6, &fields->layers);
        // Confirm is switched off for a read-only document; ConfirmParameterValues makes the same
        // test again, because the fields can reach it without the dialog's button.
        if (window->ActiveDataFile && CheckReadOnly(window->ActiveDataFile, kReadOnlySilently))
            fields->confirmEnabled = false;
        break;
    case CMD_GRAB_ROTATE_N:
        fields->entry = "0.00";
        break;
    case CMD_GRAB_SCALE:
        AppendReal(out, 1.0, 4);
        fields->entry = buffer;
        break;
    case CMD_ZOOM_SCALE:
        AppendReal(out, window->Zoom, 6);
        fields->entry = buffer;
        break;
    case CMD_EDIT_LOCATE_COMPONENT: {
        ListFill& fill = fields->references;
        Cell* head = window->ActiveDataFile;
        for (Cell* m = head ? NextMember(head) : nullptr; m && m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemKind(m) != kItemComponent) continue;
            std::string reference = ReferenceOf(m);
            // The component itself travels with its text, so the confirm can answer the very item
            // chosen even when two share a reference.
            if (!reference.empty() && uint8_t(reference[0]) > ' ') fill.entries.push_back({reference, m, 0});
        }
        if (!fill.entries.empty()) {
            fill.selection = 0;
            fields->entry = fill.entries[0].text;
        }
        break;
    }
    case CMD_SETUP_SELECT_SIGNAL: {
        Cell* head = window->ActiveDataFile;
        ListFill& fill = fields->signals;
        if (head) SignalComboEntries(head, HighlightedSignal(head), &fill);
        // A list of the signals only: no "[None]" entry.
        if (!fill.entries.empty()) {
            fill.entries.erase(fill.entries.begin());
            // Taking out the first entry moves the others up by one, so selection 3 becomes 2,
            // while 0, the entry just removed, becomes -1 for no choice.
            fill.selection = fill.selection > 0 ? fill.selection - 1 : -1;
        }
        break;
    }
    default: return 0;
    }
    return 1;
}

// Copies at most `limit` characters of the field into a fixed buffer.
static void CopyField(char* to, size_t size, size_t limit, const char* text) {
    // The shorter of the two bounds wins and one byte is kept for the zero: 40 characters with a
    // limit of 31 in a larger buffer leave 31. The size must be at least 1.
    size_t n = std::strlen(text);
    if (n > limit) n = limit;
    if (n >= size) n = size - 1;
    std::memcpy(to, text, n);
    to[n] = 0;
}

int ConfirmParameterValues(EditingWindow* window, const ParameterFields& fields, intptr_t* result, int* badField) {
    const ParameterTemplate* t = FindParameterTemplate(fields.command);
    *badField = 0;
    *result = 0;
    if (!t || !window) return 0;
    if (IsNetlistDialogCommand(t->command))
        return ConfirmNetlistDialogValues(window, t->command, fields.netlist, result);
    const char* text = fields.entry.c_str();
    switch (t->command) {
    case CMD_PLACE_COMPONENT:
    case kParamXYPosition:
        CopyField(window->EntryText, sizeof window->EntryText, 63, text);
        break;
    case kParamLibraryGroupName:
        CopyField(window->ParameterBuffer.text, sizeof window->ParameterBuffer.text, 31, text);
        break;
    case CMD_PLACE_SIGNAL_NAME: {
        // The test comes before any store, so a refusal leaves the window's signal name and
        // current layer as they were.
        if (window->ActiveDataFile && CheckReadOnly(window->ActiveDataFile, kReadOnlySilently)) {
            *badField = t->confirm;
            return 0;
        }
        CopyField(window->SignalNameText, sizeof window->SignalNameText, 63, text);
        const ListEntry* layer = SelectedEntry(fields.layers);
        if (layer && layer->record) SetCurrentLayer(window, uint16_t(layer->data));
        break;
    }
    case CMD_GRAB_ROTATE_N:
        // The angle is kept as a fraction of a full turn, so 90 is stored as 0.25 and 450 as 1.25;
        // it is not reduced to one turn.
        window->ParameterBuffer.number = ReadRealText(text) / 360.0;
        break;
    case CMD_GRAB_SCALE:
        window->ParameterBuffer.number = ReadRealText(text);
        break;
    case CMD_EDIT_LOCATE_COMPONENT: {
        const ListEntry* chosen = SelectedEntry(fields.references);
        // A list choice takes precedence over the text. Typed text is searched for, and the first
        // match in ring order wins.
        Cell* component = chosen ? chosen->record : FindComponentByReference(window->ActiveDataFile, text);
        if (!component) {
            *badField = t->field;
            return 0;
        }
        *result = reinterpret_cast<intptr_t>(component);
        return 1;
    }
    case CMD_SETUP_SELECT_SIGNAL:
        *result = 0;   // no meaning: the chosen signal stays highlighted
        return 1;
    case CMD_ZOOM_SCALE: {
        // Written as a negation, the test below also refuses a value that is not a number, which a
        // plain zoom <= 0.0 would let through.
        double zoom = ReadRealText(text);
        // A zoom of 0 or less would divide every coordinate by nothing.
        if (!(zoom > 0.0)) {
            *badField = t->field;
            return 0;
        }
        window->Zoom = zoom;
        break;
    }
    // FileInformation lands here: it only shows values, so there is nothing to store and no field
    // to blame.
    default: return 0;
    }
    *result = 1;
    return 1;
}

// One counter serves all fields and dialogs, so it has to be cleared at the end of each press, or
// the next one would start with the larger step.
static int SpinRepeats = 0;

int ParameterSpinStep(int scrollCode) {
    if (scrollCode == 8) {
        SpinRepeats = 0;
        return 0;
    }
    SpinRepeats++;
    // The step grows while the arrow is held: calls 1 to 3 give 1, calls 4 to 7 give 2, calls 8 to
    // 11 give 3.
    int step = SpinRepeats / 4 + 1;
    if (scrollCode == 0) return step;
    if (scrollCode == 1) return -step;
    return 0;
}

int StepWholeNumberText(std::string& text, int step) {
    size_t point = text.find('.');
    int decimals = 0;
    if (point != std::string::npos)
        while (point + 1 + size_t(decimals) < text.size() && text[point + 1 + size_t(decimals)] >= '0' &&
               text[point + 1 + size_t(decimals)] <= '9')
            decimals++;
    // The step is scaled to the last decimal shown: "1.0000" has four decimals, so a step of 1
    // becomes 10000. Without a decimal point the step passes on unchanged.
    long long scaled = step;
    for (int i = 0; i < decimals && i < 8; i++) scaled *= 10;
    return StepNumericText(text, int(scaled));
}
