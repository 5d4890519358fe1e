// The pixel commands that build new documents from an image: the LRGB split
// and combine, the keystone and pin/barrel corrections, the colour channel
// alignment and the Bayer de-mosaic; and the image subtraction and
// division of one image by another.
#include <cmath>
#include <string>

#include "commands/pixeledits.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "format/savefile.h"
#include "pixel/demosaic.h"
#include "pixel/displaystretch.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "pixel/stacking.h"
#include "platform/messagebox.h"
#include "zodariv/colouradjust.h"
#include "zodariv/geometric.h"
#include "zodariv/pixeldocument.h"

namespace {

// Turns the current image of a PixelArray item into one or more new documents of the window. A
// command fetches the image, has a buffer routine compute fresh pixels, stamps the resolution on
// them, derives a path from the source document and hands both to NewPixelDocument, which owns the
// buffer from then on. SubtractOrDivideImage differs: it changes the target's own image and makes
// no document. A return of 0 means the command did not complete; a message box explains it when
// SplitLrgb gets a wrong item or the image arithmetic gets unsuitable operands.
constexpr const char* kNoColourText =
    "The selected source image is contains no RGB color information.\n\nPlease select a different image.";

// Index just past the last slash or backslash, or 0 for a path without a folder: "C:\sky\M42.fit"
// gives 7. A path ending in a separator gives its own length, which substr still accepts and
// answers with an empty name.
size_t NameStart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string FileNameOf(const std::string& path) { return path.substr(NameStart(path)); }

// The path with the prefix before its file name.
std::string Prefixed(const std::string& path, const char* prefix) {
    return path.substr(0, NameStart(path)) + prefix + FileNameOf(path);
}

// The prefixed path with its extension (from the file name's last ".")
// replaced by ".fit", or ".fit" appended.
std::string PrefixedFit(const std::string& path, const char* prefix) {
    std::string name = FileNameOf(path);
    // The dot is searched in the file name alone, so a dot in a folder name cuts nothing:
    // "a.b/M42" with "Z_" gives "a.b/Z_M42.fit".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return path.substr(0, NameStart(path)) + prefix + name + ".fit";
}

// The item's current image and resolution when the item is a PixelArray of
// a window showing a document; null otherwise.
PixelBuffer* SourceImage(EditingWindow* window, Cell* item, double* resolution) {
    // On this exit *resolution stays unset, so callers must test the returned image before they
    // use the resolution.
    if (!window || !window->ActiveDataFile || !item || item->tag != kItemPixelArray) return nullptr;
    PixelArrayData d{};
    DecodePixelArray(&d, item);
    *resolution = d.resolution > 0 ? d.resolution : 0.01;
    return d.image;
}

Cell* FirstPixelArray(Cell* document) {
    if (!document) return nullptr;
    // The members form a ring that leads back to the document cell, which is why reaching the
    // document again ends the search.
    for (Cell* m = NextMember(document); m != document; m = NextMember(m))
        if (m->tag == kItemPixelArray) return m;
    return nullptr;
}

int CorrectInto(EditingWindow* window, Cell* item, int horizontal, int vertical, DistortionKind kind) {
    double resolution;
    PixelBuffer* image = SourceImage(window, item, &resolution);
    // A missing image and a refused correction both end as a null out, so one test covers them,
    // and resolution is read below only when SourceImage has set it.
    PixelBuffer* out = image ? CorrectDistortion(image, horizontal, vertical, kind) : nullptr;
    if (!out) return 0;
    out->resolution = resolution;
    const std::string path = PrefixedFit(DocumentPath(window->ActiveDataFile), "Z_");
    return NewPixelDocument(window, path, "Empty.zuv", out, FileNameOf(path).c_str()) ? 1 : 0;
}

}  // namespace

int SplitLrgb(EditingWindow* window, Cell* item) {
    if (!item || item->tag != kItemPixelArray) {
        ShowMessageBox(window ? window->Frame : nullptr, kNoColourText, "Image Color Processing", kMessageBoxOk);
        return 0;
    }
    double resolution;
    PixelBuffer* image = SourceImage(window, item, &resolution);
    PixelBuffer* parts[4];
    // The parts may be used only after SplitLrgbBuffers succeeds; the array has no initial values.
    if (!image || !SplitLrgbBuffers(image, parts)) return 0;
    const std::string path = DocumentPath(window->ActiveDataFile);
    const char* const templateName = image->bits == 8 ? "Empty.pix" : "Empty.zuv";
    static const char* const kPrefixes[4] = {"L_", "R_", "G_", "B_"};
    int made = 0;
    for (int i = 0; i < 4; i++) {
        parts[i]->resolution = resolution;
        const std::string name = Prefixed(path, kPrefixes[i]);
        // A failure does not stop the loop, because the remaining buffers still need
        // NewPixelDocument to take them over.
        made += NewPixelDocument(window, name, templateName, parts[i], FileNameOf(name).c_str()) != nullptr;
    }
    return made == 4 ? 4 : 0;
}

