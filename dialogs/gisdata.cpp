// The GIS data window's portable side (see gisdata.h).
#include "dialogs/gisdata.h"

#include <algorithm>
#include <cstring>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/foldernames.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "graphic/pick.h"
#include "platform/file.h"
#include "render/viewhooks.h"

namespace {

// These limits count bytes and cut without notice. ReadGisTable cuts a header name before
// comparing it with Web, Image or GIS.
constexpr size_t kColumnNameLength = 30;
constexpr size_t kKeyLength = 62;      // a row's key
constexpr size_t kValueLength = 62;    // a shown value
constexpr size_t kSpecialLength = 255; // a Web, Image or GIS value
constexpr size_t kFeatureKeyLength = 64;

// The fields of a row after its leading '|'.
std::vector<std::string> SplitRow(const char* line) {
    // The caller has checked that line[0] is '|'. An empty field between two bars is kept so that
    // later columns hold their index, but nothing after the last bar adds no field: "|R1||10k|"
    // gives "R1", "" and "10k".
    std::vector<std::string> fields;
    const char* at = line + 1;
    while (true) {
        const char* bar = std::strchr(at, '|');
        if (!bar) {
            if (*at) fields.emplace_back(at);
            break;
        }
        fields.emplace_back(at, size_t(bar - at));
        at = bar + 1;
    }
    return fields;
}

// The document's folder, up to and including the last '\'; empty when none.
std::string FolderOf(const char* documentPath) {
    const char* slash = documentPath ? std::strrchr(documentPath, '\\') : nullptr;
    return slash ? std::string(documentPath, size_t(slash - documentPath) + 1) : std::string();
}

std::string DocumentPathOf(Cell* dataFile) {
    char path[1024] = "";
    // A document without the file name record leaves the path empty. FolderOf then finds no
    // folder, and GisTablePath answers 0.
    if (Cell* record = FindHeaderRecord(dataFile, kHeaderKeyFileName)) CopyRecordText(path, sizeof path, record);
    return path;
}

bool LayerMarked(const GisWindowState* state, const Cell* document, uint16_t layer) {
    // The document is part of the mark, so the same layer number in another document is still
    // tried.
    return std::find(state->markedLayers.begin(), state->markedLayers.end(), std::make_pair(document, layer)) !=
           state->markedLayers.end();
}

// The feature's text: a Line or Fill's text sub-cell, a Text's text.
std::string FeatureText(Cell* item) {
    Cell* text = nullptr;
    if (ItemKind(item) == kItemLine) {
        LineCells cells;
        if (IndexLineCells(&cells, item)) text = cells.text;
    } else if (ItemKind(item) == kItemText) {
        TextCells cells;
        if (IndexTextCells(&cells, item)) text = cells.text;
    }
    if (!text) return "";
    char buffer[256] = "";
    CopyCellTextRaw(buffer, sizeof buffer, text);
    return buffer;
}

}  // namespace

std::string GisKey(const char* text) {
    std::string key;
    // A null text counts as empty. The cast matters because char may be signed, where 255 would
    // read as -1. A leading 255 stays as it is.
    for (const char* c = text ? text : ""; *c && *c != '|' && key.size() < kFeatureKeyLength; c++)
        key.push_back(uint8_t(*c) == 255 && !key.empty() ? ' ' : *c);
    return key;
}

// One pass with `header` as its state. The record must come in fresh: apart from `rows`, values of
// an earlier table are not cleared here.
void ReadGisTable(BufferedFile* file, const std::string& key, GisRecord* record) {
    bool header = false;
    while (ReadFileLine(file)) {
        const char* line = file->line;
        if (!header && StartsWithNoCase(line, "Web Site:")) {
            // 9 is the length of "Web Site:".
            const char* at = line + 9;
            while (*at == ' ' || *at == '\t') at++;
            record->webSite = at;
            continue;
        }
        // Lines without a leading bar are passed over, so remarks may stand between the rows.
        if (line[0] != '|') continue;
        std::vector<std::string> fields = SplitRow(line);
        if (!header) {
            header = true;
            record->columns = int(fields.size());
            for (int c = 0; c < int(fields.size()); c++) {
                std::string name = TrimRight(fields[size_t(c)].substr(0, kColumnNameLength));
                // Column 0 holds the key and cannot be special. A special column is recognised
                // even beyond the twelfth, where no label is kept.
                if (c >= 1 && EqualNoCase(name.c_str(), "Web")) record->webColumn = c;
                else if (c >= 1 && EqualNoCase(name.c_str(), "Image")) record->imageColumn = c;
                else if (c >= 1 && EqualNoCase(name.c_str(), "GIS")) record->gisColumn = c;
                if (c < kGisColumns) record->labels[c] = name + ":";
            }
            continue;
        }
        if (fields.empty() || !EqualNoCase(TrimRight(fields[0].substr(0, kKeyLength)).c_str(), key.c_str())) continue;
        record->found = true;
        // Fields beyond the header's columns are ignored, and a short row leaves the remaining
        // values empty. The special columns are tested first, so one at index 12 or above still
        // gets its value.
        for (int c = 1; c < int(fields.size()) && c < record->columns; c++) {
            const std::string& v = fields[size_t(c)];
            if (c == record->webColumn) record->web = v.substr(0, kSpecialLength);
            else if (c == record->gisColumn) record->gis = v.substr(0, kSpecialLength);
            else if (c == record->imageColumn) {
                record->image = v.substr(0, kSpecialLength);
                std::replace(record->image.begin(), record->image.end(), '/', '\\');
            } else if (c < kGisColumns) record->values[c] = v.substr(0, kValueLength);
        }
        break;
    }
    // The key is shown even when no row matched, so the window still names the feature.
    record->values[0] = key;
    record->rows.clear();
    // With twelve columns and Web at 3, the rows are 0, 1, 2 and 4 to 10: the limit of ten is
    // reached before column 11.
    for (int c = 0; c < record->columns && c < kGisColumns && int(record->rows.size()) < kGisShownRows; c++)
        if (c != record->webColumn && c != record->imageColumn && c != record->gisColumn) record->rows.push_back(c);
}

