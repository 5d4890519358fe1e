// The program's folder on Windows: the module path of the executable, cut
// behind its last backslash.
#include "platform/programpath.h"

#include <windows.h>

int GetProgramFolder(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    DWORD room = size > 0x7FFFFFFF ? 0x7FFFFFFF : DWORD(size);
    // A path that does not fit comes back cut, with the length equal to the
    // room: that counts as failure, never as a shorter folder.
    DWORD length = GetModuleFileNameA(nullptr, buffer, room);
    if (length == 0 || length >= room) {
        buffer[0] = 0;
        return 0;
    }
    DWORD folder = 0;
    for (DWORD i = 0; i < length; i++)
        if (buffer[i] == '\\' || buffer[i] == '/') folder = i + 1;
    buffer[folder] = 0;
    return int(folder);
}
