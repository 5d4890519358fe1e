// The shell's share of the text view: key codes and the status panes.
#include "text/textviewhooks.h"

#include "core/keys.h"
#include "shell/statuspanes.h"

int TextKeyCodeOf(uint32_t lParam) { return KeyCodeFromScan(lParam); }

void UpdateTextStatus(EditingWindow* window) { UpdateStatusPanes(window); }
