// Status texts, indicators, the function pane and the function pop-up of an
// editing window, and the status-bar help of menu items. Everything that is
// drawn goes through the window-system calls of statuspanes.h, so the
// choices made here are tested natively against a recording fake.
#include "shell/statustexts.h"

#include <algorithm>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "shell/keystrokemacro.h"
#include "shell/startup.h"
#include "shell/statuspanes.h"

namespace {

constexpr uint8_t kGridDecimalTag = 4;   // Gridsnaps value: a length
constexpr uint8_t kGridRatioTag = 8;     // Gridsnaps value: a ratio of two floats
// The three X's only hold room in the text for the layer's colour box, which is painted over them,
// and the space keeps the name clear of it. LayoutGridLayerPane sizes the box for three
// characters, so the two must change together.
constexpr const char kLayerPlaceholder[] = "XXX ";

bool IsGraphicKind(int kind) { return kind >= kEditorPcb && kind <= kEditorImageMap; }

// The letter is written only for a modified or read-only file; otherwise the caller's preset
// bullet stays. The modified bit is tested first, so a file with both bits shows 'M'.
const char* FileStateTip(const Cell* file, char* letter) {
    if (!file) return "No Active File";
    if (file->subType & kDocModified) {
        *letter = 'M';
        return "The File has been Modified";
    }
    if (file->subType & kDocReadOnly) {
        *letter = 'R';
        return "The File CANNOT be Modified";
    }
    return "The File has NOT been Modified";
}

const char* OrthoTip(int mode, char* letter) {
    switch (mode) {
    case 1:   // 90 degrees
        *letter = '+';
        // The space after \xB0 also ends the hex escape: a digit or a letter from A to F placed
        // directly there would be read as part of it.
        return "90\xB0 Ortho-Snap";
    case 2:   // 45 degrees
        *letter = char(0xD7);
        return "45\xB0 Ortho-Snap";
    case 3:   // both
        *letter = '*';
        return "90\xB0 + 45\xB0 Ortho-Snap";
    default:  // off, or a mode no command sets
        return "Ortho-Snap OFF";
    }
}

// The unit name of a units-table entry; the table keeps at most 7 characters.
int AppendUnitName(const EditingWindow* window, OutCursor& out, int unit) {
    // The mask keeps any unit number inside the table, whatever a record holds.
    const UnitEntry& entry = window->UnitsTable[unit & (kUnitCount - 1)];
    char name[sizeof entry.name + 1] = {};
    // A name may fill its field without a NUL. The zeroed buffer is one byte longer than the
    // field, so the copy is terminated in that case too.
    std::memcpy(name, entry.name, strnlen(entry.name, sizeof entry.name));
    return AppendText(out, name);
}

// A prompt field of the window, which a writer may have filled to the last
// byte without a NUL.
int AppendPrompt(OutCursor& out, const char (&prompt)[kPromptSize]) {
    char copy[kPromptSize + 1];
    std::memcpy(copy, prompt, kPromptSize);
    copy[kPromptSize] = 0;
    return AppendText(out, copy);
}

// The end of the text so far, in characters, as the pane's tools measure it.
int EndOf(const char* text, const OutCursor& out) { return int(out.at - text) + 2; }

}  // namespace

// The table must end with a null pointer, and the first entry that starts with the key wins. The
// result points into that entry, not to a copy. One space after the key is skipped: key "123" with
// entry "123 Open" yields "Open". A key that already ends in a space has used it up.
const char* FindStatusMessage(const char* const* table, const char* key, int keyLength) {
    if (!table || !key || keyLength <= 0) return nullptr;
    for (; *table; table++) {
        const char* entry = *table;
        if (std::strncmp(entry, key, size_t(keyLength)) != 0) continue;
        const char* message = entry + keyLength;
        if (*message == ' ') message++;
        return message;
    }
    return nullptr;
}

// The low two bytes of the code become characters, high byte first: 'C' with 0x4142 gives "C.AB ".
// Higher bits are dropped. Lookups compare the five characters before the NUL.
void CommandKey(char key[6], char letter, uint32_t commandCode) {
    key[0] = letter;
    key[1] = '.';
    key[2] = char(commandCode >> 8);
    key[3] = char(commandCode);
    key[4] = ' ';
    key[5] = 0;
}

// ---- The message pane

void ShowStatusText(EditingWindow* window, const char* text) {
    if (!window || !window->StatusBar) return;
    DrawStatusPartText(window, kStatusMessage, text ? text : "", nullptr, 0);
    // Ending the hold lets BuildGridLayerText show step prompts again at the next redraw.
    window->GridHoldCountdown = 0;
    // A repaint still pending would call UpdateGridLayerPane for this part and draw over the
    // message, so it is cancelled after drawing.
    ValidateStatusBar(window);
}

