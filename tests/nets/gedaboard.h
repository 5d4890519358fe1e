// A board written as gEDA PCB text with its net list, for the outside
// checks with pcb-rnd. Copper layers become the layout's layers in number
// order (the first the component side, the last the solder side), each
// Component an Element named by its reference (PinLabel 1) with a Pin per
// thru pad and a Pad per surface pad, free thru pads Vias, Lines, Arcs and
// Fills on copper layers Lines, Arcs and Polygons. Signals of pads in
// Components make the net list ("U1-3"). Positions are centimils from the
// lower left of the copper, y turned downwards as the format has it.
// What the format cannot hold: an oval or rectangular thru pad that is not
// round or square is a Pin of its smaller size with a Pad on both sides for
// the rest; a free surface pad, a spiral and an elliptic arc are left out.
#pragma once

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/componentfields.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "nets/highlight.h"
#include "nets/netscan.h"

namespace gedaboard {

struct Pin {
    double x, y, size, hole;
    bool square;
    std::string number;
};
struct PadLine {
    double x1, y1, x2, y2, thickness;
    bool square, bottom;
    std::string number;
};
struct Element {
    std::string reference;
    double x = 0, y = 0;
    std::vector<Pin> pins;
    std::vector<PadLine> pads;
};

class Writer {
public:
    explicit Writer(Cell* dataFile) {
        std::bitset<65536> conductive;
        FillConductiveLayerSet(dataFile, &conductive);
        for (int layer = 0; layer < 65536; layer++)
            if (conductive.test(layer)) copper_.push_back(uint16_t(layer));
        for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord) continue;
            if (ItemKind(m) == kItemComponent && m->link) {
                Element e;
                char reference[256] = "";
                GetComponentField(m, reference, sizeof reference, 1, -1);
                e.reference = reference;
                ComponentData c;
                DecodeComponent(&c, m);
                e.x = c.x, e.y = c.y;
                AddComponentPads(m->link, &e);
                elements_.push_back(e);
            } else {
                AddItem(m);
            }
        }
    }

    std::string Text() const {
        std::string t = "# A board for pcb-rnd's netlist check and DRC.\n";
        t += Format("PCB[\"\" %.0f %.0f]\n", X(maxX_ + kMargin), Y(minY_ - kMargin));
        t += "Grid[1000.0 0 0 0]\n";
        std::string groups;
        for (size_t i = 0; i < copper_.size(); i++) {
            if (i) groups += ":";
            groups += std::to_string(i + 1);
            if (i == 0) groups += ",c";
            if (i + 1 == copper_.size()) groups += ",s";
        }
        t += "Groups(\"" + groups + "\")\n";
        for (const auto& v : vias_)
            t += Format("Via[%.0f %.0f %.0f %.0f %.0f %.0f \"\" \"\"]\n", X(v.x), Y(v.y), Len(v.size),
                        Len(kClearance * 2), Len(v.size + kMaskSwell), Len(v.hole));
        for (const Element& e : elements_) {
            t += Format("Element[\"\" \"\" \"%s\" \"\" %.0f %.0f 0 0 0 100 \"\"]\n(\n", e.reference.c_str(), X(e.x),
                        Y(e.y));
            for (const Pin& p : e.pins)
                t += Format("\tPin[%.0f %.0f %.0f %.0f %.0f %.0f \"%s\" \"%s\" \"%s\"]\n", Len(p.x - e.x),
                            -Len(p.y - e.y), Len(p.size), Len(kClearance * 2), Len(p.size + kMaskSwell),
                            Len(p.hole), p.number.c_str(), p.number.c_str(), p.square ? "square" : "");
            for (const PadLine& p : e.pads) {
                std::string flags = p.square ? "square" : "";
                if (p.bottom) flags += flags.empty() ? "onsolder" : ",onsolder";
                t += Format("\tPad[%.0f %.0f %.0f %.0f %.0f %.0f %.0f \"%s\" \"%s\" \"%s\"]\n", Len(p.x1 - e.x),
                            -Len(p.y1 - e.y), Len(p.x2 - e.x), -Len(p.y2 - e.y), Len(p.thickness),
                            Len(kClearance * 2), Len(p.thickness + kMaskSwell), p.number.c_str(), p.number.c_str(),
                            flags.c_str());
            }
            t += ")\n";
        }
        for (size_t i = 0; i < copper_.size(); i++) {
            t += Format("Layer(%d \"%s\")\n(\n", int(i + 1), LayerName(i).c_str());
            auto layer = layers_.find(copper_[i]);
            if (layer != layers_.end()) t += layer->second;
            t += ")\n";
        }
        for (size_t i = 0; i < 2; i++) t += Format("Layer(%d \"silk\")\n(\n)\n", int(copper_.size() + i + 1));
        t += "NetList()\n(\n";
        for (const auto& [name, pins] : nets_) {
            t += "\tNet(\"" + name + "\" \"(unknown)\")\n\t(\n";
            for (const std::string& pin : pins) t += "\t\tConnect(\"" + pin + "\")\n";
            t += "\t)\n";
        }
        t += ")\n";
        return t;
    }

    // The layout's point (mil, y downwards) of a board point, and back.
    double MilX(double x) const { return X(x) / 100; }
    double MilY(double y) const { return Y(y) / 100; }
    double BoardX(double mil) const { return mil / 1000 + minX_ - kMargin; }
    double BoardY(double mil) const { return maxY_ + kMargin - mil / 1000; }

