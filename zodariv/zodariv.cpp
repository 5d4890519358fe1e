// The Image Processing dialog's rules that need no window: see zodariv.h.
#include "zodariv/zodariv.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/textchain.h"
#include "dialogs/fieldtext.h"
#include "format/chains.h"
#include "format/headerparts.h"
#include "format/savefile.h"
#include "graphic/view.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "zodariv/pixoperation.h"

// Indexed by the kTab constants, General 0 to Mask 6, so a change of order here must be made there
// too.
const char* const kZodArivTabNames[kZodArivTabCount] = {"General", "Histogram", "Filters", "Cloning",
                                                        "Colors",  "Editor",    "Mask"};
// An index into this table is also the index into ZodArivControls.undoPairs and undoPairsEnabled,
// so the rows cannot be reordered on their own.
const UndoPairIds kUndoPairs[4] = {{kTabFilters, ZODARIV_FILTER_UNDO, ZODARIV_FILTER_APPLY},
                                   {kTabCloning, ZODARIV_CLONE_UNDO, ZODARIV_CLONE_APPLY},
                                   {kTabColors, ZODARIV_COLOR_UNDO, ZODARIV_COLOR_APPLY},
                                   {kTabEditor, ZODARIV_EDITOR_UNDO, ZODARIV_EDITOR_APPLY}};

