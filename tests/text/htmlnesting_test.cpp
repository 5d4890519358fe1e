// The HTML element scanner: the line states the painter colours by, kept
// between repaints and refreshed after an edit, and the three element
// commands on small pages where the caret sits in text, in a tag, in a
// comment, in a script and in a "<?" block.
#include "text/htmlnesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "text/textcommands.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

struct HtmlFixture : TextWindowFixture {
    void LoadPage(const std::vector<std::string>& lines, const char* name = "page.html") {
        head = CreateDataFile(window, name, uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
        window->Text.TextLineCount = int(lines.size()) + 1;
    }
    std::vector<int> States(int first, int count) {
        uint8_t buffer[kHtmlStateLines];
        HtmlNestingState(window, first, count, buffer);
        return std::vector<int>(buffer, buffer + count);
    }
    std::string Block() {
        return std::to_string(window->Text.BlockFlags) + ":" + std::to_string(window->Text.BlockStartLine) + "," +
               std::to_string(window->Text.BlockStartColumn) + "-" + std::to_string(window->Text.BlockEndLine) + "," +
               std::to_string(window->Text.BlockEndColumn);
    }
    std::string CaretAt() { return std::to_string(window->Text.CaretLineIndex) + "," + std::to_string(window->Text.CaretColumn); }
};

TEST_F(HtmlFixture, LineStatesFollowTagsCommentsScriptsAndCodeBlocks) {
    LoadPage({
        "<p>text</p>",                  // 0: outside everything
        "<img src=\"a.gif\"",           // 1
        " alt=\"x\">",                  // 2: inside the IMG tag
        "<!-- a comment",               // 3
        "still comment -->",            // 4: inside the declaration
        "<script>",                     // 5
        "x = 1;",                       // 6: script (with the tag bit)
        "</SCRIPT> after",              // 7: the state after </SCRIPT> counts
        "<?php",                        // 8
        "echo 1;",                      // 9: "<?" block
        "?> done",                      // 10: closed on the line
        "<b>\tbold",                    // 11
    });
    std::vector<int> expected = {0, 0, 1, 0, 3, 0, 5, 0, 0, 9, 0, 0};
    EXPECT_EQ(States(0, 12), expected);
    // A window deep in the page gives the same states as the whole scan.
    EXPECT_EQ(States(4, 5), std::vector<int>(expected.begin() + 4, expected.begin() + 9));
    EXPECT_EQ(HtmlLineMode(5), 2);    // script as C-like text
    EXPECT_EQ(HtmlLineMode(3), 9);    // a comment as plain text
    EXPECT_EQ(HtmlLineMode(1), -4);   // inside a tag: HTML
}

TEST_F(HtmlFixture, KeptStatesFollowAnEditAboveTheWindow) {
    std::vector<std::string> lines(2000, "<p>a line</p>");
    lines[1990] = "<script>";
    LoadPage(lines);
    EXPECT_EQ(States(1995, 2)[0], 5);
    // A code block opened far above the window, through the journal, as the
    // editor makes every change.
    Cell* line = TextLineAt(window, 10);
    ReplaceLineText(window, line, "<?php open", kUndoNewStep);
    EXPECT_EQ(States(1995, 2)[0], 9);
    ASSERT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(States(1995, 2)[0], 5);
}

TEST_F(HtmlFixture, StateBufferIsBoundedAndZeroBeyondTheLines) {
    LoadPage(std::vector<std::string>(3000, "<!-- x"));
    uint8_t buffer[kHtmlStateLines];
    HtmlNestingState(window, 0, 5000, buffer);
    EXPECT_EQ(buffer[kHtmlStateLines - 2], 3);
    EXPECT_EQ(buffer[kHtmlStateLines - 1], 0);
    HtmlNestingState(window, 2998, 10, buffer);
    EXPECT_EQ(buffer[1], 3);
    EXPECT_EQ(buffer[2], 0);   // no line there
}

TEST_F(HtmlFixture, ElementCommandsFindTheEnclosingElement) {
    struct Case {
        const char* name;
        std::vector<std::string> page;
        int line, column;
        const char* top;     // caret after Top of Group, or "beep"
        const char* bottom;  // caret after Bottom of Group, or "beep"
        const char* mark;    // block after Mark Group, or "beep"
    } cases[] = {
        {"text of a P element", {"<p>word</p>"}, 0, 4, "0,0", "0,10", "9:0,0-0,11"},
        {"nested over lines",
         {"<div>", " <p>one</p>", " two", "</div>"}, 2, 2, "0,0", "3,5", "9:0,0-3,6"},
        {"an unclosed element inside", {"<div>", " <b>two", "</div>"}, 1, 5, "1,1", "beep", "beep"},
        {"inside a BR tag", {"a<br>b"}, 0, 2, "0,1", "beep", "9:0,1-0,5"},
        {"inside an IMG tag", {"<p><img src=\"x.gif\"></p>"}, 0, 8, "0,3", "0,23", "9:0,3-0,20"},
        {"end tag without start", {"<div><b>x</i></div>"}, 0, 8, "0,5", "beep", "beep"},
        {"a comment ends at its first >", {"<!-- a > b -->"}, 0, 5, "0,0", "beep", "9:0,0-0,8"},
        {"php in any case", {"<?PhP echo 1; ?>"}, 0, 8, "0,0", "beep", "9:0,0-0,16"},
        {"a bare code block", {"x <? y ?>"}, 0, 6, "0,2", "beep", "9:0,2-0,9"},
        {"outside any element", {"<p>a</p> plain"}, 0, 11, "beep", "beep", "beep"},
        {"on the < of a start tag", {"<p>a <b>bold</b></p>"}, 0, 5, "0,5", "0,15", "9:0,5-0,16"},
        {"on an end tag", {"<p>a <b>bold</b></p>"}, 0, 13, "0,5", "0,15", "9:0,5-0,16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPage(c.page);
        auto run = [&](int (*command)(EditingWindow*), bool block) {
            Caret(c.line, c.column);
            window->Text.BlockFlags = 0;
            int done = command(window);
            if (!done) return std::string("beep");
            return block ? Block() : CaretAt();
        };
        EXPECT_EQ(run(HtmlElementStart, false), c.top);
        EXPECT_EQ(run(HtmlElementEnd, false), c.bottom);
        EXPECT_EQ(run(MarkHtmlElement, true), c.mark);
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

TEST_F(HtmlFixture, ManyDistinctElementsBeforeTheCaretAreAllMatched) {
    std::string inner;
    for (int i = 0; i < 40; i++) inner += "<e" + std::to_string(i) + ">x</e" + std::to_string(i) + ">";
    LoadPage({"<div>", inner, "caret here", "</div>"});
    Caret(2, 3);
    EXPECT_EQ(HtmlElementEnd(window), 1);
    EXPECT_EQ(CaretAt(), "3,5");
}

TEST_F(HtmlFixture, CommandsRefuseOutsideHtmlAndBeyondTheText) {
    LoadPage({"<p>word</p>"}, "notes.txt");
    Caret(0, 4);
    EXPECT_EQ(HtmlElementStart(window), 0);
    EXPECT_EQ(HtmlElementEnd(window), 0);
    TearDown();
    window = NewEditingWindowRecord(kEditorText, 0);
    LoadPage({"<p>word</p>"});
    Caret(1, 0);   // the line below the last
    EXPECT_EQ(HtmlElementStart(window), 0);
    EXPECT_EQ(MarkHtmlElement(window), 0);
    EXPECT_EQ(CaretAt(), "1,0");
}

TEST_F(HtmlFixture, UnclosedElementMovesTheCaretToItsStartTag) {
    LoadPage({"<ul>", " <li>one", " <li>two"});
    Caret(2, 6);
    EXPECT_EQ(MarkHtmlElement(window), 0);
    EXPECT_EQ(CaretAt(), "2,1");
    EXPECT_EQ(window->Text.BlockFlags & kBlockMarked, 0);
}

}  // namespace

namespace {

TEST_F(HtmlFixture, GroupMenuCommandsAreTheElementCommandsOnlyInHtml) {
    LoadPage({"<p>{word}</p>"});
    Caret(0, 4);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_MARK_GROUP), 1);
    EXPECT_EQ(Block(), "9:0,0-0,13");
    Caret(0, 4);
    TextMenuCommand(window, CMD_TEXT_BOTTOM_OF_GROUP);
    EXPECT_EQ(CaretAt(), "0,12");
    TearDown();
    window = NewEditingWindowRecord(kEditorText, 0);
    LoadPage({"<p>{word}</p>"}, "code.c");   // the brackets count, not the tags
    Caret(0, 4);
    EXPECT_EQ(TextMenuCommand(window, CMD_TEXT_MARK_GROUP), 1);
    EXPECT_EQ(Block(), "9:0,3-0,9");
    Caret(0, 4);
    TextMenuCommand(window, CMD_TEXT_BOTTOM_OF_GROUP);
    EXPECT_EQ(CaretAt(), "0,8");
}

}  // namespace