private:
    static constexpr double kMargin = 0.1, kClearance = 0.01, kMaskSwell = 0.006;

    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2))) {
        char buffer[512];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        return buffer;
    }
    double Len(double inch) const { return std::round(inch * 1e5); }
    double X(double x) const { return Len(x - minX_ + kMargin); }
    double Y(double y) const { return Len(maxY_ + kMargin - y); }
    std::string LayerName(size_t i) const {
        if (i == 0) return "top";
        if (i + 1 == copper_.size()) return "bottom";
        return "inner" + std::to_string(i);
    }
    int CopperIndex(uint16_t layer) const {
        auto it = std::find(copper_.begin(), copper_.end(), layer);
        return it == copper_.end() ? -1 : int(it - copper_.begin());
    }
    void Grow(double x, double y, double r) {
        minX_ = std::min(minX_, x - r), maxX_ = std::max(maxX_, x + r);
        minY_ = std::min(minY_, y - r), maxY_ = std::max(maxY_, y + r);
    }

    // Items are kept in inches first: the extents are known only at the end.
    struct Deferred {
        uint16_t layer;
        std::vector<double> numbers;
        char kind;   // 'L' line, 'A' arc (centre, radius, start and sweep in degrees), 'P' polygon
    };

    void AddItem(Cell* item) {
        switch (ItemKind(item)) {
        case kItemLine: {
            if (item->value == kRatnestLayer || CopperIndex(item->value) < 0) return;
            LineData d;
            DecodeLine(&d, item);
            if (d.firstVertex) {
                std::vector<double> points;
                for (Cell* v = d.firstVertex; v; v = NextFillVertex(v)) {
                    points.push_back(CellDouble(v));
                    points.push_back(CellDouble(v->link));
                    Grow(points[points.size() - 2], points.back(), d.width / 2);
                }
                deferred_.push_back({item->value, points, 'P'});
            } else if (d.bulge != 0.0) {
                ArcData a;
                if (!BulgeToArc(&d, &a)) return;
                AddArc(item->value, a);
            } else {
                Grow(d.x1, d.y1, d.width / 2);
                Grow(d.x2, d.y2, d.width / 2);
                deferred_.push_back({item->value, {d.x1, d.y1, d.x2, d.y2, d.width}, 'L'});
            }
            return;
        }
        case kItemArc: {
            if (CopperIndex(item->value) < 0) return;
            ArcData a;
            DecodeArc(&a, item);
            if (a.eccentricity != 0.0) return;
            AddArc(item->value, a);
            return;
        }
        case kItemPad: {
            PadData p;
            DecodePad(&p, item);
            if ((item->subType & kPadSurface) || CopperIndex(item->value) < 0) return;
            double size = std::max(p.sizeX, p.sizeY);
            Grow(p.centerX, p.centerY, size / 2);
            vias_.push_back({p.centerX, p.centerY, size, p.hole > 0 ? p.hole : size / 2, false, ""});
            return;
        }
        default:
            return;
        }
    }
    void AddArc(uint16_t layer, const ArcData& a) {
        Grow(a.centerX, a.centerY, a.radius + a.width / 2);
        // The format's angle 0 points left and 90 down, so with y turned
        // downwards an angle of ours is its angle plus a half turn.
        deferred_.push_back({layer, {a.centerX, a.centerY, a.radius, a.start * 360 + 180, a.sweep * 360, a.width}, 'A'});
    }

    void AddComponentPads(Cell* ring, Element* e) {
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord) continue;
            if (ItemKind(m) == kItemComponent && m->link) {
                AddComponentPads(m->link, e);
                continue;
            }
            if (ItemKind(m) != kItemPad) {
                AddItem(m);
                continue;
            }
            PadData p;
            DecodePad(&p, m);
            uint8_t type = m->subType & kPadTypeMask;
            bool surface = type & kPadSurface, rectangle = (type & kPadShapeMask) == kPadShapeRectangle;
            std::string number = PadPinLabel(m);
            Grow(p.centerX, p.centerY, std::hypot(p.sizeX, p.sizeY) / 2);
            if (!number.empty() && p.signal) {
                char name[256] = "";
                CopyRecordText(name, sizeof name, p.signal);
                nets_[name].push_back(e->reference + "-" + number);
            }
            double small = std::min(p.sizeX, p.sizeY), half = (std::max(p.sizeX, p.sizeY) - small) / 2;
            double turn = p.rotation * 2 * M_PI + (p.sizeX >= p.sizeY ? 0 : M_PI / 2);
            double dx = half * std::cos(turn), dy = half * std::sin(turn);
            PadLine line{p.centerX - dx, p.centerY - dy, p.centerX + dx, p.centerY + dy, small, rectangle, false, number};
            if (surface) {
                int index = CopperIndex(m->value);
                if (index < 0) continue;
                line.bottom = index > 0 && index + 1 == int(copper_.size());
                e->pads.push_back(line);
                continue;
            }
            e->pins.push_back({p.centerX, p.centerY, small, p.hole > 0 ? p.hole : small / 2, rectangle, number});
            if (half > 0) {
                e->pads.push_back(line);
                line.bottom = true;
                e->pads.push_back(line);
            }
        }
    }

    std::vector<uint16_t> copper_;
    std::vector<Element> elements_;
    std::vector<Pin> vias_;
    std::vector<Deferred> deferred_;
    mutable std::map<uint16_t, std::string> layers_;
    std::map<std::string, std::vector<std::string>> nets_;
    double minX_ = 1e300, minY_ = 1e300, maxX_ = -1e300, maxY_ = -1e300;

