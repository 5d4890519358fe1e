// A text line written for a window: blanks and tabs as they show, plain or
// as visible signs when the window's visible-blanks setting is on.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/records.h"

namespace {

TEST(VisibleBlanks, TheWindowsSettingShowsBlanksAndTabs) {
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
    window->ActiveDataFile = head;
    Cell* line = AppendTextLine(head, "a b\tc  \t");
    const struct {
        int visible;
        const char* text;
    } cases[] = {
        {0, "a b     c       "},
        {1, "a\xB7" "b\xBB    c\xB7\xB7\xBB    "},
    };
    for (auto& c : cases) {
        window->VisibleBlanks = c.visible;
        std::string text;
        WriteElementString(WindowRing(window), line, text, 0, 0, 0);
        EXPECT_EQ(text, c.text) << c.visible;
        // Without a window as the context, the plain form.
        WriteElementString(nullptr, line, text, 0, 0, 0);
        EXPECT_EQ(text, cases[0].text);
    }
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

}  // namespace
