// What the Help menu asks of Windows: the browser and mail client from the
// registry, the user's names, ShellExecute.
#include <windows.h>
#include <shellapi.h>

#include "commands/helpcalls.h"
#include "core/win32/associations.h"

std::string HelpBrowserCommand() {
    char command[1024] = {};
    GetBrowserCommand(command, sizeof command);
    return command;
}

std::string HelpMailCommand() {
    char command[1024] = {};
    GetMailClientCommand(command, sizeof command);
    return command;
}

std::string HelpUserName() {
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) name[0] = 0;
    return name;
}

std::string HelpComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) name[0] = 0;
    return name;
}

void StartHelpProgram(const std::string& program, const std::string& parameters) {
    ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), "C:\\", SW_SHOWNORMAL);
}
