// The menu commands of a text view that the frame hands on (WM_COMMAND):
// block selection, clipboard, column sort, home and end, find next, undo and
// redo with the purges, zoom and its saving, groups, file alignment, the
// switch back to the document's own editor, the spelling pop-up's items and
// the shell command for the document. Ids without an entry do nothing.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// Runs the command; 1 when it was one of the view's, 0 otherwise.
int TextMenuCommand(EditingWindow* window, int command);

// Moves the view by `step` lines (vertical) or pixels, clamped to the scroll
// bars' limits (0 to range maximum - page); the bars, the picture and the
// caret follow. Answers the step taken, 0 when the view stayed.
int ScrollTextView(EditingWindow* window, bool vertical, int step);
// A wheel turn of `delta` (120 a notch, forward positive): with Ctrl the
// window's font changes by a step a notch (quietly stopping at its limits),
// with Shift the view moves sideways by twice the wheel step in characters
// a notch, else by the wheel step in lines. The hover countdown ends.
void TextWheel(EditingWindow* window, int delta, bool ctrl, bool shift);
// A click in a preview sub-window: its font one step larger (step 1) or
// smaller (-1), with a beep at the limits, where it stays.
void ZoomPreviewText(EditingWindow* window, int step);

// What the shell command of a document starts: the program, its parameters
// and the working folder. The document's name goes in as one quoted
// argument, wherever the setting's "%" marks put it.
struct ShellCommand {
    std::string program;
    std::string parameters;
    std::string folder;
};

// The command for the document's path from the setting text "Shell for .ext
// files" (program up to ".exe", one separating character, then parameters);
// false when the path has no extension or the setting is empty.
bool BuildShellCommand(const std::string& path, const std::string& setting, ShellCommand* command);

struct TextFontSpec;
// The setting text of a font ("Screen Font", "Printer Font"): the thirteen
// fields of a Windows LOGFONT (height, width, escapement, orientation,
// weight, italic, underline, strike-out, character set, output, clip and
// quality, pitch and family) as decimal integers, each followed by ",",
// then the face name.
std::string FontSettingText(const int32_t fields[13], const std::string& face);
// The same for the screen font: its cell height negative, as the system
// takes a character height, and the house defaults of a fixed-pitch font.
std::string ScreenFontSettingText(const TextFontSpec& font);
