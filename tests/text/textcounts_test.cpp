// The counts a text reader makes while it reads (lines and the widest line)
// against the view's one walk over the document, on files of every kind of
// line end and line, read on this thread and on the helper threads.
#include <gtest/gtest.h>

#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textview.h"
#include "format/textreaders.h"
#include "tests/format/textdocument_support.h"
#include "text/textedit.h"

namespace {

using textdoc::FileFolderTest;
using namespace std::string_literals;

struct CountCase {
    const char* name;
    std::string bytes;
};

// `body` repeated until the text has at least `bytes` bytes.
std::string Repeated(const std::string& body, size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += body;
    return text;
}

class TextCountsTest : public FileFolderTest {};

TEST_F(TextCountsTest, ReadersCountAsTheWalkDoes) {
    const std::string longLine(kFileLineMaxLength + 100, 'L');
    const std::string tabbed = "\tx\t\ty" + std::string(300, ' ') + "\tz";
    const std::string mixed = "lf line\ncrlf line\r\nlone cr\r\n\n\r\n\rnul\0in\0line\n"s + tabbed + "\n";
    const size_t large = size_t(6) << 20;   // read on the helper threads
    const CountCase cases[] = {
        {"lf", "one\ntwo\nthree\n"},
        {"crlf", "one\r\ntwo\r\n\r\nthree"},
        {"lone cr", "one\rtwo\r\rthree\r"},
        {"nul bytes", "a\0b\nc\0\0\0d\n\0\n"s},
        {"empty lines", "\n\n\n\n"},
        {"empty file", ""},
        {"over-long line", "short\n" + longLine + "\nend\n"},
        {"wider than the value word", std::string(70000, '\t') + "\n"},
        {"large mixed", Repeated(mixed, large)},
        {"large with an over-long line", Repeated("x\n\ty\r\n", large / 2) + longLine + "\n" +
                                             Repeated("\r\rz\n", large / 2)},
        {"large wide line in the middle", Repeated("ab\n", large / 2) + std::string(70000, '\t') + "\n" +
                                              Repeated("cd\r\n", large / 2)},
    };
    for (const CountCase& c : cases) {
        EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
        std::string path = Put("counted.txt", c.bytes);
        Cell* head = CreateDataFile(window, path.c_str(), uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        textdoc::FilePtr file(NewBufferedFile());
        ASSERT_TRUE(OpenReadFile(file.get(), path.c_str())) << c.name;
        ReadFileBlock(file.get());
        ASSERT_NE(ReadTextFile(window, head, file.get(), path.c_str(), kFileTypeText), 0u) << c.name;
        CloseFile(file.get());

        int lines = -1, widest = -1;
        EXPECT_TRUE(PeekReadTextCounts(head, &lines, &widest)) << c.name;
        RecountTextDocument(window);   // takes the reader's counts
        const int readCount = window->Text.TextLineCount, readWidest = window->Text.WidestLineWidth;
        EXPECT_FALSE(PeekReadTextCounts(head, &lines, &widest)) << c.name;
        RecountTextDocument(window);   // walks every line
        EXPECT_EQ(readCount, window->Text.TextLineCount) << c.name;
        EXPECT_EQ(readWidest, window->Text.WidestLineWidth) << c.name;

        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
}

// Counts belong to a document just read: a change drops them, and a text
// read into a document that has lines already makes none.
TEST_F(TextCountsTest, CountsOnlyForAWholeUnchangedText) {
    textdoc::DocumentPtr document;
    ASSERT_NE(textdoc::ReadWith(ReadTextFile, Put("a.txt", "one\ntwo\n"), kFileTypeText, document), 0u);
    int lines = 0, widest = 0;
    ASSERT_TRUE(PeekReadTextCounts(document.get(), &lines, &widest));
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(widest, 3);
    SetModified(document.get(), 1);
    EXPECT_FALSE(PeekReadTextCounts(document.get(), &lines, &widest));

    textdoc::FilePtr file(NewBufferedFile());
    std::string more = Put("b.txt", "three\n");
    ASSERT_TRUE(OpenReadFile(file.get(), more.c_str()));
    ReadFileBlock(file.get());
    ASSERT_NE(ReadTextFile(nullptr, document.get(), file.get(), more.c_str(), kFileTypeText), 0u);
    EXPECT_FALSE(PeekReadTextCounts(document.get(), &lines, &widest));
}

}  // namespace
