// The footprint generator: see footprint.h. Coordinates are computed in
// inches and written with six decimals; pad sizes keep the unit the user
// typed them in.
#include "components/footprint.h"

#include <algorithm>

#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/layerlooks.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/values.h"

namespace {

// Writes a package's footprint as the text lines of a library entry and parses them into the
// preview document. BuildFootprintText has FootprintEntryLines compute the package's bounds, write
// the name line and the "$$" line, and call the generator of the package kind, which adds pads,
// outline and reference text to a shared Footprint. RebuildWizardPreview then clears the document,
// appends the lines as text, and generates and parses the items from them. Layers that appear
// during the parse are remembered in the wizard's state, so that the next run can delete them
// before it builds again.
const char kRowLetters[] = "ABCDEFGHJKLMNPRTUVWY";   // no I, O, Q, S, X or Z

std::string Point(double x, double y) { return RealCompact(x, 6) + "," + RealCompact(y, 6); }

// What one run writes to, and how it names lengths.
struct Footprint {
    std::vector<std::string> lines;
    // Supplies the ring FormatLength works with; it may be null, and then no ring is passed.
    EditingWindow* units;

    void Add(const std::string& line) { lines.push_back(line); }

    // A length in its field's unit and decimals, with the unit's name.
    std::string Length(const WizardLength& length) const {
        // FormatLength takes its value from a cell, so a temporary one on the stack carries the
        // inches, the unit and the decimals. Decimals are held to 0 to 14 and the unit to its low
        // four bits before they are packed into the subtype.
        Cell cell{};
        cell.subType = ValueSubType(std::clamp(length.decimals, 0, 14), length.unit & 0x0F);
        cell.a.d = length.inches;
        char text[96];
        OutCursor out = OutCursorOf(text, sizeof text);
        FormatLength(units ? WindowRing(units) : nullptr, out, &cell, nullptr);
        return text;
    }

    void Segment(double xa, double ya, double xb, double yb, bool thin = false) {
        Add(std::string("Line:: Layer:\"Top Silk\" Width:") + (thin ? ".006" : ".01") + "\" Vertices:" + Point(xa, ya) +
            ";" + Point(xb, yb));
    }
    // A closed run of segments through the points.
    void Outline(std::initializer_list<std::pair<double, double>> points, bool thin = false) {
        const std::pair<double, double>* p = points.begin();
        // Nothing is closed automatically: n points give n - 1 segments, so a caller that wants a
        // closed shape repeats its first point at the end. Writing i + 1 < size also keeps an
        // empty list from wrapping around.
        for (size_t i = 0; i + 1 < points.size(); i++) Segment(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second, thin);
    }
    void Reference(double x, double y, bool large = false) {
        const char* h = large ? ".06" : ".036";
        // "&1" makes the Text show field 1, the reference id, instead of a fixed string.
        Add(std::string("Text:: Layer:\"Top Silk\" Height:") + h + "\" Length:" + h + "\" Anchor:5 InsertionPoint:" +
            Point(x, y) + " Data:&1");
    }
    void SidePad(double x, double y, const WizardLength& length, const WizardLength& width, int pin) {
        Add("Pad:: Layer:\"Top Copper\" Type:S2 Center:" + Point(x, y) + " Size:" + Length(length) + "," +
            Length(width) + " Pin:" + std::to_string(pin));
    }
    // Takes the same length and width order as SidePad; the quarter turn lays the pad's length
    // along y for the top and bottom sides.
    void TurnedPad(double x, double y, const WizardLength& length, const WizardLength& width, int pin) {
        Add("Pad:: Layer:\"Top Copper\" Type:S2 Center:" + Point(x, y) + " Size:" + Length(length) + "," +
            Length(width) + " Rotation:.25 Pin:" + std::to_string(pin));
    }
};

std::string TrimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A length derived from two others takes the unit and decimals of `like`.
WizardLength Derived(double inches, const WizardLength& like) { return {inches, like.unit, like.decimals}; }

// Pin 1 is the origin. The first row runs down from it and the second comes back up at the row
// distance: with four pins a row and a pitch of .1, pin 4 is at y = -.3, pin 5 opposite it, and
// pin 8 is level with pin 1.
void ThroughDip(Footprint& f, const PackageTab& t, int n, double y0, double y1) {
    const double z = t.length[kSlotPitch].inches, p = t.length[kSlotDipPad].inches;
    const double x = t.length[kSlotDipWidth].inches;
    const std::string size = f.Length(t.length[kSlotDipPad]), hole = f.Length(t.length[kSlotDipHole]);
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < n; k++) {
            // Pin 1 gets a pad type of its own, which sets it apart from the others.
            const char* type = r == 0 && k == 0 ? "T2" : "T1";
            double px = r == 0 ? 0 : x, py = r == 0 ? -z * k : -z * (n - k - 1);
            f.Add(std::string("Pad:: Type:") + type + " Center:" + Point(px, py) + " Size:" + size + " Hole:" + hole +
                  " Pin:" + std::to_string(r * n + k + 1));
        }
    // The outline keeps .02 inch from the pads' inner edges. With pads of .06 and rows .3 apart it
    // runs from .05 to .25, and the notch radius is .2 / 6 = .0333, below its limit of .05.
    const double xl = p / 2 + 0.02, xr = x - xl, xc = (xl + xr) / 2;
    const double c = std::min(0.05, (xr - xl) / 6);
    // When the pads leave no width between them the entry ends with the pads, without outline or
    // reference. The negated test also stops on a value that is not a number.
    if (!(c > 0)) return;
    // The top edge is left open between xc - c and xc + c, and the half circle of radius c fills
    // that gap as the notch.
    f.Outline({{xl, y1}, {xl, y0}, {xr, y0}, {xr, y1}, {xc + c, y1}});
    f.Segment(xc - c, y1, xl, y1);
    f.Add("Arc:: Layer:\"Top Silk\" Center:" + Point(xc, y1) + " Radius:" + RealCompact(c, 6) + " Width:.01\" Angle:.5 Sweep:.5");
    f.Reference(xc, y1 + 0.06, true);
}

