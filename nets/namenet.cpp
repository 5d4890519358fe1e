// Name Net. The items named are those a highlight or a grab marks, top level
// and inside Components; every change, the SignalRecord made or renamed
// included, joins the command's one undo step.
#include "nets/namenet.h"

#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "nets/netimage.h"
#include "nets/netscan.h"
#include "nets/scanindex.h"
#include "render/screendevice.h"
#include "resources/commandcodes.rh"

namespace {

constexpr uint8_t kNamedMarks = kItemMarkHighlight | kItemMarkGrabbed;

bool IsNamed(const Cell* item) { return (ItemMarks(item) & kNamedMarks) != 0; }

// The SignalRecord whose name is `name` (already cleaned), letters folded;
// null when there is none. Looks only: GetSignalName would make one.
Cell* FindSignalRecord(Cell* head, const char* name) {
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeySignal) continue;
        char text[sizeof(EditingWindow::SignalNameText)];
        CopyRecordText(text, sizeof text, m);
        if (EqualNoCase(text, name)) return m;
    }
    return nullptr;
}

// A Text item's text becomes the name; 1 when it was changed.
int NameText(Cell* head, Cell* item, const char* name, int* counter) {
    char old[sizeof(EditingWindow::SignalNameText)] = "";
    if (Cell* first = FirstTextCell(item)) CopyCellText(old, sizeof old, first);
    if (std::strcmp(old, name) == 0) return 0;
    JournalModified(head, item, UndoJoinAt((*counter)++));
    if (Cell* first = FirstTextCell(item)) ReplaceCellText(first, name);
    else StoreCellText(LastAttribute(item), name);
    return 1;
}

// A copper item points at the signal, in its old signal cell's place or
// after its last attribute; 1 when it was changed.
int NameCopper(Cell* head, Cell* item, Cell* signal, int* counter) {
    if (ItemSignal(item) == signal) return 0;
    JournalModified(head, item, UndoJoinAt((*counter)++));
    if (Cell* cell = FindSubCell(item, kLineSignal)) {
        cell->b.cell = signal;
        return 1;
    }
    return ChainAppendValue(LastAttribute(item), kLineSignal, 0, WordOfInt(0), WordOfPtr(signal)) != nullptr;
}

}  // namespace

int NameNet(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    bool any = false;
    if (head) WalkDocumentItems(head, [&](Cell* item, Cell*) { any = any || IsNamed(item); });
    if (!any) {
        ErrorBeep();
        return 0;
    }
    char old[sizeof window->SignalNameText] = "";
    if (Cell* signal = HighlightedSignal(head)) CopyRecordText(old, sizeof old, signal);
    std::memcpy(window->SignalNameText, old, sizeof old);

    SuspendCursor(window, 1);
    intptr_t answer = OpenCommandDialog(window, "PlaceSignalName", CMD_PLACE_SIGNAL_NAME);
    SuspendCursor(window, 0);
    if (answer <= 0) return 0;   // escaped, or no dialog in this build

    char name[sizeof window->SignalNameText];
    std::memcpy(name, window->SignalNameText, sizeof name);
    name[sizeof name - 1] = '\0';
    if (uint8_t(name[0]) <= ' ') {   // an empty or blank name names nothing
        ErrorBeep();
        return 0;
    }
    CleanSignalName(name);   // as GetSignalName stores it
    int counter = 0;
    Cell* known = FindSignalRecord(head, name);
    // A new spelling of the record's own name: the record changes, and with
    // it every item of the signal. Kept for undo before it changes.
    bool respelled = known && uint8_t(old[0]) > ' ' && EqualNoCase(old, name) && std::strcmp(old, name) != 0;
    if (respelled) JournalModified(head, known, UndoJoinAt(counter++));
    Cell* signal = GetSignalName(head, name);
    if (!signal) {   // the pool gave out
        ErrorBeep();
        return 0;
    }
    if (!known) JournalAdded(head, signal, UndoJoinAt(counter++));
    if (respelled) RenameSignal(head, signal, name);

    WalkDocumentItems(head, [&](Cell* item, Cell*) {
        if (!IsNamed(item)) return;
        uint8_t kind = ItemKind(item);
        if (kind == kItemText) NameText(head, item, name, &counter);
        else if (kind >= kItemLine && kind <= kItemPad) NameCopper(head, item, signal, &counter);
    });
    window->RedrawRequest |= kRepaintAll;
    if (window->View) InvalidateWindowRect(window->View, nullptr);
    return 1;
}
