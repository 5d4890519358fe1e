// What the importer tests share: a file of given bytes opened as the chain
// hands it over, an importer run on it into a new document, and the items
// of a document written as short lines ("Line 1 w0.01 (0,0)-(1,0)") so a
// table of cases can name what it expects.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "filters/importchain.h"
#include "platform/file.h"

namespace importtests {

// The bytes written as a file of this name in a folder of the test's own;
// its path.
inline std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-import-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document of the kind in a window (or none), as the open sequence makes
// it before the chain runs.
struct ImportDocument {
    explicit ImportDocument(int kind, bool withWindow = false) {
        window = NewEditingWindowRecord(kind, 0);
        head = CreateDataFile(window, "board.pcb", uint32_t(kind) << 16);
        window->ActiveDataFile = head;
        asked = withWindow ? window : nullptr;
    }
    ~ImportDocument() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    ImportDocument(const ImportDocument&) = delete;
    ImportDocument& operator=(const ImportDocument&) = delete;

    // Runs the reader on the file; `position` gets where it left the file.
    uint32_t Read(ImportReader reader, const std::string& path, uint16_t code = 0, int64_t* position = nullptr) {
        BufferedFile* file = NewBufferedFile();
        uint32_t answer = 0;
        // Files from outside the test folder are shared with tests running
        // beside this one, and a reader opens without sharing: wait while
        // another holds the file.
        int opened = OpenReadFile(file, path.c_str());
        for (int tries = 0; !opened && IsFileInUseError(file->error) && tries < 200; tries++) {
            usleep(10000);
            opened = OpenReadFile(file, path.c_str());
        }
        if (opened) {
            ReadFileBlock(file);
            answer = reader(asked, head, file, path.c_str(), code);
            if (position) *position = file->offset - file->count + file->position;
        } else {
            ADD_FAILURE() << "cannot open " << path;
        }
        FreeBufferedFile(file);
        return answer;
    }
    uint32_t ReadBytes(ImportReader reader, const std::string& name, const std::string& bytes, uint16_t code = 0,
                       int64_t* position = nullptr) {
        return Read(reader, WriteFile(name, bytes), code, position);
    }

    EditingWindow* window;
    EditingWindow* asked;   // what the reader is given: the window or null
    Cell* head;
};

inline std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", std::fabs(v) < 5e-10 ? 0.0 : v);
    return text;
}

// The text whose chain starts at the cell (null: empty).
inline std::string TextOf(const Cell* first) {
    char text[1100];
    text[0] = 0;
    Cell start{};
    start.link = const_cast<Cell*>(first);
    if (first) ReadCellTextAnsi(text, sizeof text, &start);
    return text;
}

// One item as a short line; `inner` prefixes the items of a Component.
inline std::string DescribeItem(Cell* item) {
    std::string layer = std::to_string(ItemLayer(item));
    switch (ItemKind(item)) {
    case kItemLine: {
        LineCells c;
        IndexLineCells(&c, item);
        std::string s = (c.firstVertex ? "Fill " : "Line ") + layer + " w" + Number(GetCellValue(c.width)) + " (" +
                        Number(GetCellValue(c.x1)) + "," + Number(GetCellValue(c.y1)) + ")-(" +
                        Number(GetCellValue(c.x2)) + "," + Number(GetCellValue(c.y2)) + ")";
        if (c.bulge) s += " b" + Number(GetCellValue(c.bulge));
        for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v))
            s += " " + Number(GetCellValue(v)) + "," + Number(GetCellValue(v->link));
        return s;
    }
    case kItemArc: {
        ArcCells c;
        IndexArcCells(&c, item);
        std::string s = "Arc " + layer + " w" + Number(GetCellValue(c.width)) + " c(" + Number(GetCellValue(c.centerX)) +
                        "," + Number(GetCellValue(c.centerY)) + ") r" + Number(GetCellValue(c.radius)) + " s" +
                        Number(GetCellValue(c.start)) + " sw" + Number(GetCellValue(c.sweep));
        if (GetCellValue(c.rotation) != 0) s += " rot" + Number(GetCellValue(c.rotation));
        if (GetCellValue(c.eccentricity) != 0) s += " e" + Number(GetCellValue(c.eccentricity));
        return s;
    }
    case kItemPad: {
        PadCells c;
        IndexPadCells(&c, item);
        return "Pad " + layer + " t" + std::to_string(ItemStyle(item)) + " " + Number(GetCellValue(c.sizeX)) + "x" +
               Number(GetCellValue(c.sizeY)) + " h" + Number(GetCellValue(c.hole)) + " (" +
               Number(GetCellValue(c.centerX)) + "," + Number(GetCellValue(c.centerY)) + ")";
    }
    case kItemText: {
        TextCells c;
        IndexTextCells(&c, item);
        return "Text " + layer + " h" + Number(GetCellValue(c.height)) + " (" + Number(GetCellValue(c.x)) + "," +
               Number(GetCellValue(c.y)) + ") r" + Number(GetCellValue(c.rotation)) +
               (std::signbit(GetCellValue(c.length)) ? " mirrored" : "") + " '" + TextOf(c.text) + "'";
    }
    case kItemComponent:
        return "Component " + layer;
    default:
        return "Kind " + std::to_string(ItemKind(item));
    }
}

inline bool IsItem(const Cell* member) {
    uint8_t kind = ItemKind(member);
    return member->tag != kTagHeaderRecord && kind != kItemHeaderRecord && kind != 0;
}

// The document's items in list order, Components followed by their items
// indented by two blanks.
inline std::vector<std::string> Items(Cell* head) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (!IsItem(m)) continue;
        lines.push_back(DescribeItem(m));
        if (ItemKind(m) == kItemComponent && m->link) {
            Cell* inner = m->link;
            for (Cell* i = NextMember(inner); i != inner; i = NextMember(i))
                if (IsItem(i)) lines.push_back("  " + DescribeItem(i));
        }
    }
    return lines;
}

// Layer number, type, screen colour and name of every layer record.
inline std::vector<std::string> Layers(Cell* head) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagHeaderRecord || CellKey(m) != kHeaderKeyLayer) continue;
        Cell* screen = FindSubCell(m, kLayerCodeScreen);
        char colour[16] = "";
        if (screen) std::snprintf(colour, sizeof colour, "%06X", unsigned(screen->a.u & 0x1FFFFFF));
        lines.push_back(std::to_string(m->value) + " t" + std::to_string(screen ? screen->subType : -1) + " " + colour +
                        " " + TextOf(FindSubCell(m, kLayerCodePrint) ? FindSubCell(m, kLayerCodePrint)->link : nullptr));
    }
    return lines;
}

}  // namespace importtests
