// The program's folder on Linux, taken from the /proc/self/exe link, with
// its slashes turned into backslashes as the rest of platform/ hands paths
// to portable code.
#include "platform/programpath.h"

#include <unistd.h>

int GetProgramFolder(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    // readlink does not terminate the text and cuts it silently: a result
    // that fills the whole buffer may have been cut, so it counts as failure.
    ssize_t length = readlink("/proc/self/exe", buffer, size);
    if (length <= 0 || size_t(length) >= size) {
        buffer[0] = 0;
        return 0;
    }
    ssize_t folder = 0;  // length of the folder part, its last separator included
    for (ssize_t i = 0; i < length; i++) {
        if (buffer[i] == '/') {
            buffer[i] = '\\';
            folder = i + 1;
        }
    }
    buffer[folder] = 0;
    return int(folder);
}
