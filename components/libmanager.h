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

// The library files the manager offers: the document's Library records
// whose name holds no "/", in record order.
std::vector<std::string> ManagerLibraryNames(Cell* document);

// Opens the library of that name (in the library folder, a built-in one
// when the file is missing) into the window's ring, or finds it there when
// it is open already, so that changes accumulate; null when it cannot be
// opened.
Cell* OpenManagerLibrary(EditingWindow* holder, const std::string& name);

// The row of a document's Component in the source list: its name, a tab
// and its reference id; empty for an item that is no Component and for a
// name that is blank or begins with "$".
std::string SourceComponentRow(Cell* item);

// The name a group member is listed by: a NameLine up to its first blank or
// ",", a Component's name.
std::string GroupMemberName(Cell* member);

// The ten parameters P0 to P9 of a group member as its edits show them: a
// NameLine's with what its ReferenceLine gives, a Component's fields.
void GroupMemberFields(Cell* member, std::string fields[10]);

// Shows a component in a preview pane: the pane document's drawing items
// freed, the component (a NameLine of a library, or a Component) generated
// into its DefaultComponent text and parsed, the view fitted. A null start
// only clears. 0 without a pane document.
int ShowInPreviewPane(EditingWindow* pane, Cell* start);

// True when a library of the window's ring, other than the document it
// shows, carries the modified mark.
bool AnyLibraryModified(EditingWindow* window);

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

// Adds the component a build-component wizard made: `built` is its preview
// document, holding the library entry lines and the Component generated
// from them. A text library receives the entry lines as they are, right
// after the GroupLine; a native one the Component, centred on the box
// (generated through `scratch`'s DefaultComponent text). 1 when added.
int AddBuiltComponent(Cell* library, Cell* group, Cell* built, Cell* scratch);

// Stores the edited parameters of one group member; `field` is the one the
// user changed, `fields` all ten (P0 to P9) as shown. A text library's
// Ref ID (field 1) goes into the ReferenceLine made generic (U12a as U?a);
// any other field rewrites the NameLine from P0, P8, P2 to P7 and P9 (and
// an entry with this one NameLine then keeps only the fields up to P1 in
// its ReferenceLine). A native Component gets the field itself. A field
// with "," or "|", or a name with a blank, would shift the line's later
// fields: it is refused (0, `refused` naming it) and nothing is written.
// 1 when stored (the library then marked modified).
int EditGroupComponentField(Cell* library, Cell* member, int field, const std::string fields[10],
                            std::string* refused);

// The data-format text of a group member (a NameLine's entry, or a
// Component relative to its insertion point), generated through the
// scratch document's DefaultComponent text. Empty when it makes none.
std::vector<std::string> GroupComponentText(Cell* scratch, Cell* member);

// Group operations; a name must begin with a character above the blank.
// AddLibraryGroup puts a new group before `before` (the first group when
// null): the lines ",--- name" and "," in a text library, a box right of
// the extents in a native one; answers the new group. RenameLibraryGroup
// replaces the GroupLine or the box's text. DeleteLibraryGroup removes an
// empty group (with the "," line before a GroupLine) and answers 0 while
// the group has components. Each marks the library modified when it acts.
Cell* AddLibraryGroup(Cell* library, Cell* before, const std::string& name);
int RenameLibraryGroup(Cell* library, Cell* group, const std::string& name);
int DeleteLibraryGroup(Cell* library, Cell* group);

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

// The insertion point of a component in clipboard text: the two numbers of
// the first "InsertionPoint:" field from the start of `text` (its EndComp
// line) on; 0, 0 when there is none.
void ComponentInsertionPoint(const std::string& text, double* x, double* y);

// Saves every library of the window's ring that carries the modified mark,
// a native one laid out first. Stops at the first library that cannot be
// written: `failed` then names its file and it stays modified. Answers the
// number of libraries written.
int SaveModifiedLibraries(EditingWindow* window, std::string* failed);
