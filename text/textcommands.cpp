// The text view's menu commands.
#include "text/textcommands.h"

#include <algorithm>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/editwindow.h"
#include "core/searchtext.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textview.h"
#include "format/savefile.h"
#include "graphic/commanddispatch.h"
#include "graphic/dialogcalls.h"
#include "resources/commandcodes.rh"
#include "text/textclip.h"
#include "text/textedit.h"
#include "text/textkeys.h"
#include "text/textpaint.h"
#include "text/textsearch.h"
#include "text/texttools.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"
#include "text/textviewhooks.h"

namespace {

// Carries out the menu commands, wheel turns and zoom steps that reach a text view.
// TextMenuCommand picks by command code: block selection and the moves to either end are worked
// out here on the window's Text fields, while clipboard, search and undo go to their own functions
// and unknown codes go on to the text tools. Zooming and scrolling first change the stored font or
// position and then have the view shown again. The command line for a document is built by a
// function that needs no window, and is run separately.
constexpr int kWholeLineEnd = 32767;
constexpr int kWheelNotch = 120;   // wheel delta of one notch
// The selection commands compare the whole flag word with these values. A block with other bits,
// such as one that is no longer extending, therefore starts a new selection instead of being
// closed.
constexpr int32_t kSelectingBytes = kBlockStream | kBlockMarked | kBlockExtending;     // 0x19
constexpr int32_t kSelectingColumn = kBlockColumn | kBlockMarked | kBlockExtending;    // 0x1A
constexpr int32_t kSelectingLines = kBlockLines | kBlockMarked | kBlockExtending;      // 0x1C

void RepaintAll(EditingWindow* w) { InvalidateTextRows(w, 0, -1); }

// Start and end coincide, so the new block has no extent until one corner moves.
void CornersAtCaret(EditingWindow* w) {
    w->Text.BlockStartLine = w->Text.BlockEndLine = w->Text.CaretLineIndex;
    w->Text.BlockStartColumn = w->Text.BlockEndColumn = w->Text.CaretColumn;
}

// The window's font grows by `step`, staying within its limits (a beep at
// them when `beep`); the view is measured and repainted.
void Zoom(EditingWindow* w, int step, bool beep = true) {
    TextFontSpec& font = TextFontOf(w);
    int height = font.cellHeight + step;
    // At a limit the height is clamped and the work goes on, so the view is measured and shown
    // again even when the size stays the same.
    if (height < kSmallestFontHeight || height > kLargestFontHeight) {
        if (beep) ErrorBeep();
        height = std::clamp(height, kSmallestFontHeight, kLargestFontHeight);
    }
    font.cellHeight = height;
    MeasureTextFont(w, font);
    ShowTextScrolled(w);   // the caret, too, takes the new size and place
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

int ShellExecuteDocument(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    std::string path = DocumentPath(head);
    size_t slash = path.find_last_of("\\/");
    // Searched only after the last slash, so a dot in a folder name is not taken for an extension.
    // The first dot counts: "a.tar.gz" has the extension ".tar.gz".
    size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot == std::string::npos) return 0;
    std::string extension;
    // The cast keeps characters above 127 from comparing as negative, which would end the
    // extension early.
    for (size_t i = dot; i < path.size() && (unsigned char)path[i] > ' '; i++) extension.push_back(path[i]);
    std::string key = "Shell for " + extension + " files";
    // Zero-filled, so the text reads as empty, and no command is built, if the call writes
    // nothing.
    char setting[257] = {};
    GetSetting(key.c_str(), setting, sizeof setting);
    ShellCommand command;
    if (!BuildShellCommand(path, setting, &command)) return 0;
    return RunShellCommand(w, command.program, command.parameters, command.folder);
}

}  // namespace

