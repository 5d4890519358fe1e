// The painter of Text items: a text is laid out from its anchor, culled with
// its turned box against the window, and drawn either with a stroke font
// (fonts 0 to 15, through DrawStrokeChar) or with a document TrueType font
// (16 to 31, named by the document's Font records), which the platform
// renders into the text mask and which is blended into the back buffer with
// an optional dark halo. Fonts themselves are in strokefont.h; the platform's
// font engine is behind truetype.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "render/strokefont.h"

// In-text control bytes of stroke texts, each for the rest of the text.
constexpr uint8_t kTextLineBreak = 0xFF;
constexpr uint8_t kTextThinnerPen = 0xC0;   // pen width x 0.8
constexpr uint8_t kTextThickerPen = 0xC1;   // pen width x 1.25
constexpr uint8_t kTextSmaller = 0xC2;      // height x 0.8
constexpr uint8_t kTextLarger = 0xC3;       // height x 1.25

constexpr int kTextBufferSize = 4096;       // the text of one item, with its zero byte
constexpr int kTextDrawLimit = 1024;        // characters drawn of one text
constexpr double kTextLineSpacing = 1.5;    // heights from one line's baseline to the next

// Flags of DrawTextPass.
constexpr uint32_t kTextPassForceColour = 1;   // the caller's colour even over the item's own (highlights)
constexpr uint32_t kTextPassRepaint = 2;       // store the measured length and line count in the item

// The text pass of the repaint and of the item drawing: decodes the Text
// item (with the component context of DecodeText), fills a TextDrawRecord
// in the window's text mode with the item's colour (else `colour`), gathers
// its text and draws it as DrawTextItem does, but placed by its anchor and
// the length it measures at the window's zoom rather than the stored one,
// which may have been measured at another zoom: the first drawing at a new
// zoom then shows what every later one shows. In the repaint a changed line
// count or measured length is written back into the item's Length cell. 0
// when the text mode hides texts or the text was not drawn, else 1. A
// caller drawing many texts passes the call's glyph cache.
//
// Threads that draw bands of one repaint share the items: with `measured`
// given, what kTextPassRepaint would store goes into the list instead, and
// the repaint stores it with StoreTextMeasures once its threads have ended.
struct TextMeasure {
    Cell* item;
    double length;   // 0: the text was not measured, its length stays
    uint16_t lines;
};
int DrawTextPass(EditingWindow* window, Cell* item, Cell* component, uint32_t colour, uint32_t flags,
                 StrokeGlyphCache* glyphs = nullptr, std::vector<TextMeasure>* measured = nullptr);
void StoreTextMeasures(const std::vector<TextMeasure>& measured);

// How far from its insertion point a top-level text drawn by DrawTextPass
// can reach, at any zoom and whatever length its Length cell holds now or
// is given by the repaint: a bound on the distance of every pixel of its
// box (pen and insertion mark included) in world units. The repaint keeps
// it while the document and the fonts are unchanged, so it answers 0 for a
// text whose drawing or stored line count could differ without such a
// change, or that it cannot bound: a TrueType font, line breaks or size
// and pen codes in the text, a stored line count other than 0, a size that
// is not a finite number.
double TextReach(const TextData& data);

// Lays the decoded text out in the record: position, height, aspect, length
// and mirror, arc, rotation with its sine and cosine, anchor, font, style,
// a pen width of a sixth of the height, and the pen at the anchor's offsets.
// Mode, colour, layer and glyph cache are the caller's.
void StartTextDrawRecord(TextDrawRecord* record, const TextData& data);

// Sets the pen offsets (and line start) of the record from its anchor,
// length and height.
void SetTextAnchorOffsets(TextDrawRecord* record);

// Copies the item's text, or the name of the signal it shows, into the
// buffer (kTextBufferSize bytes) and answers the number of line breaks in it.
int GatherItemText(const TextData* data, char* buffer);

// Applies a line break or a pen or size code of a text to the record; false
// for a character that is drawn.
bool ApplyTextControl(TextDrawRecord* record, uint8_t code);

// Draws a text with its stroke font or its document TrueType font (a font
// record whose name is empty or starts with a blank or control character
// turns the record's font into 0 and takes the stroke path). The record's
// measured length is left as drawn. 1 when drawn, 0 when the text lies
// outside the window or no visible rectangle meets it.
int DrawTextItem(EditingWindow* window, TextDrawRecord* record, const char* text);

// The stroke path of DrawTextItem: every visible rectangle that meets the
// text's box gets the whole text, characters of an "Enhanced" text first
// drawn in black with a wider pen. 1, or 0 when culled.
int DrawStrokeText(EditingWindow* window, TextDrawRecord* record, const char* text);

// The face of a document font name: the name up to "/" (without a blank
// before it), "/B" bold, an "I" after "/" or "/B" italic.
struct TrueTypeFace {
    char name[32];
    int bold;
    int italic;
};
void ParseTrueTypeFace(const char* fontName, TrueTypeFace* face);

// Pixel height beyond which TrueType texts take the stroke path.
constexpr int32_t kTrueTypeLargest = 16384;

// A band or screen pixel under one pixel of a rendered TrueType text: the
// mask's blue byte is the ink's coverage (0 full), its green byte the halo's
// darkening of what lies under it.
inline uint32_t BlendTextPixel(uint32_t under, uint32_t maskPixel, uint32_t colour) {
    const uint32_t k = maskPixel & 0xFF, g = (maskPixel >> 8) & 0xFF;
    if (g == 255) return under;
    uint32_t out = under & 0xFFFFFF;
    if (g < k) {   // halo
        out = ((((out >> 16) & 0xFF) * g / 255) << 16) | ((((out >> 8) & 0xFF) * g / 255) << 8) | ((out & 0xFF) * g / 255);
    }
    if (k == 255) return out;
    if (k == 0) return colour;
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t b = (out >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
        result |= ((b * k + c * (255 - k)) / 255) << shift;
    }
    return result;
}

// Marks the halo of a rendered text in a top-down 32-bit mask (blue byte
// 255 where there is no ink): the green byte of every pixel within the
// neighbourhood of an inked pixel becomes 0. Size 0: the pixel and its four
// direct neighbours; 1 the 3 x 3 square; 2 the 5 x 5 square without its
// corners; 3 and 4 (and more) round neighbourhoods of radius 3 and 4.
void MarkTextHalo(uint32_t* mask, int32_t width, int32_t height, int size);

// Frees the text mask (the scratch bitmap of TrueType texts, grown with the
// largest text drawn). Called by FreeBackBuffer.
void FreeTextMask();