size_t GisTablePath(const char* documentPath, const char* layerName, char* out, size_t size) {
    if (!out || size == 0) return 0;
    // Emptied before the checks, so each later refusal leaves an empty string.
    out[0] = '\0';
    const std::string folder = FolderOf(documentPath);
    if (folder.empty() || !layerName || !IsPlainFileName(layerName)) return 0;
    const std::string path = folder + layerName + ".txt";
    // The 1 is for the NUL: a size of 304 takes a path of up to 303 characters.
    if (path.size() + 1 > size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return path.size();
}

std::string GisPicturePath(const char* documentPath, const std::string& image) {
    // The value is checked before the folder is put in front of it.
    if (image.empty() || uint8_t(image[0]) <= ' ' || !IsNameInsideFolder(image)) return "";
    const std::string folder = FolderOf(documentPath);
    if (folder.empty()) return "";
    const std::string path = folder + image;
    if (path.size() + 1 > kGisPicturePathSize) return "";
    // Opened just to learn whether it can be read. The handle is closed again and the window gets
    // the path.
    FileHandle file = OpenFileForReading(path.c_str(), kShareRead);
    if (!file) return "";
    CloseFileHandle(file);
    return path;
}

int QueryGisRecord(EditingWindow* main, GisWindowState* state, GisRecord* record, std::string* layerName,
                   std::string* picture) {
    Cell* document = main ? main->ActiveDataFile : nullptr;
    if (!document || !state || main->Zoom <= 0) return kGisQueryStopped;
    // One pixel in world units, the pick tolerance. The test of Zoom above keeps this from
    // dividing by zero.
    const double t = 1.0 / main->Zoom;
    const uint16_t layer = uint16_t(CurrentLayer(main));
    const double x = main->CursorPoint.x, y = main->CursorPoint.y;
    Cell* item = PickText(main, layer, x, y, t, nullptr);
    if (!item) item = PickFill(main, layer, x, y, t, nullptr);
    if (!item || item == state->GisShownItem) return kGisQueryStopped;
    // Noted before the checks below, so a feature that fails one of them is not examined again
    // while the cross-hair rests on it.
    state->GisShownItem = item;
    // The table goes by the layer of the item found, which may differ from the current layer the
    // pick prefers.
    Cell* layerRecord = FindLayer(document, ItemLayer(item));
    if (!layerRecord || LayerMarked(state, document, ItemLayer(item))) return kGisQueryStopped;
    char name[256] = "";
    CopyCellText(name, sizeof name, FirstTextCell(layerRecord));
    if (!name[0]) return kGisQueryStopped;
    const std::string text = FeatureText(item);
    if (text.empty()) return kGisQueryStopped;
    const std::string documentPath = DocumentPathOf(document);
    char path[kGisTablePathSize];
    BufferedFile* file = NewBufferedFile();
    // The order counts: GisTablePath fills `path` before OpenReadFile uses it.
    if (!file || !GisTablePath(documentPath.c_str(), name, path, sizeof path) || !OpenReadFile(file, path)) {
        FreeBufferedFile(file);
        state->markedLayers.emplace_back(document, ItemLayer(item));
        return kGisQueryStopped;
    }
    *record = GisRecord{};
    ReadGisTable(file, GisKey(text.c_str()), record);
    CloseFile(file);
    FreeBufferedFile(file);
    *layerName = name;
    *picture = GisPicturePath(documentPath.c_str(), record->image);
    return kGisQueryRead;
}

GisPicturePlace PlaceGisPicture(int width, int height, double dx, double dy) {
    GisPicturePlace place = {height, 0, false};
    // Written as !(dx > 0) so that a NaN extent is refused too.
    if (!(dx > 0) || !(dy > 0) || width <= 0) return place;
    // For a width of 400, a picture of 4 x 4 gives 3 < 4, hence zoom 100 and height 400. One of 8
    // x 4 gives 6 and is wide: height 647, zoom 161.75, about 1294 pixels across, so it has to
    // pan.
    if (dx * 0.75 < dy) {
        place.zoom = width / dx;
        place.height = int(dy * place.zoom + 0.5);
    } else {
        place.height = width * 1618 / 1000;
        place.zoom = place.height / dy;
        place.pans = true;
    }
    return place;
}