void ShowCommandStatusText(EditingWindow* window, uint32_t code) {
    // The table is keyed by three hex digits, and the buffer holds just those and a NUL, so a
    // larger code has no entry. A code without a message leaves the pane as it is.
    if (code > 0xFFF) return;
    char key[4];
    OutCursor out = OutCursorOf(key, sizeof key);
    AppendHex(out, code, 3);
    const char* message = FindStatusMessage(CommandStatusTexts, key, 3);
    if (message) ShowStatusText(window, message);
}

// ---- The indicator pane

void BuildIndicatorPane(const EditingWindow* window, IndicatorPane* pane) {
    // Each place starts as a bullet, and the tests below replace it only when there is a state to
    // report.
    char letters[4] = {kIndicatorBullet, kIndicatorBullet, kIndicatorBullet, kIndicatorBullet};
    bool text = EditorKindOf(window) == kEditorText;

    pane->tips[0] = FileStateTip(window->ActiveDataFile, &letters[0]);

    if (text) {
        pane->tips[1] = "Relative Zero Point Disabled in Text Mode";
        pane->tips[2] = "Ortho-Snap Disabled in Text Mode";
    } else {
        bool relative = window->ZeroPoint.x != 0.0 || window->ZeroPoint.y != 0.0;
        if (relative) letters[1] = 'Z';
        pane->tips[1] = relative ? "Relative Zero Point in Effect" : "Absolute XY Position";
        pane->tips[2] = OrthoTip(window->OrthoMode, &letters[2]);
    }

    // Recording is tested first, so it hides the fact that an earlier macro may also be available.
    if (KeystrokeMacros.recordingCursor) {
        letters[3] = 'R';
        pane->tips[3] = "Recording Keystroke Macro";
    } else if (KeystrokeMacros.recorded.link) {
        letters[3] = 'K';
        pane->tips[3] = "Keystroke Macro Available";
    } else {
        pane->tips[3] = "Keystroke Macro Inactive";
    }

    // Letters go to the even places and spaces between them, with the NUL at index 7: M, Z, + and
    // K become "M Z + K".
    for (int i = 0; i < 4; i++) {
        pane->text[2 * i] = letters[i];
        pane->text[2 * i + 1] = i < 3 ? ' ' : 0;
    }
}

void UpdateIndicatorPane(EditingWindow* window) {
    if (!window || !window->StatusBar) return;
    IndicatorPane pane;
    BuildIndicatorPane(window, &pane);
    for (int i = 0; i < 4; i++) SetStatusToolTip(window, kIndicatorToolFirst + i, pane.tips[i]);
    DrawStatusPartText(window, kStatusIndicators, pane.text, nullptr, 0);
}

// ---- The function, grid and layer pane

int AppendGridSnapText(const EditingWindow* window, OutCursor& out, const Cell* value) {
    // The result adds up what the append calls return. No space is put between number and unit
    // name here.
    if (!value) return 0;
    int n = 0;
    switch (value->tag) {
    case kGridDecimalTag:   // a length with its own decimals
        n += AppendReal(out, CellDouble(value), ValuePrecision(value));
        break;
    case kGridRatioTag:     // a fraction of two floats
        n += AppendRealTrimmed(out, RatioNumerator(value), 6);
        n += AppendText(out, "/");
        n += AppendRealTrimmed(out, RatioDenominator(value), 6);
        break;
    default:                // no number, the unit name alone
        break;
    }
    return n + AppendUnitName(window, out, ValueUnit(value));
}

