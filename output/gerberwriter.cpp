/*
 * Writes the manufacturing files that the document's records ask for: Gerber layer plots, Excellon
 * drill data and a plain listing. RunGerberOutput reads the jobs and one shared context, has
 * GerberFileText build each file as a string in memory, and puts it in place through a temporary
 * file. For a layer plot PlotItems walks the document and hands each item to a function that
 * appends commands to a common Plot. That object carries the selected aperture from one item to
 * the next, so aperture changes have to go through Select.
 */
#include "output/gerberwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "filters/pixelimage.h"
#include "format/headerparts.h"
#include "format/savefile.h"
#include "output/gerbersetup.h"
#include "output/glyphstrokes.h"
#include "output/outputfile.h"
#include "output/postscript.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "render/drawtexts.h"

namespace {

constexpr uint8_t kTypeTag = 1;
constexpr uint8_t kLayerTag = 2;
constexpr int kMaxComponentDepth = 64;    // a deeper nest is damage; its inner items are left out
constexpr double kChordsPerTurn = 128;    // elliptic arcs and spirals are plotted as chords
constexpr int kFirstAperture = 10;        // D10 is the first aperture a file may define

// The file types that are not layer plots.
constexpr uint8_t kTypeDrill = 4;
constexpr uint8_t kTypeListing = 7;

// The three tests ignore bit 3, so bottom copper (8) counts like 0 and a bottom mask (10) like 2.
bool IsCopperType(uint8_t type) { return (type & 7) == 0 || (type & 7) == 1; }
bool IsMaskType(uint8_t type) { return (type & 7) == 2; }
bool IsPasteType(uint8_t type) { return (type & 7) == 3; }

// One photo-plot being built: the aperture table grows as the body uses
// new shapes, so the header is put together at the end.
struct Plot {
    const GerberWriteContext& context;
    double scale;                          // output units (1e-6 inch or mm) per world unit
    std::map<std::string, int> apertures;  // definition ("C,0.010000") -> D code
    std::vector<std::string> definitions;  // in D code order
    std::string body;
    // No D code is -1, so the first Select always writes one.
    int current = -1;                      // the aperture selected
    std::vector<PadData> throughPads;      // plotted after the rest, as the rasteriser draws them
};

int64_t Coordinate(const Plot& p, double v) { return int64_t(std::llround(v * p.scale)); }

std::string Size(const Plot& p, double v) {
    char text[32];
    // The scale contains the 1e6 of the coordinates, which is divided out again because apertures
    // are given in whole inches or millimetres: at scale 1000 a size of 10 reads 0.010000. A
    // negative size becomes 0.
    std::snprintf(text, sizeof text, "%.6f", std::max(0.0, v) * p.scale / 1e6);
    return text;
}

// The definition text is the key, so sizes that print alike share an aperture. The code is 10 plus
// the position in `definitions`, and Header numbers them by the same rule; entries must not be
// removed or reordered.
void Select(Plot& p, const std::string& definition) {
    auto found = p.apertures.find(definition);
    int code;
    if (found == p.apertures.end()) {
        code = kFirstAperture + int(p.definitions.size());
        p.apertures[definition] = code;
        p.definitions.push_back(definition);
    } else {
        code = found->second;
    }
    // An aperture stays selected until another D code comes, so repeating it would add nothing.
    if (code == p.current) return;
    p.current = code;
    p.body += "D" + std::to_string(code) + "*\n";
}

void SelectCircle(Plot& p, double diameter) { Select(p, "C," + Size(p, diameter)); }

// `d` is the Gerber operation: 1 draws from the current point, 2 moves without drawing, 3 flashes
// the aperture.
void Operation(Plot& p, double x, double y, int d) {
    p.body += "X" + std::to_string(Coordinate(p, x)) + "Y" + std::to_string(Coordinate(p, y)) + "D0" +
              std::to_string(d) + "*\n";
}

void Segment(Plot& p, double width, double x1, double y1, double x2, double y2) {
    SelectCircle(p, width);
    // Moves first, so a segment does not depend on where the item before it ended.
    Operation(p, x1, y1, 2);
    Operation(p, x2, y2, 1);
}

// A region (filled outline) of world points.
void Region(Plot& p, const std::vector<double>& xs, const std::vector<double>& ys) {
    // Fewer than three points enclose no area. Regions need no aperture, so none is selected.
    if (xs.size() < 3) return;
    p.body += "G36*\n";
    Operation(p, xs[0], ys[0], 2);
    for (size_t i = 1; i < xs.size(); i++) Operation(p, xs[i], ys[i], 1);
    // Returns to the first point, because a region's contour has to be closed.
    Operation(p, xs[0], ys[0], 1);
    p.body += "G37*\n";
}

// A circular arc in turns, counter-clockwise for a positive sweep; a whole
// turn is one circle.
void CircularArc(Plot& p, double width, double cx, double cy, double radius, double start, double sweep) {
    double x1, y1, x2, y2;
    PolarTurns(x1, y1, radius, start);
    PolarTurns(x2, y2, radius, start + sweep);
    SelectCircle(p, width);
    Operation(p, cx + x1, cy + y1, 2);
    p.body += sweep < 0 ? "G02*\n" : "G03*\n";
    p.body += "X" + std::to_string(Coordinate(p, cx + x2)) + "Y" + std::to_string(Coordinate(p, cy + y2)) + "I" +
              std::to_string(Coordinate(p, -x1)) + "J" + std::to_string(Coordinate(p, -y1)) + "D01*\n";
    // Back to straight lines: the other functions draw with D01 and count on this mode.
    p.body += "G01*\n";
}

void ArcItem(Plot& p, const ArcData& a) {
    // A stored sweep of 0 stands for the whole turn.
    double sweep = a.sweep == 0 ? 1 : a.sweep;
    // On a circle the rotation only shifts the start angle, so a true arc command will do.
    if (a.eccentricity == 0) return CircularArc(p, a.width, a.centerX, a.centerY, a.radius, a.start + a.rotation, sweep);
    // A quarter turn gives 32 chords; a tiny sweep still gets one.
    const int n = std::clamp(int(std::ceil(std::fabs(sweep) * kChordsPerTurn)), 1, 4096);
    double px, py;
    EllipsePoint(px, py, a.radius, a.start, a.eccentricity, a.rotation);
    SelectCircle(p, a.width);
    Operation(p, a.centerX + px, a.centerY + py, 2);
    for (int i = 1; i <= n; i++) {
        // Each point is worked out from the start angle and not from the point before, so rounding
        // does not add up and the last one falls on the end of the sweep.
        EllipsePoint(px, py, a.radius, a.start + sweep * i / n, a.eccentricity, a.rotation);
        Operation(p, a.centerX + px, a.centerY + py, 1);
    }
}

void SpiralItem(Plot& p, const SpiralData& s) {
    double sweep = s.angle2 - s.angle1;
    // Angles 0.75 and 0.25 differ by -0.5 and so give half a turn through 0; equal angles give a
    // whole turn.
    if (!(sweep > 0)) sweep += 1;
    const int n = std::clamp(int(std::ceil(sweep * kChordsPerTurn)), 1, 65536);
    SelectCircle(p, s.width);
    Operation(p, s.x1, s.y1, 2);
    // Only the points between are computed. The ends are the stored x1, y1 and x2, y2, so the
    // spiral meets its neighbours exactly there.
    for (int i = 1; i < n; i++) {
        double x, y;
        PolarTurns(x, y, s.radius1 + (s.radius2 - s.radius1) * i / n, s.angle1 + sweep * i / n);
        Operation(p, s.centerX + x, s.centerY + y, 1);
    }
    Operation(p, s.x2, s.y2, 1);
}

void LineItem(Plot& p, const LineData& l) {
    if (l.bulge != 0) {
        ArcData arc{};
        // A bulge that yields no arc plots nothing.
        if (!BulgeToArc(&l, &arc)) return;
        arc.width = l.width;
        return ArcItem(p, arc);
    }
    Segment(p, l.width, l.x1, l.y1, l.x2, l.y2);
}

void FillItem(Plot& p, const LineData& f) {
    std::vector<double> xs, ys;
    // Vertices are pairs of cells, X before Y. An X without its Y ends the list, so half a vertex
    // is never used.
    for (const Cell* c = f.firstVertex; c && c->tag == kLineVertexX && c->link && c->link->tag == kLineVertexY;
         c = c->link->link) {
        xs.push_back(CellDouble(c));
        ys.push_back(CellDouble(c->link));
    }
    if (xs.empty()) return;
    const int mode = f.flags & kItemStyleMask;
    // Modes below 3 fill the area. The outline follows in every mode but 7, provided that the pen
    // has a width: mode 2 with width 0 gives the region alone.
    if (mode < 3) Region(p, xs, ys);
    if (mode == 7 || !(f.width > 0)) return;
    SelectCircle(p, f.width);
    Operation(p, xs[0], ys[0], 2);
    for (size_t i = 1; i < xs.size(); i++) Operation(p, xs[i], ys[i], 1);
    Operation(p, xs[0], ys[0], 1);
}

// A pad grown (or shrunk, for a negative amount) on every side.
void PadItem(Plot& p, PadData d, double grow) {
    // `d` is a copy, so the caller's pad keeps its size. The amount counts on both sides: 10 grown
    // by 2 is 14, and 10 shrunk by 6 stops at 0.
    d.sizeX = std::max(0.0, d.sizeX + 2 * grow);
    d.sizeY = std::max(0.0, d.sizeY + 2 * grow);
    const bool rectangle = (d.flags & kPadShapeMask) == kPadShapeRectangle;
    // The R aperture lies square to the axes, so a turned rectangle becomes a region: its corners
    // are turned about the origin and then moved to the centre.
    if (rectangle && d.rotation != 0) {
        double sine, cosine;
        TurnSinCos(&sine, &cosine, d.rotation);
        std::vector<double> xs, ys;
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            double x = c[0] * d.sizeX / 2, y = c[1] * d.sizeY / 2;
            RotateBySinCos(x, y, sine, cosine);
            xs.push_back(d.centerX + x);
            ys.push_back(d.centerY + y);
        }
        return Region(p, xs, ys);
    }
    if (rectangle) {
        Select(p, "R," + Size(p, d.sizeX) + "X" + Size(p, d.sizeY));
    } else if (d.sizeX == d.sizeY) {
        // A round pad looks the same at any angle, so its rotation is ignored.
        SelectCircle(p, d.sizeX);
    } else if (d.rotation == 0) {
        Select(p, "O," + Size(p, d.sizeX) + "X" + Size(p, d.sizeY));
    } else {
        // An oblong pad turned by an odd angle: its pen stroke.
        double vx = (std::max(d.sizeX, d.sizeY) - std::min(d.sizeX, d.sizeY)) / 2, vy = 0;
        // The stroke is laid along X; a pad that is longer in Y gets a quarter turn more.
        RotatePointTurns(vx, vy, d.rotation + (d.sizeY > d.sizeX ? 0.25 : 0));
        // The pen is the shorter side and its round ends complete the length: a 10 by 4 pad has
        // pen 4 and ends 3 from the centre, and 3 + 3 + 4 = 10.
        return Segment(p, std::min(d.sizeX, d.sizeY), d.centerX - vx, d.centerY - vy, d.centerX + vx, d.centerY + vy);
    }
    Operation(p, d.centerX, d.centerY, 3);
}

