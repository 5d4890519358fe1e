// Embedded lines of native record text: image rows and older object lines.
#include "format/recordlines.h"

#include <cstring>

#include "core/items.h"
#include "format/legacyparts.h"
#include "format/values.h"

namespace {

// A line of the older object format: a digit 0 to 6, a blank and a digit.
bool IsObjectLine(const char* line) {
    return line[0] >= '0' && line[0] <= '6' && line[1] == ' ' && line[2] >= '0' && line[2] <= '9';
}

// False when the line's ends differ in x as a save of the document writes
// them (exactly, without a document): the last X1 and X2 cells of its chain
// (a missing one counts as 0), as IndexLineCells picks them. One walk
// decides it for most Lines a file holds, before the full test; the run's
// cache keeps the decimals that the test compares with.
bool MayBeAPointLine(const Cell* item, Cell* head, UnitWordCache* units) {
    const Cell* x1 = nullptr;
    const Cell* x2 = nullptr;
    for (const Cell* sub = item->link; sub; sub = sub->link) {
        int code = sub->tag & 0x0F;
        if (code == kLineX1) x1 = sub;
        else if (code == kLineX2) x2 = sub;
    }
    const double a = GetCellValue(x1), b = GetCellValue(x2);
    return head ? SameCoordinateText(head, a, b, units) : a == b;
}

}  // namespace

int ReadEmbeddedLine(RecordLineRun* r, const char* line, bool* closedComponent) {
    if (line[0] == '|' && r->rows.image) {
        ReadPixelRow(&r->rows, line);
        return 1;
    }
    if (!IsObjectLine(line)) return 0;
    // Object lines: nothing of the record run may be trusted after one, and
    // a component it closed may have moved.
    r->run = RecordRun{{}, nullptr, nullptr, r->run.form, {}};
    r->rows = PixelRowReader{};
    Cell* before = r->cursor;
    Cell* lastVertex = r->objects.last;
    r->cursor = ParseObjectLine(r->head, line, r->cursor, 1.0, &r->objects);
    if (closedComponent) *closedComponent = line[0] == '0' && r->cursor != before;
    // A vertex added to a fill: a "FillMore" line continues after it.
    if (r->objects.last != lastVertex) {
        r->run.fill = r->objects.fill;
        r->run.outlineEnd = r->objects.last;
    }
    return 1;
}

void StartRecordRows(RecordLineRun* r, Cell* made, const char* line, int64_t bytesLeft) {
    r->rows = PixelRowReader{};
    if (made && ItemKind(made) == kItemPixelArray && ReadPixelImageHeader(&r->rows, made, line, bytesLeft))
        r->rows.image->flags |= kPixelRowsEmbedded;
}

void ForgetRunItems(RecordLineRun* r) {
    DropWaitingPointLine(&r->objects, r->head);
    r->run.fill = nullptr;
    r->run.outlineEnd = nullptr;
    r->rows = PixelRowReader{};
    r->objects = ObjectLineRun{};
}

Cell* ReadRecordTextLine(RecordLineRun* r, const char* line, double xOffset, double yOffset, int headerFlag,
                         int64_t bytesLeft) {
    if (ReadEmbeddedLine(r, line)) return nullptr;
    const char* colon = std::strchr(line, ':');
    if (!colon || colon[1] != ':') return nullptr;
    uint16_t code = FindRecordKeyword(line, size_t(colon - line));
    SettleObjectLines(r, code);
    Cell* cursor = r->cursor;
    Cell* before = PrevMember(cursor);
    r->cursor = ParseNativeRecord(r->head, cursor, line, xOffset, yOffset, 0, headerFlag, &r->run);
    Cell* made = PrevMember(cursor) != before ? PrevMember(cursor) : nullptr;
    // A known keyword ends the rows of the image before it.
    if (code) StartRecordRows(r, made, line, bytesLeft);
    return made;
}

void SettleObjectLines(RecordLineRun* r, uint16_t code) {
    if ((code & 0xFF) != kTagHeaderRecord) DropWaitingPointLine(&r->objects, r->head);
}

bool DropLineWhoseEndsMeet(RecordLineRun* r, uint16_t code, Cell* made) {
    // A Fill record that gave no vertices made a Line, and is saved as one.
    if ((code != kRecordLine && code != kRecordFill) || !made || !MayBeAPointLine(made, r->head, &r->run.units) ||
        !IsPointLine(made, r->head))
        return false;
    ForgetRunItems(r);
    ReleaseCellTree(made);
    return true;
}
