// The shared parameter dialog's portable half: which template goes with
// which ParameterCommand, and for the templates that ask for one value what
// they show when they open and what a confirm stores in the EditingWindow
// (ParameterBuffer, EntryText, SignalNameText, the view's zoom). The
// dialog procedure, win32/parameterdialog.cpp, moves a ParameterFields
// record to and from the controls.
#pragma once

#include <cstdint>
#include <string>

#include "core/textcursor.h"
#include "dialogs/fillers.h"
#include "dialogs/netlistdialogs.h"
#include "core/editwindow.h"

// ParameterCommands: the CommandCodes of the callers (the CMD_* names of
// resources/commandcodes.rh), and these two, which no menu item has.
constexpr int kParamXYPosition = 12288;        // plus the typed character
constexpr int kParamLibraryGroupName = 25202;  // b r

struct ParameterTemplate {
    int command;
    const char* name;      // template name
    const char* caption;
    int field;             // the one entry field, 0 for none
    int confirm;           // the Confirm button, 0 for none
};
// The template of a ParameterCommand ("XYPosition" for 12288 plus a
// character); null for a command this file does not serve.
const ParameterTemplate* FindParameterTemplate(int command);

// What "FileInformation" shows, each a static text.
struct FileInformationTexts {
    std::string path, file;            // the document's folder and its name
    std::string lines, vias;           // lines and arcs; vias
    std::string smPads, thPads;        // surface-mount and through-hole pads
    std::string smComponents, thComponents;
    std::string pins, unusedPins;      // all pads; those without a connection
    std::string memory;                // "1.5 Kb"
    std::string format;                // the file kind's name
};

// What one of the templates shows and what Confirm reads, one member per
// control; a template shows the members it has controls for.
struct ParameterFields {
    int command = 0;                   // the ParameterCommand the dialog was opened with
    std::string entry;                 // the one entry field (the template's `field`) as typed
    ListFill references;               // LocateComponent: the references offered in its entry combo
    ListFill signals;                  // SelectSignal: the signal list
    ListFill layers;                   // PlaceSignalNameBg: the "Bg Layer" combo
    bool confirmEnabled = true;        // PlaceSignalName: off while the document is read-only
    FileInformationTexts information;  // FileInformation
    NetListFields netlist;             // NetListIn, NetListOut, BomImport: all their controls, the file name
                                       // field too (not `entry`)
};

// What the template shows when it opens. `focusConfirm` is set when the
// mouse pointer goes to Confirm rather than Escape (the exchanged name is
// already filled in). 0 for a command not served.
int InitParameterValues(EditingWindow* window, int command, ParameterFields* fields, int* focusConfirm);

// Confirm: stores the fields where the caller finds them and answers 1 with
// the dialog's result in `*result`; or 0 with `*badField` set when the value
// cannot be used (a zoom that is not above zero), nothing stored.
// LocateComponent answers the Component item (as a number) or refuses a
// reference that is blank or names none.
int ConfirmParameterValues(EditingWindow* window, const ParameterFields& fields, intptr_t* result, int* badField);

// A list's selection changed while the dialog is open: in "SelectSignal"
// the chosen signal is highlighted at once, in the board and its
// schematic, so the user sees it while browsing. 1 when acted on.
int ParameterSelectionChanged(EditingWindow* window, int control, const ParameterFields& fields);

// The Component whose reference id (field 1) equals the text, letter case
// ignored, first in ring order; null for a text that is empty or begins
// with a blank, or when none matches.
Cell* FindComponentByReference(Cell* head, const char* text);

// "1023 Bytes", "1.0 Kb", "1.0 Mb".
int FormatMemorySize(OutCursor& out, uint64_t bytes);
// The path before the last backslash and the name after it (an empty path
// for a name without one).
void SplitFileName(const char* name, std::string& path, std::string& file);

// The spin arrows of the parameter templates: SB_ENDSCROLL (8) clears the
// repeat count, every other code raises it; answers the whole-number step for
// SB_LINEUP (0, positive) and SB_LINEDOWN (1, negative), 0 for other codes.
int ParameterSpinStep(int scrollCode);
// Adds a whole-number step to the number shown, keeping its decimals:
// "1.0000" stepped by 1 gives "2.0000".
int StepWholeNumberText(std::string& text, int step);