int CombineLrgb(EditingWindow* window, Cell* const frames[5]) {
    if (!window || !frames) return 0;
    Cell* items[5];
    const PixelBuffer* images[5];
    // Entries of frames are documents and may be null; a gap stays a null image, which
    // CombineLrgbBuffers receives as such.
    for (int i = 0; i < 5; i++) {
        items[i] = FirstPixelArray(frames[i]);
        images[i] = items[i] ? GetCurrentImage(items[i]) : nullptr;
    }
    // The reference: colour image, luminance, green, red, blue.
    int ref = -1;
    // The first image found in this order wins, since ref is no longer negative afterwards. With
    // images at 0 and 2 alone, ref becomes 0. The reference supplies the resolution and the path
    // of the result.
    for (int i : {4, 3, 1, 0, 2})
        if (ref < 0 && images[i]) ref = i;
    if (ref < 0) return 0;
    PixelBuffer* out = CombineLrgbBuffers(LrgbFrames{images[0], images[1], images[2], images[3], images[4]});
    if (!out) return 0;
    PixelArrayData d{};
    DecodePixelArray(&d, items[ref]);
    out->resolution = d.resolution > 0 ? d.resolution : 0.01;
    std::string path = DocumentPath(frames[ref]);
    const size_t start = NameStart(path);
    // The length test comes first so that path[start + 1] exists. This undoes the prefixes that
    // SplitLrgb puts before the name.
    if (path.size() >= start + 2 && path[start + 1] == '_') path.erase(start, 2);   // "L_M42.fit" gives "M42.fit"
    return NewPixelDocument(window, path, out->bits == 8 ? "Empty.pix" : "Empty.zuv", out, nullptr) ? 1 : 0;
}

// For a positive horizontal amount the stretch of the rows is greatest at row 0 and falls linearly
// to almost none at the last row.
int CorrectTrapezoid(EditingWindow* window, Cell* item, int horizontal, int vertical) {
    return CorrectInto(window, item, horizontal, vertical, kDistortionTrapezoid);
}

// Here the stretch follows the square of the distance from the centre: 50 on 1000 columns widens
// the centre row to 1100 and leaves row 0 as it was, while -50 does the reverse.
int CorrectPinBarrel(EditingWindow* window, Cell* item, int horizontal, int vertical) {
    return CorrectInto(window, item, horizontal, vertical, kDistortionPinBarrel);
}

