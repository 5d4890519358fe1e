// The native data file: every graphic document saved as text, a short head
// ("Contents:", "File Name:", "File Type:" ...) and then one record line per
// header record and item, with the "|" rows of embedded images, closed by
// "END OF FILE". Here are the version 6 writer and the reader of versions 5
// and 6. The record lines themselves are records.h's and headerrecords.h's,
// the image rows pixelrows.h's; the older versions have their own readers.
#pragma once

#include <cstdint>
#include <string>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;
struct LocalTime;

// FileTypeCodes: two letters, the first in the high byte.
constexpr uint16_t kFileTypeNative6 = 0x4336;   // "C6"
constexpr uint16_t kFileTypeNative5 = 0x4335;   // "C5"

// The type word of the "File Type:" line of an EditorKind: "PCB",
// "Schematic", "Graphics", "Embroidery", "GIS Map", "Pixel Array",
// "Astro Image"; "Unknown" for any other kind.
const char* NativeFileTypeWord(int editorKind);
// The EditorKind of a type word (letters folded, the whole word): the words
// above and "Drawing" (4); 0 for any other word, "Unknown" among them.
int NativeFileKindOfWord(const char* word);

// Writes the window's active DataFile as version 6 text into `file`, which
// the caller has created and closes afterwards; the writer flushes it. The
// EditorKind is bits 16 to 19 of `value` (its FileTypeCode part is not
// read); `now` gives the head's date and time. The head names the file by
// the name part of the FileNameRecord's path.
//
// Layers are written numbered by the order of their records (0, 1, 2 ...,
// the ratsnest 0xFFFF, a number without a record 0), which is how the
// reader numbers them; the document keeps its own numbers. An image is
// written as rows when the kind is below 5, when its samples changed, or
// when they came from a data file's rows.
//
// Answers kFileTypeNative6 when everything was written, 0 when a write
// failed, a record line would be longer than the reader can take back
// whole, or there is no window, file or active DataFile: the file is then
// not a whole document and must not replace the old one.
uint32_t WriteNativeDataFile(EditingWindow* window, BufferedFile* file, uint32_t value, const LocalTime& now);

// Gives a document without a Units record the Units, Display and Gridsnaps
// records a new document starts with (its own records replace them as they
// are read). A document that has one keeps what it has. 1 when they were
// given, else 0.
int ApplyNewDocumentDefaults(Cell* dataFile);

// The last line of a data file.
constexpr char kEndOfFileLine[] = "END OF FILE";
// The box of a data file that ends before its END OF FILE line.
std::string IncompleteDataFileText(const char* fileName);

// Native record text read line by line as a data file's reader reads the
// lines of a file: head lines, record lines, image rows and object lines,
// with a Line whose ends meet dropped and components finished and placed
// as the reader does. A template is read through it, so that a document
// made from one saves and reopens the same. StartNativeText gives a
// document without a Units record a new document's, which the text's own
// header records then replace; null for a null document. `bytesLeft` bounds the image a record line may start: the
// bytes of the text from that line on. EndNativeText ends the text (open
// components end with it), frees the run and answers the EditorKind the
// head lines named, 0 for none.
struct NativeTextRun;
NativeTextRun* StartNativeText(Cell* dataFile);
void ReadNativeTextLine(NativeTextRun* run, const char* line, int64_t bytesLeft);
int EndNativeText(NativeTextRun* run);

// Makes the document (of EditorKind `kind`) again from what a save of it
// writes, as reopening that save makes it: the header records and items a
// save writes are written to a text with the document's units, released,
// and the text is read. For a reader that met something after the items
// which changes how they are written (a Units record); nothing changes when
// a record would be too long for a line, as its save would fail too. What
// points into the items must be forgotten first.
void ReadOwnSaveAgain(Cell* dataFile, int kind);

// Reads a version 5 or 6 data file into `dataFile`, following the document
// reader contract (format/opensequence.h). `requested`'s low 16 bits must
// be 0, "C6" or "C5". A named file (the font loader names none) that ends
// before its END OF FILE line is read as far as it goes and then told with
// IncompleteDataFileText (caption "Quorvanta", owned by the window's frame):
// the document opens unmodified, and its user knows that saving it replaces
// the whole file with the part. A file dialog's preview window shows no box;
// its answer carries kAnswerStoppedEarly instead, so that the dialog answers
// with the name and the file is opened again, and told, as a whole.
//
// The file is recognised by its first bytes: "Contents:", blanks, and
// "Tavrel Version 5" or "6" (a kind decided later) or "Quorvanta Version 5"
// or "6" (a drawing unless the head says otherwise). Anything else answers
// 0 with the DataFile untouched and the file where it was. Otherwise every
// line to the end of the file is read, also after "END OF FILE": record
// lines through the record parser in its data-file form, "|" lines into the
// image of the PixelArray record just before them, digit lines of the older
// object format through ParseObjectLine (version4.h), the "File Type:" head
// line setting the kind. A Line whose ends meet is dropped; a finished
// component gets its pads in pin order and its bounds measured, is dropped
// when it holds nothing, and at the top level is moved among the
// components before it when its key sorts below the one just before it.
//
// A DataFile that already holds a Units record takes the file as a merge:
// the file's header records are skipped except its Layer records after the
// first, which add the layers the document lacks by name. A new DataFile
// first gets the default units, display and grids.
//
// Answers (EditorKind << 16) | "C6" or "C5"; a file with no kind of its own
// is a schematic when its layers are the schematic set, else a PCB. Answers
// 0 also when the file could not be read to its end (a read error): what was
// read stays in the DataFile, which the caller then discards.
uint32_t ReadNativeDataFile(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                            uint32_t requested);
