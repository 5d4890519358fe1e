// BOM import: see bomimport.h.
#include "nets/bomimport.h"

#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "nets/highlight.h"
#include "nets/netlistin.h"
#include "resources/commandcodes.rh"

namespace {

// Applies a comma-separated bill or parts list to the open document. ImportBom asks for the file,
// starts a NetlistRun, and passes the text to ReadBomText, which maps the heading line to
// component fields and hands each listed part to FetchLibraryComponent. The run carries the log
// and the changed flag from there to EndBomImport. Undo and redo history are purged before the
// rows are applied, so that order must stay.
constexpr size_t kBomValueLimit = 255;

// The field a header text maps to; -1 for one read and ignored, -2 for
// "Reference IDs", which ends the value columns of a grouped bill.
int ColumnField(const std::string& heading, int layout, const std::string names[10]) {
    if (EqualNoCase(heading, "Pattern")) return 0;
    if (layout == kBomPerComponent && EqualNoCase(heading, "Name")) return 1;
    // Name and Reference IDs have a meaning in one layout each; in the other they can still match
    // a parameter of that name. Parameters without a name are passed over, and the lowest matching
    // number wins.
    if (layout == kBomGrouped && EqualNoCase(heading, "Reference IDs")) return -2;
    for (int n = 2; n <= 8; n++)
        if (!names[n].empty() && EqualNoCase(heading, names[n])) return n;
    return -1;
}

}  // namespace

// A quoted first heading is accepted only when the second is quoted too, as the tested text runs
// up to its opening quote.
int BomImportLayoutOf(const std::string& text) {
    if (StartsWithNoCase(text, "Type/Value,") || StartsWithNoCase(text, "\"Type/Value\",\"")) return kBomGrouped;
    if (StartsWithNoCase(text, "Name,") || StartsWithNoCase(text, "\"Name\",\"")) return kBomPerComponent;
    return kBomNotRecognised;
}

// Traced: for "a ""b""",x the value is a "b" and *at ends on the x. At the end of the line the
// answer is empty and *at stays there, so a row with too few fields reads as empty ones.
std::string ReadBomField(const std::string& line, size_t* at, size_t limit) {
    std::string value;
    size_t i = *at;
    if (i < line.size() && line[i] == '"') {
        for (i++; i < line.size(); i++) {
            char c = line[i];
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {   // a doubled quote, as spreadsheets write it
                    value += '"';
                    i++;
                    continue;
                }
                i++;
                break;
            }
            if (c == '\\' && i + 1 < line.size()) {
                c = line[++i];
                value += c == 'n' ? char(255) : c;
                continue;
            }
            value += c;
        }
        // Text after the closing quote up to the comma is passed over.
        while (i < line.size() && line[i] != ',') i++;
    } else {
        size_t comma = line.find(',', i);
        size_t end = comma == std::string::npos ? line.size() : comma;
        value = line.substr(i, end - i);
        size_t last = value.find_last_not_of(' ');
        // A field of nothing but blanks becomes empty; leading blanks before other text are kept.
        value.resize(last == std::string::npos ? 0 : last + 1);
        i = end;
    }
    if (i < line.size() && line[i] == ',') i++;
    *at = i;
    // The cut comes after *at has moved, so the rest of an overlong field is skipped and not taken
    // for the next one.
    if (value.size() > limit) value.resize(limit);
    return value;
}

