// The parameter dialog's rules that need no window: packing, the lock's
// coupling, the LRGB frame names and checks, the "Select Image" entries.
#include "zodariv/pixoperation.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/savefile.h"

namespace {

// Accepts both kinds of slash and cuts after the last one; a path without any is returned whole.
std::string WithoutFolder(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Case does not matter; -1 stands for a letter that names no frame.
int LetterSlot(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'L': return kLrgbLuminance;
    case 'R': return kLrgbRed;
    case 'G': return kLrgbGreen;
    case 'B': return kLrgbBlue;
    default: return -1;
    }
}

// The path of a document node's DataFile when its first record names it.
bool NamedDocument(Cell* member, Cell** head) {
    // A member refused here leaves head unset, so callers may use it only after a true answer.
    if (member->tag != kTagDataFileNode || !member->link) return false;
    *head = member->link;
    Cell* first = NextMember(*head);
    return first != *head && CellKey(first) == kHeaderKeyFileName;
}

// Compares the full tag, and a document with an empty ring counts 0.
int CountPixelArrayItems(Cell* head) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag == kItemPixelArray;
    return n;
}

constexpr const char* kNoFrameText = "No LRGB source frames have been selected\n\nPlease select an LRGB source frame to continue.";
constexpr const char* kMissingRgbText =
    "One or more RGB source frames has not been selected\nand no source color image has been selected to fill\nin "
    "the missing colors.\n\nPlease make all three color selections to continue.";
constexpr const char* kColourWithLrgbText =
    "A source color image is not used with LRGB inputs.\n\nPlease either deselect one or more of the LRGB "
    "source\nframes or else deselect the source color image.";
constexpr const char* kNoLuminanceText =
    "You have selected RGB source frames and a source\ncolor image, but you have not selected a luminance\nframe.  "
    "This configuration will extract the luminance\nchannel from the source color image.\n\nAre you sure?";

}  // namespace

// Horizontal goes into the low 16 bits and vertical above them. The mask keeps a negative
// horizontal amount from spilling into the vertical half: -1 and 2 pack to 0x0002FFFF.
intptr_t PackPixAmounts(int32_t horizontal, int32_t vertical) {
    return intptr_t(uint32_t(vertical) << 16 | (uint32_t(horizontal) & 0xFFFF));
}

int CoupledPixAmount(int32_t typed, bool typedHorizontal, int columns, int rows, int32_t* other) {
    const int64_t divisor = typedHorizontal ? rows : columns;
    // An image without columns or rows has no ratio, so the other amount stays untouched and the
    // answer is 0.
    if (columns <= 0 || rows <= 0 || divisor == 0) return 0;
    *other = int32_t(int64_t(typed) * (typedHorizontal ? columns : rows) / divisor);
    return 1;
}

// Without a base only the letter and underscore count. With one, the rest of the name must be the
// base itself, in either case, followed by nothing or a dot.
int LrgbNameSlot(const std::string& fileName, const std::string* base) {
    if (fileName.size() < 2 || fileName[1] != '_') return -1;
    const int slot = LetterSlot(fileName[0]);
    if (slot < 0 || !base) return slot;
    const std::string rest = fileName.substr(2);
    if (rest.size() < base->size() || strncasecmp(rest.c_str(), base->c_str(), base->size()) != 0) return -1;
    // The dot test rejects longer names that merely begin with the base: for m42, R_M42.dat gives
    // the red slot, but R_m42b.dat gives -1.
    return rest.size() == base->size() || rest[base->size()] == '.' ? slot : -1;
}

void AutoFillLrgbFrames(EditingWindow* window, Cell* frames[5]) {
    if (!window) return;
    std::string base;
    bool hasBase = false;
    if (window->ActiveDataFile) {
        std::string active = WithoutFolder(DocumentPath(window->ActiveDataFile));
        // Cuts at the first dot, so L_m42.v2.dat gives the base m42, which LrgbNameSlot still
        // finds in that same file name. Without a dot the name is kept whole.
        active = active.substr(0, active.find('.'));
        // When the active document is not named like a frame there is no base, and any document
        // with a fitting letter prefix can fill a slot.
        if (LrgbNameSlot(active, nullptr) >= 0) base = active.substr(2), hasBase = true;
    }
    Cell* ring = WindowRing(window);
    for (Cell* member = NextMember(ring); member != ring; member = NextMember(member)) {
        Cell* head;
        if (!NamedDocument(member, &head)) continue;
        const int slot = LrgbNameSlot(WithoutFolder(DocumentPath(head)), hasBase ? &base : nullptr);
        // A slot the caller or an earlier document has filled is kept, so the first match in ring
        // order wins. A document with no or several pixel arrays is passed over, as its frame
        // would not be definite.
        if (slot < 0 || frames[slot] || CountPixelArrayItems(head) != 1) continue;
        frames[slot] = head;
    }
}

// Bit i stands for frames[i], the layout CheckLrgbSelection tests with its shifted slot numbers.
int LrgbSelectionFlags(Cell* const frames[5]) {
    int flags = 0;
    for (int i = 0; i < 5; i++)
        if (frames[i]) flags |= 1 << i;
    return flags;
}

LrgbCheck CheckLrgbSelection(int flags) {
    const int rgb = 1 << kLrgbRed | 1 << kLrgbGreen | 1 << kLrgbBlue;
    const int luminance = 1 << kLrgbLuminance, colour = 1 << kLrgbColour;
    // A colour image alone is refused too, since only the four frame bits count here.
    if (!(flags & (rgb | luminance))) return {kLrgbRefused, kNoFrameText, "Pix Selection"};
    // A colour image can stand in for missing RGB frames; without one all three are needed, so
    // luminance with red alone is refused.
    if (!(flags & colour) && (flags & rgb) != rgb) return {kLrgbRefused, kMissingRgbText, "Pix Selection"};
    if ((flags & 0x1F) == 0x1F) return {kLrgbRefused, kColourWithLrgbText, "LRGB Pix Selection"};
    // Only the combination without luminance asks; with luminance as well, all five bits are set
    // and the test above has refused it.
    if ((flags & (rgb | colour)) == (rgb | colour) && !(flags & luminance))
        return {kLrgbAsk, kNoLuminanceText, "LRGB Pix Selection"};
    return {kLrgbAccepted, nullptr, nullptr};
}

std::vector<PixImageEntry> PixSubtractionEntries(EditingWindow* window) {
    std::vector<PixImageEntry> entries;
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return entries;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kItemPixelArray) continue;
        PixelArrayData d{};
        DecodePixelArray(&d, m);
        char name[256] = "";
        if (d.name) CopyCellTextRaw(name, sizeof name, d.name);
        entries.push_back({name, m});
    }
    // The sort ignores case and is stable, so arrays of the same name keep their drawing order.
    // Unnamed arrays have an empty text and come first.
    std::stable_sort(entries.begin(), entries.end(), [](const PixImageEntry& a, const PixImageEntry& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return entries;
}

// Searches every document of the window for the cell's address and answers the document's head.
// The item itself is not read, and null means that no document in the ring holds it.
Cell* DocumentOfItem(EditingWindow* window, const Cell* item) {
    if (!window || !item) return nullptr;
    Cell* ring = WindowRing(window);
    for (Cell* member = NextMember(ring); member != ring; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link) continue;
        Cell* head = member->link;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m == item) return head;
    }
    return nullptr;
}
