// The page layout of text printing: form feeds, page heights, tabs, empty
// lines, the job name and the printer font's height.
#include "text/textprint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"

namespace {

struct PrintFixture : TextWindowFixture {
    // Every page as "y:text y:text", pages joined by " | ".
    std::string Pages(int lineHeight, int pageHeight) {
        PrintCursor cursor = StartPrintLayout(head);
        std::vector<PrintedLine> lines;
        std::string all;
        int pages = 0;
        while (LayoutNextPage(cursor, lineHeight, pageHeight, &lines)) {
            if (++pages > 100) return "runaway";
            if (!all.empty()) all += " | ";
            std::string page;
            for (const PrintedLine& line : lines) page += (page.empty() ? "" : " ") + std::to_string(line.y) + ":" + line.text;
            all += page.empty() ? "-" : page;
        }
        return all;
    }
};

TEST_F(PrintFixture, PagesEndAtAFormFeedAtTheBottomAndAtTheEnd) {
    struct {
        std::vector<std::string> lines;
        int lineHeight, pageHeight;
        const char* pages;
    } cases[] = {
        {{"one", "two\f", "three"}, 10, 1000, "0:one 10:two | 0:three"},
        {{"a", "b", "c", "d", "e"}, 10, 35, "0:a 10:b 20:c | 0:d 10:e"},   // y + 10 must stay below 35
        {{"a", "", "b  "}, 10, 1000, "0:a 20:b"},                            // an empty line only moves on
        {{"\f", "x"}, 10, 1000, "- | 0:x"},
        {{"tall", "lines"}, 50, 20, "0:tall | 0:lines"},                     // one line a page at least
        {{"abc\tx", "\tin"}, 10, 1000, "0:abc     x 10:        in"},
    };
    for (auto& c : cases) {
        LoadLines(c.lines);
        EXPECT_EQ(Pages(c.lineHeight, c.pageHeight), c.pages) << c.lines[0];
        while (NextMember(head) != head) DeleteRecord(NextMember(head));
    }
    EXPECT_EQ(Pages(10, 100), "") << "an empty document has no page";
}

TEST(PrintLayout, JobNameAndFontHeight) {
    EXPECT_EQ(PrinterFontHeight(-12, 600, 96), -75);
    EXPECT_EQ(PrinterFontHeight(12, 300, 96), -37);
    EXPECT_EQ(PrinterFontHeight(-12, 600, 0), -12);
    EXPECT_EQ(PrintedLineText("  a\t\fb   "), "  a     b");
    EXPECT_EQ(PrintedLineText("    "), "");
    EXPECT_EQ(PrintJobName(nullptr), "QuorTxt File");
}

}  // namespace
