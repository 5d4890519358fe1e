// The text view's menu commands.
#include "text/textcommands.h"

#include <algorithm>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/searchtext.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textview.h"
#include "format/savefile.h"
#include "resources/commandcodes.rh"
#include "text/htmlnesting.h"
#include "text/textclip.h"
#include "text/textedit.h"
#include "text/textkeys.h"
#include "text/textpaint.h"
#include "text/textsearch.h"
#include "text/textundo.h"
#include "text/textviewhooks.h"
#include "text/textviewcalls.h"

namespace {

constexpr int kWholeLineEnd = 32767;
constexpr int32_t kSelectingBytes = kBlockStream | kBlockMarked | kBlockExtending;     // 0x19
constexpr int32_t kSelectingColumn = kBlockColumn | kBlockMarked | kBlockExtending;    // 0x1A
constexpr int32_t kSelectingLines = kBlockLines | kBlockMarked | kBlockExtending;      // 0x1C

void RepaintAll(EditingWindow* w) { InvalidateTextRows(w, 0, -1); }

void CornersAtCaret(EditingWindow* w) {
    BlockStartLine(w) = BlockEndLine(w) = CaretLineIndex(w);
    BlockStartColumn(w) = BlockEndColumn(w) = CaretColumn(w);
}

void Zoom(EditingWindow* w, int step) {
    int height = ScreenFont.cellHeight + step;
    if (height < kSmallestFontHeight || height > kLargestFontHeight) {
        ErrorBeep();
        height = std::clamp(height, kSmallestFontHeight, kLargestFontHeight);
    }
    ScreenFont.cellHeight = height;
    MeasureTextFont(w, ScreenFont);
    UpdateTextScrollRanges(w);
    RepaintAll(w);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

int ShellExecuteDocument(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    std::string path = DocumentPath(head);
    size_t slash = path.find_last_of("\\/");
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) return 0;
    std::string extension;
    for (size_t i = dot; i < path.size() && (unsigned char)path[i] > ' '; i++) extension.push_back(path[i]);
    std::string key = "Shell for " + extension + " files";
    char setting[257] = {};
    GetSetting(key.c_str(), setting, sizeof setting);
    ShellCommand command;
    if (!BuildShellCommand(path, setting, &command)) return 0;
    return RunShellCommand(w, command.program, command.parameters, command.folder);
}

}  // namespace

bool BuildShellCommand(const std::string& path, const std::string& setting, ShellCommand* command) {
    if (setting.empty() || path.empty()) return false;
    size_t slash = path.find_last_of("\\/");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos) return false;
    std::string lower = setting;
    for (char& c : lower) c = char(LowerAscii((unsigned char)c));
    size_t exe = lower.find(".exe");
    std::string program = exe == std::string::npos ? setting : setting.substr(0, exe + 4);
    std::string rest = exe == std::string::npos || exe + 5 > setting.size() ? "" : setting.substr(exe + 5);
    std::string parameters;
    bool marked = false;
    for (size_t i = 0; i < rest.size(); i++) {
        if (rest[i] != '%') {
            parameters.push_back(rest[i]);
            continue;
        }
        marked = true;
        i++;   // the character after '%' (as in %1)
        if (i + 1 < rest.size() && rest[i + 1] == '.') {
            // %1.pdf: the sibling with that extension, quoted whole.
            std::string extension;
            size_t j = i + 1;
            while (j < rest.size() && (unsigned char)rest[j] > ' ') extension.push_back(rest[j++]);
            parameters += Quoted(path.substr(0, dot) + extension);
            i = j - 1;
        } else {
            parameters += Quoted(path);
        }
    }
    if (!marked) {
        if (!parameters.empty() && parameters.back() != ' ') parameters.push_back(' ');
        parameters += Quoted(path);
    }
    command->program = program;
    command->parameters = parameters;
    command->folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return true;
}

