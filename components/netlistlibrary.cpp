// The library lookup of net list input and BOM import (declared in
// nets/netlistin.h): a component name found in the loaded source libraries
// (text libraries by their entries, native libraries by their Components)
// or among the document's own Components, and generated into the
// document's DefaultComponent ring, which PlaceDefaultComponent parses.
#include <algorithm>
#include <string>

#include "components/generate.h"
#include "components/libtext.h"
#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/items.h"
#include "core/textchain.h"
#include "graphic/view.h"
#include "nets/netlistin.h"

namespace {

std::string NameOf(Cell* component) {
    char text[128];
    GetComponentField(component, text, sizeof text, 0, -1);
    return text;
}

std::string LibraryFileName(Cell* library) {
    Cell* record = NextMember(library);
    if (record == library || record->tag != kTagHeaderRecord || CellKey(record) != kHeaderKeyFileName) return "";
    char name[1024] = "";
    CopyRecordText(name, sizeof name, record);
    std::string path = name;
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text library: the gate count, or the entry generated.
int FindInTextLibrary(Cell* document, Cell* library, const char* name, int gate, bool* found) {
    Cell* section = FindEntrySection(library);
    if (!section) return 0;
    for (Cell* line = FindNameLine(library, section); line; line = NextNameLine(library, line)) {
        std::string text = LibraryLineText(line);
        if (!EqualNoCase(NameLineSearchName(text.c_str()), name)) continue;
        *found = true;
        if (gate >= 0) return GenerateComponentTextIn(document, line, uint32_t(gate), 0) ? 1 : 0;
        Cell* reference = EntryReferenceLine(library, line);
        if (!reference) return 0;
        LibraryReference r;
        LibraryParameters p;
        ReadReferenceLine(LibraryLineText(reference).c_str(), &r, &p);
        char last = p.p[1].empty() ? 0 : p.p[1].back();
        return last >= 'a' && last <= 'z' ? last - 'a' : 0;
    }
    return 0;
}

// A native library: the highest gate letter counted from 1, or the
// Component of the name with the gate letter generated.
int FindInNativeLibrary(Cell* document, Cell* library, const char* name, int gate, bool* found) {
    int highest = 0;
    std::string wanted = name;
    if (gate > 0) wanted += char(gate);
    for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        std::string n = NameOf(m);
        if (gate < 0) {
            char last = n.empty() ? 0 : n.back();
            if (last >= 'a' && last <= 'z' && EqualNoCase(n.substr(0, n.size() - 1), wanted))
                highest = std::max(highest, last - 'a' + 1);
        } else if (EqualNoCase(n, wanted)) {
            *found = true;
            return GenerateComponentTextIn(document, m, 0, 0) ? 1 : 0;
        }
    }
    return highest;
}

}  // namespace

int FindSourceLibraryComponent(NetlistRun* run, const char* name, int gate, std::string* libraryName) {
    if (!run || !run->document || !name || !*name) return 0;
    for (Cell* library : run->libraries) {
        bool found = false;
        bool text = DataFileKind(library) == kEditorText;
        if (text && !IsLibraryBanner(LibraryLineText(FirstTextLineOf(library)).c_str())) continue;
        int answer = text ? FindInTextLibrary(run->document, library, name, gate, &found)
                          : FindInNativeLibrary(run->document, library, name, gate, &found);
        if (gate < 0 && answer) return answer;
        if (gate >= 0 && found) {
            if (answer && libraryName) *libraryName = LibraryFileName(library);
            return answer;
        }
        if (gate < 0 && found) return 0;
    }
    Cell* doc = run->document;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (m->tag != kItemComponent || !EqualNoCase(NameOf(m), name)) continue;
        if (gate < 0) return 0;
        if (libraryName) *libraryName = LibraryFileName(doc);
        return GenerateComponentTextIn(doc, m, 0, 0) ? 1 : 0;
    }
    return 0;
}

Cell* PlaceDefaultComponent(Cell* document, Cell* position, double dx, double dy) {
    Cell* ring = GetDefaultComponentText(document);
    return ring ? ParseComponentText(document, ring, position, dx, dy, 1) : nullptr;
}
