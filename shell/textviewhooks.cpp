// The shell's share of the text view: key codes, the status panes and text,
// the neighbour windows, the command line, document switches, an empty
// window's editor, the view switch and the recorded keystroke macro.
#include "text/textviewhooks.h"

#include "commands/blockclip.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/keymacro.h"
#include "core/keys.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/sound.h"
#include "format/chains.h"
#include "platform/clipboard.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/keystrokemacro.h"
#include "shell/optionsettings.h"
#include "shell/reportlog.h"
#include "shell/startup.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"

// Connects the text view to the shell. Most functions pass a call straight on to the shell's own
// routine, so the view needs none of the shell's headers. The others do work of their own: they
// read the printer font, paste a clipboard picture into a document found or made for it, step an
// empty window through the editor kinds, and load or report the recorded macro. Window, document
// and macro state stays with the shell; the functions here keep none between calls.
int TextKeyCodeOf(uint32_t lParam) { return KeyCodeFromScan(lParam); }

void UpdateTextStatus(EditingWindow* window) { UpdateStatusPanes(window); }

void ShowTextStatus(EditingWindow* window, const char* text) { ShowStatusText(window, text); }

EditingWindow* TextNeighbourWindow(EditingWindow* window, int direction) {
    return FocusNeighbourWindow(window, direction);
}

// LinkedWindow holds a frame, not an editing window, so it is looked up to give the caller the
// same type it passed in.
EditingWindow* TextLinkedWindow(EditingWindow* window) {
    return window ? EditingWindowOfFrame(window->LinkedWindow) : nullptr;
}

int MouseWheelStepOf() { return MouseWheelStep; }

// Answers 0 with fields and face untouched when the setting is absent or does not parse, so a
// caller can load its defaults first.
int ReadPrinterFontSetting(int32_t fields[13], std::string* face) {
    char value[256] = {};
    FontDescription font{};
    if (!GetSetting("Printer Font", value, sizeof value) || !ParseFontSetting(value, &font)) return 0;
    // The order is that of the members of a Windows LOGFONT, and callers index by it.
    const int32_t read[13] = {font.height, font.width, font.escapement, font.orientation, font.weight,
                              font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                              font.clipPrecision, font.quality, font.pitchAndFamily};
    for (int i = 0; i < 13; i++) fields[i] = read[i];
    *face = font.face;
    return 1;
}

// The pointer belongs to the ProgramCommandLine string and goes stale if that string is changed.
const char* TextProgramCommandLine() { return ProgramCommandLine.c_str(); }

void ActivateTextDocument(EditingWindow* window, Cell* dataFile) { ActivateDataFile(window, dataFile); }

int PasteClipboardImage(EditingWindow* window) {
    std::string bytes;
    if (!window || !GetClipboardPicture(window->Frame, &bytes)) return 0;
    // A picture that cannot be read opens nothing.
    DibImage dib;
    // This decoding is only a test made before any document is created; the image is freed at
    // once, and the raw bytes are handed on for the paste below.
    if (DecodeClipboardDib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dib) != kDibDecoded) {
        ErrorBeep();
        return 0;
    }
    FreePixelBuffer(dib.image);
    Cell* document = FindDataFile(window, kClipboardImageName);
    if (!document) {
        document = CreateDataFile(window, kClipboardImageName, (uint32_t(kEditorPixel) << 16) | kFileTypeBmp);
        if (!document) return 0;
        if (!AddClipboardImageRecords(document)) {
            ReleaseCellTree(document->link);
            return 0;
        }
        RebuildFileTabs(window);
    }
    // The document must be active first, because the paste is given only the window.
    ActivateDataFile(window, document);
    PasteClipboardPicture(window, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

void AdvanceEmptyWindowEditor(EditingWindow* window) {
    if (!window || window->ActiveDataFile) return;
    SaveViewState(window);
    // The kind wraps within four bits, so 15 is followed by 0, and the upper half of subType is
    // kept: 0x2F becomes 0x20.
    int kind = (EditorKindOf(window) + 1) & 0x0F;
    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kind);
    ShowDocumentInFrame(window, EditorTitle(kind), 1, 1);
}

void LoadKeystrokeMacroText(EditingWindow* window, const char* text) {
    MacroEventList macro;
    // The text is parsed into a separate list, and only then is the recorded macro cleared and
    // refilled.
    ParseKeystrokeMacro(macro, text);
    ClearKeystrokeMacro(&KeystrokeMacros.recorded);
    StoreMacroEvents(&KeystrokeMacros.recorded, macro);
    UpdateIndicatorPane(window);
}

void ShowKeystrokeMacroState(EditingWindow* window, int replay) {
    const char* text = replay ? "Keystroke macro playback"
                       : KeystrokeMacros.recordingCursor ? "Entering keystroke macro"
                                                         : "Keystroke macro complete";
    ShowStatusText(window, text);
    if (!replay) UpdateIndicatorPane(window);
}

void SwitchTextView(EditingWindow* window) { SwitchEditorView(window); }
