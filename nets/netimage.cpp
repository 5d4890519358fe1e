// Net Image: the highlighted net's signal and the file named after it.
#include "nets/netimage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/foldernames.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "nets/netscan.h"
#include "nets/scanindex.h"
#include "platform/file.h"

// Finds the signal of the highlighted net and shows the file that belongs to it. ShowNetImage
// takes the signal from HighlightedSignal, copies its name and the document's path into local
// buffers, and lets FindNetImageFile look for the file beside the document. A failure at any of
// these steps ends in ErrorBeep before the window is touched; SignalNameText is written only once
// a file is found.
Cell* HighlightedSignal(Cell* dataFile) {
    if (!dataFile) return nullptr;
    Cell* found = nullptr;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (found || (ItemMarks(item) & (kItemMarkHighlight | kItemMarkGrabbed)) == 0) return;
        found = ItemSignal(item);
    });
    return found;
}

size_t FindNetImageFile(const char* documentPath, const char* signalName, char* out, size_t size) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    if (!documentPath || !signalName || !IsPlainFileName(signalName)) return 0;
    const char* slash = std::strrchr(documentPath, '\\');
    if (!slash) return 0;
    const std::string folder(documentPath, size_t(slash - documentPath) + 1);
    // The shortest name that can match must fit already.
    if (folder.size() + std::strlen(signalName) + 2 > size) return 0;
    std::vector<FolderEntry> entries;
    // The listing gets the folder without its final backslash, "C:\work\" as "C:\work". A bare "\"
    // and a drive root such as "C:\" keep it, since without it they would name something else.
    std::string listed = folder.size() > 1 && folder[folder.size() - 2] != ':' ? folder.substr(0, folder.size() - 1)
                                                                               : folder;
    if (!ListFolder(listed.c_str(), entries)) return 0;
    const std::string pattern = std::string(signalName) + ".*";
    const FolderEntry* best = nullptr;
    for (const FolderEntry& e : entries) {
        // WildcardMatch answers 0 for a match.
        if (e.folder || WildcardMatch(e.name.c_str(), pattern.c_str()) != 0) continue;
        // The listing order does not matter: the lowest name wins, and of equal names the one
        // listed first stays.
        if (!best || NaturalCompare(e.name.c_str(), best->name.c_str()) < 0) best = &e;
    }
    if (!best) return 0;
    const std::string path = folder + best->name;
    if (path.size() + 1 > size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return path.size();
}

int ShowNetImage(EditingWindow* window) {
    Cell* dataFile = window ? window->ActiveDataFile : nullptr;
    Cell* signal = HighlightedSignal(dataFile);
    char name[sizeof window->SignalNameText] = "";
    char document[1024] = "";
    // A name that fills the buffer may have been cut: it would name another file.
    if (signal && CopyRecordText(name, sizeof name, signal) && std::strlen(name) + 1 >= sizeof name) name[0] = '\0';
    if (Cell* record = dataFile ? FindHeaderRecord(dataFile, kHeaderKeyFileName) : nullptr)
        CopyRecordText(document, sizeof document, record);
    char path[kNetImagePathSize];
    // A missing document path leaves `document` empty, so the search finds no backslash in it and
    // answers 0.
    if (!signal || !name[0] || !FindNetImageFile(document, name, path, sizeof path)) {
        ErrorBeep();
        return 0;
    }
    // Both buffers have the same size, so the whole array is copied.
    std::memcpy(window->SignalNameText, name, sizeof name);
    SuspendCursor(window, 1);
    RunNetImageDialog(window, path);
    SuspendCursor(window, 0);
    return 1;
}
