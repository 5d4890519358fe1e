// "EditComponent", the edit template of a Component: its name, data
// parameters P1 to P9 and rotation, taken from and written back into the
// first text line of the document's DefaultComponent record (a record line
// of the data format). Values typed here are escaped as quoted words of the
// format, so a quote, separator or line break cannot end the field early or
// start another one. The dialog procedure is EditComponentProc
// (dialogs/win32/component.cpp), which moves the fields to and from the
// controls.
#pragma once

#include <string>

#include "core/cell.h"
#include "resources/components.rh"
#include "resources/dialogs.rh"

// The controls are named in resources/components.rh and resources/dialogs.rh:
// COMPONENT_FIELD_FIRST + n is parameter n's field (0 the name) and
// COMPONENT_LABEL_FIRST + n its label; EDIT_COMPONENT_ROTATION holds degrees.
constexpr int kComponentFieldCount = 10;       // the name and parameters P1 to P9

// What the dialog shows and what Confirm reads, one member per control.
struct ComponentFields {
    std::string fields[kComponentFieldCount];   // 0 the name, n parameter Pn, as shown (escaped)
    std::string labels[kComponentFieldCount];   // each field's label; empty keeps the template's
    std::string rotation;                       // degrees as typed
};

// Fills the record from the DefaultComponent line and the labels: in a
// schematic (editor kind 3) label 0 reads "Symbol:" and label 9 "PCB
// Footprint:"; labels 2 to 8 are `parameterNames` 2 to 8 (kComponentFieldCount
// entries; a null array or entry keeps the template's label).
// 0 without a document.
int InitComponentFields(Cell* head, const char* const* parameterNames, ComponentFields* fields);

// Writes the fields back into the line: the name (a blank or empty one
// becomes "<unnamed>", in the record too), the rotation (degrees typed, stored as turns) and
// every parameter field that is not empty, each as a quoted word. Answers
// 1, or 0 when there is no line to write (the applier then has nothing to
// do) or the document is read-only; nothing is changed then.
int ConfirmComponentFields(Cell* head, ComponentFields* fields);
