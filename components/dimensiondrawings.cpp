// The dimension drawings of the logical preview: see dimensiondrawings.h.
// Each drawing is built from a few strokes (a dimension is its line, two
// arrow heads and its letter; extension lines lead to it), so that the
// drawings share one look.
#include "components/dimensiondrawings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/footprint.h"
#include "components/wizard.h"
#include "core/datafile.h"
#include "core/extents.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "format/records.h"

namespace {

constexpr int kSymbolsLayer = 1;
constexpr int kSilkLayer = 3;
constexpr int kCopperLayer = 7;
constexpr double kArrowLength = 0.02;   // inches, tip to base
constexpr double kArrowHalfWidth = 0.006;

// Five decimals; a value that would print as -0 prints as 0.
std::string Point(double x, double y) { return RealCompact(x, 5) + "," + RealCompact(y, 5); }

struct Drawing {
    std::vector<std::string> records;

    void Add(const std::string& record) { records.push_back(record); }

    void Stroke(int layer, double x1, double y1, double x2, double y2, const char* width) {
        Add("Line:: Layer:" + std::to_string(layer) + " Width:" + width + "\" Vertices:" + Point(x1, y1) + ";" +
            Point(x2, y2));
    }
    // A thin line of the dimension layer: extension and centre lines.
    void Thin(double x1, double y1, double x2, double y2) { Stroke(kSymbolsLayer, x1, y1, x2, y2, ".001"); }
    void Silk(double x1, double y1, double x2, double y2) { Stroke(kSilkLayer, x1, y1, x2, y2, ".01"); }
    // A closed run of silk lines through the points.
    void SilkOutline(std::initializer_list<std::pair<double, double>> points) {
        const std::pair<double, double>* p = points.begin();
        for (size_t i = 0; i + 1 < points.size(); i++) Silk(p[i].first, p[i].second, p[i + 1].first, p[i + 1].second);
    }
    void Fill(int layer, std::initializer_list<std::pair<double, double>> points) {
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
        std::string vertices;
        for (const auto& [x, y] : points) {
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            vertices += (vertices.empty() ? "" : ";") + Point(x, y);
        }
        Add("Fill:: Layer:" + std::to_string(layer) + " Bounds:" + Point(x1, y1) + ";" + Point(x2, y2) +
            " Vertices:" + vertices);
    }
    // An arrow head whose tip is at (x, y), pointing along (dx, dy).
    void Arrow(double x, double y, double dx, double dy) {
        const double length = std::hypot(dx, dy);
        const double ux = dx / length, uy = dy / length;
        const double bx = x - ux * kArrowLength, by = y - uy * kArrowLength;
        Fill(kSymbolsLayer, {{x, y}, {bx - uy * kArrowHalfWidth, by + ux * kArrowHalfWidth},
                             {bx + uy * kArrowHalfWidth, by - ux * kArrowHalfWidth}});
    }
    void Letter(double x, double y, const char* text) {
        Add("Text:: Layer:" + std::to_string(kSymbolsLayer) + " Height:.036\" Anchor:C InsertionPoint:" + Point(x, y) +
            " Data:" + text);
    }
    // A dimension from one point to another: its line, an arrow head at
    // each end and its letter.
    void Dimension(double x1, double y1, double x2, double y2, double lx, double ly, const char* text) {
        Thin(x1, y1, x2, y2);
        Arrow(x1, y1, x1 - x2, y1 - y2);
        Arrow(x2, y2, x2 - x1, y2 - y1);
        Letter(lx, ly, text);
    }
    // A horizontal dimension at height y between x1 and x2, with extension
    // lines down (or up) from `from` past the dimension line.
    void Horizontal(double x1, double x2, double y, double from, const char* text) {
        const double past = y < from ? y - 0.02 : y + 0.02;
        Thin(x1, from, x1, past);
        Thin(x2, from, x2, past);
        Dimension(x1, y, x2, y, (x1 + x2) / 2, y < from ? y - 0.025 : y + 0.025, text);
    }
    // A vertical dimension at x between y1 and y2, the extension lines from
    // `from` past it, the letter beside it.
    void Vertical(double y1, double y2, double x, double from, const char* text) {
        const double past = x > from ? x + 0.02 : x - 0.02;
        Thin(from, y1, past, y1);
        Thin(from, y2, past, y2);
        const double side = std::strlen(text) > 1 ? 0.045 : 0.03;
        Dimension(x, y1, x, y2, x > from ? x + side : x - side, (y1 + y2) / 2, text);
    }
    void Pad(const std::string& fields) { Add("Pad:: Layer:" + std::to_string(kCopperLayer) + " " + fields); }
};

// A DIP of 14 pins, 0.1 apart in two rows 0.3 apart.
void ThroughDipDrawing(Drawing& d) {
    d.Add("Component:: Bounds:-.0425,-.645;.345,.045 Name:QuadPak");
    d.Add("Pad:: Type:T2 Center:0,0 Size:.060 Hole:.038 Pin:1");
    for (int pin = 2; pin <= 14; pin++) {
        const double x = pin <= 7 ? 0 : 0.3, y = pin <= 7 ? -0.1 * (pin - 1) : -0.1 * (14 - pin);
        d.Add("Pad:: Type:T1 Center:" + Point(x, y) + " Size:.060 Hole:.038 Pin:" + std::to_string(pin));
    }
    d.SilkOutline({{0.117, 0.03}, {0.05, 0.03}, {0.05, -0.63}, {0.25, -0.63}, {0.25, 0.03}, {0.183, 0.03}});
    d.Add("Arc:: Layer:3 Center:.15,.03 Radius:.033\" Width:.01\" Angle:.5 Sweep:.5");
    d.Thin(0, 0.04, 0, -0.64);        // the centre lines of the two rows
    d.Thin(0.3, 0.04, 0.3, -0.64);
    d.Thin(-0.04, 0, 0.34, 0);        // and of the first and last pins
    d.Thin(-0.04, -0.6, 0.34, -0.6);
    d.Vertical(-0.37, -0.43, 0.09, 0.035, "P");
    d.Vertical(-0.1, -0.2, 0.09, 0.035, "Z");
    d.Horizontal(0, 0.3, -0.52, -0.46, "X");
    d.Thin(0.281, -0.3, 0.281, -0.22);   // H across the hole of pin 11
    d.Thin(0.319, -0.3, 0.319, -0.22);
    d.Dimension(0.281, -0.24, 0.319, -0.24, 0.2, -0.24, "H");
}

// An SO14: pads 0.05 apart, the rows' inner edges X1 and outer edges X2.
void SmallOutlineDrawing(Drawing& d) {
    d.Add("Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:QuadPak");
    const double cx = 0.175, l = 0.077, w = 0.027;
    for (int pin = 1; pin <= 14; pin++) {
        const double x = pin <= 7 ? -cx : cx, y = pin <= 7 ? 0.15 - 0.05 * (pin - 1) : -0.15 + 0.05 * (pin - 8);
        d.Pad("Type:S2 Center:" + Point(x, y) + " Size:.077,.027 Pin:" + std::to_string(pin));
    }
    d.SilkOutline({{-0.1165, 0.1635}, {-0.1165, -0.1635}, {0.1165, -0.1635}, {0.1165, 0.1635}, {-0.1165, 0.1635}});
    d.Add("Arc:: Layer:3 Center:-.08,.13 Radius:.012\" Width:.01\"");
    d.Fill(kSilkLayer, {{-0.24, 0.16}, {-0.22, 0.15}, {-0.24, 0.14}});   // pin 1
    d.Thin(0, 0.2, 0, -0.2);   // centre lines
    d.Thin(-0.25, 0, 0.25, 0);
    const double outer = cx + l / 2, inner = cx - l / 2;
    d.Vertical(-0.15 - w / 2, -0.15 + w / 2, 0.3, outer + 0.01, "W");
    d.Vertical(0.1, 0.15, 0.3, outer + 0.01, "Z");
    d.Horizontal(-outer, outer, -0.38, -0.17, "X2");
    d.Horizontal(-inner, inner, -0.27, -0.17, "X1");
    d.Horizontal(inner, outer, 0.2, 0.165, "L");
}

// A four-sided package of five pads a side around (0, -0.1): the PLCC, the
// PQFP and the MLF differ in their outline and pin-1 mark.
void FourSidedDrawing(Drawing& d, int kind) {
    static const char* const kFirst[] = {
        "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:PLCC",
        "Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:PQFP",
        "Component:: Bounds:-.3305,-.3505;.3705,.22945 Name:PQFP",
    };
    d.Add(kFirst[kind - kPackagePlcc]);
    const double y0 = -0.1, row = 0.19, l = 0.06, w = 0.02, z = 0.04;
    int pin = 1;
    for (int k = 0; k < 5; k++, pin++)   // left, top to bottom
        d.Pad("Type:S2 Center:" + Point(-row, y0 + 2 * z - k * z) + " Size:.06,.02 Pin:" + std::to_string(pin));
    for (int k = 0; k < 5; k++, pin++)   // bottom, left to right
        d.Pad("Type:S2 Center:" + Point(-2 * z + k * z, y0 - row) + " Size:.06,.02 Rotation:.25 Pin:" + std::to_string(pin));
    for (int k = 0; k < 5; k++, pin++)   // right, bottom to top
        d.Pad("Type:S2 Center:" + Point(row, y0 - 2 * z + k * z) + " Size:.06,.02 Pin:" + std::to_string(pin));
    for (int k = 0; k < 5; k++, pin++)   // top, right to left
        d.Pad("Type:S2 Center:" + Point(2 * z - k * z, y0 + row) + " Size:.06,.02 Rotation:.25 Pin:" + std::to_string(pin));
    // The body: inside the pads, or around them for the MLF; its corner cut
    // at pin 1.
    const double b = kind == kPackageMlf ? row + l / 2 + 0.02 : row - l / 2 - 0.02, c = 0.04;
    d.SilkOutline({{-b, y0 + b - c}, {-b, y0 - b}, {b, y0 - b}, {b, y0 + b}, {-b + c, y0 + b}});
    d.Silk(-b + c, y0 + b, -b, y0 + b - c);
    if (kind == kPackagePlcc) d.Add("Arc:: Layer:3 Center:" + Point(0, y0 + b - 0.03) + " Radius:.012\" Width:.01\"");
    else d.Add("Arc:: Layer:3 Center:" + Point(-b + 0.05, y0 + b - 0.05) + " Radius:.012\" Width:.01\"");
    d.Fill(kSilkLayer, {{-b - 0.005, y0 + b + 0.005}, {-b + 0.02, y0 + b + 0.005}, {-b - 0.005, y0 + b - 0.02}});
    d.Thin(0, y0 + 0.3, 0, y0 - 0.3);   // centre lines
    d.Thin(-0.3, y0, 0.3, y0);
    const double outer = row + l / 2, inner = row - l / 2;
    d.Vertical(y0 + inner, y0 - inner, 0.3, 0.13, "Y1");
    d.Vertical(y0 + outer, y0 - outer, 0.38, outer + 0.01, "Y2");
    d.Vertical(y0 - 2 * z - w / 2, y0 - 2 * z + w / 2, -0.3, -outer - 0.01, "W");
    d.Vertical(y0 + z, y0 + 2 * z, -0.3, -outer - 0.01, "Z");
    d.Horizontal(-outer, outer, y0 - 0.33, y0 - 0.1, "X2");
    d.Horizontal(-inner, inner, y0 - 0.27, y0 - 0.13, "X1");
    d.Horizontal(-outer, -inner, y0 + 0.13, y0 + 2 * z + w, "L");
}

// A 6 x 6 ball grid, rows A to F from the top, columns 1 to 6 from the left.
void BallGridDrawing(Drawing& d) {
    d.Add("Component:: Bounds:-.3625,-.4525;.4525,.22945 Name:FBGA");
    const double z = 0.06, y0 = -0.1, ball = 0.03;
    for (int r = 0; r < 6; r++)
        for (int k = 0; k < 6; k++)
            d.Pad("Type:S1 Center:" + Point(-2.5 * z + k * z, y0 + 2.5 * z - r * z) + " Size:.03 Pin:" +
                  std::string(1, char('A' + r)) + std::to_string(k + 1));
    const double b = 0.2, c = 0.04;
    d.SilkOutline({{-b, y0 + b - c}, {-b, y0 - b}, {b, y0 - b}, {b, y0 + b}, {-b + c, y0 + b}});
    d.Silk(-b + c, y0 + b, -b, y0 + b - c);
    d.Silk(-b - 0.02, y0 + b + 0.02, -b + 0.03, y0 + b + 0.02);   // the corner of ball A1
    d.Silk(-b - 0.02, y0 + b + 0.02, -b - 0.02, y0 + b - 0.03);
    d.Fill(kSilkLayer, {{-b - 0.015, y0 + b + 0.015}, {-b + 0.01, y0 + b + 0.015}, {-b - 0.015, y0 + b - 0.01}});
    d.Thin(0, y0 + 0.25, 0, y0 - 0.25);   // centre lines
    d.Thin(-0.25, y0, 0.25, y0);
    const double right = 2.5 * z, bottom = y0 - 2.5 * z;
    d.Horizontal(right - ball / 2, right + ball / 2, bottom - 0.13, bottom - ball, "C.M.P");
    d.Vertical(y0 + 2.5 * z, y0 + 1.5 * z, 0.3, right + ball, "Z");
}

}  // namespace

