// The library manager's work on library documents: the groups of a text or
// native library (a default group made where a library has none), the
// components of a group, adding, deleting, copying and pasting components,
// and saving the changed libraries. Its dialog procedure (components/win32/)
// only moves these values into its lists and reports the refusals.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// The groups of a library: its GroupLines (a text library) or its
// LibraryGroupBoxes (a native one). A library without any gets one named
// "Default Group": in a text library the lines "," and ",--- Default Group"
// where its entry section begins, in a native one a box around its extents
// widened by 0.1. Empty for a text that is no library.
std::vector<Cell*> LibraryGroups(Cell* library);

// The name a group is listed by: the GroupLine's text after ",--- ", or the
// box's text.
std::string LibraryGroupName(Cell* group);

// The components of a group: the NameLines below a GroupLine up to the next
// line beginning with ",", or the Components whose insertion point lies in
// the box.
std::vector<Cell*> GroupComponents(Cell* library, Cell* group);

// Adds the component text of a DefaultComponent ring to a group: as library
// lines right after the GroupLine, or parsed into a native library centred
// on the box. A Component line with a field that would shift a library line
// is refused (0, `refused` naming the field) and nothing is written. 1 when
// added.
int AddGroupComponent(Cell* library, Cell* group, Cell* ring, std::string* refused);

// Deletes a group member: a NameLine alone when another NameLine shares its
// entry, else the whole entry with its closing empty line; a Component.
// 1 when deleted.
int DeleteGroupComponent(Cell* library, Cell* member);

// The clipboard text of components: "Quorvanta Clipboard Data", an empty
// line, then every line of each component's text, each ended by CR LF.
std::string ComponentClipboardText(const std::vector<std::vector<std::string>>& components);

// Pastes the components of clipboard text into a group: each from a
// "Component:: " line to its "EndComp:: " line; into a native library with
// its insertion point on the box's centre. Text with a component that has
// no end, or a line longer than a record line may be, is refused whole
// (nothing pasted, -1); a Component line with a field that would shift a
// library line likewise (`refused` names it). Answers the components
// pasted.
int PasteGroupComponents(Cell* library, Cell* group, const std::string& text, std::string* refused);

// Saves every library of the window's ring that carries the modified mark,
// a native one laid out first. Stops at the first library that cannot be
// written: `failed` then names its file and it stays modified. Answers the
// number of libraries written.
int SaveModifiedLibraries(EditingWindow* window, std::string* failed);
