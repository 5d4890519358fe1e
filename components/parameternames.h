// The values of the Component Parameters dialog: the ten parameter names as
// the dialog shows them (P0 and P9 named by the document's kind, P1 to P8
// from the program's table), the initial names the "&Defaults" button puts
// back, and the confirmation that keeps changed names P3 to P8 for the run
// and in the settings ("Component P" and the digit).
#pragma once

#include <string>

struct EditingWindow;

struct ParameterNameFields {
    std::string text[10];   // edits COMPONENT_FIELD(0) to COMPONENT_FIELD(9)
};

// The dialog's texts for a document of the editor kind (3 a schematic).
ParameterNameFields ComponentParametersValues(int editorKind);
// The initial names of P1 to P8 put into the fields ("&Defaults"); P0 and
// P9 stay.
void DefaultComponentParameters(ParameterNameFields* fields);
// Stores every name P3 to P8 that differs from the table's (letter case
// counts): in the table and in its setting, an empty name deleting the
// setting. Answers the number of names changed.
int ConfirmComponentParameters(const ParameterNameFields& fields);

// The modal "ComponentParameters" dialog over the window's frame, with the
// cross-hair suspended around it (components/win32/componentparameters.cpp;
// only the Windows build has it). 1 after Confirm, 0 after Escape.
int OpenComponentParametersDialog(EditingWindow* window);