void SmallOutline(Footprint& f, const PackageTab& t, int n, double y1) {
    const double z = t.length[kSlotPitch].inches;
    const double x1 = t.length[kSlotRowSpacingX].inches, x2 = t.length[kSlotOverallX].inches;
    const WizardLength& w = t.length[kSlotPadWidth];
    // The pads fill the space between the inner and the overall spacing: with .2 and .3 they are
    // .05 long and centred at .125, so they reach from .1 to .15 on either side.
    const WizardLength l = Derived((x2 - x1) / 2, w);
    const double cx = (x1 + x2) / 4, middle = (n - 1) / 2.0;
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < n; k++) {
            // Pins run down the left row and up the right one, with the rows centred on the
            // origin.
            double x = r == 0 ? -cx : cx, y = r == 0 ? (middle - k) * z : (k - middle) * z;
            f.SidePad(x, y, l, w, r * n + k + 1);
        }
    // The outline stays .02 inch inside the pads' inner edges, and a V of depth c in its top edge
    // marks the pin 1 end. If the rows are too close for that, just the pads are written.
    const double xs = x1 / 2 - 0.02, c = std::min(0.1, xs / 3);
    if (!(c > 0)) return;
    f.Outline({{-xs, y1}, {-xs, -y1}, {xs, -y1}, {xs, y1}, {c, y1}, {0, y1 - c}, {-c, y1}, {-xs, y1}});
    f.Reference(0, y1 + 0.03);
}