// A text in stroke glyphs; the arcs of the glyphs in the chords the
// rasteriser cuts them into, so that plots and prints agree.
void TextItem(Plot& p, const TextData& text) {
    TextDrawRecord run{};
    char characters[kTextBufferSize];
    StartOutputText(&run, text, characters);
    if (run.font >= 16) run.font = 0;   // document TrueType fonts have no strokes to plot
    std::vector<double> points;
    for (int i = 0; i < kTextDrawLimit && characters[i]; i++) {
        const uint8_t c = uint8_t(characters[i]);
        if (ApplyTextControl(&run, c)) continue;
        run.character = c;
        int passes = 1;
        const double penX = run.penX, penY = run.penY, penWidth = run.penWidth;
        if (run.style & kTextStyleEnhanced) {
            passes = 2;
            run.penWidth = 2 * penWidth;   // the outline pass first, as printed
        }
        for (int pass = 0; pass < passes; pass++) {
            // The second pass starts from the saved position and width, so that both passes draw
            // the character in the same place.
            if (pass == 1) run.penX = penX, run.penY = penY, run.penWidth = penWidth;
            GlyphStrokes s;
            // Leaves only the passes of this character; the text goes on with the next.
            if (!PlaceGlyphStrokes(run, 1, &s)) break;
            for (const GlyphPiece& piece : s.pieces) {
                if (!piece.arc) {
                    Segment(p, piece.pen, piece.x1, piece.y1, piece.x2, piece.y2);
                    continue;
                }
                // Rounds to the nearest count: a quarter turn gives 8 chords, and a very small
                // sweep is raised to 1.
                const int n = std::clamp(int(std::trunc(32 * std::fabs(piece.sweep) + 0.5)), 1, 4096);
                GlyphArcChords(s, piece, n, &points);
                // The list holds x and y in turn, so fewer than four values make no line.
                if (points.size() < 4) continue;
                SelectCircle(p, piece.pen);
                Operation(p, points[0], points[1], 2);
                for (size_t k = 2; k + 1 < points.size(); k += 2) Operation(p, points[k], points[k + 1], 1);
            }
        }
    }
}

