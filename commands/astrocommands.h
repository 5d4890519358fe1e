// What the image menu asks of the astro dialogs, which sit above commands/:
// the stacking wizard (astro/win32/stackdialog.cpp; natively
// astro/posix/stackdialog.cpp, which records the call), so that commands/
// includes nothing of astro/.
#pragma once

struct EditingWindow;

// Runs the stacking wizard over the window, modally; a finished stack or
// accepted frame becomes a document of the window. 1 when a document came
// back, 0 when the wizard was escaped or could not open.
int OpenAstroStackWizard(EditingWindow* window);
