// The one-field templates of the shared parameter dialog. See
// parameterdialog.h.
#include "dialogs/parameterdialog.h"

#include <cstring>

#include "core/datafile.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "graphic/view.h"
#include "core/docinfo.h"

static const ParameterTemplate kParameterTemplates[] = {
    {kParamFileInformation, "FileInformation", "File Information", 0, 0},
    {kParamPatternSearch, "PatternSearch", "Library Search", 2510, 2951},
    {kParamXYPosition, "XYPosition", "Absolute Cursor Positioning", 2210, 2298},
    {kParamLibraryGroupName, "LibraryGroupName", "Library Group Name", 4250, 4955},
    {kParamPlaceSignalName, "PlaceSignalName", "Signal Name", 2450, 2945},
    {kParamRotationAngle, "RotationAngle", "Enter Rotation Angle", 4320, 4935},
    {kParamScalingFactor, "ScalingFactor", "Enter Scaling Factor", 4341, 4946},
    {kParamZoomScale, "ZoomScale", "Set Zoom Scale", 4410, 4941},
};

const ParameterTemplate* FindParameterTemplate(int command) {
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
    const char* slash = name ? std::strrchr(name, '\\') : nullptr;
    path = slash ? std::string(name, size_t(slash - name)) : std::string();
    file = slash ? std::string(slash + 1) : std::string(name ? name : "");
}

static std::string Number(uint32_t n) { return std::to_string(n); }

static void FileInformationValues(Cell* head, DialogValues* v) {
    ElementCounts counts{};
    uint64_t bytes = CountElements(head, &counts);
    char name[1024] = {};
    if (head) CopyRecordText(name, sizeof name, FindHeaderRecord(head, kHeaderKeyFileName));
    std::string path, file;
    SplitFileName(name, path, file);
    v->texts[1102] = path;
    v->texts[1103] = file;
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatMemorySize(out, bytes);
    v->texts[1112] = buffer;
    uint32_t pins = counts.surfaceMountPads + counts.throughHolePads;
    v->texts[1104] = Number(counts.lines + counts.arcs);
    v->texts[1105] = Number(counts.vias);
    v->texts[1106] = Number(counts.surfaceMountPads);
    v->texts[1107] = Number(counts.throughHolePads);
    v->texts[1108] = Number(counts.surfaceMountComponents);
    v->texts[1109] = Number(counts.throughHoleComponents);
    v->texts[1110] = Number(pins);
    v->texts[1111] = Number(pins > counts.connectedPads ? pins - counts.connectedPads : 0);
    out = OutCursorOf(buffer, sizeof buffer);
    if (head) FileKindName(out, head);
    v->texts[1113] = buffer;
}

int InitParameterValues(EditingWindow* window, int command, DialogValues* values, int* focusConfirm) {
    const ParameterTemplate* t = FindParameterTemplate(command);
    if (!t || !window || !values) return 0;
    *values = DialogValues{};
    *focusConfirm = 0;
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    switch (t->command) {
    case kParamFileInformation:
        FileInformationValues(window->ActiveDataFile, values);
        break;
    case kParamPatternSearch:
        values->texts[t->field] = std::string(window->EntryText, strnlen(window->EntryText, sizeof window->EntryText));
        break;
    case kParamXYPosition:
        values->texts[t->field] = std::string(1, char(command & 0x7F));
        break;
    case kParamLibraryGroupName:
        values->texts[t->field] = std::string(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
        *focusConfirm = uint8_t(window->ParameterBuffer.text[0]) > ' ';
        break;
    case kParamPlaceSignalName:
        values->texts[t->field] = std::string(window->SignalNameEntry, strnlen(window->SignalNameEntry, 63));
        *focusConfirm = uint8_t(window->SignalNameEntry[0]) > ' ';
        // "Bg Layer": None, then the layers from 6 up (the template without
        // the combo box leaves it alone).
        if (window->ActiveDataFile) LayerComboEntries(window->ActiveDataFile, ~6, &values->lists[kItemLayerComboId]);
        if (window->ActiveDataFile && CheckReadOnly(window->ActiveDataFile, 0)) values->disabled.insert(t->confirm);
        break;
    case kParamRotationAngle:
        values->texts[t->field] = "0.00";
        break;
    case kParamScalingFactor:
        AppendReal(out, 1.0, 4);
        values->texts[t->field] = buffer;
        break;
    case kParamZoomScale:
        AppendReal(out, window->Zoom, 6);
        values->texts[t->field] = buffer;
        break;
    default: return 0;
    }
    return 1;
}

// Copies at most `limit` characters of the field into a fixed buffer.
static void CopyField(char* to, size_t size, size_t limit, const char* text) {
    size_t n = std::strlen(text);
    if (n > limit) n = limit;
    if (n >= size) n = size - 1;
    std::memcpy(to, text, n);
    to[n] = 0;
}

int ConfirmParameterValues(EditingWindow* window, int command, const DialogValues& values, int* result, int* badField) {
    const ParameterTemplate* t = FindParameterTemplate(command);
    *badField = 0;
    *result = 0;
    if (!t || !window) return 0;
    const char* text = FieldText(values, t->field);
    switch (t->command) {
    case kParamPatternSearch:
    case kParamXYPosition:
        CopyField(window->EntryText, sizeof window->EntryText, 63, text);
        break;
    case kParamLibraryGroupName:
        CopyField(window->ParameterBuffer.text, sizeof window->ParameterBuffer.text, 31, text);
        break;
    case kParamPlaceSignalName: {
        if (window->ActiveDataFile && CheckReadOnly(window->ActiveDataFile, 0)) {
            *badField = t->confirm;
            return 0;
        }
        CopyField(window->SignalNameEntry, sizeof window->SignalNameEntry, 63, text);
        const ListEntry* layer = SelectedEntry(values, kItemLayerComboId);
        if (layer && layer->record) SetCurrentLayer(window, uint16_t(layer->data));
        break;
    }
    case kParamRotationAngle:
        window->ParameterBuffer.number = ReadRealText(text) / 360.0;
        break;
    case kParamScalingFactor:
        window->ParameterBuffer.number = ReadRealText(text);
        break;
    case kParamZoomScale: {
        double zoom = ReadRealText(text);
        // A zoom of 0 or less would divide every coordinate by nothing.
        if (!(zoom > 0.0)) {
            *badField = t->field;
            return 0;
        }
        window->Zoom = zoom;
        break;
    }
    default: return 0;
    }
    *result = 1;
    return 1;
}

static int SpinRepeats = 0;

int ParameterSpinStep(int scrollCode) {
    if (scrollCode == 8) {
        SpinRepeats = 0;
        return 0;
    }
    SpinRepeats++;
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
    long long scaled = step;
    for (int i = 0; i < decimals && i < 8; i++) scaled *= 10;
    return StepNumericText(text, int(scaled));
}
