// The decisions of the file dialogs.
#include "shell/filedialogs.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "format/savefile.h"
#include "platform/clock.h"
#include "shell/fileopenlist.h"

namespace {

// The packed value has the editor kind in the upper 16 bits and the two-letter file type code in
// the lower 16. Being constexpr, it can be used directly in the filter table below.
constexpr uint32_t Kind(int kind, char first, char second) {
    return KindAndCode(kind, FileTypeCodeOf(first, second));
}
// Leaves the code half zero, so a filter can name a kind without a format: kind 7 gives 0x70000.
constexpr uint32_t KindOnly(int kind) { return uint32_t(kind) << 16; }

// Shared by the open, load and Save As lists, so a pattern added here reaches all three. The "All
// Loadable Files" row spells its patterns out separately and has to be edited by hand.
const char kGerberPatterns[] =
    "*.top;*.bot;*.tss;*.bss;*.tsm;*.bsm;*.ml?;*.pwr;*.gnd;*.drl;*.dwg;*.sym;*.rte;*.tsp;*.bsp";

const FilterPair kOpenPairs[] = {
    {"Assembler Source Files (*.asm)", "*.asm;*.a86"},
    {"C++ Source Files (*.cpp, *.rc, *.c, *.h)", "*.cpp;*.rc;*.c;*.h"},
    {"Text Files (*.txt, *.tex, *.lst, *.log, *.ini)", "*.txt;*.tex;*.lst;*.log;*.ini"},
    {"PCB CAD Files (*.pcb, *.sch, *.sh?)", "*.pcb;*.sch;*.sh?;*.s0?;*.s1?;*.s2?"},
    {"Gerber Photo Plots", kGerberPatterns},
    {"Pixel Arrays (*.bmp, *.gif, *.jpg, *.tif, *.pcx, *.fit, *.png, *.dcm, *.zuv)",
     "*.bmp;*.gif;*.jpg;*.tif;*.pcx;*.fit;*.png;*.dcm;*.zuv"},
    {"All Files (*.*)", "*"},
};
const FilterPair kLoadPairs[] = {
    {"Gerber Photo Plot Files", kGerberPatterns},
    {"Pixel Array Files", "*.bmp;*.pcx;*.gif;*.tif;*.jpg;*.png;*.dcm;*.zuv"},
    {"ESRI Shape Files", "*.shp"},
    {"Astro Image Files", "*.fit"},
    {"All Loadable Files",
     "*.top;*.bot;*.tss;*.bss;*.tsm;*.bsm;*.ml?;*.pwr;*.gnd;*.drl;*.ncd;*.dwg;*.sym;*.rte;*.tsp;*.bsp;*.bmp;*.pcx;"
     "*.gif;*.tif;*.jpg;*.fit;*.png;*.dcm;*.zuv;*.shp"},
    {"All Files (*.*)", "*.*"},
};
// The order matters twice: SaveAsFilterIndexOf answers a position in this table counted from 1,
// and kSaveAsGroups is matched to it row by row. "All Files" must stay last, because the fallback
// there answers the table's size.
const FilterPair kSaveAsPairs[] = {
    {"Assembler Source Files", "*.asm;*.a86"},
    {"C++ Source Files", "*.cpp;*.rc;*.c;*.h"},
    {"Text Files", "*.txt;*.tex;*.lst;*.log;*.ini"},
    {"PCB CAD Files", "*.pcb;*.sch;*.sh?;*.s0?;*.s1?;*.s2?"},
    {"Gerber Photo Plots", kGerberPatterns},
    {"Pixel Arrays", "*.bmp;*.gif;*.jpg;*.tif;*.pcx;*.fit;*.zuv;*.png;*.dcm;*.zuv"},
    {"All Files (*.*)", "*"},
};

// The kinds of document each Save As filter is for, in the pairs' order.
enum SaveAsGroup { kForTexts, kForCad, kForPixels, kForAny };
const SaveAsGroup kSaveAsGroups[] = {kForTexts, kForTexts, kForTexts, kForCad, kForCad, kForPixels, kForAny};
// Catches a row added to one table and not the other. It compares the lengths alone, so two rows
// swapped in one table still compile and pair filters with the wrong group.
static_assert(std::size(kSaveAsGroups) == std::size(kSaveAsPairs), "one group a Save As filter");

// Sorts editor kinds into the groups of kSaveAsGroups. A kind that gets a filter of its own needs
// a case here as well as a row in both tables, or it keeps landing on "All Files".
SaveAsGroup SaveAsGroupOf(int editorKind) {
    switch (editorKind) {
    case kEditorText: return kForTexts;
    case kEditorPcb:
    case kEditorSchematic:
    case kEditorDrawing: return kForCad;
    case kEditorPixel:
    case kEditorAstro: return kForPixels;
    default: return kForAny;   // embroidery, maps and the rest: no filter of their own
    }
}

// A value of 0 stands for no fixed kind or code. "Pixel Array" gives its kind with code 0, so code
// that reads the lower half must expect zero there too.
const ImportFilter kImportFilters[] = {
    {"Automatic Filter Selection", 0},
    {"ASCII Text", Kind(1, 'A', 'T')},
    {"Binary Data", Kind(1, 'H', 'X')},
    {"Tavrel Version 6.x", Kind(2, 'C', '6')},
    {"Tavrel Version 5.x", Kind(2, 'C', '5')},
    {"Tavrel Version 4.x", Kind(2, 'C', '4')},
    {"Tavrel Version 3.x", Kind(2, 'C', '3')},
    {"Tavrel Version 2.x", Kind(2, 'C', '2')},
    {"CNC G-codes", Kind(4, 'N', 'C')},
    {"HPGL Pen Plot", Kind(4, 'H', 'P')},
    {"Gerber Photo Plot", Kind(4, 'G', 'P')},
    {"Excellon Drill Data", Kind(4, 'E', 'D')},
    {"Tango Pro", Kind(2, 'T', 'P')},
    {"Tango PCB", Kind(2, 'T', 'B')},
    {"Tango Schematic", Kind(3, 'T', 'S')},
    {"Protel AutoTrax", Kind(2, 'P', 'A')},
    {"GenCad PCB", Kind(2, 'G', 'C')},
    {"AutoCad DXF", Kind(4, 'D', 'X')},
    {"Pixel Array", KindOnly(7)},
};

// Export entries carry the two letters of their code; the kind comes from
// the list they are in.
struct ExportRow {
    const char* description;
    // An empty suffix makes ApplyExportSuffix keep the name as it is.
    const char* suffix;
    const char* code;   // empty: code 0
};
const ExportRow kTextExports[] = {{"Ascii Text Format", ".txt", "AT"}, {"Excel CSV Format", ".csv", "CS"}};
const ExportRow kBoardExports[] = {
    {"Tavrel V6 (Self-defining format)", "", "C6"}, {"Tavrel V5 (Old XP version format)", "", "C5"},
    {"Tavrel V4 (Old TV'98 format)", "", "C4"},      {"Tavrel V3 (Old DOS format)", "", "C3"},
    {"Gerber Photo Plot (RS234-D)", ".ger", "GP"},  {"AutoCad V2.5 (DXF)", ".dxf", "DX"},
    {"Tango II (PCB)", ".pcb", "T2"},               {"Protel AutoTrax (PCB)", ".pcb", "PA"},
    {"GenCad (PCB)", ".cad", "GC"},                 {"Adobe V1.3 (PDF)", ".pdf", "PD"},
};
const ExportRow kSheetExports[] = {
    {"Tavrel V6 (Self-defining format)", "", "C6"}, {"Tavrel V5 (Old XP version format)", "", "C5"},
    {"Tavrel V4 (Old TV'98 format)", "", "C4"},      {"Tavrel V3 (Old DOS format)", "", "C3"},
    {"Gerber Photo Plot (RS234-D)", ".ger", "GP"},  {"AutoCad V2.5 (DXF)", ".dxf", "DX"},
    {"Adobe V1.3 (PDF)", ".pdf", "PD"},
};
const ExportRow kEmbroideryExports[] = {
    {"Tavrel V6 (Self-defining format)", "", "C6"}, {"Adobe V1.3 (PDF)", ".pdf", "PD"},
    {"Brother (PEC)", ".pec", "EP"},
};
const ExportRow kMapExports[] = {
    {"Tavrel V6 (Self-defining format)", "", "C6"}, {"Tavrel V5 (Old XP version)", "", "C5"},
    {"Tavrel V4 (Old TV'98 format)", "", "C4"},      {"AutoCad V2.5 (DXF)", ".dxf", "DX"},
    {"Adobe V1.3 (PDF)", ".pdf", "PD"},
};
const ExportRow kPixelExports[] = {
    {"PIX Data File (PIX)", ".pix", "V6"},           {"Quorvanta Pixel Array (ZUV)", ".zuv", "QV"},
    {"Flexible Image Transport (FIT)", ".fit", "FT"}, {"Bit Map Picture (BMP)", ".bmp", "BM"},
    {"Compuserve Image (GIF)", ".gif", "GI"},        {"JFIF Compliant (JPG)", ".jpg", "JP"},
    {"Portable Network Graphics (PNG)", ".png", "PG"}, {"DICOM Medical (DCM)", ".dcm", "DC"},
};
const ExportRow kPictureExports[] = {
    {"Bit Map Picture (BMP)", ".bmp", "BM"},         {"JFIF Compliant (JPG)", ".jpg", "JP"},
    {"Portable Network Graphics (PNG)", ".png", "PG"}, {"Quorvanta Pixel Array (ZUV)", ".zuv", "QV"},
};
// Not one of the kinds PreviewTypeText knows. It selects the picture list when it stands in the
// kind half of the value given to ExportFilters, and the entries of that list carry it back in
// their own values.
constexpr int kPictureExportKind = 15;   // a drawing exported as a picture

// Turns a table into filters whose values combine the given kind with the row's code. This is how
// one table serves two kinds: the "DX" row of kSheetExports gets kind 3 for a schematic and kind 4
// for a drawing. The array's length is deduced, so adding a row needs no other change.
template <size_t N>
std::vector<ExportFilter> ExportsOf(const ExportRow (&rows)[N], int kind) {
    std::vector<ExportFilter> list;
    for (const ExportRow& row : rows) {
        // The test on the first letter also keeps the second from being read past the end of an
        // empty code.
        uint32_t code = row.code[0] ? FileTypeCodeOf(row.code[0], row.code[1]) : 0;
        list.push_back({row.description, row.suffix, KindAndCode(kind, code)});
    }
    return list;
}

struct PreviewType {
    char first, second;
    const char* text;
};
const PreviewType kCadTypes[] = {
    {'C', '6', "Tavrel Version 6"}, {'C', '5', "Tavrel Version 5"}, {'C', '4', "Tavrel Version 4"},
    {'C', '3', "Tavrel Version 3"}, {'C', '2', "Tavrel Version 2"}, {'N', 'C', "CNC Mill/Drill"},
    {'H', 'P', "HPGL Pen Plot"},    {'G', 'P', "Gerber Photo Plot"}, {'E', 'D', "Excellon Drill Holes"},
    {'T', 'B', "Tango PCB"},        {'T', 'S', "Tango Schematic"},   {'T', 'P', "Tango Pro PCB"},
    {'P', 'A', "Protel AutoTrax"},  {'D', 'X', "AutoCAD DXF"},       {'G', 'C', "GenCad PCB"},
};
const PreviewType kPixelTypes[] = {
    {'Q', 'V', "Quorvanta Pixel Array"}, {'B', 'M', "BMP Pixel Array"},  {'G', 'I', "GIF Pixel Array"},
    {'J', 'P', "JPEG Pixel Array"},     {'T', 'F', "TIFF Pixel Array"}, {'P', 'C', "PCX Pixel Array"},
    {'P', 'G', "PNG Pixel Array"},      {'F', 'T', "FITS Pixel Array"}, {'D', 'C', "DICOM Medical Image"},
    {'D', 'V', "TeX DVI Image"},
};

// Linear search for the two-letter code; the first matching row wins and `other` is the answer
// when none does. The rows' texts are string literals, so the pointer stays valid.
template <size_t N>
const char* TypeOf(const PreviewType (&rows)[N], uint16_t code, const char* other) {
    for (const PreviewType& row : rows)
        if (FileTypeCodeOf(row.first, row.second) == code) return row.text;
    return other;
}

// `fixed` is a number with 16 fraction bits, so 65536 is 1.0 and 98304 is 1.5. The unit is
// appended as given, and the callers include its leading space.
std::string FixedText(int32_t fixed, int decimals, const char* unit) {
    char text[48];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendFixed16(out, fixed, decimals);
    AppendText(out, unit);
    return text;
}

}  // namespace

