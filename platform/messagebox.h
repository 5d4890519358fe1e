// The system's modal message box, for the errors and questions that portable
// code puts to the user itself (a file that cannot be opened, a target that
// cannot be created). The style and answer numbers are the system's own, so
// a caller names the buttons once. Natively the box is a recording fake that
// answers from a script (posix/messagebox_fake.h).
#pragma once

// Buttons and icon of the box (combined with |).
constexpr unsigned kMessageBoxOk = 0x0;
constexpr unsigned kMessageBoxOkCancel = 0x1;
constexpr unsigned kMessageBoxYesNoCancel = 0x3;
constexpr unsigned kMessageBoxYesNo = 0x4;
constexpr unsigned kMessageBoxIconError = 0x10;
constexpr unsigned kMessageBoxIconWarning = 0x30;
constexpr unsigned kMessageBoxDefaultSecond = 0x100;   // the second button is the default

// The button the user chose.
constexpr int kMessageAnswerOk = 1;
constexpr int kMessageAnswerCancel = 2;
constexpr int kMessageAnswerYes = 6;
constexpr int kMessageAnswerNo = 7;

// Shows the box owned by the window (null: no owner) and waits for the
// user; answers the button chosen, 0 when the box could not be shown.
int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style);
