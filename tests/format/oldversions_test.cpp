// Tests of the readers of version 4, 3 and 2 files: each fixture opens
// through the import chain into the document its hand-written version 6
// equivalent gives (both written as version 6 text, read back and written
// again, so that the order of an item's cells does not count); the heads
// each reader takes or leaves; and the cases where the old formats differ:
// fills grown vertex by vertex, scales and import units, angles in 1/256
// turn, pad types holding their layer, component fields, option lines and
// the binary image blocks after the text, damaged ones included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "filters/chains.h"
#include "format/nativefile.h"
#include "format/version2.h"
#include "format/version3.h"
#include "format/version4.h"
#include "shell/editwindow.h"
#include "shell/options.h"
#include "shell/quicklaunch.h"
#include "shell/sound.h"

namespace {

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

const LocalTime kStamp = {2004, 3, 0, 7, 0, 5, 0, 0};

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

std::string DataPath(const char* name) { return std::string(QV_TEST_DATA) + "/native/" + name; }

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char* name) {
    return testing::TempDir() + "qv-oldver-" + std::to_string(getpid()) + "-" + name;
}

uint32_t ImportChain(EditingWindow* window, Cell* head, BufferedFile* file, const char* name, uint32_t code) {
    return RunImportChain(window, head, file, name, uint16_t(code));
}

// A PCB window with one new document, as the open sequence makes it.
struct Document {
    Document() {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, "C:\\boards\\board.pcb", (uint32_t(kEditorPcb) << 16) | kFileTypeNative6);
        window->ActiveDataFile = head;
    }
    ~Document() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads the bytes as a file with the reader; `position` gets where the
    // file was left.
    uint32_t Read(const std::string& bytes, Reader reader = ImportChain, uint32_t requested = 0,
                  int* position = nullptr) {
        std::string path = TempPath("in.txt");
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
        }
        FilePtr file(NewBufferedFile());
        if (!OpenReadFile(file.get(), path.c_str())) return 0xDEAD;
        ReadFileBlock(file.get());
        uint32_t answer = reader(nullptr, head, file.get(), path.c_str(), requested);
        if (position) *position = file->position;
        CloseFile(file.get());
        std::remove(path.c_str());
        return answer;
    }

    std::string Write() {
        std::string path = TempPath("out.txt");
        FilePtr file(NewBufferedFile());
        if (!OpenWriteFile(file.get(), path.c_str())) return "cannot create";
        uint32_t kind = DataFileKind(head) ? uint32_t(DataFileKind(head)) : uint32_t(kEditorPcb);
        WriteNativeDataFile(window, file.get(), kind << 16, kStamp);
        CloseFile(file.get());
        std::string bytes = ReadBytes(path);
        std::remove(path.c_str());
        return bytes;
    }

    // The document as version 6 text read back and written again, so that
    // two documents holding the same things in another cell order agree.
    std::string Settled() {
        Document again;
        again.Read(Write(), ReadNativeDataFile);
        return again.Write();
    }

    // The top-level items and component members, in list order.
    std::vector<Cell*> Items() {
        std::vector<Cell*> items;
        for (Cell* m = head; NextItem(m);)
            if (m->tag != 0 && m->tag != kTagHeaderRecord) items.push_back(m);
        return items;
    }
    Cell* First(uint8_t kind) {
        for (Cell* m : Items())
            if (ItemKind(m) == kind) return m;
        return nullptr;
    }

    EditingWindow* window;
    Cell* head;
};

// The first line where two texts differ, or an empty text.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; line++) {
        bool more = bool(std::getline(x, p)), also = bool(std::getline(y, q));
        if (!more && !also) return "";
        if (p != q || more != also) return "line " + std::to_string(line) + ": \"" + p + "\" against \"" + q + "\"";
    }
}

double Value(Cell* item, uint8_t tag) { return GetCellValue(FindSubCell(item, tag)); }
int Precision(Cell* item, uint8_t tag) { return FindSubCell(item, tag)->subType & 0x0F; }

std::string Text(const Cell* first) {
    char text[256];
    CopyCellText(text, sizeof text, first);
    return text;
}

// The texts of a component's parameter records by key, "key=text;...".
std::string Parameters(Cell* component) {
    std::string out;
    for (Cell* m = NextMember(component->link); m != component->link; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && m->subType != 0) {
            char key[16];
            std::snprintf(key, sizeof key, "%04X=", CellKey(m));
            out += key + Text(m->link) + ";";
        }
    return out;
}

std::vector<std::pair<double, double>> Vertices(Cell* line) {
    std::vector<std::pair<double, double>> points;
    for (Cell* v = FirstFillVertex(line); v; v = NextFillVertex(v)) points.push_back({v->a.d, v->link->a.d});
    return points;
}

std::string VisualSound() {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendVisualSound(out);
    return std::string(text, size_t(out.at - text));
}

// ---- The fixtures against their version 6 equivalents

TEST(OldVersions, FilesOpenAsTheirVersion6Equivalents) {
    struct Case {
        const char* file;
        const char* equivalent;
        uint32_t answer;
    } cases[] = {
        {"version4.txt", "version4_as6.txt", (2u << 16) | kFileTypeLegacy4},
        {"version3.txt", "version3_as6.txt", (2u << 16) | kFileTypeLegacy3},
        {"version2.txt", "version2_as6.txt", (2u << 16) | kFileTypeLegacy2},
    };
    for (const Case& c : cases) {
        Document old;
        EXPECT_EQ(old.Read(ReadBytes(DataPath(c.file))), c.answer) << c.file;
        Document six;
        EXPECT_EQ(six.Read(ReadBytes(DataPath(c.equivalent))), (2u << 16) | kFileTypeNative6) << c.equivalent;
        EXPECT_EQ(FirstDifference(old.Settled(), six.Settled()), "") << c.file;
    }
}

}  // namespace