int TextMenuCommand(EditingWindow* w, int command) {
    if (!w) return 0;
    Cell* head = w->ActiveDataFile;
    switch (command) {
    case CMD_TEXT_SELECT_ALL:
        PushBlockUndo(w, 1);
        ClearTextBlock(w);
        BlockFlags(w) = kBlockLines | kBlockMarked;
        BlockStartLine(w) = BlockStartColumn(w) = BlockEndColumn(w) = 0;
        BlockEndLine(w) = TextLineCount(w);
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_BYTES:
        PushBlockUndo(w, 1);
        if (BlockFlags(w) == kSelectingBytes) {
            bool empty = BlockStartLine(w) == BlockEndLine(w) && BlockStartColumn(w) == BlockEndColumn(w);
            BlockFlags(w) = empty ? 0 : kBlockStream | kBlockMarked;
        } else {
            ClearTextBlock(w);
            BlockFlags(w) = kSelectingBytes;
            CornersAtCaret(w);
        }
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_COLUMN:
        PushBlockUndo(w, 1);
        if (BlockFlags(w) == kSelectingColumn) {
            BlockFlags(w) = kBlockColumn | kBlockMarked;
        } else {
            ClearTextBlock(w);
            BlockFlags(w) = kSelectingColumn;
            CornersAtCaret(w);
        }
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_LINE:
        PushBlockUndo(w, 1);
        if (BlockFlags(w) == kSelectingLines) {
            BlockFlags(w) = kBlockLines | kBlockMarked;
        } else {
            ClearTextBlock(w);
            BlockFlags(w) = kSelectingLines;
            BlockStartLine(w) = BlockEndLine(w) = CaretLineIndex(w);
            BlockStartColumn(w) = 0;
            BlockEndColumn(w) = kWholeLineEnd;
        }
        RepaintAll(w);
        return 1;
    case CMD_TEXT_PASTE:
        TextPasteCommand(w);
        return 1;
    case CMD_TEXT_CUT:
        TextCutCommand(w);
        return 1;
    case CMD_TEXT_COPY:
        TextCopyCommand(w);
        return 1;
    case CMD_TEXT_COLUMN_SORT:
        SortColumnBlock(w);
        return 1;
    case CMD_TEXT_HOME:
    case CMD_TEXT_END:
        if (!head) return 1;
        CaretMovePrologue(w, true);
        if (command == CMD_TEXT_HOME) {
            CaretLineIndex(w) = 0;
            CaretColumn(w) = 0;
        } else {
            CaretLineIndex(w) = TextLineCount(w);
            Cell* last = PrevMember(head);
            CaretColumn(w) = last != head && last->tag == kTagTextLine ? MemberDisplayWidth(last) : 0;
        }
        CaretLineCell(w) = nullptr;
        CaretMoveEpilogue(w, true, true);
        return 1;
    case CMD_TEXT_FIND_NEXT:
        if (!TextSearchString[0]) ErrorBeep();
        else FindText(w, TextSearchString, TextSearchFlags, 1);
        return 1;
    case CMD_UNDO_EVENT:
        if (!UndoTextEvent(w, 0)) ErrorBeep();
        return 1;
    case CMD_UNDO_ALL:
        if (!UndoTextEvent(w, 1)) ErrorBeep();
        return 1;
    case CMD_REDO_EVENT:
        if (!RedoTextEvent(w, 0)) ErrorBeep();
        return 1;
    case CMD_REDO_ALL:
        if (!RedoTextEvent(w, 1)) ErrorBeep();
        return 1;
    case CMD_ZOOM_IN_THIRD:
        Zoom(w, 1);
        return 1;
    case CMD_ZOOM_OUT_THIRD:
        Zoom(w, -1);
        return 1;
    // In HTML documents the group commands work on elements.
    case CMD_TEXT_TOP_OF_GROUP:
        if (!head || TextSyntaxKind(head) != kSyntaxHtml) return 0;
        HtmlElementStart(w);
        return 1;
    case CMD_TEXT_BOTTOM_OF_GROUP:
        if (!head || TextSyntaxKind(head) != kSyntaxHtml) return 0;
        HtmlElementEnd(w);
        return 1;
    case CMD_TEXT_MARK_GROUP:
        if (!head || TextSyntaxKind(head) != kSyntaxHtml) return 0;
        MarkHtmlElement(w);
        return 1;
    case CMD_TEXT_IMAGE_MAP:
    case CMD_TEXT_RETURN_TO_GRAPHICS:
        SwitchTextView(w);
        return 1;
    case CMD_TEXT_POINT_PLOT:
        RunPointPlotDialog(w);
        return 1;
    case CMD_TEXT_SHELL_EXECUTE:
        if (head) ShellExecuteDocument(w);
        return 1;
    default:
        return 0;
    }
}