std::vector<std::string> DimensionDrawing(int kind) {
    Drawing d;
    switch (kind) {
    case kPackageThroughDip: ThroughDipDrawing(d); break;
    case kPackageSmallOutline: SmallOutlineDrawing(d); break;
    case kPackagePlcc:
    case kPackagePqfp:
    case kPackageMlf: FourSidedDrawing(d, kind); break;
    case kPackageBga: BallGridDrawing(d); break;
    default: return {};
    }
    d.Add("EndComp:: InsertionPoint:0,0");
    return d.records;
}

int MakeLogicalPreviewLayers(Cell* preview) {
    if (!preview) return 0;
    const struct {
        const char* name;
        uint8_t type;
        uint32_t screen;
    } layers[] = {
        {"Symbols", 4, 0xFFFF00},     {"CAM Control", 7, 0x00AA00}, {"Top Silk", 0, 0x000000},
        {"Bottom Silk", 8, 0x555555}, {"Top Mask", 1, 0x00AAAA},    {"Bottom Mask", 9, 0xAAAA00},
        {"Top Copper", 2, 0xAA0000},  {"Bottom Copper", 10, 0x0000AA}, {"Vcc", 3, 0xFF0000},
        {"GND", 11, 0x0000AA},
    };
    for (const auto& l : layers) GetLayerByName(preview, l.type, l.screen, 0, l.name);
    return 1;
}

int LoadDimensionDrawing(EditingWindow* logical, int kind) {
    Cell* doc = logical ? logical->ActiveDataFile : nullptr;
    if (!doc) return 0;
    ClearPreviewDocument(doc);
    Cell* cursor = doc;
    RecordRun run{};
    for (const std::string& record : DimensionDrawing(kind))
        cursor = ParseNativeRecord(doc, cursor, record.c_str(), 0, 0, 0, 0, &run);
    logical->Zoom = 0;
    ListExtents(doc, &logical->Extents[0], &logical->Extents[1], &logical->Extents[2], &logical->Extents[3]);
    return 1;
}
