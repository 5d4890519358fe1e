// Where the program itself lives: the folder of its executable, beside which
// the settings file, the byte-block settings and the default library folder
// are kept. Written the Windows way (backslashes), as every path of
// platform/, so portable code appends names with a backslash everywhere.
#pragma once

#include <cstddef>

// Writes the program's folder, ending with a backslash, into the buffer
// (`size` bytes, NUL included) and answers its length. 0 with an empty text
// (when size allows one) when the folder cannot be found or does not fit.
int GetProgramFolder(char* buffer, size_t size);
