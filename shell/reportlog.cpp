// Report log windows: the log document of a report window and its line
// operations. Worker threads append while the user-interface thread runs;
// the calls take no lock, as the document model's other calls.
#include "shell/reportlog.h"

#include <algorithm>
#include <cstring>

#include "core/textview.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/filequeue.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/quicklaunch.h"
#include "text/textviewcalls.h"

namespace {

const uint16_t kLogCode = FileTypeCodeOf('A', 'T');

// Kind and code must both match, so an ordinary text document is not taken for a log; a null head
// answers false.
bool IsLogDocument(const Cell* head) {
    return head && DataFileKind(head) == kEditorText && head->value == kLogCode;
}

// After a change: the size cache and caret follow the document.
void FollowLog(EditingWindow* log, int firstLine, int now) {
    // The lines are counted afresh because the ring also holds the file name record, which is not
    // a line. The caret goes to the last line, index 4 of five, or 0 in an empty log. Pointers to
    // line cells are dropped before the scroll ranges and caret are worked out, as a removal may
    // have freed those cells.
    Cell* head = log->ActiveDataFile;
    int lines = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) lines++;
    log->Text.TextLineCount = lines;
    log->Text.CaretLineIndex = lines > 0 ? lines - 1 : 0;
    ForgetTextLineCells(log);
    // The log's view follows: the user-interface thread runs this, as the
    // report threads hand their lines over by message.
    UpdateTextScrollRanges(log);
    PlaceTextCaret(log);
    RepaintLogLines(log, firstLine, now);
}

// Splits at kLogLineLimit: 10000 characters become lines of 4095, 4095 and 1810. The test stands
// at the end of the loop so that a length of 0 still makes one empty line. The widest width only
// grows here; OpenLogWindow sets it back to 0 when it empties a log.
bool AppendOneLine(EditingWindow* log, const char* text, size_t length) {
    Cell* head = log->ActiveDataFile;
    do {
        size_t piece = length > size_t(kLogLineLimit) ? size_t(kLogLineLimit) : length;
        std::string line(text, piece);
        Cell* made = AppendTextLine(head, line.c_str());
        if (!made) return false;
        int width = made->value + 4;
        if (width > log->Text.WidestLineWidth) log->Text.WidestLineWidth = width;
        text += piece;
        length -= piece;
    } while (length > 0);
    return true;
}

}  // namespace

// The list head marks the end of the walk. Report windows keep their log as a frame handle and
// look it up here, so a log window that has left the list gives null instead of a dangling record.
EditingWindow* EditingWindowOfFrame(WindowHandle frame) {
    if (!frame) return nullptr;
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node))
        if (WindowOfNode(node)->Frame == frame) return WindowOfNode(node);
    return nullptr;
}

// A 1200 pixel frame gives 400; 80 columns of 8 pixels with 30 of chrome raise that to 670, and a
// limit of 600 cuts it to 600. More than 4096 columns are ignored, leaving the third.
int LogFrameWidth(int frameWidth, int columns, int charWidth, int chrome, int limit) {
    int width = frameWidth / 3;
    if (columns > 0 && charWidth > 0 && columns <= 4096) width = std::max(width, columns * charWidth + chrome);
    return std::min(width, limit);
}

// The extension is kept, so "BOARD.PCB" gives "BOARD.PCB.LOG"; a null path gives ".LOG".
std::string LogDocumentName(const char* path) { return std::string(path ? path : "") + ".LOG"; }

// "REPORT" with column 10 on March 7, 2025 gives "REPORT", four blanks and "03/07/25". A heading
// that already reaches the column gets no blanks, and the date follows it directly.
std::string LogHeadingLine(const char* heading, int column, int year, int month, int day) {
    std::string line = heading ? heading : "";
    if (column > 4096) column = 4096;
    if (int(line.size()) < column) line.append(size_t(column) - line.size(), ' ');
    char date[16];
    OutCursor out = OutCursorOf(date, sizeof date);
    AppendIntDigits(out, month, 2);
    PutChar(out, '/');
    AppendIntDigits(out, day, 2);
    PutChar(out, '/');
    // Adding 100 before the second remainder keeps the result in 0 to 99 for a negative year too:
    // 2025 gives 25, -1 gives 99.
    AppendIntDigits(out, ((year % 100) + 100) % 100, 2);
    return line + date;
}

// The frame is looked up again on each call and the shown document checked, so the line operations
// do nothing once the log window is gone or shows another document.
EditingWindow* LogWindowOf(EditingWindow* report) {
    if (!report || !report->LogWindow) return nullptr;
    EditingWindow* log = EditingWindowOfFrame(report->LogWindow);
    return log && IsLogDocument(log->ActiveDataFile) ? log : nullptr;
}

