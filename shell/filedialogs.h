// What the file dialogs decide, apart from their windows: the filter lists
// of the frame's open, load and save dialogs, the import and export filters
// of the dialog hooks with the suffix a chosen export puts on the typed name,
// the checks before a name is accepted, the answer of a multiple selection,
// a typed path made usable, the remembered box geometry in its settings
// form, the Re-Call list's rows, the preview's information texts and the
// templates of new graphic documents. The dialogs are shell/win32's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

// ---- Filter lists of the frame's dialogs: pairs of description and
// patterns, ended by an empty description (the system dialogs' form: each
// text NUL-terminated, one more NUL at the end).
enum FrameFilterList { kOpenFilters = 0, kLoadFilters = 1, kSaveAsFilters = 2 };
struct FilterPair {
    const char* description;
    const char* patterns;
};
// The pairs of a list, in order.
std::vector<FilterPair> FrameFilterPairs(int list);
// The list in the system dialogs' form.
std::string FrameFilterText(int list);
// The 1-based Save As filter a document starts at: of the filters for its
// editor kind (texts, CAD files, pixel arrays), the first whose patterns
// match the file name of `path`; else the kind's first filter for a pixel
// or CAD document; else "All Files (*.*)".
int SaveAsFilterIndexOf(const char* path, int editorKind);

// ---- Import and export filters. A value is (EditorKind << 16) | FileTypeCode.
struct ImportFilter {
    const char* text;
    uint32_t value;
};
// The File Open dialog's import filters; with `forHook` the open hook's
// shorter list (no versions 6.x and 5.x, no CNC G-codes).
std::vector<ImportFilter> ImportFilters(bool forHook);

struct ExportFilter {
    const char* description;
    const char* suffix;   // with its dot, or empty: the name is left as typed
    uint32_t value;
};
// The export list for the editor kind of a save's (EditorKind << 16) |
// FileTypeCode; a kind without a list of its own gets the text list, whose
// entries carry kind 1.
std::vector<ExportFilter> ExportFilters(uint32_t saveTypeCode);
// The index of the entry of that value in its list, else 0.
int ExportFilterIndex(uint32_t saveTypeCode);

// The typed name with the suffix: from its last "." on replaced, or appended
// when the name has no "." after its first character. An empty suffix
// leaves the name as it is. board.pcb with ".ger" is board.ger.
std::string ApplyExportSuffix(const std::string& name, const char* suffix);
// Whether a typed name has a suffix: its last "." is not its first
// character and the character after it is above the blank.
bool HasFileSuffix(const std::string& name);

// ---- Answers of the open dialogs

// Fills the answer of a multiple selection into `buffer` of `size` bytes:
// the folder, a NUL, every name and a NUL, one more NUL; `fileOffset` gets
// the folder's length + 1. 0, with the buffer emptied, when it does not fit:
// a name is never cut into another file's name.
int BuildMultipleSelection(const std::string& folder, const std::vector<std::string>& names, char* buffer,
                           size_t size, size_t* fileOffset);
// Reads an answer of the open dialogs back into whole paths: one path, or
// folder + "\" + each name when the character before `fileOffset` is NUL.
std::vector<std::string> SelectedPaths(const char* buffer, size_t size, size_t fileOffset);

// A path typed into the File Open dialog: a leading "file:///" (any case)
// dropped, each "%20" a blank, each "/" a backslash.
std::string NormaliseTypedPath(const std::string& text);

// ---- The remembered dialog geometry ("File Open Box", "File Re-Call Box"):
// signed integers separated by ",", with ";" after the panel x (the fifth)
// and ":" after the sort word (the seventh).
std::string FormatBoxState(const std::vector<int>& values);
// Reads `count` numbers, each followed by one separator of any kind. 0, with
// the values unchanged, when the text holds fewer.
int ParseBoxState(const char* text, std::vector<int>& values, size_t count);

// ---- The Re-Call list's rows
struct RecallRow {
    std::string lastAccess;   // the 18 characters of the Modified layout
    std::string fileName;
    std::string folder;       // a root keeps its backslash: "C:\"
};
// 0 for a value shorter than 20 characters.
int SplitRecallValue(const std::string& value, RecallRow* row);
// The path a row stands for: folder, a backslash when it has none at its
// end, and the name.
std::string RecallRowPath(const RecallRow& row);

// ---- The preview's information fields
// The type of a loaded document by its editor kind and FileTypeCode.
const char* PreviewTypeText(int editorKind, uint16_t fileTypeCode);
// Its size: below 1024 "1023 Bytes", below 1,048,576 in Kb, else in Mb, with
// one decimal.
std::string PreviewSizeText(uint64_t size);

// The four information fields of a dialog with a preview for the shown
// document and its file's size; all empty without a document.
struct PreviewInfo {
    std::string name, size, date, type;
};
PreviewInfo PreviewInfoOf(Cell* document, uint64_t size);

// ---- New graphic documents: the template and the new document's name for
// the answer 1 to 16 of the "FileNewGraphics" dialog. 0 for another answer.
int NewGraphicsNames(int answer, std::string* templateName, std::string* newName);

// ---- The file progress box
// The box shows only for a read of kFileProgressMinimum steps of 256 KB or
// more (the buffered file counts them).
constexpr int kFileProgressMinimum = 64;
// The counter text after one more step: the number it starts with plus 256,
// then " Kb".
std::string NextProgressCountText(const char* text);
