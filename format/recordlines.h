// The lines of native record text that are not record lines: the "|" pixel
// rows that carry a PixelArray's image and the digit lines of the older
// object format. A data file, a pasted block and a template all hold them
// between their record lines; this is the one reader of them, with the
// record-line steps they depend on, so that an image or an object line
// comes back the same whichever of those texts brought it.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "format/pixelrows.h"
#include "format/records.h"
#include "format/version4.h"

// What one text read into one document carries from line to line. Zero it
// and set head, cursor and run.form to start.
struct RecordLineRun {
    Cell* head;
    Cell* cursor;            // where the next item goes
    RecordRun run;
    PixelRowReader rows;
    ObjectLineRun objects;   // the older object lines' own run
};

// Reads the line when it is a "|" row of the image just started or an
// object line, and answers 1; 0 for any other line, which is left to the
// caller. After an object line nothing of the record run is trusted, and
// the rows stop. `*closedComponent` (when given) is set when an object line
// closed a component.
int ReadEmbeddedLine(RecordLineRun* r, const char* line, bool* closedComponent = nullptr);

// The step after a record line: forgets the rows of the image before (they
// belong only to the record right before them) and, when the line made the
// PixelArray `made`, starts reading its image. `bytesLeft` bounds the
// image by what the rest of the text can hold.
void StartRecordRows(RecordLineRun* r, Cell* made, const char* line, int64_t bytesLeft);

// Forgets everything of the run that points into items, before the caller
// releases one of them.
void ForgetRunItems(RecordLineRun* r);

// A "Line" record line (`code` kRecordLine), or a "Fill" line that gave no
// vertices, whose ends meet draws nothing,
// and a file's reader drops it: when `made` is one, the run forgets it and
// it is released. Answers true then. Ends that a save of the run's DataFile
// writes as one point meet: saved, such a line would be dropped on reopening.
// A data file and a template both drop it, so that a document made from
// either saves and reopens the same.
bool DropLineWhoseEndsMeet(RecordLineRun* r, uint16_t code, Cell* made);

// Before a record line of `code` (FindRecordKeyword's answer), and with 0
// at the end of the text: a Line of width 0 whose ends meet, made by an
// object line and waiting for vertex lines, gets none after an item record
// or the end, and is dropped as a file's Line record whose ends meet is
// (legacyparts.h). A header record leaves it waiting.
void SettleObjectLines(RecordLineRun* r, uint16_t code);

// One line of a block text or a template: an embedded line, or a record
// line parsed with the offsets (header records applied only with
// `headerFlag`). Answers the member made by a record line (null for none).
Cell* ReadRecordTextLine(RecordLineRun* r, const char* line, double xOffset, double yOffset, int headerFlag,
                         int64_t bytesLeft);
