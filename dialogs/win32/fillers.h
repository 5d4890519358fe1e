// The list and combo fillers for dialogs that keep no ListFill of their own:
// each entry's item data is what it stands for (the LayerRecord or
// SignalRecord itself, a font number, an index), so the choice can be read
// back from the control alone. All fillers answer 1, or 0 for a null
// dialog or document.
#pragma once

#include <windows.h>

#include "core/cell.h"
#include "core/editwindow.h"

int FillLayerList(HWND dialog, int id, Cell* head);
int FillLayerNumberList(HWND dialog, int id, Cell* head, int withNumbers);
int FillLayerListSelected(HWND dialog, int id, Cell* head, Cell* record, uint8_t tag);
int FillBlockLayerList(HWND dialog, int id, Cell* head);
int FillRouteLayerList(HWND dialog, int id, Cell* head);
int FillLayerCombo(HWND dialog, int id, Cell* head, int layer);
int FillItemLayerCombo(HWND dialog, Cell* head, int layer);
// The layer number of the selected entry; 0 for "None" or a null dialog; -1
// when the control is missing or nothing is selected.
int GetLayerComboSelection(HWND dialog, int id);
// As GetLayerComboSelection on 9800, but -1 for "None" too.
int GetItemLayerCombo(HWND dialog);
// Selects in 9800 the first entry whose record has the number; clears the
// selection when none has. Answers the index or -1.
int SelectItemLayerCombo(HWND dialog, int layer);
int FillSignalCombo(HWND dialog, int id, Cell* head, Cell* current);
int FillFontCombo(HWND dialog, Cell* head, int font);
int FillUnitCombo(EditingWindow* window, HWND dialog, int id, int index);
int FillOriginCombo(HWND dialog, int index);
int FillMirrorAxisCombo(HWND dialog, int id, int index);
int FillFillStyleCombo(HWND dialog, int id, int style);
int FillLineStyleCombo(HWND dialog, int id, int style);
int FillPadTypeCombo(HWND dialog, int index);
int FillTextAnchorCombo(HWND dialog, int anchor);
int FillTextMirrorCombo(HWND dialog, int flag);
int FillTextStyleCombo(HWND dialog, int index);

// Empties the list box and fills it with the names of the files in the
// folder that match the pattern (FilesInFolder). Answers FilesInFolder's 1
// or 0.
int ListFilesInFolder(HWND dialog, int id, const char* folder, const char* pattern);
// Appends the 51 keystroke macro key names to the list box. 1.
int FillKeystrokeKeyList(HWND dialog, int id);
