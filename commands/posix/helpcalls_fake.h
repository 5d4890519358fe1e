// The native stand-in for what the Help menu asks of the system: the
// commands and names answer what the test set, and every program started
// is recorded, never run.
#pragma once

#include <string>
#include <vector>

struct HelpCallsFake {
    std::string browser, mail;              // the registered command lines
    std::string user = "pat", computer = "BENCH";
    struct Started {
        std::string program, parameters;
    };
    std::vector<Started> started;
};
HelpCallsFake& TheHelpCallsFake();
void ResetHelpCallsFake();