// The low two bits hold the horizontal place and the next two the vertical one: entry 5 is 6 = 2 +
// 4 * 1, right and centre. Codes 3 and 7 have no entry.
const int kAnchorEntries[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
const char* const kAnchorNames[9] = {"Bottom Left Corner", "Bottom Center", "Bottom Right Corner",
                                     "Center Left",        "Center",        "Center Right",
                                     "Top Left Corner",    "Top Center",    "Top Right Corner"};
// The low half is the signed bits code seen as 16 unsigned bits: 0xFFF0 is -16 for signed samples
// and 0xFFE0 is -32 for floats.
const int32_t kDepthEntries[7] = {1 << 16 | 16, 1 << 16 | 0xFFF0, 1 << 16 | 32, 1 << 16 | 0xFFE0,
                                  1 << 16 | 8,  4 << 16 | 8,      4 << 16 | 0xFFE0};
const char* const kDepthNames[7] = {"Unsigned 16-bit Gray Scale", "16-bit Gray Scale",     "32-bit Gray Scale",
                                    "Floating Point Gray Scale",  "8-bit Palette Color",   "24-bit RGB Color",
                                    "Floating Point BGRz Color"};

const char* UndoPairCaption(UndoPairState state) {
    switch (state) {
    case kUndoPairArmed: return "Un-Do";
    case kUndoPairUndone: return "Re-Do";
    default: return "...";
    }
}

// The mode alone forces the next computation, because ComputeFilter compares it with the chosen
// filter first; the cached region and levels can therefore stay as they are.
void ClearFilterCache(ZodArivState* state) {
    state->filterMode = kFilterNone;
    state->filterRadius = 0.0;
    state->filterEffect = 0.0;
}

Cell* ZodArivItem(const ZodArivState* state) {
    if (!state) return nullptr;
    return state->item ? state->item : SelectPixelArray(state->window, nullptr);
}

// The item is stored before the image is looked up, so it can be non-null while the result is
// null; callers have to test the image.
PixelBuffer* ZodArivImage(const ZodArivState* state, Cell** item) {
    *item = ZodArivItem(state);
    return *item ? GetCurrentImage(*item) : nullptr;
}

bool IsGreyImage(const PixelBuffer* image) { return image && image->channels == 1 && image->bits != 8; }

// The Histogram tab owns groups 1 and 2, which shifts the tabs after it by one: Filters, tab 2,
// shows group 3.
int TabGroup(int tab, bool grey) {
    if (tab == kTabHistogram) return grey ? 2 : 1;
    return tab < kTabHistogram ? tab : tab + 1;
}

bool PressUndoPair(Cell* item, UndoPairState* state) {
    if (!GetCurrentImage(item) || !AlternateImageSlot(item, kSlotOwn)) return false;
    AlternateImageSlot(item, kSlotExchange);
    *state = *state == kUndoPairArmed ? kUndoPairUndone : kUndoPairArmed;
    return true;
}

// True comes back for a null item as well, so that the caller still makes the pair idle when there
// is no image left to drop.
bool ResetUndoPairImage(Cell* item, UndoPairState state) {
    if (state == kUndoPairIdle) return false;
    if (item) AlternateImageSlot(item, kSlotDelete);
    return true;
}

// Distances run between pixel centres, hence columns - 1. With 101 columns at r = 0.5 the width is
// 50; centred on x = 0 it starts at -25, and a cursor at -24.6 gives u = 0.8, column 1. Rows count
// down from the top edge y1.
CursorPixelAt CursorPixel(const PixelBuffer* image, double x, double y, double cursorX, double cursorY) {
    CursorPixelAt at{0, 0, false};
    if (!image || image->resolution <= 0) return at;
    const double r = image->resolution;
    const double Sx = (image->columns - 1) * r, Sy = (image->rows - 1) * r;
    double x0 = x, y0 = y;
    if (image->anchorCode & kAnchorCentreX) x0 -= Sx / 2;
    else if (image->anchorCode & kAnchorRight) x0 -= Sx;
    if (image->anchorCode & kAnchorCentreY) y0 -= Sy / 2;
    else if (image->anchorCode & kAnchorTop) y0 -= Sy;
    const double y1 = y0 + Sy;
    const double u = (cursorX - x0) / r, v = (y1 - cursorY) / r;
    // Tested before the casts, since converting a non-finite or too large double to int is
    // undefined.
    if (!std::isfinite(u) || !std::isfinite(v) || std::fabs(u) > 1e9 || std::fabs(v) > 1e9) return at;
    at.column = int(u + 0.5);
    at.row = int(v + 0.5);
    // The lower bound is tested on u and v because int() truncates towards zero: u = -0.9 would
    // become column 0 and look as if it were on the image.
    at.onImage = u >= -0.5 && at.column < image->columns && v >= -0.5 && at.row < image->rows;
    return at;
}

// The span is twice the highest set bit of the level difference, which is held between 255 and
// 65535, so it lies between 256 and 65536. Levels 200 to 3000 differ by 2800, whose highest bit is
// 2048: the span is 4096, 200 rounds down to 0, and the window is 0 to 4096.
LevelWindow LevelTrackbarWindow(const PixelBuffer* image) {
    if (!image) return {0, 256};
    const DisplayLevels* l = image->levels;   // luminance, blue, green, red
    auto whole = [](float f) { return int32_t(std::fmax(std::fmin(double(f), 2e9), -2e9)); };
    int32_t hi = whole(std::fmax(l[3].high, std::fmax(l[2].high, l[1].high)));
    int32_t lo = whole(std::fmin(l[3].low, std::fmin(l[2].low, l[1].low)));
    // Taken in 64 bits, as two clamped levels can lie 4e9 apart.
    const int64_t difference = int64_t(hi) - lo;
    const int32_t M = difference <= 255 ? 255 : difference >= 65535 ? 65535 : int32_t(difference);
    if (hi <= 255 && lo >= 0) lo = 0;
    int32_t p = 32768;
    while (p > 1 && !(M & p)) p >>= 1;
    const int32_t span = 2 * p;
    // An eighth of the span is a power of two, so the mask rounds down to a multiple of it, for
    // negative values too: -100 with a span of 256 becomes -128.
    lo &= ~(span / 8 - 1);
    return {lo, lo + span};
}

int AnchorEntryOf(int anchorCode) {
    for (int i = 0; i < 9; i++)
        if (kAnchorEntries[i] == (anchorCode & 15)) return i;
    return -1;
}

int DepthEntryOf(const PixelBuffer* image) {
    if (!image) return -1;
    // The cast to unsigned keeps a negative bits code from spreading its sign over the channel
    // count in the upper half.
    const int32_t value = image->channels << 16 | (uint16_t(int16_t(image->bits)));
    for (int i = 0; i < 7; i++)
        if (kDepthEntries[i] == value) return i;
    return -1;
}

void SizesForResolution(int W, int H, double r, double typed, int32_t* columns, int32_t* rows) {
    *columns = W, *rows = H;
    if (typed == 0 || !std::isfinite(typed)) return;
    const double w = W * r / typed, h = H * r / typed;
    // Sizes that an int32_t cannot hold leave the old ones in place, as a zero or non-finite
    // resolution does. Normally 100 x 50 at 0.5 with 0.25 typed gives 200 x 100.
    if (std::fabs(w) > 2e9 || std::fabs(h) > 2e9) return;
    *columns = int32_t(w), *rows = int32_t(h);
}

// Adding W / 2 rounds the height to the nearest pixel: 100 x 50 with 33 typed gives (1650 + 50) /
// 100 = 17. The product is 64 bits wide so that large sizes do not overflow.
void SizeForWidth(int W, int H, double r, int32_t typedW, int32_t* rows, double* resolution) {
    *rows = W ? int32_t((int64_t(typedW) * H + W / 2) / W) : H;
    *resolution = typedW != 0 ? double(W) / typedW * r : r;
}

bool RefusedReadOnly(EditingWindow* window, Cell* item) {
    Cell* head = DocumentOfItem(window, item);
    return CheckReadOnly(head ? head : window->ActiveDataFile, kReadOnlyTellUser) != 0;
}

int ApplyGeneralTab(EditingWindow* window, Cell* item, const GeneralTabFields& fields) {
    PixelBuffer* image = item ? GetCurrentImage(item) : nullptr;
    if (!window || !image || RefusedReadOnly(window, item)) return 0;
    AlternateImageSlot(item, kSlotDelete);
    FeatherMaskSlot(item, kSlotDelete);
    SelectionMaskSlot(item, kSlotDelete);
    int done = 0;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    std::string name;
    if (cells.name) {
        char text[4096] = "";
        CopyCellTextRaw(text, sizeof text, cells.name);
        name = text;
    }
    if (fields.name != name) {
        SetRecordText(item, fields.name);
        done |= kAppliedName;
    }
    if (fields.anchorEntry >= 0 && fields.anchorEntry < 9 && cells.currentImage) {
        const int code = kAnchorEntries[fields.anchorEntry];
        // The anchor fills the low four bits of the cell's subtype and the upper four are kept.
        // The image holds its own copy, which CursorPixel reads, so both are set together.
        if ((cells.currentImage->subType & 15) != code) {
            cells.currentImage->subType = uint8_t((cells.currentImage->subType & 0xF0) | code);
            image->anchorCode = uint8_t(code);
            done |= kAppliedAnchor;
        }
    }
    if (fields.depthEntry >= 0 && fields.depthEntry < 7) {
        const int channels = kDepthEntries[fields.depthEntry] >> 16;
        const int bits = int16_t(uint16_t(kDepthEntries[fields.depthEntry] & 0xFFFF));
        if (channels != image->channels || bits != image->bits) {
            ConvertPixelArrayType(window, item, channels, bits);
            done |= kAppliedType;
            // Fetched again because the conversion may have replaced the buffer; the size step
            // must work on the image that is current now.
            image = GetCurrentImage(item);
            if (!image) return done;
        }
    }
    const int W = image->columns, H = image->rows;
    if (fields.columns == W && fields.rows == H) return done;
    if (fields.columns < 2 || fields.rows < 2 || fields.columns > kPixelSizeLimit || fields.rows > kPixelSizeLimit)
        return -1;
    // A temporary head on the stack: the old points are freed through it, the link is cleared, and
    // the new pairs are built on it before the window takes the list over.
    Cell owner{};
    owner.link = window->ReferencePoints;
    FreeChain(&owner);
    owner.link = nullptr;
    const int Wn = fields.columns, Hn = fields.rows;
    // Each corner of the new size is a point of the warp's output; the fit
    // must carry it to the same corner of the old image, where the warp
    // samples. Added at the front in reverse, so the list reads corner by
    // corner.
    AddReferencePointPair(&owner, W - 1, H - 1, Wn - 1, Hn - 1);
    AddReferencePointPair(&owner, 0, H - 1, 0, Hn - 1);
    AddReferencePointPair(&owner, W - 1, 0, Wn - 1, 0);
    AddReferencePointPair(&owner, 0, 0, 0, 0);
    window->ReferencePoints = owner.link;
    IndexPixelArrayCells(&cells, item);
    // Put back after the warp, so the item keeps its anchor point whatever the warp stored in
    // these cells.
    const double savedX = cells.x ? cells.x->a.d : 0, savedY = cells.y ? cells.y->a.d : 0;
    PixelArrayData d{};
    DecodePixelArray(&d, item);
    const Extents source{d.x1, d.y1, d.x2, d.y2};
    WarpTransform t{};
    if (fields.locked) FitSimilarity(&t, window->ReferencePoints);
    else FitAffine(&t, window->ReferencePoints);
    Extents bounds{};
    // From here on a failure also answers -1, with the window already holding the four new
    // reference points.
    if (!WarpedBounds(&bounds, source, t)) return -1;
    PixelBuffer* old = WarpPixelArraySimple(bounds, source, t, item);
    if (!old) return -1;
    FreePixelBuffer(old);
    IndexPixelArrayCells(&cells, item);
    if (cells.x) cells.x->a.d = savedX;
    if (cells.y) cells.y->a.d = savedY;
    return done | kAppliedSize;
}

int ApplyGeneralResolution(EditingWindow* window, Cell* item, const char* text) {
    PixelBuffer* image = item ? GetCurrentImage(item) : nullptr;
    PixelArrayCells cells;
    if (image) IndexPixelArrayCells(&cells, item);
    if (!window || !image || !cells.resolution || !text || RefusedReadOnly(window, item)) return 0;
    Cell* cell = cells.resolution;
    const double before = cell->a.d;
    ReadLengthText(window, text, kNoUnitCombo, cell);
    // A ratio keeps its two parts as floats: 3 over 2 becomes the real 1.5. Both are read before
    // a.d is written, and a zero denominator leaves the numerator alone.
    if ((cell->subType & 15) == kRatioPrecision) {
        const double n = cell->a.f[0], d = cell->b.f[0];
        cell->a.d = d != 0 ? n / d : n;
        cell->b.u = 0;
        cell->subType = ValueSubType(6, cell->subType >> 4);
    }
    if (cell->a.d == before) return 0;
    image->resolution = cell->a.d;
    return 1;
}

// The extension runs from the last dot and must match in full, so "m31.FIT" is a FITS file while
// "m31.fits" falls through to the pixel text.
uint16_t ExportFileTypeCode(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
    const struct {
        const char* ext;
        uint16_t code;
    } kExtensions[] = {{".bmp", kFileTypeBmp}, {".fit", kFileTypeFits}, {".jpg", kFileTypeJpeg}, {".png", kFileTypePng}};
    for (const auto& e : kExtensions)
        if (strcasecmp(ext.c_str(), e.ext) == 0) return e.code;
    return kFileTypePixelText;
}

void SplitExportName(const std::string& text, const std::string& activePath, std::string* folder, std::string* file) {
    const size_t slash = text.rfind('\\');
    if (slash != std::string::npos) {
        *folder = text.substr(0, slash);
        *file = text.substr(slash + 1);
        return;
    }
    *file = text;
    const size_t activeSlash = activePath.rfind('\\');
    *folder = activeSlash == std::string::npos ? "" : activePath.substr(0, activeSlash);
}

int ExportPixelArray(EditingWindow* window, Cell* item, const std::string& path, uint16_t code, bool rename) {
    PixelBuffer* image = item ? GetCurrentImage(item) : nullptr;
    if (!window || !image) return 0;
    // Written first: a failed write must leave the name and the saved mark.
    if (!WritePixelArrayFile(window, item, nullptr, path.c_str(), code)) return 0;
    image->state = 255;
    int done = 1;
    if (!rename) return done;
    Cell* active = window->ActiveDataFile;
    const std::string activePath = active ? DocumentPath(active) : "";
    const size_t slash = path.rfind('\\'), activeSlash = activePath.rfind('\\');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string activeFolder = activeSlash == std::string::npos ? "" : activePath.substr(0, activeSlash);
    const bool sameFolder = folder.size() == activeFolder.size() && strcasecmp(folder.c_str(), activeFolder.c_str()) == 0;
    const std::string newName = sameFolder ? path.substr(slash == std::string::npos ? 0 : slash + 1) : path;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    char text[4096] = "";
    if (cells.name) CopyCellTextRaw(text, sizeof text, cells.name);
    // An unchanged name ends the work here, so the document is not renamed either.
    if (newName == text) return done;
    SetRecordText(item, newName);
    done |= 2;
    // With other PixelArrays in the document only the item's name has changed, so the document
    // keeps its path and is marked modified instead.
    if (active && CountPixelArrays(active) == 1) {
        if (Cell* record = FindHeaderRecord(active, kHeaderKeyFileName)) SetRecordText(record, path);
        done |= 4;
    } else if (active) {
        SetModified(active, 1);
    }
    return done;
}