// An unknown list number gives an empty vector, which FrameFilterText turns into a text with no
// pairs.
std::vector<FilterPair> FrameFilterPairs(int list) {
    switch (list) {
    case kOpenFilters: return {std::begin(kOpenPairs), std::end(kOpenPairs)};
    case kLoadFilters: return {std::begin(kLoadPairs), std::end(kLoadPairs)};
    case kSaveAsFilters: return {std::begin(kSaveAsPairs), std::end(kSaveAsPairs)};
    default: return {};
    }
}

// Builds the filter text a Windows file dialog reads: description, NUL, patterns, NUL for each
// pair, then one more NUL that ends the list. Because of the embedded NULs the length must come
// from size(); strlen would stop after the first description.
std::string FrameFilterText(int list) {
    std::string text;
    for (const FilterPair& pair : FrameFilterPairs(list)) {
        text.append(pair.description).push_back('\0');
        text.append(pair.patterns).push_back('\0');
    }
    text.push_back('\0');
    return text;
}

// Answers a filter position counted from 1, as Windows file dialogs do. The first filter of the
// document's group whose patterns match the file name wins. Without a match, a board gets 4 and a
// pixel document 6, the first filter of their groups, while a text document gets 7, "All Files",
// since three different filters share its group and none of them fits. An empty or null path takes
// the same fallback.
int SaveAsFilterIndexOf(const char* path, int editorKind) {
    std::string name = path ? path : "";
    size_t slash = name.find_last_of("\\/");
    // The patterns are meant for the bare file name, so folders are cut at either kind of slash.
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const SaveAsGroup group = SaveAsGroupOf(editorKind);
    int first = 0;   // the group's first filter, 1-based
    for (size_t i = 0; i < std::size(kSaveAsPairs); i++) {
        if (kSaveAsGroups[i] != group) continue;
        if (!first) first = int(i + 1);
        if (!name.empty() && NameMatchesFilter(name.c_str(), kSaveAsPairs[i].patterns)) return int(i + 1);
    }
    if (first && group != kForTexts) return first;
    return int(std::size(kSaveAsPairs));   // "All Files (*.*)"
}