public:
    // The layers' contents, once the extents are known; Text calls it.
    std::string Board() {
        layers_.clear();
        for (const Deferred& d : deferred_) {
            const std::vector<double>& n = d.numbers;
            std::string& out = layers_[d.layer];
            if (d.kind == 'L') {
                out += Format("\tLine[%.0f %.0f %.0f %.0f %.0f %.0f \"clearline\"]\n", X(n[0]), Y(n[1]), X(n[2]),
                              Y(n[3]), Len(n[4]), Len(kClearance * 2));
            } else if (d.kind == 'A') {
                out += Format("\tArc[%.0f %.0f %.0f %.0f %.0f %.0f %.4f %.4f \"clearline\"]\n", X(n[0]), Y(n[1]),
                              Len(n[2]), Len(n[2]), Len(n[5]), Len(kClearance * 2), n[3], n[4]);
            } else {
                out += "\tPolygon(\"clearpoly\")\n\t(\n\t\t";
                for (size_t i = 0; i + 1 < n.size(); i += 2) out += Format("[%.0f %.0f] ", X(n[i]), Y(n[i + 1]));
                out += "\n\t)\n";
            }
        }
        return Text();
    }
};

// The gEDA PCB text of the document.
inline std::string GedaBoardText(Cell* dataFile) { return Writer(dataFile).Board(); }

}  // namespace gedaboard
