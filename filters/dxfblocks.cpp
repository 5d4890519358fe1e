// DXF blocks and references. A BLOCK's entities are read into a ring of its
// own, held apart from the document; an INSERT inside a block leaves a
// placeholder cell where it stands. An INSERT of the drawing becomes a
// Component per block of its name, holding copies of the block's Lines,
// Fills, Arcs and Texts placed by the reference's base point, scales and
// rotation; references inside blocks are followed to a bounded depth and
// item count, so a cycle of blocks or a fan-out ends. What a reference will
// make is counted from the blocks before any copy is made, so a few
// kilobytes of blocks that insert one another many times over are refused
// at once rather than after filling the memory up to the bound. The blocks
// are freed when the import ends, whatever the file holds.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"
#include "filters/dxfimport.h"

namespace {

constexpr uint8_t kTagPlaceholder = 13;
constexpr size_t kDxfNameLimit = 1020;

double InTurn(double turns) {
    turns = NormalizeTurns(turns);
    return turns >= 1 ? 0 : turns;
}

// The name of a BLOCK or INSERT: the value up to its first blank.
std::string_view BlockName(std::string_view value) {
    size_t start = value.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    std::string_view name = value.substr(start, kDxfNameLimit);
    return name.substr(0, name.find(' '));
}

constexpr uint32_t kNoInsertName = UINT32_MAX;

// The index of an INSERT's block name, the name kept on its first use;
// kNoInsertName for an empty name. A drawing places a few blocks many
// times, so each reference keeps a number rather than its name.
uint32_t InsertNameIndex(DxfImportState& s, std::string_view name) {
    if (name.empty()) return kNoInsertName;
    if (s.lastInsertName < s.insertNames.size() && s.insertNames[s.lastInsertName] == name) return s.lastInsertName;
    if (auto known = s.insertNameIndex.find(name); known != s.insertNameIndex.end())
        return s.lastInsertName = known->second;
    uint32_t index = uint32_t(s.insertNames.size());
    s.insertNames.emplace_back(name);
    s.insertNameIndex.emplace(std::string(name), index);
    return s.lastInsertName = index;
}

// The blocks an insert name places, in the order they were read, found
// once per name and again after a block is added.
const std::vector<uint32_t>& BlocksNamed(DxfImportState& s, uint32_t name) {
    if (name >= s.blocksOfName.size()) {
        s.blocksOfName.resize(s.insertNames.size());
        s.blocksOfNameFound.resize(s.insertNames.size());
    }
    std::vector<uint32_t>& found = s.blocksOfName[name];
    if (!s.blocksOfNameFound[name]) {
        s.blocksOfNameFound[name] = true;
        for (size_t j = 0; j < s.blocks.size(); j++)
            if (EqualNoCase(s.blocks[j].name.c_str(), s.insertNames[name].c_str())) found.push_back(uint32_t(j));
    }
    return found;
}

// A placeholder's one sub-cell holds the index of its insert in word A.
constexpr uint8_t kTagInsertIndex = 0xEE;

bool IsPlaceholder(const Cell* m) { return m->tag == kTagPlaceholder && m->link && m->link->tag == kTagInsertIndex; }
size_t InsertIndex(const Cell* m) { return size_t(m->link->a.i); }

void TransformPoint(const DxfTransform& t, double& x, double& y) {
    x = (x - t.baseX) * t.scaleX;
    y = (y - t.baseY) * t.scaleY;
    if (t.rotation != 0) RotateBySinCos(x, y, t.sine, t.cosine);
    x += t.insertX;
    y += t.insertY;
}

Cell* Sub(Cell* item, uint8_t tag) { return FindSubCell(item, tag); }

void TransformCellPair(const DxfTransform& t, Cell* xc, Cell* yc) {
    if (!xc || !yc) return;
    double x = CellDouble(xc), y = CellDouble(yc);
    TransformPoint(t, x, y);
    SetCellDouble(xc, x);
    SetCellDouble(yc, y);
}

void TransformLine(const DxfTransform& t, Cell* item) {
    TransformCellPair(t, Sub(item, 5), Sub(item, 9));
    TransformCellPair(t, Sub(item, 6), Sub(item, 10));
    Cell* first = FirstFillVertex(item);
    for (Cell* v = first; v; v = NextFillVertex(v)) TransformCellPair(t, v, v->link);
    if (first) UpdateVertexBounds(item, nullptr);
}

void SetValue(Cell* item, uint8_t tag, double value) {
    if (Cell* c = Sub(item, tag)) SetCellDouble(c, value);
}
double Value(Cell* item, uint8_t tag) {
    Cell* c = Sub(item, tag);
    return c ? CellDouble(c) : 0;
}

void TransformArc(const DxfTransform& t, Cell* item) {
    double cx = (Value(item, 4) - t.baseX) * t.scaleX, cy = (Value(item, 8) - t.baseY) * t.scaleY;
    double start = Value(item, 6), sweep = Value(item, 7), rotation = Value(item, 11);
    double ax = std::fabs(t.scaleX), ay = std::fabs(t.scaleY);
    if (t.scaleX != 1 || t.scaleY != 1) {
        double big = std::fmax(ax, ay), small = std::fmin(ax, ay);
        SetValue(item, 3, Value(item, 3) * big);
        SetValue(item, 5, Value(item, 5) * big);
        if (small < big && big > 0) {
            double e = Value(item, 9);
            SetValue(item, 9, e != 0 ? e * small / big : small / big);
        }
        if (ay > ax) {
            start -= 0.25;
            rotation += 0.25;
        }
        if (t.scaleX < 0) start = InTurn(0.5 - (start + sweep));
        if (t.scaleY < 0) start = InTurn(1 - (start + sweep));
        start = InTurn(start);
    }
    if (t.rotation != 0) {
        RotateBySinCos(cx, cy, t.sine, t.cosine);
        rotation += t.rotation;
    }
    SetValue(item, 4, cx + t.insertX);
    SetValue(item, 8, cy + t.insertY);
    SetValue(item, 6, start);
    if (Sub(item, 11)) SetValue(item, 11, InTurn(rotation));
}

void TransformText(const DxfTransform& t, Cell* item) {
    double x = (Value(item, 4) - t.baseX) * t.scaleX, y = (Value(item, 8) - t.baseY) * t.scaleY;
    SetValue(item, 5, Value(item, 5) * t.scaleX);
    SetValue(item, 3, Value(item, 3) * t.scaleX);
    if (t.rotation != 0) {
        RotateBySinCos(x, y, t.sine, t.cosine);
        SetValue(item, 10, InTurn(Value(item, 10) + t.rotation));
    }
    SetValue(item, 4, x + t.insertX);
    SetValue(item, 8, y + t.insertY);
}

// Whether a sub-cell of a block's item is copied: the geometry and, for a
// Text, its format and text.
bool Copied(uint8_t kind, const Cell* sub) {
    uint8_t tag = sub->tag;
    switch (kind) {
    case kItemLine: return tag == 3 || tag == 5 || tag == 9 || tag == 6 || tag == 10 || tag == 7 || tag == 11;
    case kItemArc: return tag == 3 || tag == 4 || tag == 8 || tag == 5 || tag == 6 || tag == 7 || tag == 11 || tag == 9;
    case kItemText: return tag == 0 || tag == 4 || tag == 8 || tag == 5 || tag == 3 || tag == 10 || tag == 6;
    default: return false;
    }
}

// A copy of the item with the kept sub-cells, placed before `before`.
Cell* CopyItem(Cell* item, Cell* before) {
    Cell* copy = AllocTaggedCell(CellTagWord(item));
    if (!copy) return nullptr;
    Cell* last = copy;
    for (Cell* sub = item->link; sub; sub = sub->link) {
        if (!Copied(ItemKind(item), sub)) continue;
        Cell* c = AllocCell();
        if (!c) {
            FreeChain(copy);
            FreeCell(copy);
            return nullptr;
        }
        *c = *sub;
        c->link = nullptr;
        last->link = c;
        last = c;
    }
    ListInsertBefore(copy, before);
    return copy;
}

// Copies block `b`'s items before `before`, each placed by the transforms
// in order (the innermost reference first); references inside the block
// are followed while the depth and the item count allow.
void ExpandBlock(DxfImportState& s, const DxfBlock& b, std::vector<DxfTransform>& transforms, Cell* before,
                 int depth) {
    for (Cell* m = NextMember(b.ring); m != b.ring; m = NextMember(m)) {
        if (s.expanded >= s.insertItems) return;
        if (IsPlaceholder(m)) {
            if (depth >= kDxfInsertDepth || s.followed >= kDxfInsertReferences) continue;
            const DxfInsert& insert = s.inserts[InsertIndex(m)];
            for (uint32_t j : BlocksNamed(s, insert.name)) {
                const DxfBlock& inner = s.blocks[j];
                if (&inner == &b) continue;
                if (++s.followed > kDxfInsertReferences) break;
                DxfTransform t = insert.place;
                t.baseX = inner.baseX;
                t.baseY = inner.baseY;
                transforms.insert(transforms.begin(), t);
                ExpandBlock(s, inner, transforms, before, depth + 1);
                transforms.erase(transforms.begin());
            }
            continue;
        }
        uint8_t kind = ItemKind(m);
        if (kind != kItemLine && kind != kItemArc && kind != kItemText) continue;
        Cell* copy = ImportMade(&s.tally, CopyItem(m, before));
        if (!copy) return;
        s.expanded++;
        for (const DxfTransform& t : transforms) {
            if (kind == kItemLine) TransformLine(t, copy);
            else if (kind == kItemArc) TransformArc(t, copy);
            else TransformText(t, copy);
        }
    }
}

size_t AddCounts(size_t a, size_t b) { return a > SIZE_MAX - 1 - b ? SIZE_MAX - 1 : a + b; }

// The items ExpandBlock makes of block `block` at `depth`, found the way
// it walks the block (at most SIZE_MAX - 1). Each block and depth is
// counted once, so references that fan out count in a few steps.
size_t ExpansionCount(DxfImportState& s, uint32_t block, int depth) {
    const size_t depths = kDxfInsertDepth + 1;
    if (s.expansionCounts.size() != s.blocks.size() * depths) s.expansionCounts.assign(s.blocks.size() * depths, SIZE_MAX);
    size_t& known = s.expansionCounts[block * depths + size_t(depth)];
    if (known != SIZE_MAX) return known;
    size_t count = 0;
    const DxfBlock& b = s.blocks[block];
    for (Cell* m = NextMember(b.ring); m != b.ring; m = NextMember(m)) {
        if (IsPlaceholder(m)) {
            if (depth >= kDxfInsertDepth) continue;
            for (uint32_t j : BlocksNamed(s, s.inserts[InsertIndex(m)].name))
                if (j != block) count = AddCounts(count, ExpansionCount(s, j, depth + 1));
            continue;
        }
        uint8_t kind = ItemKind(m);
        if (kind == kItemLine || kind == kItemArc || kind == kItemText) count = AddCounts(count, 1);
    }
    // The vector is not resized by the calls above: every block is counted.
    s.expansionCounts[block * depths + size_t(depth)] = count;
    return count;
}

// A Component for one reference of a block, placed before `before`.
void MakeComponent(DxfImportState& s, const DxfBlock& b, const DxfTransform& t, Cell* before) {
    Cell* component = AllocTaggedCell(MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    if (!component || !inner) {
        if (component) FreeCell(component);
        if (inner) FreeCell(inner);
        s.tally.failed = true;
        return;
    }
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    ListInsertBefore(component, before);
    Cell* header = ListAppendTagged(inner, MakeItemTagWord(kTagHeaderRecord, 0, 0));
    Cell* last = header;
    const uint8_t codes[] = {kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2};
    for (int i = 0; i < 6 && last; i++)
        last = ChainAppendValue(last, codes[i], kCoordinateSubType, WordOf(i % 2 ? t.insertY : t.insertX), WordOfInt(0));
    if (!ImportMade(&s.tally, last) || (!b.name.empty() && !ImportMade(&s.tally, StoreCellText(last, b.name.c_str()))))
        return;
    s.transforms.assign(1, t);
    ExpandBlock(s, b, s.transforms, inner, 1);
    Extents e;
    if (ComponentExtents(component, &e, 0) && !IsEmptyExtents(e) && header) {
        SetValue(header, kCompX1, e.minX);
        SetValue(header, kCompY1, e.minY);
        SetValue(header, kCompX2, e.maxX);
        SetValue(header, kCompY2, e.maxY);
    }
}

void ReadDxfBlock(DxfImportState& s) {
    DxfBlock block = {"", 0, 0, nullptr};
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        if (code == 2) block.name = BlockName(s.value);
        if (code == 10) block.baseX = DxfGroupReal(s);
        if (code == 20) block.baseY = DxfGroupReal(s);
    }
    if (!std::isfinite(block.baseX) || !std::isfinite(block.baseY)) block.baseX = block.baseY = 0;
    block.ring = ImportMade(&s.tally, AllocCell());
    if (!block.ring) return;
    MakeRingOfOne(block.ring);
    s.blocks.push_back(block);
    // The names are matched again against the blocks as they now stand,
    // and what references make counted again.
    s.blocksOfName.clear();
    s.blocksOfNameFound.clear();
    s.expansionCounts.clear();
    s.target = block.ring;
    while (s.code == 0) {
        ReadDxfEntity(s);
        if (s.code != 0 || s.value == "ENDBLK") break;
        while (ReadDxfGroup(s) > 0) {
        }
    }
    s.target = s.dataFile;
}

}  // namespace