struct Selection {
    const GerberFileJob& job;
    std::vector<bool> source;   // by layer number
};

// Answers the head of a component's inner list, or null when the cell there is not a head that
// links back to this component; callers then pass over its contents.
Cell* InnerHead(Cell* component) {
    Cell* head = component->link;
    return head && head->tag == 0 && head->subType == 0 && head->link == component ? head : nullptr;
}

// Plots the items of the source layers, walking the document as the
// rasteriser does; through-hole pads are gathered for the end.
void PlotItems(Plot& p, const Selection& s, Cell* head, Cell* component, int depth) {
    const uint8_t type = s.job.type;
    for (Cell* m = NextMember(head); m && m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || m->tag == 0 || (ItemMarks(m) & kItemMarkGrabbed)) continue;
        const uint8_t kind = ItemKind(m);
        if (kind == kItemComponent) {
            Cell* inner = InnerHead(m);
            // The inner head is also passed as the component, which DecodeText receives with each
            // text; at the top level it is null.
            if (inner && depth < kMaxComponentDepth) PlotItems(p, s, inner, inner, depth + 1);
            continue;
        }
        // This comes before the layer test below, because copper and mask plots take through-hole
        // pads whatever their layer.
        if (kind == kItemPad && !(m->subType & kPadSurface)) {
            PadData d;
            DecodePad(&d, m);
            // Copper and masks show every through-hole pad, a mask its vias
            // only when they are exposed; other files those of their layers.
            const bool via = (d.flags & kPadTypeMask) == kPadVia;
            // A mask without the option leaves out a via, unless the via's own layer is among the
            // sources.
            if ((IsCopperType(type) || (IsMaskType(type) && (!via || s.job.option))) || s.source[ItemLayer(m)])
                p.throughPads.push_back(d);
            continue;
        }
        if (!s.source[ItemLayer(m)]) continue;
        switch (kind) {
        case kItemLine: {
            LineData d;
            DecodeLine(&d, m);
            // A line item with a vertex chain is an area, not a stroke.
            if (d.firstVertex) FillItem(p, d);
            else LineItem(p, d);
            break;
        }
        case kItemArc: {
            ArcData d;
            DecodeArc(&d, m);
            ArcItem(p, d);
            break;
        }
        case kItemSpiral: {
            SpiralData d;
            DecodeSpiral(&d, m);
            SpiralItem(p, d);
            break;
        }
        case kItemPad: {
            PadData d;
            DecodePad(&d, m);
            // Must use the same growth as LayerFileText gives the through-hole pads, or the two
            // sorts of pad would differ on one plot.
            PadItem(p, d, IsMaskType(type) ? p.context.maskSwell : IsPasteType(type) ? -p.context.pasteShrink : 0);
            break;
        }
        case kItemText: {
            TextData d;
            DecodeText(&d, m, component);
            TextItem(p, d);
            break;
        }
        default: break;   // pictures are not plotted
        }
    }
}

