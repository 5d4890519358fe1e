// The shell's share of the text view: key codes, the status panes and the
// view switch.
#include "text/textviewhooks.h"

#include "core/keys.h"
#include "shell/documents.h"
#include "shell/statuspanes.h"

int TextKeyCodeOf(uint32_t lParam) { return KeyCodeFromScan(lParam); }

void UpdateTextStatus(EditingWindow* window) { UpdateStatusPanes(window); }

void SwitchTextView(EditingWindow* window) { SwitchEditorView(window); }
