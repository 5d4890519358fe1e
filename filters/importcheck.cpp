// The check after a document came in through the import chain: Texts that
// hold no text go, and PixelArrays get their pictures, read from files that
// the document names inside its own folder; one that ends without a picture
// goes too.
#include "filters/importchain.h"

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/foldernames.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/chains.h"

namespace {

bool HasTextCell(const Cell* item) {
    for (const Cell* c = item->link; c; c = c->link)
        if (c->tag == 0) return true;
    return false;
}

// The folder of the document's file, with its last separator.
std::string FolderOf(const char* fileName) {
    std::string name = fileName ? fileName : "";
    size_t cut = name.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// 1 when the PixelArray has its picture, or got it from the file it names.
int LoadPixelArrayPicture(EditingWindow* window, Cell* item, const char* fileName) {
    for (const Cell* c = item->link; c; c = c->link) {
        if (c->tag == kSlotCurrentImage) {
            if (c->b.ptr) return 1;
            continue;
        }
        if (c->tag != 0) continue;
        Cell start{};
        start.link = const_cast<Cell*>(c);
        char name[256];
        CopyRecordText(name, sizeof name, &start);
        if (uint8_t(name[0]) <= ' ' || !IsNameInsideFolder(name)) return 0;
        std::string path = FolderOf(fileName) + name;
        BufferedFile* file = NewBufferedFile();
        int loaded = 0;
        if (file && OpenReadFile(file, path.c_str()) && ReadFileBlock(file) > 0)
            loaded = ReadPixelImage(window, item, file, path.c_str(), 0) != 0;
        FreeBufferedFile(file);
        return loaded;
    }
    return 0;
}

}  // namespace

void CheckImportedItems(EditingWindow* window, Cell* dataFile, const char* fileName) {
    // Rings to walk: the DataFile's, then each Component's inner ring met.
    std::vector<Cell*> rings = {dataFile};
    while (!rings.empty()) {
        Cell* ring = rings.back();
        rings.pop_back();
        for (Cell* m = NextMember(ring), *next; m != ring; m = next) {
            next = NextMember(m);
            if (m->tag == kItemComponent && m->link && m->link->tag == 0) {
                rings.push_back(m->link);
            } else if (m->tag == kItemText && !HasTextCell(m)) {
                ReleaseCellTree(m);
            } else if (m->tag == kItemPixelArray && !LoadPixelArrayPicture(window, m, fileName)) {
                ReleaseCellTree(m);
            }
        }
    }
}