void BuildGridLayerText(EditingWindow* window, GridLayerText* pane) {
    pane->text[0] = 0;
    // -1 marks a field that is not shown. The early returns below rely on it: LayoutGridLayerPane
    // then extends the message tool over the whole part.
    pane->messageEnd = pane->gridEnd = pane->layerEnd = -1;
    pane->layerBoxAt = -1;
    pane->layerColour = 0xFFFFFF;

    Cell* file = window->ActiveDataFile;
    int kind = EditorKindOf(window);
    if (!file || kind < kEditorPcb || kind > kEditorAstro) return;

    OutCursor out = OutCursorOf(pane->text, sizeof pane->text);
    // A key that steps the grid holds the long form for a while in the
    // editors that draw a grid of their own; the image editors do not wait.
    bool held = kind <= kEditorEmbroidery && window->GridHoldCountdown != 0;
    // A step prompt replaces the whole long form, and the priority prompt goes before the ordinary
    // one. While the hold runs, both are passed over so that the grid stays readable.
    if (!held && window->PriorityStepPrompt[0]) {
        AppendPrompt(out, window->PriorityStepPrompt);
        return;
    }
    if (!held && window->StepPrompt[0]) {
        AppendPrompt(out, window->StepPrompt);
        return;
    }

    AppendPrompt(out, window->CommandPrompt);
    pane->messageEnd = EndOf(pane->text, out);

    Cell* grids = FindHeaderRecord(file, kHeaderKeyGridsnaps);
    if (grids && grids->link) {
        if (out.at != pane->text) AppendText(out, "  ");
        AppendText(out, "Grid: ");
        // The first value of the record is the snap in use, which is why BuildGridSnapMenu starts
        // its list at the second.
        AppendGridSnapText(window, out, grids->link);
        pane->gridEnd = EndOf(pane->text, out);
    }

    Cell* display = GetHeaderRecord(file, kHeaderKeyDisplay);
    Cell* layer = display ? FindLayer(file, display->value) : nullptr;
    if (layer) {
        if (out.at != pane->text) AppendText(out, "  ");
        AppendText(out, "Layer: ");
        int boxAt = int(out.at - pane->text);
        // The box is recorded only if the whole placeholder fitted into the buffer; a cut one
        // leaves -1 and no box is painted. With no prompt and no grid, "Layer: " puts it at column
        // 7.
        if (AppendText(out, kLayerPlaceholder) == int(sizeof kLayerPlaceholder) - 1) pane->layerBoxAt = boxAt;
        const Cell* name = FindSubCell(layer, 0);
        if (name) ReadCellText(out, name);
        const Cell* first = layer->link;
        // The mask drops the hidden bit above the 24 colour bits. If the chain does not begin with
        // a screen colour, the box stays white.
        if (first && first->tag == kLayerCodeScreen) pane->layerColour = uint32_t(first->a.u) & 0xFFFFFF;
        pane->layerEnd = EndOf(pane->text, out);
    }
}

// Turns character columns into pixels, which works because the status font has a fixed pitch. With
// cw 8 and a part from 100 to 400, ends 12, 30 and 45 become 196, 340 and 460; the tools then
// cover 100-196, 196-340 and 340-400, the last one clipped.
void LayoutGridLayerPane(const GridLayerText& pane, const ScreenRect& part, int cw, GridLayerLayout* layout) {
    auto at = [&](int end) { return end < 0 ? part.right : part.left + end * cw; };
    int messageEnd = at(pane.messageEnd);
    int gridEnd = at(pane.gridEnd);
    int layerEnd = at(pane.layerEnd);

    int from = part.left;
    int ends[3] = {messageEnd, gridEnd, layerEnd};
    for (int i = 0; i < 3; i++) {
        int to = std::min(ends[i], part.right);
        // Once the text has run past the pane, the later tools are empty at
        // its right edge rather than reaching backwards.
        to = std::max(to, from);
        layout->tools[i] = ScreenRect{from, part.top, to, part.bottom};
        from = to;
    }
    // The two ends are equal when a step prompt or an empty text leaves both at the right edge, so
    // there is no function to name.
    layout->messageTip = messageEnd == gridEnd ? "Message area" : "Current Function";
    layout->gridPane = ScreenRect{messageEnd, part.top, gridEnd, part.bottom};
    layout->layerPane = ScreenRect{gridEnd, part.top, layerEnd, part.bottom};

    layout->layerBox = ScreenRect{};
    if (pane.layerBoxAt >= 0) {
        int left = part.left + 4 + pane.layerBoxAt * cw;
        // The 4 pixels at the left match the inset of DrawStatusPartText. With cw 8, a part
        // starting at 100 and column 7, the box runs from 160 to 188, enough for three characters
        // of 24 pixels and the text's own small offset.
        layout->layerBox = ScreenRect{left, part.top + 4, left + 3 * cw + 4, part.bottom - 3};
    }
}

void UpdateGridLayerPane(EditingWindow* window) {
    if (!window || !window->StatusBar) return;
    ScreenRect part;
    if (!GetStatusPartRect(window, kStatusMessage, &part)) return;
    GridLayerText pane;
    BuildGridLayerText(window, &pane);
    GridLayerLayout layout;
    LayoutGridLayerPane(pane, part, StatusCharWidth(window), &layout);

    int kind = EditorKindOf(window);
    // These two kinds get no text drawn here, yet their tools and rectangles are still renewed
    // below.
    if (kind != kEditorText && kind != kEditorImageMap) {
        const ScreenRect* box = pane.layerBoxAt >= 0 ? &layout.layerBox : nullptr;
        DrawStatusPartText(window, kStatusMessage, pane.text, box, pane.layerColour);
    }
    MoveStatusTool(window, kMessageToolId, layout.tools[0]);
    SetStatusToolTip(window, kMessageToolId, layout.messageTip);
    MoveStatusTool(window, kGridToolId, layout.tools[1]);
    MoveStatusTool(window, kLayerToolId, layout.tools[2]);
    // StatusPaneMenuAt tests right clicks against these rectangles, so they must follow each
    // change of the text.
    window->GridPaneRect = layout.gridPane;
    window->LayerPaneRect = layout.layerPane;
}

