// Preview panes of the component dialogs (components/previewpanes.h): a
// sub-window showing a new document of the dialog's choosing.
#include "components/previewpanes.h"

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "dialogs/shellcalls.h"
#include "render/screendevice.h"
#include "format/savefile.h"
#include "shell/documents.h"
#include "shell/subwindow.h"
#include "text/textviewcalls.h"

// The caller gets either a pane that already has its document or null; a half-made pane is not
// handed out.
EditingWindow* OpenPreviewPane(WindowHandle dialog, int left, int top, int width, int height, uint32_t kindAndCode,
                               const char* name) {
    EditingWindow* pane = CreateSubWindow(dialog, left, top, width, height, 1);
    if (!pane) return nullptr;
    Cell* document = NewDataFile(pane, name, kindAndCode);
    if (!document) {
        // The window exists by now although its document does not, so it is destroyed here; the
        // caller has no pointer to do it with.
        DestroySubWindow(pane);
        return nullptr;
    }
    return pane;
}

void ClosePreviewPane(EditingWindow* pane) {
    if (pane) DestroySubWindow(pane);
}

// ---- Text previews of dialogs (dialogs/shellcalls.h)

EditingWindow* OpenTextPreview(WindowHandle dialog, int left, int top, int width, int height, const char* name) {
    return OpenPreviewPane(dialog, left, top, width, height, KindAndCode(kEditorText, FileTypeCodeOf('A', 'T')), name);
}

void ShowTextPreviewLines(EditingWindow* preview, const std::vector<std::string>& lines) {
    Cell* head = preview ? preview->ActiveDataFile : nullptr;
    if (!head) return;
    // The name is copied out first, because releasing the cells under the head takes the stored
    // file name with them. It is appended again before the lines.
    std::string name = DocumentPath(head);
    ReleaseCellTree(head);
    ListAppendText(head, kHeaderKeyFileName, name.c_str());
    for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    // The old positions may lie beyond the new text, so the view goes back to the first line and
    // column with no block.
    preview->Text.TopLineIndex = 0;
    preview->Text.CaretLineIndex = 0;
    preview->Text.CaretColumn = 0;
    preview->Text.BlockFlags = 0;
    preview->Text.TextLineCount = int(lines.size());
    preview->Text.WidestLineWidth = 0;
    // The former line cells are gone, so the view must drop what it holds of them before the
    // scroll ranges are worked out from the new count.
    ForgetTextLineCells(preview);
    UpdateTextScrollRanges(preview);
    // A preview without a view window still gets its new text; only the repaint is left out.
    if (preview->View) InvalidateWindowRect(preview->View, nullptr);
}

void CloseTextPreview(EditingWindow* preview) { ClosePreviewPane(preview); }
