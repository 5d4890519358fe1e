// The registry side of the file associations and of the browser and mail
// client commands. Only Win32 code includes this.
#pragma once

#include <cstddef>
#include <cstdint>

// With write 0: the mask of the classes of which at least one extension is
// now the program's; nothing changes. With write set: the classes in the
// mask are written and their extensions pointed at them; the program's
// classes outside it are deleted with the extensions that still name them
// (an extension another program owns stays). Callers ask the user first
// (kRegisterQuestion). Answers 1 after a write.
uint32_t RegisterFileAssociations(uint32_t mask, int write);
// The default browser's and mail client's open commands, read without
// changing the registry. The bytes stored with the NUL, or 0 and an empty
// text when there is none.
int GetBrowserCommand(char* buffer, size_t size);
int GetMailClientCommand(char* buffer, size_t size);
