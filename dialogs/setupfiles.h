// The "Setup Library Files" and "SetupHelp Path" templates of the shared
// parameter dialog, their portable half: the folder and file list they show,
// which controls the administrator's restrictions, a read-only document and
// the folder listing leave usable, and what Confirm stores (the "Library
// Path" and "Help Path" settings, the document's Library records). The
// dialog procedure (win32/parameterdialog.cpp) moves the values and runs
// the folder browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/setupdialogs.rh"

struct Cell;

// The controls of both templates are named in resources/setupdialogs.rh
// (SETUPLIB_... and HELPPATH_...). SETUPLIB_FILES_BROWSE reads "&Browse",
// or "&Listing" while the listing shows.

// Restriction bits read from "Administrator Flags".
constexpr uint32_t kRestrictLibraryPath = 0x2;
constexpr uint32_t kRestrictLibraryFiles = 0x4;

constexpr size_t kLibraryPathLimit = 223;      // characters of "Library Path" read
constexpr size_t kFolderFieldLimit = 254;      // characters of a path field read
constexpr size_t kLibraryLineLimit = 255;      // characters of one file-list line

struct LibraryFilesState {
    bool useDefault;          // "Use Default Library Path." ticked
    std::string path;         // the path field: the setting, or the default folder
    std::string files;        // the file list field, lines ended by CR LF
    uint32_t restrictions;    // kRestrict* bits
    bool readOnly;            // the document takes no change
    bool listing;             // the folder listing shows in place of the file list
};

// The default folders beside the program: "Library\" and "HELP\".
std::string DefaultLibraryFolder();
std::string DefaultHelpFolder();

// Opening: the folder and the document's Library records (each line's
// trailing blanks removed, CR LF after each).
void ReadLibraryFiles(Cell* head, LibraryFilesState* s);
// Whether a control can be used, and whether it shows, in this state.
int LibraryControlEnabled(const LibraryFilesState& s, int control);
int LibraryControlShown(const LibraryFilesState& s, int control);
// The caption of SETUPLIB_FILES_BROWSE.
const char* LibraryBrowseCaption(const LibraryFilesState& s);

// "Use Default Library Path." clicked: the box changes.
void ToggleLibraryDefault(LibraryFilesState* s);
// "&Browse" / "&Listing": the listing is shown or hidden.
void ToggleLibraryListing(LibraryFilesState* s);
// An entry of the listing chosen: its name and CR LF go to the end of the
// file list and the file list shows again.
void ChooseListedLibrary(LibraryFilesState* s, const std::string& name);

// The file list's lines as Confirm reads them: blanks and control
// characters before a line skipped, the line up to its CR (at most 255
// characters), trailing blanks removed; blank lines and one-character lines
// are passed over. The whole text is read.
std::vector<std::string> LibraryFileLines(const std::string& text);

// Confirm: stores "Library Path" when it changed (letter case aside; an
// empty path deletes it) unless the path is restricted, and rebuilds the
// Library records (plain names first, then those ending in "/p", numbered
// from 0 in that order) unless the file set is restricted. Refused (0,
// nothing stored) on a read-only document or while the listing shows.
int ConfirmLibraryFiles(Cell* head, const LibraryFilesState& s);

struct HelpPathState {
    bool useDefault;     // "Use Default Help Path."
    std::string path;    // the field
};
void ReadHelpPath(HelpPathState* s);
// Confirm: "Help Path" set to the path with its final backslash when it
// differs (letter case aside) from the stored one; empty deletes it. 1.
int ConfirmHelpPath(const HelpPathState& s);

// A path field's value as stored: cut to 254 characters, a final backslash
// added to a text that is not empty.
std::string PathWithBackslash(std::string path);