void ReadDxfInsert(DxfImportState& s) {
    uint32_t name = kNoInsertName;
    DxfTransform t = {0, 0, 1, 1, 0, 0, 0, 0, 1};
    for (int code; (code = ReadDxfGroup(s)) > 0;) {
        switch (code) {
        case 2: name = InsertNameIndex(s, BlockName(s.value)); break;
        case 10: t.insertX = DxfGroupReal(s); break;
        case 20: t.insertY = DxfGroupReal(s); break;
        case 41: t.scaleX = DxfGroupReal(s); break;
        case 42: t.scaleY = DxfGroupReal(s); break;
        case 50: t.rotation = DxfGroupReal(s) / 360; break;
        default: break;
        }
    }
    if (name == kNoInsertName || !std::isfinite(t.insertX) || !std::isfinite(t.insertY) || !std::isfinite(t.scaleX) ||
        !std::isfinite(t.scaleY) || !std::isfinite(t.rotation))
        return;
    t.rotation = InTurn(t.rotation);
    if (t.rotation != 0) TurnSinCos(&t.sine, &t.cosine, t.rotation);
    if (s.target == s.dataFile) {
        // A reference of the drawing becomes its Components at once, one per
        // block of its name: no block is read before its ENTITIES section
        // ends, so the blocks found now are all it can place.
        for (uint32_t j : BlocksNamed(s, name)) {
            // Refused before anything is made when the copies would pass
            // the bound.
            if (!ImportRoomFor(&s.tally, ExpansionCount(s, j, 1))) return;
            const DxfBlock& b = s.blocks[j];
            DxfTransform placed = t;
            placed.baseX = b.baseX;
            placed.baseY = b.baseY;
            MakeComponent(s, b, placed, s.dataFile);
        }
        return;
    }
    // One inside a block is kept until the block is placed.
    Cell* placeholder = ImportMade(&s.tally, ListAppendTagged(s.target, MakeItemTagWord(kTagPlaceholder, 0, 0)));
    if (!placeholder) return;
    if (!ImportMade(&s.tally,
                    ChainAppendValue(placeholder, kTagInsertIndex, 0, WordOfInt(int64_t(s.inserts.size())), WordOfInt(0)))) {
        ListDeleteCell(placeholder);
        return;
    }
    s.inserts.push_back({name, t});
}

