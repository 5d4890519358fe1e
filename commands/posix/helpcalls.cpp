// The native stand-in of commands/helpcalls.h (see helpcalls_fake.h).
#include "commands/helpcalls.h"

#include "commands/posix/helpcalls_fake.h"

// Answers the Help queries from one record made on first use, which keeps its contents until
// ResetHelpCallsFake.
HelpCallsFake& TheHelpCallsFake() {
    static HelpCallsFake fake;
    return fake;
}
// Empties both command lines and the list of starts, and brings back the default user and computer
// names.
void ResetHelpCallsFake() { TheHelpCallsFake() = HelpCallsFake{}; }

std::string HelpBrowserCommand() { return TheHelpCallsFake().browser; }
std::string HelpMailCommand() { return TheHelpCallsFake().mail; }
std::string HelpUserName() { return TheHelpCallsFake().user; }
std::string HelpComputerName() { return TheHelpCallsFake().computer; }
void StartHelpProgram(const std::string& program, const std::string& parameters) {
    TheHelpCallsFake().started.push_back({program, parameters});
}
