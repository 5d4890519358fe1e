// What the tests of saving, backups and the native file share: an editing
// window holding one new document, and whole files read and written in the
// program's path form (backslashes) as the system reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/datafile.h"
#include "shell/editwindow.h"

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

// The program's paths use backslashes; the test reads them as the system does.
inline std::string SystemPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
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

}  // namespace testfiles
