// What the Help menu asks of the system: the default browser's and mail
// client's command lines, the user's log-on and computer names, and
// starting a program for the user. Defined by commands/win32/helpcalls.cpp
// (the registry and ShellExecute); natively by commands/posix/helpcalls.cpp,
// a recording stand-in, so that no test starts a browser or a mail client.
#pragma once

#include <string>

// The command lines read from the system; empty when none is registered.
std::string HelpBrowserCommand();
std::string HelpMailCommand();
std::string HelpUserName();
std::string HelpComputerName();
// Starts the program with the parameters ("open", working folder "C:\",
// shown normally). Failures are not reported.
void StartHelpProgram(const std::string& program, const std::string& parameters);