// The hook's list leaves out the codes C6, C5 and NC, so positions differ between the two lists:
// "Tavrel Version 4.x" is entry 5 of the full list and entry 3 of the hook's. A chosen position
// must be looked up in a list built with the same flag.
std::vector<ImportFilter> ImportFilters(bool forHook) {
    std::vector<ImportFilter> list;
    for (const ImportFilter& filter : kImportFilters) {
        // The cast drops the kind half, so the comparison below looks at the two letters alone.
        uint16_t code = uint16_t(filter.value);
        bool dialogOnly = code == FileTypeCodeOf('C', '6') || code == FileTypeCodeOf('C', '5') ||
                          code == FileTypeCodeOf('N', 'C');
        if (forHook && dialogOnly) continue;
        list.push_back(filter);
    }
    return list;
}

// The kind half picks the table; the code half plays no part. Kinds without a table get the text
// exports, whose values carry kind 1 and not the kind asked for.
std::vector<ExportFilter> ExportFilters(uint32_t saveTypeCode) {
    int kind = int(KindOf(saveTypeCode));
    switch (kind) {
    case 2: return ExportsOf(kBoardExports, 2);                       // PCB
    case 3:                                                           // schematic
    case 4: return ExportsOf(kSheetExports, kind);                    // drawing
    case 5: return ExportsOf(kEmbroideryExports, 5);
    case 6: return ExportsOf(kMapExports, 6);                         // GIS map
    case 7:                                                           // pixel
    case 8: return ExportsOf(kPixelExports, kind);                    // astro
    case kPictureExportKind: return ExportsOf(kPictureExports, kPictureExportKind);
    default: return ExportsOf(kTextExports, 1);                       // text and every other kind
    }
}