std::string Header(const Plot& p, const GerberFileJob& job) {
    const bool mm = p.context.flags & kGerberOutMillimetres;
    std::string text;
    if (!(p.context.flags & kGerberOutNoStamp)) text += "G04 " + p.context.stamp + "*\n";
    text += "G04 Layer file " + job.suffix + "*\n";
    // Both formats declare six decimals, which is the 1e6 in Coordinate's scale; change them
    // together. Millimetres get four whole digits, inches two.
    text += mm ? "%FSLAX46Y46*%\n%MOMM*%\n" : "%FSLAX26Y26*%\n%MOIN*%\n";
    // Reverses the whole image, so that what the body draws becomes the gaps in the plane.
    if ((job.type & 7) == 1) text += "%IPNEG*%\n";
    text += "%LPD*%\nG01*\nG75*\n";
    for (size_t i = 0; i < p.definitions.size(); i++)
        text += "%ADD" + std::to_string(kFirstAperture + int(i)) + p.definitions[i] + "*%\n";
    return text;
}

std::string LayerFileText(Cell* document, const GerberFileJob& job, const GerberWriteContext& context) {
    // Steps of 1e-6 output unit in one inch, 25.4 mm being an inch.
    const double perInch = (context.flags & kGerberOutMillimetres) ? 25.4e6 : 1e6;
    Plot p{context, context.inchesPerUnit * perInch, {}, {}, {}, -1, {}};
    Selection s{job, std::vector<bool>(65536, false)};
    for (uint16_t layer : job.layers) s.source[layer] = true;
    PlotItems(p, s, document, nullptr, 0);
    const uint8_t type = job.type & 7;
    if (type == 1) {
        // An auto-negative plane: its items and a clearance around each
        // through-hole pad or hole are the copper left out.
        for (const PadData& d : p.throughPads) {
            // With the option the whole pad is cleared and grown by its own swell. Without it only
            // the hole counts: a hole of 30 with a swell of 10 gives a circle of 50, and a pad
            // without a hole gives none.
            if (job.option) {
                PadItem(p, d, context.planePadSwell);
            } else if (d.hole > 0) {
                SelectCircle(p, d.hole + 2 * context.planeHoleSwell);
                Operation(p, d.centerX, d.centerY, 3);
            }
        }
    } else {
        const double grow = IsMaskType(type) ? context.maskSwell : IsPasteType(type) ? -context.pasteShrink : 0;
        for (const PadData& d : p.throughPads) PadItem(p, d, grow);
        // Copper is drilled through: the holes are cleared from what lies there.
        bool clearing = false;
        if (IsCopperType(type))
            for (const PadData& d : p.throughPads) {
                if (!(d.hole > 0)) continue;
                // Clear polarity erases what was plotted before it and holds until it is changed.
                // It is therefore written once, after all pads, and nothing that should be copper
                // may be added behind it.
                if (!clearing) p.body += "%LPC*%\n";
                clearing = true;
                SelectCircle(p, d.hole);
                Operation(p, d.centerX, d.centerY, 3);
            }
    }
    // Header has to run after the last Select, since it lists the apertures the body has used.
    return Header(p, job) + p.body + "M02*\n";
}