int ReadBomText(NetlistRun* run, const std::string& text, const std::string names[10]) {
    int layout = BomImportLayoutOf(text);
    if (layout == kBomNotRecognised) return 0;
    std::vector<std::string> lines = SplitLines(text);
    std::vector<int> columns;   // the field of each value column
    size_t at = 0;
    while (at < lines[0].size()) {
        std::string heading = ReadBomField(lines[0], &at, kBomValueLimit);
        int field = ColumnField(heading, layout, names);
        if (field == -2) break;
        // A column past the limit is still entered, as -1, so that the later fields and the comma
        // count of continued rows keep their places.
        columns.push_back(int(columns.size()) < kBomImportColumnLimit ? field : -1);
    }
    // Lives across the rows on purpose: a continued row of a grouped bill brings references only
    // and takes its values from the row before.
    NetlistFields fields;
    int applied = 0;
    for (size_t i = 1; i < lines.size(); i++) {
        const std::string& line = lines[i];
        int lineNumber = int(i);
        if (line.empty()) continue;
        size_t pos = 0;
        if (layout == kBomGrouped) {
            size_t commas = columns.size();
            // With 4 value columns the line ,,,,R7,R8 has its first other character at 4, so it
            // continues the last part and reading starts at R7.
            bool continued = commas <= 10 && line.size() >= commas && line.find_first_not_of(',') >= commas;
            if (continued) {
                pos = commas;
            } else {
                for (int field : columns) {
                    std::string value = ReadBomField(line, &pos, kBomValueLimit);
                    if (field >= 0) fields.f[field] = value.substr(0, field <= 1 ? kNetlistNameLimit : kNetlistFieldLimit);
                }
            }
            while (pos < line.size()) {
                std::string ref = ReadBomField(line, &pos, kNetlistNameLimit);
                if (ref.empty()) continue;
                fields.f[1] = ref;
                // The call gets a pointer, so it works on a copy; the next reference of the row
                // starts from the unchanged values.
                NetlistFields copy = fields;
                FetchLibraryComponent(run, &copy, lineNumber);
                applied++;
            }
        } else {
            for (int field : columns) {
                std::string value = ReadBomField(line, &pos, kBomValueLimit);
                if (field >= 0) fields.f[field] = value.substr(0, field <= 1 ? kNetlistNameLimit : kNetlistFieldLimit);
            }
            size_t first = 0;
            std::string firstValue = ReadBomField(line, &first, kBomValueLimit);
            // A row whose first field is empty or starts with a blank or control character is no
            // component. The cast keeps bytes above 127 from counting as negative.
            if (!firstValue.empty() && static_cast<unsigned char>(firstValue[0]) > ' ') {
                NetlistFields copy = fields;
                FetchLibraryComponent(run, &copy, lineNumber);
                applied++;
            }
        }
    }
    return applied;
}

void EndBomImport(NetlistRun* run) {
    run->log.push_back("");
    run->log.push_back("END OF FILE");
    if (run->changed) SetModified(run->document, 1);
}

int ImportBom(EditingWindow* window) {
    Cell* document = window ? window->ActiveDataFile : nullptr;
    if (!document) return 0;
    ReleaseCursorCapture(window);
    std::string proposal = NetlistDocumentName(document, ".csv").substr(0, 255);
    std::memcpy(window->ParameterBuffer.text, proposal.c_str(), proposal.size() + 1);
    intptr_t answer = OpenCommandDialog(window, "BomImport", CMD_FILE_BOM_IMPORT);
    // Both answers end the import before anything in the document has been touched.
    if (answer == 0 || answer == kNoSuchDialog) return 0;
    std::string path(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
    std::string names[10];
    for (int n = 0; n < 10; n++) {
        const char* name = NetlistParameterName(n);
        // An empty name keeps ColumnField from matching that parameter.
        names[n] = name ? name : "";
    }
    NetlistRun run;
    // Only the low four bits of the dialog's answer are passed on to the run.
    BeginNetlistRun(&run, window, int(answer) & 0xF);
    AppendNetlistLogHeading(&run.log);
    ClearItemHighlights(window, document);
    std::string text;
    if (ReadNetlistFile(path.c_str(), &text)) {
        run.log.push_back("");
        run.log.push_back(path + ":");
        run.log.push_back("");
        // The run is no undo step: the history goes once a bill is there.
        if (BomImportLayoutOf(text) != kBomNotRecognised) {
            PurgeUndoStack(document, 0);
            PurgeRedoStack(document, 0);
        }
        ReadBomText(&run, text, names);
    }
    EndBomImport(&run);
    ShowNetlistLog(window, NetlistLogTitleOf("BOM IMPORT -- ", document), run.log);
    return 1;
}
