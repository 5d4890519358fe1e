// What the tests of files and documents share: an editing window holding
// one new document, a Layer record to add to it, a board with two layers
// for the record tests, a buffered file that frees itself, whole files read
// and written in the program's path form (backslashes) as the system reads
// them, a folder of its own for each test, the documents a window holds and
// the files queued in it, a text document's lines, the first line where two
// texts differ and a grey BMP file. Built into the native tests and the
// Windows tests alike.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "platform/file.h"

namespace testfiles {

// A window showing one new document of the kind, named by the path, as the
// open sequence makes it before a reader runs.
struct TestDocument {
    TestDocument(int kind, const std::string& path, uint16_t code) {
        window = NewEditingWindowRecord(kind, 0);
        head = CreateDataFile(window, path.c_str(), (uint32_t(kind) << 16) | code);
        window->ActiveDataFile = head;
    }
    ~TestDocument() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;

    void Modify() { head->subType |= kDocModified | kDocAutosaveDirty; }
    bool Modified() const { return head->subType & kDocModified; }

    EditingWindow* window;
    Cell* head;
};

// Appends a factor cell and a name cell of one unit to the Units record.
inline void AddUnit(Cell* record, uint16_t index, double factor, int precision, const char* name) {
    Cell* last = record;
    while (last->link) last = last->link;
    Cell* value = ChainAppendFields(last, 3, uint8_t(precision), index, WordOf(factor), WordOfInt(0));
    CellWord words[2] = {};
    std::memcpy(words, name, std::strlen(name));
    ChainAppendFields(value, 15, 0, index, words[0], words[1]);
}

// A Layer record of the number and type, its name in the print cell (none
// when null).
inline Cell* AddLayer(Cell* head, uint16_t number, uint8_t type, const char* name) {
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, number);
    Cell* screen = ChainAppendFields(record, kLayerCodeScreen, type, 0, WordOfInt(0xFF0000), WordOfInt(-1));
    Cell* print = ChainAppendValue(screen, kLayerCodePrint, 0, WordOfInt(0), WordOfInt(0));
    if (name) StoreCellText(print, name);
    return record;
}

// A PCB window with a new document and two copper layers, 1 Top and
// 2 Bottom, for the tests that read and write records; `context` is the
// window's ring, the unit context records are written in.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddLayer(head, 1, kLayerCopper, "Top");
        AddLayer(head, 2, kLayerCopper, "Bottom");
    }

    TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = document.window;
    Cell* head = document.head;
    Cell* context = WindowRing(window);
};

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

// The program's paths use backslashes; the test reads them as the system does.
// Opens the device that refuses every write, for the tests of failed
// writes. Opening locks it, so tests running side by side wait for it in
// turn: 1 when it was opened within five seconds.
inline int OpenFullDevice(BufferedFile* file) {
    for (int tries = 0; tries < 500; tries++) {
        if (OpenWriteFile(file, "/dev/full") == 1) return 1;
        usleep(10000);
    }
    return 0;
}

inline std::string SystemPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The system's path in the program's form: backslashes.
inline std::string ProgramPath(const std::filesystem::path& path) {
    std::string text = path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// The bytes of a 24-bit BMP file of the size, every pixel grey.
inline std::string GreyBmp(int width, int height) {
    int row = (width * 3 + 3) & ~3;
    std::string b(size_t(54 + row * height), char(0x80));
    auto put = [&](int at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) b[size_t(at + i)] = char(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, uint32_t(b.size()), 4), put(6, 0, 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4), put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, uint32_t(row * height), 4);
    put(38, 2835, 4), put(42, 2835, 4), put(46, 0, 4), put(50, 0, 4);
    return b;
}

// The bytes of the file, or "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(SystemPath(path), std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes as the whole file, making its folder first.
inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path system = SystemPath(path);
    if (system.has_parent_path()) std::filesystem::create_directories(system.parent_path());
    std::ofstream(system, std::ios::binary) << bytes;
}

// How many documents the window holds.
inline int CountDocuments(EditingWindow* window) {
    int n = 0;
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) n += m->tag == kTagDataFileNode;
    return n;
}

// The paths queued in the window to be opened, in ring order.
inline std::vector<std::string> QueuedPaths(EditingWindow* window) {
    std::vector<std::string> paths;
    char path[1024];
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag != kTagQueuedFile) continue;
        CopyCellTextRaw(path, sizeof path, m->link);
        paths.push_back(path);
    }
    return paths;
}

// The texts of a text document's lines (its members of tag 13), in order.
inline std::vector<std::string> DocumentLines(Cell* head) {
    std::vector<std::string> lines;
    std::string text(5000, '\0');
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != 13) continue;
        CopyCellTextRaw(text.data(), text.size(), m->link);
        lines.push_back(text.c_str());
    }
    return lines;
}

// The first line where two texts differ, or an empty text.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; line++) {
        bool more = bool(std::getline(x, p)), also = bool(std::getline(y, q));
        if (!more && !also) return "";
        if (p != q || more != also) return "line " + std::to_string(line) + ": \"" + p + "\" against \"" + q + "\"";
    }
}

// Removes the folder and all it holds, read-only files and folders too;
// quiet when it is not there.
inline void RemoveTestFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::recursive_directory_iterator at(folder, ignored), end; at != end; at.increment(ignored))
        if (!at->is_symlink(ignored)) fs::permissions(at->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder, ignored);
}

// A folder of its own for each test, <temp>/qv-<area>-<process>-<test>,
// made empty before the test and removed after it. ctest runs tests side by
// side, hence the process in the name. The current folder is put back
// before the folder goes, since Windows cannot remove a folder that is
// current. `Folder` is std::filesystem::path, or std::string for tests that
// join the system's path form by hand.
template <typename Folder = std::filesystem::path>
class TempFolderTest : public ::testing::Test {
protected:
    explicit TempFolderTest(const char* area) : area(area) {}

    void SetUp() override {
        char current[kMaxPathSize];
        ASSERT_GT(GetCurrentFolder(current, sizeof current), 0);
        saved = current;
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("qv-" + area + "-" + std::to_string(getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveTestFolder(made);
        std::error_code error;
        std::filesystem::create_directories(made, error);
        ASSERT_TRUE(std::filesystem::is_directory(made)) << made.string() << ": " << error.message();
        folder = Folder(made.string());
    }
    void TearDown() override {
        SetCurrentFolder(saved.c_str());
        RemoveTestFolder(std::filesystem::path(folder));
    }

    std::string area;
    std::string saved;   // the current folder before the test, in the program's form
    Folder folder;
};

}  // namespace testfiles