EditingWindow* OpenLogWindow(EditingWindow* report, const char* heading, int column) {
    if (!report) return nullptr;
    EditingWindow* log = report->LogWindow ? EditingWindowOfFrame(report->LogWindow) : nullptr;
    if (log) {
        RestoreLogFrame(log);
    } else {
        log = OpenLogFrame(report, column);
        if (!log) return nullptr;
    }
    // The string DocumentPath returns lives until the end of this statement, long enough for
    // LogDocumentName to copy its characters.
    std::string name = LogDocumentName(report->ActiveDataFile ? DocumentPath(report->ActiveDataFile).c_str() : "");

    if (Cell* head = FindDataFile(log, name.c_str())) {
        // The same report again: its log starts empty rather than a second log.
        ActivateDataFile(log, head);
        PurgeUndoStack(head, 0);
        PurgeRedoStack(head, 0);
        // Releasing the members takes the file name record with them, so it is put back at once as
        // the first member; SaveActiveDocument refuses a document that does not begin with it. The
        // undo and redo stacks are purged beforehand, while the lines still exist.
        ReleaseCellTree(head);
        ListAppendText(head, kHeaderKeyFileName, name.c_str());
        // Clears two flags and keeps the other bits, among them the editor kind that IsLogDocument
        // tests.
        head->subType &= uint8_t(~(kDocModified | kDocAutosaveDirty));
        log->Text.TextLineCount = 0;
        log->Text.WidestLineWidth = 0;
        log->Text.CaretLineIndex = 0;
        FollowLog(log, 0, 0);
    } else {
        Cell* made = CreateDataFile(log, name.c_str(), KindAndCode(kEditorText, kLogCode));
        if (!made) return log;
        RebuildFileTabs(log);
        ActivateDataFile(log, made);
    }
    if (heading) {
        LocalTime now{};
        ReadLocalTime(&now);
        // AppendLogLines finds the log through report->LogWindow, so this relies on OpenLogFrame
        // having stored the frame there and on the log being the active document by now.
        AppendLogLines(report, LogHeadingLine(heading, column, now.year, now.month, now.day).c_str());
    }
    return log;
}

int AppendLogLines(EditingWindow* report, const char* text) {
    EditingWindow* log = LogWindowOf(report);
    if (!log || !text) return 0;
    // The count before appending is the index of the first new line, where the repaint starts.
    int firstLine = log->Text.TextLineCount;
    const char* start = text;
    // "a\r\nb\n" adds "a" and "b"; "a\n\nb" adds an empty line between them. An empty text adds
    // nothing, yet still answers 1.
    for (const char* p = text;; p++) {
        if (*p == '\n' || *p == '\r' || *p == 0) {
            // A text ending in a line end adds no empty line after it.
            if (*p || p > start) AppendOneLine(log, start, size_t(p - start));
            if (*p == 0) break;
            if (*p == '\r' && p[1] == '\n') p++;
            start = p + 1;
            if (*start == 0) break;
        }
    }
    FollowLog(log, firstLine, 1);
    return 1;
}

int RemoveLastLogLines(EditingWindow* report, int count) {
    EditingWindow* log = LogWindowOf(report);
    if (!log) return 0;
    Cell* head = log->ActiveDataFile;
    for (; count > 0; count--) {
        Cell* last = PrevMember(head);
        // Stops at the head or at a member that is not a text line, so the file name record
        // survives a count larger than the log.
        if (last == head || last->tag != kTagTextLine) break;
        ListUnlink(last);
        ReleaseCellTree(last);
    }
    // TextLineCount still has the old number here. The lines left give the index of the first
    // removed one, from which the view is repainted, not at once; in ReplaceLastLogLine the append
    // that follows asks for the immediate repaint.
    int lines = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) lines++;
    FollowLog(log, lines, 0);
    return 1;
}

// An empty log counts as a successful removal, so the text is then simply appended. A text of
// several lines takes the place of the one removed.
int ReplaceLastLogLine(EditingWindow* report, const char* text) {
    if (!RemoveLastLogLines(report, 1)) return 0;
    return AppendLogLines(report, text);
}

int RequestLogSave(EditingWindow* report) {
    if (!report || !(report->OptionFlags & kOptionWriteLogFiles)) return 0;
    EditingWindow* log = LogWindowOf(report);
    if (!log) return 0;
    // Marked before the command is posted, because Save asks for confirmation on a document
    // without changes. The command is posted, so 1 means the save was requested, not that the file
    // is written.
    log->ActiveDataFile->subType |= kDocModified;
    PostFrameCommand(log->Frame, CMD_FILE_SAVE);
    return 1;
}