// The holes of the through-hole pads by size.
void GatherHoles(Cell* head, std::map<double, std::vector<std::pair<double, double>>>& holes, int depth) {
    for (Cell* m = NextMember(head); m && m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || m->tag == 0 || (ItemMarks(m) & kItemMarkGrabbed)) continue;
        if (ItemKind(m) == kItemComponent) {
            Cell* inner = InnerHead(m);
            if (inner && depth < kMaxComponentDepth) GatherHoles(inner, holes, depth + 1);
            continue;
        }
        // Holes are taken from every layer; the job's own layer list plays no part.
        if (ItemKind(m) != kItemPad || (m->subType & kPadSurface)) continue;
        PadData d;
        DecodePad(&d, m);
        // The map keeps sizes in rising order, which gives the drill file and the listing the same
        // tool numbers. Keys are exact, so sizes that differ at all become separate tools.
        if (d.hole > 0) holes[d.hole].push_back({d.centerX, d.centerY});
    }
}

// Excellon drill data with decimal points, so that no zero suppression
// needs to be guessed by the reader.
std::string DrillFileText(Cell* document, const GerberFileJob& job, const GerberWriteContext& context) {
    const bool mm = context.flags & kGerberOutMillimetres;
    // Plain inches or millimetres here, without the plots' 1e6: at 0.001 inch per unit a hole of
    // 40 is 0.04 inch or 1.016 mm.
    const double f = context.inchesPerUnit * (mm ? 25.4 : 1);
    const int decimals = mm ? 3 : 4;
    std::map<double, std::vector<std::pair<double, double>>> holes;
    GatherHoles(document, holes, 0);
    std::string text = "M48\n";
    if (!(context.flags & kGerberOutNoStamp)) text += ";" + context.stamp + "\n";
    text += std::string(mm ? "METRIC" : "INCH") + (job.option ? ",LZ" : ",TZ") + "\n";
    int tool = 1;
    for (const auto& h : holes) {
        char t[16];
        std::snprintf(t, sizeof t, "T%02d", tool++);
        text += std::string(t) + "C" + RealFixed(h.first * f, decimals) + "\n";
    }
    text += "%\nG90\nG05\n";
    // The count starts again and follows the same map order, so each T number selects the diameter
    // the header gave it.
    tool = 1;
    for (const auto& h : holes) {
        char t[16];
        std::snprintf(t, sizeof t, "T%02d", tool++);
        text += std::string(t) + "\n";
        for (const auto& at : h.second) text += "X" + RealFixed(at.first * f, decimals) + "Y" + RealFixed(at.second * f, decimals) + "\n";
    }
    return text + "T00\nM30\n";
}

