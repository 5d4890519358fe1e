// Helpers of the open-sequence and text-reader tests: a folder of files per
// test, DataFiles that release themselves, reading a file through one reader
// the way the open sequence hands it over, and the TextLines of a document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/textchain.h"
#include "tests/testfiles.h"

namespace textdoc {

namespace fs = std::filesystem;

// A new DataFile (no window) naming the path; released with its node.
struct DocumentDeleter {
    void operator()(Cell* head) const {
        if (head) ReleaseCellTree(head->link);
    }
};
using DocumentPtr = std::unique_ptr<Cell, DocumentDeleter>;

inline DocumentPtr NewDocument(const std::string& path) {
    return DocumentPtr(CreateDataFile(nullptr, path.c_str(), 0));
}

using testfiles::FilePtr;

// The texts of the document's TextLines, in order, as stored.
inline std::vector<std::string> TextLines(Cell* head) {
    std::vector<std::string> lines;
    std::vector<char> buffer(1 << 21);
    for (Cell* member = NextMember(head); member != head; member = NextMember(member)) {
        if (member->tag != 13) continue;
        CopyCellTextRaw(buffer.data(), buffer.size(), member->link);
        lines.push_back(buffer.data());
    }
    return lines;
}

// A folder of its own for each test, removed afterwards.
class FileFolderTest : public testfiles::TempFolderTest<> {
protected:
    FileFolderTest() : TempFolderTest("textdoc") {}

    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// Reads the file through one reader as the open sequence hands it over: the
// file open, its first block read. Answers the reader's answer; `document`
// gets the DataFile.
template <typename Reader>
uint32_t ReadWith(Reader reader, const std::string& path, uint16_t code, DocumentPtr& document,
                  EditingWindow* window = nullptr) {
    document = NewDocument(path);
    FilePtr file(NewBufferedFile());
    EXPECT_TRUE(OpenReadFile(file.get(), path.c_str()));
    ReadFileBlock(file.get());
    return reader(window, document.get(), file.get(), path.c_str(), code);
}

}  // namespace textdoc