// Compares the whole value, kind and code. A drawing with code DX gives 5. A value not in its list
// gives 0, the same answer as a match on the first entry, so the result can't tell whether the
// format was found.
int ExportFilterIndex(uint32_t saveTypeCode) {
    std::vector<ExportFilter> list = ExportFilters(saveTypeCode);
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].value == saveTypeCode) return int(i);
    return 0;
}

// Replaces what follows the last dot: "board.pcb" with ".ger" becomes "board.ger". A dot in first
// place belongs to the name, so ".setup" with ".txt" becomes ".setup.txt".
std::string ApplyExportSuffix(const std::string& name, const char* suffix) {
    if (!suffix || !*suffix) return name;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix;
}

// True when a character above the space follows the last dot, so "board." and ".pcb" have no
// suffix. The cast to uint8_t makes accented letters count, which would be negative where char is
// signed.
bool HasFileSuffix(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && dot + 1 < name.size() && uint8_t(name[dot + 1]) > ' ';
}

// Lays out a multiple selection as the folder, each name and a closing empty string, all
// NUL-terminated. Folder "C:\a" with "x.c" and "y.c" needs 4 + 2 + 4 + 4 = 14 bytes, and
// `fileOffset` becomes 5. When the buffer is too small it is emptied and 0 returned, so a
// shortened selection is never left behind; `fileOffset` is then unchanged.
int BuildMultipleSelection(const std::string& folder, const std::vector<std::string>& names, char* buffer,
                           size_t size, size_t* fileOffset) {
    size_t need = folder.size() + 2;
    for (const std::string& name : names) need += name.size() + 1;
    if (!buffer || size == 0) return 0;
    if (need > size) {
        buffer[0] = 0;
        return 0;
    }
    size_t at = 0;
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    at = folder.size() + 1;
    for (const std::string& name : names) {
        std::memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    buffer[at] = 0;
    if (fileOffset) *fileOffset = folder.size() + 1;
    return 1;
}

// Reads the layout BuildMultipleSelection writes, or a single full path. The two are told apart by
// the character before `fileOffset`: a NUL means a folder followed by names, anything else means
// the buffer holds one path. An empty buffer gives no paths.
std::vector<std::string> SelectedPaths(const char* buffer, size_t size, size_t fileOffset) {
    std::vector<std::string> paths;
    if (!buffer || size == 0 || !buffer[0]) return paths;
    size_t first = strnlen(buffer, size);
    if (first >= size) return paths;   // not terminated: nothing is trusted
    if (fileOffset == 0 || fileOffset > size || buffer[fileOffset - 1] != 0) {
        paths.push_back(buffer);
        return paths;
    }
    std::string folder = buffer;
    // A root such as "C:\" has its backslash already; other folders need one before the name is
    // added.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    // Starts just after the folder's NUL and stops at the empty string that closes the list, or at
    // the end of the buffer if that is missing.
    for (size_t at = first + 1; at < size && buffer[at];) {
        size_t length = strnlen(buffer + at, size - at);
        if (at + length >= size) break;   // a name without its NUL is not taken
        paths.push_back(folder + std::string(buffer + at, length));
        at += length + 1;
    }
    return paths;
}

std::string NormaliseTypedPath(const std::string& text) {
    std::string s = text;
    const char prefix[] = "file:///";
    if (s.size() >= 8) {
        bool same = true;
        for (size_t i = 0; i < 8; i++)
            if (LowerAscii(s[i]) != prefix[i]) same = false;
        if (same) s.erase(0, 8);
    }
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s.compare(i, 3, "%20") == 0) {
            out += ' ';
            // Skips the "20"; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += s[i] == '/' ? '\\' : s[i];
        }
    }
    return out;
}