// The setting "C:\app\view.exe /p %1" with the path "D:\docs\a.txt" gives the program
// "C:\app\view.exe", the parameters /p "D:\docs\a.txt" and the folder "D:\docs". The command is
// filled in only on success.
bool BuildShellCommand(const std::string& path, const std::string& setting, ShellCommand* command) {
    if (setting.empty() || path.empty()) return false;
    size_t slash = path.find_last_of("\\/");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos) return false;
    // The copy serves only to find ".exe" in any letter case. Its positions fit the setting
    // because each character is replaced by one character.
    std::string lower = setting;
    for (char& c : lower) c = char(LowerAscii((unsigned char)c));
    size_t exe = lower.find(".exe");
    // Without ".exe" the whole setting is the program, and the quoted path becomes its only
    // parameter.
    std::string program = exe == std::string::npos ? setting : setting.substr(0, exe + 4);
    // The length test covers a setting that ends right at ".exe", where taking the rest from one
    // character further on would throw.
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
            // Steps back one, as the loop's own increment then moves to the character after the
            // extension. For "a.v2.txt", "%1.pdf" names "a.pdf", because the path is cut at the
            // first dot of the name.
            i = j - 1;
        } else {
            parameters += Quoted(path);
        }
    }
    // A setting without "%" still gets the document: the path goes last, set off by one blank.
    if (!marked) {
        if (!parameters.empty() && parameters.back() != ' ') parameters.push_back(' ');
        parameters += Quoted(path);
    }
    command->program = program;
    command->parameters = parameters;
    command->folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return true;
}

std::string FontSettingText(const int32_t fields[13], const std::string& face) {
    std::string text;
    for (int i = 0; i < 13; i++) text += std::to_string(fields[i]) + ",";
    return text + face;
}

// A cell height of 16 with the face "Courier New" gives "-16,0,0,0,400,0,0,0,1,3,2,1,49,Courier
// New".
std::string ScreenFontSettingText(const TextFontSpec& font) {
    // height, width, escapement, orientation, weight; italic, underline,
    // strike-out, character set, output, clip, quality, pitch and family
    const int32_t fields[13] = {-font.cellHeight, 0, 0, 0, 400, 0, 0, 0, 1, 3, 2, 1, 0x31};
    return FontSettingText(fields, font.face);
}

int ScrollTextView(EditingWindow* w, bool vertical, int step) {
    if (!w || step == 0) return 0;
    // The limits of the scroll bars that UpdateTextScrollRanges sets.
    int page = vertical ? (w->Text.LineHeight > 0 ? w->Text.TextClientHeight / w->Text.LineHeight : 0) : w->Text.TextClientWidth;
    int maximum = vertical ? w->Text.TextLineCount + 1 : w->Text.WidestLineWidth * w->Text.CharWidth + kScrollMarginPixels;
    int32_t& position = vertical ? w->Text.TopLineIndex : w->Text.ScrollPixelsX;
    // With 100 lines and a page of 30, the maximum is 101 and the last top line is 101 - 30 + 1 =
    // 72. From 70 a step of 5 stops at 72, and 2 is answered. The inner limit of 0 keeps the
    // clamp's range valid when everything fits.
    int next = std::clamp(position + step, 0, std::max(0, maximum - page + 1));
    step = next - position;
    if (step == 0) return 0;
    position = next;
    // The cached cell belongs to the old top line.
    if (vertical) w->Text.TopLineCell = nullptr;
    ShowTextScrolled(w);
    return step;
}

void TextWheel(EditingWindow* w, int delta, bool ctrl, bool shift) {
    if (!w) return;
    w->Text.HoverTicks = 0;
    int step = MouseWheelStepOf();
    // Less than a full notch divides to a zoom step of 0.
    if (ctrl) {
        // The font follows the system's character height, which a forward
        // turn raises towards zero: a smaller font.
        Zoom(w, -delta / kWheelNotch, false);
    } else if (shift) {
        ScrollTextView(w, false, -(delta * step * w->Text.CharWidth * 2) / kWheelNotch);
    } else {
        // Multiplied before dividing, so part of a notch can still scroll: a delta of 60 with a
        // wheel step of 3 moves one line.
        ScrollTextView(w, true, -(delta * step) / kWheelNotch);
    }
}