// The listing: the files of the set-up and the drill tools with their counts.
std::string ListingText(Cell* document, const GerberWriteContext& context) {
    const bool mm = context.flags & kGerberOutMillimetres;
    const double f = context.inchesPerUnit * (mm ? 25.4 : 1);
    std::string text;
    if (!(context.flags & kGerberOutNoStamp)) text += context.stamp + "\r\n\r\n";
    text += "Output files:\r\n";
    // The jobs are read anew from the document, so the listing names itself too.
    for (const GerberFileJob& job : GerberFileJobs(document)) {
        text += "  " + job.suffix + "  type " + std::to_string(job.type) + "  layers";
        for (uint16_t layer : job.layers) text += " " + std::to_string(layer);
        text += "\r\n";
    }
    std::map<double, std::vector<std::pair<double, double>>> holes;
    GatherHoles(document, holes, 0);
    text += std::string("\r\nDrill tools (") + (mm ? "mm" : "inch") + "):\r\n";
    int tool = 1;
    for (const auto& h : holes) {
        char line[96];
        std::snprintf(line, sizeof line, "  T%02d  %s  %zu holes\r\n", tool++, RealFixed(h.first * f, mm ? 3 : 4).c_str(),
                      h.second.size());
        text += line;
    }
    return text;
}

double LengthOf(Cell* record, uint8_t tag) {
    // A missing record or cell counts as length 0, which leaves pads and holes at their own size.
    Cell* cell = record ? FindSubCell(record, tag) : nullptr;
    return cell ? GetCellValue(cell) : 0;
}

}  // namespace

std::vector<GerberFileJob> GerberFileJobs(Cell* document) {
    std::vector<std::pair<uint16_t, GerberFileJob>> found;
    for (Cell* m = NextMember(document); document && m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyGerberFile) continue;
        Cell* type = FindSubCell(m, kTypeTag);
        if (!type) continue;
        GerberFileJob job;
        job.type = type->subType;
        job.suffix = CellName(type);
        if (job.suffix.empty()) continue;
        bool first = true;
        for (Cell* c = m->link; c; c = c->link) {
            if (c->tag != kLayerTag) continue;
            // The same reading as in ReadGerberSetup: a 0 in the first layer cell is the option.
            // Numbers outside 0 to 65535 are dropped here, so the rest can index the table of
            // source layers.
            if (first && c->a.i == 0) job.option = true;
            else if (c->a.i >= 0 && c->a.i <= 0xFFFF) job.layers.push_back(uint16_t(c->a.i));
            first = false;
        }
        found.push_back({m->value, job});
    }
    // The record's value is its place in the sequence; records with equal values stay in document
    // order.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GerberFileJob> jobs;
    for (auto& f : found) jobs.push_back(std::move(f.second));
    return jobs;
}