// Joins the numbers with commas, except for ";" after the fifth and ":" after the seventh: 1 to 9
// give "1,2,3,4,5;6,7:8,9". No separator follows the last number, and an empty vector gives an
// empty text.
std::string FormatBoxState(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); i++) {
        text += std::to_string(values[i]);
        if (i + 1 == values.size()) break;
        text += i == 4 ? ";" : i == 6 ? ":" : ",";
    }
    return text;
}

// Reads back `count` numbers, taking whatever single character follows a number as the separator,
// so it doesn't check for ";" or ":" in their places. Text after the last wanted number is
// ignored. With too few numbers, such as "1,2" for a count of 3, it answers 0 and leaves `values`
// as it was.
int ParseBoxState(const char* text, std::vector<int>& values, size_t count) {
    if (!text) return 0;
    std::vector<int> read;
    const char* p = text;
    while (read.size() < count) {
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        if (end == p) return 0;
        read.push_back(int(value));
        // At the end of the text the pointer stays on the NUL, so the next strtol finds no digits
        // and the call fails instead of reading on.
        p = *end ? end + 1 : end;
    }
    values = read;
    return 1;
}

// The value has fixed columns: 8 characters, a separator, 8 more, a separator, then the path from
// position 18. The minimum of 20 leaves a path of at least two characters. On 0 the row is
// untouched.
int SplitRecallValue(const std::string& value, RecallRow* row) {
    if (value.size() < 20) return 0;
    row->lastAccess = value.substr(0, 8) + "  " + value.substr(9, 8);
    std::string path = value.substr(18);
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos) {
        // Without a folder both fields get the whole path, the form RecallRowPath checks for.
        row->fileName = row->folder = path;
        return 1;
    }
    row->fileName = path.substr(slash + 1);
    // A drive root keeps its backslash: "C:\a.pcb" gives folder "C:\", while "C:\x\a.pcb" gives
    // "C:\x".
    row->folder = path.substr(0, slash > 0 && path[slash - 1] == ':' ? slash + 1 : slash);
    return 1;
}

