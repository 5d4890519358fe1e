// The set-up the text editor's tests share: a text window record with a
// document of given lines, the document's lines read back joined by '/', and
// the caret placed. Each test file derives its own fixture and sets the view
// sizes and fakes it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"

struct TextWindowFixture : ::testing::Test {
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = nullptr;

    // A new text document of the lines, active in the window; the line count
    // is one more than the lines, as the view keeps it.
    void LoadLines(const std::vector<std::string>& lines) {
        head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
        window->Text.TextLineCount = int(lines.size()) + 1;
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    // The document's lines joined by '/'.
    std::string Text() {
        std::string all;
        bool first = true;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag != kTagTextLine) continue;
            if (!first) all += '/';
            first = false;
            all += TextLineString(m);
        }
        return all;
    }
    void Caret(int line, int column) {
        window->Text.CaretLineIndex = line;
        window->Text.CaretColumn = column;
        window->Text.CaretLineCell = nullptr;
    }
};