// ---- The current function

int SetFunctionMessage(EditingWindow* window, uint32_t commandCode, const char* prompt) {
    if (!window) return 0;
    window->CancelStep = nullptr;
    window->ClickStep = nullptr;
    // A step prompt left over from the previous function would be shown in place of the new
    // command prompt.
    window->StepPrompt[0] = 0;
    // Must be read before the two fields are overwritten; it tells the caller whether a function
    // was already current.
    int wasCurrent = window->PendingCommand != 0 || window->CommandPrompt[0] != 0;
    window->PendingCommand = int32_t(commandCode);
    CopyText(window->CommandPrompt, kPromptSize, prompt ? prompt : "");
    UpdateGridLayerPane(window);
    return wasCurrent;
}

int ShowCommandFunctionMessage(EditingWindow* window, char letter, uint32_t commandCode) {
    if (!window) return 1;
    char key[6];
    CommandKey(key, letter, commandCode);
    // The option selects both the table and the place. A key without an entry gives null, which
    // closes an open pop-up in the first case and clears the message pane in the second.
    if (window->OptionFlags & kOptionPopupFunctionMessages)
        ShowFunctionMessage(window, FindStatusMessage(FunctionPromptTexts, key, 5));
    else
        ShowStatusText(window, FindStatusMessage(CommandStatusTexts, key, 5));
    return 1;
}

int ShowFunctionMessage(EditingWindow* window, const char* text) {
    if (!window) return 1;
    bool empty = !text || !text[0];
    // An open pop-up is reused even if the option has been turned off since; only opening a new
    // one asks for the option.
    if (window->FunctionPopup) {
        if (empty) {
            window->FunctionPopupCountdown = 1;   // the next tick closes it
        } else {
            window->FunctionPopupCountdown = kFunctionPopupTicks;
            SetFunctionPopupText(window, text);
        }
    } else if (!empty && (window->OptionFlags & kOptionPopupFunctionMessages)) {
        // The countdown starts only when the pop-up was really made.
        if (OpenFunctionPopup(window, text)) window->FunctionPopupCountdown = kFunctionPopupTicks;
    }
    return 1;
}

void FunctionPopupClosed(EditingWindow* window, int hideTicked) {
    if (hideTicked) window->OptionFlags &= ~kOptionPopupFunctionMessages;
    // With the pointer cleared, the next message opens a new pop-up instead of writing to the
    // closed one.
    window->FunctionPopup = nullptr;
}

void FunctionPopupHideClicked(EditingWindow* window) { window->FunctionPopupCountdown += kFunctionPopupKeepTicks; }

// ---- Menu help

const char* MenuBarLetters(int editorKind) {
    // Each letter stands for the menu at the same position in the bar, so order and length must
    // match that editor's menu bar.
    switch (editorKind) {
    case kEditorText:
        return "FEUSZ?";
    case kEditorDrawing:
    case kEditorEmbroidery:
    case kEditorAstro:
        return "FPGEDUSBZ?";
    case kEditorGisMap:
        return "FPGEDUSZ?";
    case kEditorPixel:
        return "FPGEDAUSZ?";
    case kEditorPcb:
    case kEditorSchematic:
    case kEditorImageMap:
        return "FPGEDUSBNZ?";
    default:
        return nullptr;
    }
}

int MenuHelpKey(char key[6], int editorKind, int isMenuBar, uint32_t item, int opensSubmenu) {
    // Six bytes include the NUL. In a drawing window, menu bar item 3 gives "C.E. " and command
    // 0x4142 gives "C.AB "; an item that opens a submenu keeps the dots.
    std::memcpy(key, "T... ", 6);
    if (IsGraphicKind(editorKind)) key[0] = 'C';
    if (isMenuBar) {
        const char* letters = MenuBarLetters(editorKind);
        // A position beyond the letters has no help. The key is already partly filled by then, so
        // it is usable only when 1 is returned.
        if (!letters || item >= std::strlen(letters)) return 0;
        key[2] = letters[item];
    } else if (!opensSubmenu) {
        key[2] = char(item >> 8);
        key[3] = char(item);
    }
    return 1;
}

int ShowMenuHelpStatus(EditingWindow* window, const char* key) {
    const char* message = FindStatusMessage(MenuHelpTexts, key, 5);
    // Without a help text the pane keeps what it shows, and the 0 tells the caller so.
    if (!message) return 0;
    ShowStatusText(window, message);
    return 1;
}

void ShowProgramCommandLine(EditingWindow* window) { ShowStatusText(window, ProgramCommandLine.c_str()); }