// Joins the two columns SplitRecallValue made, adding a backslash unless the folder ends in one,
// as a drive root does.
std::string RecallRowPath(const RecallRow& row) {
    if (row.folder == row.fileName && row.folder.find('\\') == std::string::npos) return row.fileName;
    std::string path = row.folder;
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + row.fileName;
}

// The kind chooses the table and the fallback text. Kinds 2 to 5 share one table, so the code
// isn't checked against the particular kind; kinds without a case, such as 6, give "Unknown File
// Type".
const char* PreviewTypeText(int editorKind, uint16_t fileTypeCode) {
    switch (editorKind) {
    case 1:   // text
        if (fileTypeCode == FileTypeCodeOf('A', 'T')) return "ASCII Text";
        if (fileTypeCode == FileTypeCodeOf('H', 'X')) return "[Hexdump]";
        return "Unknown Text Data";
    case 2: case 3: case 4: case 5:   // board, schematic, drawing, embroidery
        return TypeOf(kCadTypes, fileTypeCode, "Unknown CAD Data");
    case 7: case 8:   // pixel, astro
        return TypeOf(kPixelTypes, fileTypeCode, "Unknown Pixel array");
    default:
        return "Unknown File Type";
    }
}

// Scales the size to 16 fraction bits: bytes * 64 is kilobytes (1536 * 64 = 98304, or 1.5) and
// bytes / 16 is megabytes. The range checks come first, so both casts fit in 32 bits. From 2 GB up
// whole megabytes are shown, cut off and not rounded.
std::string PreviewSizeText(uint64_t size) {
    if (size < 1024) return std::to_string(size) + " Bytes";
    if (size < 1048576) return FixedText(int32_t(size * 64), 1, " Kb");
    if (size >= (uint64_t(1) << 31)) return std::to_string(size >> 20) + " Mb";
    return FixedText(int32_t(size / 16), 1, " Mb");
}

// Answers 1 to 12 run through four sizes, A to D, for each of three extensions: 6 gives (6 - 1) /
// 4 = 1, ".sch", and (6 - 1) % 4 = 1, "B", so "Size_B.sch" and "unnamed.sch". 13 to 16 pick the
// "Empty" templates. Other answers give 0 and leave both strings alone.
int NewGraphicsNames(int answer, std::string* templateName, std::string* newName) {
    static const char* const kExtensions[] = {".pcb", ".sch", ".dwg"};
    static const char* const kSingles[] = {"soe", "gis", "pix", "zuv"};
    if (answer >= 1 && answer <= 12) {
        const char* extension = kExtensions[(answer - 1) / 4];
        *templateName = std::string("Size_") + char('A' + (answer - 1) % 4) + extension;
        *newName = std::string("unnamed") + extension;
        return 1;
    }
    if (answer >= 13 && answer <= 16) {
        *templateName = std::string("Empty.") + kSingles[answer - 13];
        *newName = std::string("unnamed.") + kSingles[answer - 13];
        return 1;
    }
    return 0;
}

// The displayed text is itself the counter: its leading number is read back and raised by 256, so
// "512 Kb" becomes "768 Kb". A null text or one without a number starts at "256 Kb".
std::string NextProgressCountText(const char* text) {
    long count = text ? std::strtol(text, nullptr, 10) : 0;
    return std::to_string(count + 256) + " Kb";
}

// Gathers the preview texts of a loaded document. The size comes from the caller and is not read
// from the document. A null document gives a default PreviewInfo.
PreviewInfo PreviewInfoOf(Cell* document, uint64_t size) {
    PreviewInfo info;
    if (!document) return info;
    std::string path = DocumentPath(document);
    size_t slash = path.rfind('\\');
    info.name = slash == std::string::npos ? path : path.substr(slash + 1);
    LocalTime time = {};
    // The date stays at its default when the document has no time stamp or the stamp can't be
    // converted.
    if (uint64_t stamp = DocumentFileTime(document); stamp && FileTimeToLocalTime(stamp, &time))
        info.date = DateStampText(time, "  ");
    info.type = PreviewTypeText(DataFileKind(document), document->value);
    info.size = PreviewSizeText(size);
    return info;
}

