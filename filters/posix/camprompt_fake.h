// The native build's Gerber and Excellon prompts: nothing is shown; each
// prompt is recorded (its dialog command and the text it shows) and
// answered from the test's script. Only native tests include this.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "filters/camimport.h"

struct CamPromptAnswer {
    int confirmed;                                   // 0 escape
    std::function<void(CamPromptFields*)> fill;      // sets the fields the user changed
};

struct CamPromptFake {
    std::vector<uint32_t> commands;        // dialog commands, in order
    std::vector<std::string> shownTexts;   // the text each prompt showed
    std::deque<CamPromptAnswer> answers;   // taken from the front; escape when run out
};
CamPromptFake& TheCamPromptFake();
