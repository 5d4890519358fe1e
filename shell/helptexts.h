// The texts of the Help menu's overview and features dialogs.
#pragma once

// The text for the dialog's init parameter: 16239 the text editor's
// overview, 16207 the graphic editors' overview, 16198 the features; null
// for any other. Lines end with a carriage return and a line feed.
const char* HelpDialogText(int command);