void FourSided(Footprint& f, int kind, const PackageTab& t, int nx, int ny) {
    const double z = t.length[kSlotPitch].inches;
    const double x1 = t.length[kSlotRowSpacingX].inches, x2 = t.length[kSlotOverallX].inches;
    const double y1 = t.length[kSlotRowSpacingY].inches, y2 = t.length[kSlotOverallY].inches;
    const WizardLength& w = t.length[kSlotPadWidth];
    const WizardLength lx = Derived((x2 - x1) / 2, w), ly = Derived((y2 - y1) / 2, w);
    const double cx = (x1 + x2) / 4, cy = (y1 + y2) / 4;
    // h is the shift that puts a PLCC's pin 1 at the middle of the top side, or just left of it
    // when nx is even; the other kinds start at the top of the left side.
    const int total = 2 * (nx + ny), h = (nx + 1) / 2;
    const bool plcc = kind == kPackagePlcc;
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < ny; k++) {
            double x = r == 0 ? -cx : cx, y = (r == 0 ? (ny - 1) / 2.0 - k : k - (ny - 1) / 2.0) * z;
            // Numbers run counterclockwise: down the left side, along the bottom, up the right
            // side and back along the top. The two rows of this loop therefore lie nx + ny apart.
            int pin = (nx + ny) * r + k + 1 + (plcc ? h : 0);
            f.SidePad(x, y, lx, w, pin);
        }
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < nx; k++) {
            double x = (r == 0 ? k - (nx - 1) / 2.0 : (nx - 1) / 2.0 - k) * z, y = r == 0 ? -cy : cy;
            // The shifted numbers wrap on the top side. With five pads a side, h is 3 and the
            // total 20: the left side has pins 4 to 8, and the top, read from the right, has 19,
            // 20, 1, 2 and 3.
            int pin = plcc ? (k + ny + (nx + ny) * r + h) % std::max(total, 1) + 1 : k + ny + (nx + ny) * r + 1;
            f.TurnedPad(x, y, ly, w, pin);
        }
    const bool mlf = kind == kPackageMlf;
    // An MLF's outline goes around its pads, .02 inch outside the overall size; for the other
    // kinds it lies inside the pads' inner edges.
    const double xs = mlf ? x2 / 2 + 0.02 : x1 / 2 - 0.02, ys = mlf ? y2 / 2 + 0.02 : y1 / 2 - 0.02;
    const double c = std::min(0.05, std::min(xs, ys) / 8);
    if (!(c > 0)) return;
    // The cut corner at the top left is drawn by the last segment, which returns to the first
    // point.
    f.Outline({{-xs, ys - c}, {-xs, -ys}, {xs, -ys}, {xs, ys}, {-xs + c, ys}, {-xs, ys - c}}, mlf);
    // The round mark follows pin 1: under the middle of the top side for a PLCC, in the top left
    // corner otherwise.
    if (kind == kPackagePlcc)
        f.Add("Arc:: Layer:\"Top Silk\" Width:.01\" Center:" + Point(0, ys - 0.05) + " Radius:0.025\"");
    else if (kind == kPackagePqfp)
        f.Add("Arc:: Layer:\"Top Silk\" Width:.01\" Center:" + Point(-xs + 0.05, ys - 0.05) + " Radius:0.025\"");
    else
        f.Add("Arc:: Layer:\"Top Silk\" Width:.006\" Center:" + Point(-xs + 1.5 * c, ys - 1.5 * c) +
              " Radius:" + RealCompact(0.5 * c, 6));
    // Outside an MLF the pads reach beyond the outline, so the text is placed from the overall
    // size to clear them.
    f.Reference(0, mlf ? ys + 0.036 : y2 / 2 + 0.036);
}

