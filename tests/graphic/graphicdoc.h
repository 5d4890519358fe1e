// A graphic document for the editing tests: an editing window showing one
// PCB document read from native text (a file of the tests' data folder, or
// record lines behind a short head), written back as the save entry writes
// it, so that a test can compare the whole document before and after an
// edit, an undo or a redo, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/bufferedfile.h"
#include "format/nativefile.h"
#include "platform/clock.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

namespace graphicdoc {

inline std::string NativeDataPath(const char* name) { return TestData("/native/") + name; }

// The head of a version 6 PCB file, for record lines to follow.
inline std::string PcbHead() {
    return "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: x\r\nFile Type: PCB\r\n\r\n";
}

struct GraphicDocument : testfiles::TestDocument {
    GraphicDocument() : TestDocument(kEditorPcb, "C:\\boards\\test.pcb", kFileTypeNative6) {}

    // Reads the text as a data file; the reader's answer.
    uint32_t Read(const std::string& text) {
        std::string path = TempPath("read.txt");
        testfiles::WriteWholeFile(path, text);
        BufferedFile* file = NewBufferedFile();
        uint32_t answer = 0xDEAD;
        if (OpenReadFile(file, path.c_str())) {
            ReadFileBlock(file);
            answer = ReadNativeDataFile(nullptr, head, file, path.c_str(), 0);
            CloseFile(file);
        }
        FreeBufferedFile(file);
        std::remove(path.c_str());
        return answer;
    }
    // The document as the save entry writes it.
    std::string Write() {
        static const LocalTime kStamp = {2004, 3, 0, 7, 0, 5, 0, 0};
        std::string path = TempPath("write.txt");
        BufferedFile* file = NewBufferedFile();
        if (!OpenWriteFile(file, path.c_str())) {
            FreeBufferedFile(file);
            return "cannot create";
        }
        WriteNativeDataFile(window, file, (uint32_t(kEditorPcb) << 16) | kFileTypeNative6, kStamp);
        CloseFile(file);
        FreeBufferedFile(file);
        std::string bytes = testfiles::ReadWholeFile(path);
        std::remove(path.c_str());
        return bytes;
    }
    // The n-th top-level item (0 the first), or null.
    Cell* Item(int n) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag != kTagHeaderRecord && n-- == 0) return m;
        return nullptr;
    }
    static std::string TempPath(const char* name) {
        return testing::TempDir() + "qv-graphic-" + std::to_string(getpid()) + "-" + name;
    }
};

}  // namespace graphicdoc