GerberWriteContext GerberContextOf(Cell* document, double inchesPerUnit, const std::string& name) {
    GerberWriteContext c;
    // Zero, negative, infinite and NaN factors are replaced by 1.
    c.inchesPerUnit = inchesPerUnit > 0 && std::isfinite(inchesPerUnit) ? inchesPerUnit : 1;
    Cell* out = document ? FindHeaderRecord(document, kHeaderKeyGerberOut) : nullptr;
    if (out) c.flags = out->value;
    // These lengths are in world units like the pad sizes they are added to, and are scaled only
    // when plotted.
    c.maskSwell = LengthOf(out, 1);
    c.pasteShrink = LengthOf(out, 2);
    c.planePadSwell = LengthOf(out, 3);
    c.planeHoleSwell = LengthOf(out, 4);
    LocalTime now;
    ReadLocalTime(&now);
    char date[64];
    std::snprintf(date, sizeof date, " %04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute);
    c.stamp = name + date;
    return c;
}

std::string GerberFileText(Cell* document, const GerberFileJob& job, const GerberWriteContext& context) {
    // Bit 3 is ignored, and types other than 4 and 7 are layer plots.
    switch (job.type & 7) {
    case kTypeDrill: return DrillFileText(document, job, context);
    case kTypeListing: return ListingText(document, context);
    default: return LayerFileText(document, job, context);
    }
}

int RunGerberOutput(EditingWindow* window) {
    Cell* document = window ? window->ActiveDataFile : nullptr;
    if (!document) return 0;
    const std::string path = DocumentTitle(document);
    const size_t slash = path.find_last_of("\\/");
    // The search starts behind the last slash, so a dot in a directory name does not count. The
    // first dot ends the stem: "out/board.v2.pcb" with suffix "TOP" gives "out/board.TOP".
    const size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    // Made once before the loop, so all files of a run carry the same time.
    const GerberWriteContext context =
        GerberContextOf(document, InchFactor(window), slash == std::string::npos ? path : path.substr(slash + 1));
    int written = 0;
    for (const GerberFileJob& job : GerberFileJobs(document)) {
        const std::string target = stem + "." + job.suffix;
        const std::string text = GerberFileText(document, job, context);
        // The text goes to a temporary file first, and the target is replaced only after every
        // write step has succeeded.
        const std::string temp = TemporaryPathFor(target.c_str());
        BufferedFile* file = NewBufferedFile();
        if (!file) return 0;
        // A suffix names the file's extension and nothing else: one that
        // would lead elsewhere names no file that can be opened.
        const bool named = job.suffix.find_first_of("\\/:.*?\"<>|") == std::string::npos;
        bool ok = named && OpenWriteFile(file, temp.c_str()) != 0;
        if (!ok) {
            FreeBufferedFile(file);
            PlayOhOh();
            ShowMessageBox(window->Frame, kOutputOpenFailedText, kFileErrorCaption, kMessageBoxOk);
            return 0;
        }
        ok = WriteFileBytes(file, text.data(), int64_t(text.size())) != 0;
        // `ok` stands last, so flush and close still run after an earlier step has failed.
        ok = FlushFile(file) != 0 && ok;
        ok = CloseFile(file) != 0 && ok;
        FreeBufferedFile(file);
        if (!ok || !ReplaceFileWith(temp.c_str(), target.c_str())) {
            DeleteFileAt(temp.c_str());
            PlayOhOh();
            ShowMessageBox(window->Frame, kOutputWriteFailedText, kFileErrorCaption, kMessageBoxOk);
            // The run stops at the first failure and answers 0, also when files before this one
            // were already written.
            return 0;
        }
        written++;
    }
    return written;
}