// Expects nine floats in pixels: x shifts for red, green and blue, then their y shifts, then their
// coma. Channels are separated, warped one by one over the same rectangle and interleaved again.
int AlignColourChannels(EditingWindow* window, Cell* item, const float* parameters) {
    double res;
    PixelBuffer* image = SourceImage(window, item, &res);
    if (!image || !parameters) return 0;
    PixelBuffer* converted = nullptr;
    const PixelBuffer* S = image;
    if (image->channels != 4 || image->bits != -32) {
        converted = ConvertPixelType(image, 4, -32, 0);
        if (!converted) return 0;
        S = converted;
    }
    PixelArrayData d{};
    DecodePixelArray(&d, item);
    const int W = S->columns, H = S->rows;
    const double x0 = d.x1, y0 = d.y1;
    const double x1 = (W - 1) * res + x0, y1 = (H - 1) * res + y0;
    const double D = std::sqrt(double(W) * W + double(H) * H);
    // Unit vector along the image diagonal, used to move corners towards the centre by the coma
    // amount. For 3000 x 4000 pixels it is 0.6, 0.8, so a coma of 5 pixels moves a corner 3 across
    // and 4 up or down.
    const double ex = W / D, ey = H / D;
    PixelBuffer* result = NewPixelBuffer(W, H, 4, -32);
    // One-channel images of blue, green and red (float k of each pixel).
    PixelBuffer* channel[3] = {};
    // Goes false at the first failed allocation or warp; the later steps test it, and control
    // still reaches the common cleanup.
    bool whole = result != nullptr;
    for (int k = 0; k < 3 && whole; k++) {
        channel[k] = NewPixelBuffer(W, H, 1, -32);
        whole = channel[k] != nullptr;
        if (!whole) break;
        CopyPixelHeader(channel[k], S);
        // Set after the header copy so that res, including its 0.01 fallback, is the value that
        // stands.
        channel[k]->resolution = res;
        for (int r = 0; r < H; r++) {
            const float* p = reinterpret_cast<const float*>(S->rowTable[r]);
            float* o = reinterpret_cast<float*>(channel[k]->rowTable[r]);
            for (int c = 0; c < W; c++) o[c] = p[4 * c + k];
        }
    }
    const Extents rect{x0, y0, x1, y1};
    // Red, green, blue in turn; a channel with all three parameters 0 stays.
    for (int k = 2; k >= 0 && whole; k--) {
        const int colour = 2 - k;   // parameter column: red 0, green 1, blue 2
        const double px = parameters[colour] * res, py = parameters[3 + colour] * res, coma = parameters[6 + colour] * res;
        // Skipping spares an unshifted channel the resampling and leaves the window's reference
        // points as they are.
        if (px == 0 && py == 0 && coma == 0) continue;
        // The list routines work through a cell's link, so a temporary cell stands in as head: it
        // first frees the window's old points, then collects four new pairs, a displaced corner
        // with its true corner.
        Cell owner{};
        owner.link = window->ReferencePoints;
        FreeChain(&owner);
        owner.link = nullptr;
        // Added in reverse, each at the front: the list reads corner by
        // corner from the bottom left, counter-clockwise.
        AddReferencePointPair(&owner, x0 - px + ex * coma, y1 - py - ey * coma, x0, y1);
        AddReferencePointPair(&owner, x1 - px - ex * coma, y1 - py - ey * coma, x1, y1);
        AddReferencePointPair(&owner, x1 - px - ex * coma, y0 - py + ey * coma, x1, y0);
        AddReferencePointPair(&owner, x0 - px + ex * coma, y0 - py + ey * coma, x0, y0);
        // The window takes over the list, and the pairs of the last channel warped remain there
        // after the command.
        window->ReferencePoints = owner.link;
        WarpTransform t{};
        FitSimilarity(&t, window->ReferencePoints);
        PixelBuffer* warped = WarpBuffer(rect, rect, t, channel[k]);
        // The channels are interleaved by the same W and H below, so a warped image of another
        // size cannot be used.
        if (!warped || warped->columns != W || warped->rows != H) {
            FreePixelBuffer(warped);
            whole = false;
            break;
        }
        FreePixelBuffer(channel[k]);
        channel[k] = warped;
    }
    if (whole) {
        CopyPixelHeader(result, S);
        result->resolution = res;
        for (int r = 0; r < H; r++) {
            float* o = reinterpret_cast<float*>(result->rowTable[r]);
            for (int k = 0; k < 3; k++) {
                const float* p = reinterpret_cast<const float*>(channel[k]->rowTable[r]);
                for (int c = 0; c < W; c++) o[4 * c + k] = p[c];
            }
        }
    }
    // Runs on success and failure alike; the result is freed separately, because on success it
    // passes to the new document.
    for (PixelBuffer* b : channel) FreePixelBuffer(b);
    FreePixelBuffer(converted);
    if (!whole) {
        FreePixelBuffer(result);
        return 0;
    }
    const std::string path = PrefixedFit(DocumentPath(window->ActiveDataFile), "K_");
    return NewPixelDocument(window, path, "Empty.zuv", result, FileNameOf(path).c_str()) ? 1 : 0;
}

int SubtractOrDivideImage(EditingWindow* window, Cell* target, Cell* chosen, bool divide) {
    PixelBuffer* image = target ? GetCurrentImage(target) : nullptr;
    const PixelBuffer* other = chosen ? GetCurrentImage(chosen) : nullptr;
    if (!window || !image || !other) return 0;
    const char* caption = divide ? "Image Division" : "Image Subtraction";
    const char* text = nullptr;
    // The order matters for the message: the same item is reported before size, and size before
    // format. Division skips the format test, so its operands may differ in pixel type.
    if (chosen == target)
        text = divide ? "You may not divide an image by itself.\n\nPlease select a different image."
                      : "You may not subtract an image from itself.\n\nPlease select a different image.";
    else if (image->rows != other->rows || image->columns != other->columns)
        text = "The selected image is not the same size as the source image.\n\nPlease select a different image.";
    else if (!divide && (image->channels != other->channels || image->bits != other->bits))
        text = "The selected image is not the same format as the source image.\n\nPlease select a different image.";
    if (text) {
        ShowMessageBox(window->Frame, text, caption, kMessageBoxOk);
        return 0;
    }
    if (divide) DivideBuffer(image, other);
    else SubtractBuffer(image, other, 0, 0);
    // The samples have changed in place, so the display levels derived from them must be computed
    // again.
    ComputeDisplayLevels(image, 1);
    return 1;
}

int DemosaicIntoDocument(EditingWindow* window, Cell* item, int columnPhase, int rowPhase) {
    double resolution;
    PixelBuffer* image = SourceImage(window, item, &resolution);
    PixelBuffer* out = image ? DemosaicRggb(image, columnPhase, rowPhase, 0) : nullptr;
    if (!out) return 0;
    out->resolution = resolution;
    // No prefix is added: the path is the source's own, and NewPixelDocument makes it unique and
    // names the item after it.
    return NewPixelDocument(window, DocumentPath(window->ActiveDataFile), "Empty.zuv", out, nullptr) ? 1 : 0;
}