void ZoomPreviewText(EditingWindow* w, int step) { Zoom(w, step); }

// Answers 1 for a command handled here even when it only beeps or finds no document. The window's
// document can be null, and the cases that use it directly test for that.
int TextMenuCommand(EditingWindow* w, int command) {
    if (!w) return 0;
    Cell* head = w->ActiveDataFile;
    switch (command) {
    case CMD_TEXT_SELECT_ALL:
        // The block is recorded for undo before its fields change; the other selection commands
        // keep the same order.
        PushBlockUndo(w, kUndoJoinStep);
        ClearTextBlock(w);
        w->Text.BlockFlags = kBlockLines | kBlockMarked;
        w->Text.BlockStartLine = w->Text.BlockStartColumn = w->Text.BlockEndColumn = 0;
        // One past the last line index, so code that walks the block has to limit its end line.
        w->Text.BlockEndLine = w->Text.TextLineCount;
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_BYTES:
        PushBlockUndo(w, kUndoJoinStep);
        if (w->Text.BlockFlags == kSelectingBytes) {
            // A stream block's end is exclusive, so equal corners hold nothing and the block is
            // dropped. A column block includes its end column and is kept in the case below.
            bool empty = w->Text.BlockStartLine == w->Text.BlockEndLine && w->Text.BlockStartColumn == w->Text.BlockEndColumn;
            w->Text.BlockFlags = empty ? 0 : kBlockStream | kBlockMarked;
        } else {
            ClearTextBlock(w);
            // Set after ClearTextBlock, which would otherwise undo the new selection.
            w->Text.BlockFlags = kSelectingBytes;
            CornersAtCaret(w);
        }
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_COLUMN:
        PushBlockUndo(w, kUndoJoinStep);
        if (w->Text.BlockFlags == kSelectingColumn) {
            w->Text.BlockFlags = kBlockColumn | kBlockMarked;
        } else {
            ClearTextBlock(w);
            w->Text.BlockFlags = kSelectingColumn;
            CornersAtCaret(w);
        }
        RepaintAll(w);
        return 1;
    case CMD_TEXT_SELECT_LINE:
        PushBlockUndo(w, kUndoJoinStep);
        if (w->Text.BlockFlags == kSelectingLines) {
            w->Text.BlockFlags = kBlockLines | kBlockMarked;
        } else {
            ClearTextBlock(w);
            w->Text.BlockFlags = kSelectingLines;
            w->Text.BlockStartLine = w->Text.BlockEndLine = w->Text.CaretLineIndex;
            w->Text.BlockStartColumn = 0;
            w->Text.BlockEndColumn = kWholeLineEnd;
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
        // Must run before the caret fields change, with the epilogue after them, so that both see
        // the right position.
        CaretMovePrologue(w, kCaretLineTrimmed);
        if (command == CMD_TEXT_HOME) {
            w->Text.CaretLineIndex = 0;
            w->Text.CaretColumn = 0;
        } else {
            w->Text.CaretLineIndex = w->Text.TextLineCount;
            Cell* last = PrevMember(head);
            // Column 0 when the ring holds only its head or its last member is no TextLine.
            w->Text.CaretColumn = last != head && last->tag == kTagTextLine ? MemberDisplayWidth(last) : 0;
        }
        w->Text.CaretLineCell = nullptr;
        CaretMoveEpilogue(w, kBlockEndColumnAndLine);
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
    case CMD_PURGE_UNDO:
    case CMD_PURGE_REDO:
        // The same question and purge as in the graphic editors.
        if (!head) ErrorBeep();
        else DispatchGraphicCommand(w, uint32_t(command), 0);
        return 1;
    case CMD_ZOOM_SAVE:
        // Stores the shared ScreenFont, whichever window the command came through.
        SetSetting("Screen Font", ScreenFontSettingText(ScreenFont).c_str());
        return 1;
    default:
        return TextToolCommand(w, command);
    }
}
