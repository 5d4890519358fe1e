// Texts the program carries as resources, each of which a file beside the
// program (or named by a path) may replace: the context help, the templates
// of new documents, the built-in component libraries, the stroke-font files
// and the spelling word list. Here are the parsing of each and the loaders;
// the line reader they share is core/resourcelines.h, the bytes of a
// resource come from platform/resource.h. Showing the help is the help
// windows' job; using and parsing the word list the text editor's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/resourcelines.h"
#include "text/spelling.h"

// ---- Context help

// The help entries: TextLines in groups (key line ending in four upper-case
// hexadecimal digits, title, paragraph, picture name, empty line), with one
// PixelArray item per picture name in front of them. An empty ring at the
// start.
extern Cell ContextHelpList;

constexpr int kHelpParagraphLimit = 4095;   // characters of one joined paragraph
constexpr int kHelpPictureNameLimit = 239;

// A title line rewritten to end in its id as four upper-case hexadecimal
// digits: a last word "0x" and hexadecimal digits, a double-quoted
// two-letter CommandCode (first letter in the high byte) or a decimal number
// is replaced by the digits; any other line keeps all its words and gets a
// blank and "0000". Only the low 16 bits of an id are kept.
std::string FormatHelpTitle(const char* line);

// Reads help source lines into the list as TextLines (help entries, see
// ContextHelpList) and answers the number of text lines added.
int ParseContextHelp(ResourceLineReader* reader, Cell* list);

// Builds the ContextHelpList: from the file named like the program with
// ".pth" (emptying the list first) when it opens, else from the resource
// "QVcontext" of type "PTH" (added to what the list holds). Then one picture
// item per distinct picture name of a complete entry, placed in front of the
// text lines. Answers the number of text lines of the list; 0 when there is
// no help text.
int LoadContextHelp();

// ---- Templates and libraries

// The resource name of a template or library file: its name after the last
// backslash (or slash) with every blank and "." made "_" ("Size A.pcb" gives
// "Size_A_pcb"; resources are found without regard to case).
std::string ResourceNameOfFile(const char* path);

// Reads the template at the path (when it does not open: the "TPL" resource
// named after it) into the DataFile: record lines ("::") are parsed in order,
// a "File Type:" line sets the editor kind; without one the kind is 3 when
// the layers are the schematic set, else 2. Head and node get the kind and
// the FileTypeCode "C6". 1; 0 only for a null DataFile.
int LoadTemplate(Cell* dataFile, const char* path);

// Appends every line of the "LIB" resource of that name to the DataFile as
// TextLines and makes it a text document (kind 1, FileTypeCode "AT") in its
// head and node. 1, or 0 (nothing changed) when there is no such resource.
int LoadLibraryText(Cell* dataFile, const char* name);

// The built-in component libraries, by resource name.
extern const char* const kBuiltInLibraries[10];
// The built-in templates, by resource name.
extern const char* const kBuiltInTemplates[16];

// ---- Stroke-font files

// Reads every "*.qvf" file of the program folder as a native data file and
// stores its glyphs in the FontTable (StoreFontDocument); a file that does
// not read is skipped. Answers the number of files found.
int LoadFontFiles();

// ---- The spelling word list

// LexiconWords, CompareLexiconWords and ParseLexicon: text/spelling.h.


// Loads the lexicon from the file named like the program with ".lex", else
// from the resource "QVlex" of type "LEX". 1.
int LoadLexicon();
