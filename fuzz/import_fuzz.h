// The body shared by the fuzz targets of the foreign CAD importers: the
// input is written to a file (after the format's signature when it begins
// with "#", so that the fuzzer need not find one) and read by one importer
// into a new document, asked with code 0 or, when the input's last byte is
// odd, with the importer's own code. Nothing may crash, hang or touch memory
// it does not own, and what was read must hold only finite numbers, no
// item on the Ratnest layer and no cell left over from reading (block
// definitions, insert placeholders).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/items.h"
#include "filters/importchain.h"
#include "native_session.h"

namespace importfuzz {

inline void Check(double v) {
    if (!std::isfinite(v)) std::abort();
}

// Walks the document's items, those of Components too. TextLines are left
// behind only by importers whose documents hold them (`textLines`).
inline void CheckItems(Cell* head, bool textLines = false) {
    std::vector<Cell*> rings = {head};
    while (!rings.empty()) {
        Cell* ring = rings.back();
        rings.pop_back();
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
            if (m->tag == 0x8F || (m->tag == 13 && !textLines)) std::abort();   // a block or a placeholder left behind
            if (m->tag == 13) continue;
            if (m->tag == kTagHeaderRecord) continue;
            if (ItemKind(m) != kItemComponent && ItemLayer(m) == kRatnestLayer) std::abort();
            switch (ItemKind(m)) {
            case kItemLine: {
                LineCells c;
                IndexLineCells(&c, m);
                for (Cell* v : {c.width, c.x1, c.y1, c.x2, c.y2}) Check(GetCellValue(v));
                if (c.bulge) Check(GetCellValue(c.bulge));
                break;
            }
            case kItemArc: {
                ArcCells c;
                IndexArcCells(&c, m);
                for (Cell* v : {c.width, c.centerX, c.centerY, c.radius, c.start, c.sweep}) Check(GetCellValue(v));
                break;
            }
            case kItemPad: {
                PadCells c;
                IndexPadCells(&c, m);
                for (Cell* v : {c.centerX, c.centerY, c.sizeX, c.sizeY, c.hole}) Check(GetCellValue(v));
                break;
            }
            case kItemText: {
                TextCells c;
                IndexTextCells(&c, m);
                for (Cell* v : {c.x, c.y, c.height, c.rotation}) Check(GetCellValue(v));
                break;
            }
            case kItemComponent:
                if (m->link && m->link->tag == 0) rings.push_back(m->link);
                break;
            default:
                break;
            }
        }
    }
}

// `target` names the scratch folder; `name` is the file's name (its
// ending may choose a reading).
inline int Run(const char* target, const char* name, const uint8_t* data, size_t size, ImportReader reader,
               uint16_t ownCode, const std::string& signature, bool textLines = false) {
    static const std::string input = fuzzscratch::Path(target, name);
    {
        FILE* out = std::fopen(input.c_str(), "wb");
        if (!out) std::abort();
        if (size > 0 && data[0] == '#') std::fwrite(signature.data(), 1, signature.size(), out);
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    fuzzsession::Session s = fuzzsession::NewSession("C:\\fuzz\\import.pcb");
    BufferedFile* file = fuzzsession::SharedFile();
    if (OpenReadFile(file, input.c_str())) {
        ReadFileBlock(file);
        uint16_t code = size > 0 && (data[size - 1] & 1) ? ownCode : 0;
        if (reader(nullptr, s.head, file, input.c_str(), code)) CheckItems(s.head, textLines);
    }
    CloseFile(file);
    fuzzsession::EndSession(s);
    return 0;
}

}  // namespace importfuzz
