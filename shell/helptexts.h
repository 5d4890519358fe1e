// The texts of the Help menu's overview and features dialogs.
#pragma once

// The text for the dialog's init parameter: HELP_TEXT_OVERVIEW_INIT the text
// editor's overview, CMD_HELP_OVERVIEW the graphic editors', CMD_HELP_FEATURES
// the features; null for
// any other. Lines end with a carriage return and a line feed.
const char* HelpDialogText(int command);