void ReadDxfBlocks(DxfImportState& s) {
    for (int code; (code = ReadDxfGroup(s)) >= 0;) {
        if (code != 0) continue;
        while (s.code == 0 && s.value == "BLOCK") ReadDxfBlock(s);
        if (s.code == 0 && s.value == "ENDSEC") return;
    }
}

void ReadDxfEntities(DxfImportState& s) {
    s.target = s.dataFile;
    for (int code; (code = ReadDxfGroup(s)) >= 0;) {
        if (code != 0) continue;
        ReadDxfEntity(s);
        if (s.code == 0 && s.value == "ENDSEC") break;
        if (s.code == 0) {
            while (ReadDxfGroup(s) > 0) {
            }
            if (s.code == 0) {
                ReadDxfEntity(s);
                if (s.code == 0 && s.value == "ENDSEC") break;
            }
        }
    }
}

void ReleaseDxfBlocks(DxfImportState& s) {
    for (DxfBlock& b : s.blocks) {
        while (NextMember(b.ring) != b.ring) {
            Cell* m = NextMember(b.ring);
            if (IsPlaceholder(m)) DeleteRecord(m);
            else ReleaseCellTree(m);
        }
        FreeCell(b.ring);
    }
    s.blocks.clear();
    s.inserts.clear();
    s.insertNames.clear();
    s.insertNameIndex.clear();
    s.blocksOfName.clear();
    s.blocksOfNameFound.clear();
}