void BallGrid(Footprint& f, const PackageTab& t, int nx, int ny, double xh, double yh) {
    const double z = t.length[kSlotPitch].inches;
    // Bit 0 stands for a given mask size and bit 1 for a given paste size. Either one changes the
    // copper pad's type and adds a separate pad on its own layer at the same centre.
    const int marks = (t.given[kSlotMask] ? 1 : 0) | (t.given[kSlotPaste] ? 2 : 0);
    const std::string ball = f.Length(t.length[kSlotBall]), mask = f.Length(t.length[kSlotMask]),
                      paste = f.Length(t.length[kSlotPaste]);
    const char* type = marks ? "S0" : "S1";
    // Room for one copper line a ball, plus one for mask and one for paste where given; with both
    // that is three.
    f.lines.reserve(f.lines.size() + size_t(nx) * size_t(ny) * (1 + (marks & 1) + (marks >> 1)));
    for (int r = 0; r < ny; r++) {
        const std::string row = BgaRowName(r);
        // Row 0 is the top one. This needs yh to be half the span of the ball centres: three rows
        // at a pitch of .05 have yh = .05 and lie at .05, 0 and -.05.
        const double y = (ny - r - 1) * z - yh;
        for (int k = 0; k < nx; k++) {
            const std::string at = Point(k * z - xh, y);
            f.Add(std::string("Pad:: Layer:\"Top Copper\" Type:") + type + " Center:" + at + " Size:" + ball +
                  " Pin:" + row + std::to_string(k + 1));
            if (marks & 1) f.Add("Pad:: Layer:\"Top Mask\" Type:S0 Center:" + at + " Size:" + mask);
            if (marks & 2) f.Add("Pad:: Layer:\"Top Paste\" Type:S0 Center:" + at + " Size:" + paste);
        }
    }
    // The outline runs one pitch outside the outer ball centres. Three corners are cut by .75 of
    // the pitch, and the square one at the top left marks ball A1.
    const double xo = xh + z, yo = yh + z, c = 0.75 * z;
    f.Outline({{-xo, yo}, {-xo, -yo + c}, {-xo + c, -yo}, {xo - c, -yo}, {xo, -yo + c}, {xo, yo - c}, {xo - c, yo},
               {-xo, yo}},
              true);
    f.Reference(0, yo + 0.036);
}

}  // namespace

std::string BgaRowName(int row) {
    if (row < 0 || row >= kMaxBgaRows) return std::string();
    std::string name;
    // Past the twentieth row a leading letter is added: row 19 is "Y", 20 is "AA", 39 is "AY" and
    // 40 is "BA".
    if (row >= 20) name += kRowLetters[row / 20 - 1];
    name += kRowLetters[row % 20];
    return name;
}

std::string WizardNameLine(const WizardState& s) {
    std::string line = s.parameter[0].empty() ? "$$NUL" : s.parameter[0];
    std::string description = TrimmedRight(s.parameter[8]);
    line += "," + (description.empty() ? std::string("?") : description);
    // Parameter 8 has already been written as the description, and parameter 1 goes into the "$$"
    // line instead. Empty parameters keep their commas until the trailing ones are cut: a name
    // DIP8 with just parameter 3 set to X gives "DIP8,?,,X".
    for (int n : {2, 3, 4, 5, 6, 7, 9}) line += "," + TrimmedRight(s.parameter[n]);
    while (!line.empty() && line.back() == ',') line.pop_back();
    return line;
}

std::vector<std::string> FootprintEntryLines(const WizardState& s, EditingWindow* units) {
    Footprint f{{}, units};
    const int kind = std::clamp(s.tab, 0, kPackageKinds - 1);
    const PackageTab& t = s.package[kind];
    // Counts are clamped before the bounds are computed, so the bounds and the generator work with
    // the same numbers.
    const int a = ClampPackageCount(kind, 0, t.count[0]), b = ClampPackageCount(kind, 1, t.count[1]);
    const double z = t.length[kSlotPitch].inches;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    switch (kind) {
    case kPackageThroughDip: {
        const double p = t.length[kSlotDipPad].inches;
        // The bounds include the pads' edges, and since pin 1 is the origin they are not centred
        // as in the other cases.
        x0 = -p / 2, y0 = -(a - 1) * z - p / 2, x1 = p / 2 + t.length[kSlotDipWidth].inches, y1 = p / 2;
        break;
    }
    case kPackageSmallOutline:
        x1 = t.length[kSlotOverallX].inches / 2, y1 = ((a - 1) * z + t.length[kSlotPadWidth].inches) / 2;
        x0 = -x1, y0 = -y1;
        break;
    case kPackageBga:
        // These are the bounds of the ball centres, without the balls' radius, because BallGrid
        // takes x1 and y1 as the offsets that centre its grid.
        x1 = (a - 1) * z / 2, y1 = (b - 1) * z / 2, x0 = -x1, y0 = -y1;
        break;
    default:
        x1 = t.length[kSlotOverallX].inches / 2, y1 = t.length[kSlotOverallY].inches / 2, x0 = -x1, y0 = -y1;
        break;
    }
    f.Add(WizardNameLine(s));
    // The bounds are written here with one decimal, while the generators below receive the
    // unrounded values.
    f.Add("$$," + RealCompact(x0, 1) + "," + RealCompact(y0, 1) + "," + RealCompact(x1, 1) + "," + RealCompact(y1, 1) + ",0," +
          (s.parameter[1].empty() ? std::string("U?") : s.parameter[1]));
    switch (kind) {
    case kPackageThroughDip: ThroughDip(f, t, a, y0, y1); break;
    case kPackageSmallOutline: SmallOutline(f, t, a, y1); break;
    case kPackageBga: BallGrid(f, t, a, b, x1, y1); break;
    default: FourSided(f, kind, t, a, b); break;
    }
    return f.lines;
}

