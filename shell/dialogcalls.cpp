// The shell's side of dialogs/shellcalls.h: what the dialogs ask of the
// program's settings.
#include "dialogs/shellcalls.h"

#include <cstring>

#include "shell/optionsettings.h"

int SetComponentParameterName(int n, const char* name) {
    if (n < 0 || n >= kComponentParameterCount) return 0;
    std::strncpy(ComponentParameterNames[n], name ? name : "", kComponentParameterNameLimit);
    ComponentParameterNames[n][kComponentParameterNameLimit] = 0;
    return 1;
}

const char* ComponentParameterName(int n) {
    if (n < 0 || n >= kComponentParameterCount) return nullptr;
    return ComponentParameterNames[n][0] ? ComponentParameterNames[n] : nullptr;
}
