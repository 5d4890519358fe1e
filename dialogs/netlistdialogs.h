// The option dialogs of net list input ("NetListIn"), net list output
// ("NetListOut") and BOM import ("BomImport"), templates of the shared
// parameter dialog: what each shows when it opens (the proposed file name
// from ParameterBuffer, the boxes from the saved defaults), how a click on
// a box changes the others, "&Save" of the defaults and the confirmed
// result. dialogs/win32/parameterdialog.cpp moves a NetListFields record
// to and from the controls.
#pragma once

#include <cstdint>
#include <string>

#include "core/editwindow.h"

// What one of the three shows and what Confirm reads, one member per
// control; a template shows the members it has controls for.
struct NetListFields {
    std::string file;                 // the file name field as typed
    bool confirmEnabled = true;       // off while the document is read-only
    bool saveEnabled = false;         // "&Save": on once a box changed since opening or saving
    // NetListIn and BomImport: what the import replaces.
    bool replaceAll = false;          // every footprint from the source libraries
    bool replaceMismatched = false;   // the footprints whose patterns do not match
    bool replaceParameters = false;   // the components' parameters
    // NetListOut.
    bool scan = false;                // scan the file for the actual connections
    bool offAngleJunctions = false;   // the four permits, flag bits 1 to 4
    bool undottedJunctions = false;
    bool nakedEndpoints = false;
    bool collinearSegments = false;
    bool permitsEnabled = true;       // the four permits, on only while scanning
    bool excludeUnconnected = false;  // leave out pins without a connection
    int format = 0;                   // 0 native, 1 Protel/Tango, 2 Pads/Mentor, 3 Allegro; another checks none
};

// The controls of the two import templates (0 for one the template lacks).
struct NetListImportControls {
    int command, file, replaceAll, replaceMismatched, replaceParameters, confirm, save;
};
// Those of NetListIn or BomImport; null for another command.
const NetListImportControls* FindNetListImportControls(int command);

// Whether the command is one of the three.
bool IsNetlistDialogCommand(int command);

// The fields on opening. 0 for another command.
int InitNetlistDialogValues(EditingWindow* window, int command, NetListFields* fields);

// A click on `control`, whose box already shows the click: the box rules
// applied to the fields and "&Save" enabled. 1 when the fields changed (the
// caller shows them), else 0.
int NetlistDialogClicked(EditingWindow* window, int command, int control, NetListFields* fields);

// The "&Save" button of the template (0 for none), which `saveEnabled`
// enables and disables.
int NetlistDialogSaveButton(int command);

// Confirm: the file name into ParameterBuffer (at most 255 characters) and
// the result (import: 16 + the three bits; output: 32768 + format * 256 +
// flags). 0 for another command.
int ConfirmNetlistDialogValues(EditingWindow* window, int command, const NetListFields& fields, intptr_t* result);
