// What the text view needs of the program shell above it, filled in by the
// shell (shell/textviewhooks.cpp): the key code of a key message, the status
// panes that follow the caret, the status text, the neighbour windows, the
// program's command line, showing another document of the window, the
// change of an empty window's editor, the switch to another view, the point
// plot dialog and the recorded keystroke macro.
#pragma once

#include <cstdint>
#include <string>

struct Cell;
struct EditingWindow;

// The key code of a key message's lParam (low 16 bits cleared); 0 for a
// release or a bare modifier.
int TextKeyCodeOf(uint32_t lParam);
// The status bar's caret panes follow the caret.
void UpdateTextStatus(EditingWindow* window);
// The text goes to the status bar's message pane; nothing without one.
void ShowTextStatus(EditingWindow* window, const char* text);
// The editing window lying below (2), left (4), right (6) or above (8) of
// this one; null when there is none.
EditingWindow* TextNeighbourWindow(EditingWindow* window, int direction);
// The editing window this one was opened for (its LinkedWindow); null when
// none.
EditingWindow* TextLinkedWindow(EditingWindow* window);
// Lines a wheel notch scrolls (the setting "Mouse Wheel Step", 1 to 255).
int MouseWheelStepOf();
// The setting "Printer Font" read as the start-up reads font settings: the
// thirteen LOGFONT fields (height, width, escapement, orientation, weight,
// italic, underline, strike-out, character set, output, clip and quality,
// pitch and family) and the face. 0 when the setting is missing or not in
// that form; the outputs are then unchanged.
int ReadPrinterFontSetting(int32_t fields[13], std::string* face);
// The command line the program was started with ("" when none).
const char* TextProgramCommandLine();
// Shows the window's document (its view state kept and the other's
// restored), as the file tabs do.
void ActivateTextDocument(EditingWindow* window, Cell* dataFile);
// A picture on the clipboard (CF_DIB) pasted in a text view opens as a
// pixel document: the window's "Clipboard Image" document (made with its
// units, grid, eight colour layers and display records when missing) is
// shown and gets the picture as a new PixelArray. 1 when it did; 0 with
// nothing changed when the clipboard holds no picture, and after a beep
// when the picture cannot be read.
int PasteClipboardImage(EditingWindow* window);
// An empty window takes the next editor kind: its view state is kept, a view
// of the new kind made and the frame laid out again. Nothing for a window
// that shows a document.
void AdvanceEmptyWindowEditor(EditingWindow* window);

// Replaces the recorded keystroke macro (the one F12 plays) by the macro
// text and updates the indicator pane.
void LoadKeystrokeMacroText(EditingWindow* window, const char* text);
// F11 (replay 0) and F12 (replay 1) in a text view, after the keyboard hook
// has started or ended the recording or started the replay: the status bar
// says which, and the indicator pane follows.
void ShowKeystrokeMacroState(EditingWindow* window, int replay);

// The view switch: the window shows its document in the document's own
// kind, an HTML text document first built into its image map.
void SwitchTextView(EditingWindow* window);
// RunPointPlotDialog, which the graphic commands open too, is declared in
// graphic/dialogcalls.h.
