// Native library layout: see liblayout.h.
#include "components/liblayout.h"

#include <cctype>
#include <cmath>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/records.h"
#include "core/componentfields.h"
#include "nets/componentmove.h"

namespace {

constexpr uint8_t kMarkTaken = 0x40;    // a box laid out, a Component in the current column
constexpr uint8_t kMarkPlaced = 0x80;   // a new box, a Component already placed
constexpr double kMargin = 0.05;
constexpr double kBoxTop = 0.25;
// How far a computed grid value may lie from a step and still count as it.
constexpr double kGridTolerance = 1e-6;

std::string ItemText(Cell* item) {
    char text[256];
    CopyCellText(text, sizeof text, FindSubCell(item, kCodeText));
    return text;
}

std::string ComponentName(Cell* component) {
    char name[128];
    GetComponentField(component, name, sizeof name, 0, -1);
    return name;
}

// Case-insensitive order of group names.
int CompareNames(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        int ca = std::tolower(static_cast<unsigned char>(a[i])), cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return int(a.size()) - int(b.size());
}

bool IsCandidate(Cell* item) { return item->tag == kItemComponent && ComponentName(item)[0] != '$'; }


}  // namespace

double CeilToTenth(double value) { return std::ceil(value * 10 - kGridTolerance) * 0.1; }
double FloorToTenth(double value) { return std::floor(value * 10 + kGridTolerance) * 0.1; }

bool IsLibraryGroupBox(Cell* item) {
    return item->tag == kItemLine && FirstFillVertex(item) && FindSubCell(item, kCodeText);
}

int LayOutNativeLibrary(Cell* head) {
    if (!head) return 0;
    int columns = 0;
    double startX = 0;
    for (;;) {
        // 1. The unplaced Components left, and the box of the smallest name.
        int left = 0;
        Cell* box = nullptr;
        std::string boxName;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (IsCandidate(m)) left++;
            if (!IsLibraryGroupBox(m)) continue;
            std::string name = ItemText(m);
            if (!box || CompareNames(name, boxName) < 0) box = m, boxName = name;
        }
        // 2. The column's rectangle and name.
        double x1 = -HUGE_VAL, y1 = -HUGE_VAL, x2 = HUGE_VAL, y2 = HUGE_VAL;
        uint16_t layer = 1;
        if (box) {
            LineCells c;
            IndexLineCells(&c, box);
            x1 = c.x1->a.d, y1 = c.y1->a.d, x2 = c.x2->a.d, y2 = c.y2->a.d;
            layer = ItemLayer(box);
            box->tag |= kMarkTaken;
        } else if (!left) {
            break;
        } else {
            boxName = "Default";
        }
        // 3. Collect the column and its extent relative to the insertion points.
        double l = 0, r = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            ComponentCells c;
            if (!IsCandidate(m) || !IndexComponentCells(&c, m)) continue;
            double x = c.x->a.d, y = c.y->a.d;
            if (x < x1 || x > x2 || y < y1 || y > y2) continue;
            m->tag |= kMarkTaken;
            l = std::fmin(l, c.x1->a.d - x);
            r = std::fmax(r, c.x2->a.d - x);
        }
        if (l == 0 && r == 0) r = 0.5;
        // 4. The column's place, on a tenth.
        l -= kMargin, r += kMargin;
        const double xc = CeilToTenth(startX + kMargin - l);
        l += xc, r += xc;
        // 5. Stack the column from the top down.
        double y = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            ComponentCells c;
            if (m->tag != (kItemComponent | kMarkTaken) || !IndexComponentCells(&c, m)) continue;
            m->tag = kItemComponent | kMarkPlaced;
            const double xi = c.x->a.d, yi = c.y->a.d, bottom = c.y1->a.d, top = c.y2->a.d;
            y = FloorToTenth(y - (top - yi));
            TranslateComponent(m, xc - xi, y - yi);
            y = y - (yi - bottom) - 0.1;
        }
        // 6. The new box around the column.
        std::string text = "Fill:: Layer:" + std::to_string(layer) + " Style:3 Color:FFFF00 Width:.010 Bounds:" +
                           RealCompact(l, 6) + "," + RealCompact(y, 6) + ";" + RealCompact(r, 6) + "," + RealCompact(kBoxTop, 6) + " Vertices:" +
                           RealCompact(l, 6) + "," + RealCompact(y, 6) + ";" + RealCompact(r, 6) + "," + RealCompact(y, 6) + ";" + RealCompact(r, 6) + "," +
                           RealCompact(kBoxTop, 6) + ";" + RealCompact(l, 6) + "," + RealCompact(kBoxTop, 6) + " Data:" + boxName;
        ParseNativeRecord(head, head, text.c_str(), 0, 0, layer, 0);
        if (PrevMember(head)->tag == kItemLine) PrevMember(head)->tag |= kMarkPlaced;
        columns++;
        // 7. The next column.
        startX = r + kMargin;
    }
    // 8. Clean-up from the last item to the first.
    for (Cell* m = PrevMember(head); m != head;) {
        Cell* previous = PrevMember(m);
        switch (ItemKind(m)) {
        case kItemLine:   // the new boxes stay; old boxes and loose lines go
        case kItemComponent:   // placed Components stay; "$" names and strays go
            if (m->tag & kMarkPlaced) m->tag &= kItemKindMask;
            else ReleaseCellTree(m);
            break;
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemText: ReleaseCellTree(m); break;
        default: break;   // header records, PixelArrays, TextLines stay
        }
        m = previous;
    }
    return columns;
}
