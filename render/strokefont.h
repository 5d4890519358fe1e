// Stroke fonts: the two built-in fonts made at start-up from their compact
// tables, the glyphs of font documents (font files), and DrawStrokeChar,
// which draws one character of a text into the back buffer through the
// raster primitives and advances the pen. Laying out whole texts (anchors,
// line breaks, size codes, halos, culling) is the text painter's; the font
// slots themselves live in core/fonttable.h.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "core/fonttable.h"

extern const char kDefaultFontName[];   // "Default Quorvanta Font", slot 0
extern const char kLegacyFontName[];    // "Default Tavrel Font", slot 15

constexpr int kDefaultFont = 0;
constexpr double kSmallTextPixels = 6.0;   // texts lower than this on screen use font 15

// Bits of the record's mode.
constexpr uint8_t kStrokeStyleMask = 3;
constexpr uint8_t kStrokeWithPen = 3;         // strokes with their pen widths; else one pixel
constexpr uint8_t kMarkInsertionPoint = 4;    // the text painter marks the insertion point

// Bit 24 of a colour word marks a hidden layer's colour: such text is
// measured and advanced but leaves no ink.
constexpr uint32_t kHiddenColourBit = 0x01000000u;

// One stroke of a glyph as read from its ring, in glyph units: a Line
// (pen, x1, y1, x2, y2) or an Arc (pen, centre x, centre y, radius, start,
// sweep).
struct GlyphStroke {
    uint8_t kind;   // kItemLine or kItemArc
    double v[6];
};

// The glyphs drawn so far in one repaint or draw call, each read from its
// ring once. Glyph rings can be freed and their addresses reused between
// calls, so a cache must not outlive the call that made it.
struct StrokeGlyphCache {
    struct Entry {
        double ox, oy;      // the glyph origin
        double advance;     // right edge less left edge
        uint32_t first;     // index of its first stroke in `strokes`
        uint32_t count;
    };
    std::unordered_map<const Cell*, Entry> glyphs;
    std::vector<GlyphStroke> strokes;
};

// The working record of the text painters, zeroed and filled per text and
// handed to DrawStrokeChar for each character. World units are those of the
// document (inches).
struct TextDrawRecord {
    uint8_t character;     // the character to draw
    uint8_t mode;          // kStrokeStyleMask bits, kMarkInsertionPoint
    uint8_t anchor;        // AnchorCode: bits 0-1 horizontal, 2-3 vertical
    uint8_t font;          // 0-15 a stroke font, 16-31 a document TrueType font
    uint8_t style;         // kTextStyle* bits of items.h
    uint8_t mirror;        // not 0: drawn mirrored whatever the length says
    uint16_t layer;
    uint16_t lineCount;    // line breaks in the text
    uint32_t colour;       // screen colour word
    double penWidth;       // world units; the height / 6 unless a size code changed it
    double height;         // world units
    double aspect;         // width factor; 0 counts as 1
    double x, y;           // insertion point, world units
    double penX, penY;     // the pen relative to the insertion point, before rotation
    double lineStartX;     // penX at the start of every line
    double measuredLength; // the widest line drawn so far (DrawStrokeChar)
    double length;         // the text's stored length; negative means mirrored
    double arc;            // radius of the circle the baseline follows; 0 straight
    double rotation;       // turns
    double sine, cosine;   // of the rotation
    StrokeGlyphCache* glyphCache;   // the call's decoded glyphs; null: read the rings
};

// Where in its advance a glyph stands on the circle of a text set on an arc.
constexpr double kGlyphCentreShare = 0.4;

// Where one glyph's strokes go: glyph units to text units (the text's x
// before rotation, scaled by the height, negated for a mirrored text, and
// by the aspect), then the text's rotation and insertion point. A text on
// an arc turns each glyph upright onto its circle.
struct GlyphFrame {
    double ox, oy;           // glyph origin
    double advanceShare;     // advance x kGlyphCentreShare: the part left of the glyph's centre
    double scaleX;           // height x aspect: glyph x to text x (negative: mirrored)
    double height;           // glyph y to text y
    double x0, y0;           // the glyph's place in the text, before rotation
    double sine, cosine;     // of the glyph's rotation
    double insertX, insertY;
    double rotation;         // turns; the start of the glyph's arcs is turned by it
    double step;             // how far the pen moves past the glyph
    double lineStart;        // the pen x before the glyph, in text units
};

// The frame of the record's character with the glyph header given. The
// record's length must already say whether the text is mirrored.
GlyphFrame PlaceGlyph(const TextDrawRecord& r, const StrokeGlyphCache::Entry& header);
// A text point (before rotation) and a glyph point as document points.
void TextPointToWorld(const GlyphFrame& g, double x, double y, double* worldX, double* worldY);
void GlyphPointToWorld(const GlyphFrame& g, double gx, double gy, double* worldX, double* worldY);
// The height in text units of the record's underline, overline or
// strike-through under the glyph; its style says whether there is one.
double ScoreLineY(const GlyphFrame& g, const TextDrawRecord& r);

// The glyph of a character: the font's, else font 0's, else font 15's; null
// when none has one.
Cell* FindStrokeGlyph(int font, unsigned char character);
// The origin and advance of a glyph from its header (0 for what it lacks),
// with no strokes counted.
StrokeGlyphCache::Entry ReadGlyphHeader(Cell* glyph);
// A stroke item of a glyph ring; false for the header and anything else a
// font file left, which draw nothing.
bool ReadGlyphStroke(const Cell* item, GlyphStroke* stroke);

// Build font 0 from its 16-bit code table and font 15 from its byte table
// into the FontTable, with their names, freeing what the slot held. 1; 0
// when the Cell pool gives out (the glyphs made so far stay).
int BuildDefaultStrokeFont();
int BuildLegacyStrokeFont();

// Draws the record's character at its pen position with the view of the
// window and advances the pen (a mirrored text to the left), keeping the
// widest line in measuredLength; a mirror flag makes the length negative.
// The glyph comes from the record's font (font 15 for texts under
// kSmallTextPixels on screen), else font 0, else font 15. 1 when a glyph
// was found; 0, with nothing changed, when no font has one. Draws only for
// the holder of the ScreenLock, within the ClipRect.
int DrawStrokeChar(EditingWindow* window, TextDrawRecord* record);

// Stores the glyphs of a font document (a DataFile read from a font file)
// in a FontTable slot and answers the slot. A file whose path begins with
// `programStem` (the program's path without its extension; letter case
// aside) replaces the glyphs of slot 0 and leaves its name; any other takes
// the first slot from 1 to 14 with an empty name, else slot 15, named after
// the file (without folder and extension). The glyphs are the Components
// named "$$" and one or two hexadecimal digits from 20 to FF: the Lines on
// layer 0 mark the character box, the Lines and Arcs on other layers are the
// strokes, scaled to the box's height. A glyph without a proper box keeps
// the slot's old glyph. -1 for a null DataFile.
int StoreFontDocument(Cell* head, const char* path, const char* programStem);