void ClearPreviewDocument(Cell* doc) {
    if (!doc) return;
    for (Cell* m = NextMember(doc); m != doc;) {
        // The next member is taken before the release, which may free m. Header records and list
        // heads stay, but a text line goes whatever its kind bits are.
        Cell* next = NextMember(m);
        const uint8_t kind = m->tag & kItemKindMask;
        if (m->tag == kTagTextLine || (kind != kItemHeaderRecord && kind != kItemListHead)) ReleaseCellTree(m);
        m = next;
    }
}

int RebuildWizardPreview(EditingWindow* preview, const std::vector<std::string>& lines,
                         std::vector<Cell*>* madeLayers) {
    Cell* doc = preview ? preview->ActiveDataFile : nullptr;
    if (!doc) return 0;
    ClearPreviewDocument(doc);
    // A shown mask or paste layer changes how every pad of its side is drawn,
    // so the layers the last entry brought leave with its items.
    std::vector<Cell*> before = LayerRecords(doc);
    if (madeLayers) {
        // A remembered layer may have left the document since the last run, so its pointer is
        // looked up among the present records before it is used.
        for (Cell* layer : *madeLayers)
            if (std::find(before.begin(), before.end(), layer) != before.end()) DeleteRecord(layer);
        madeLayers->clear();
        // The list is taken again after the deletions. Otherwise a new layer that happens to get a
        // deleted one's address would pass for an old one.
        before = LayerRecords(doc);
    }
    Cell* first = nullptr;
    for (const std::string& line : lines) {
        Cell* made = AppendTextLine(doc, line.c_str());
        if (!first) first = made;
    }
    AppendTextLine(doc, "");
    // The generator starts from the entry's first text line, so the lines have to be in the
    // document by now. Without a ring nothing is parsed, and the call still answers 1.
    Cell* ring = GenerateComponentText(preview, first, 0, 0);
    if (ring) ParseComponentText(doc, ring, doc, 0, 0, 1);
    if (madeLayers) {
        for (Cell* layer : LayerRecords(doc)) {
            // What was not there before the parse came with this entry, for instance a mask layer
            // named by a pad. It is shown and remembered for removal by the next run.
            if (std::find(before.begin(), before.end(), layer) != before.end()) continue;
            ShowLayerMadeByName(layer);
            madeLayers->push_back(layer);
        }
    }
    preview->Zoom = 0;
    // Measured after the parse, so that the extents take in the new items.
    ListExtents(doc, &preview->Extents[0], &preview->Extents[1], &preview->Extents[2], &preview->Extents[3]);
    return 1;
}

int BuildFootprintText(WizardState* state) {
    if (!state || !state->preview) return 0;
    // Lengths are formatted with the logical preview's ring when that window exists, else with
    // that of the window being filled.
    EditingWindow* units = state->logicalPreview ? state->logicalPreview : state->preview;
    return RebuildWizardPreview(state->preview, FootprintEntryLines(*state, units), &state->previewLayers);
}
