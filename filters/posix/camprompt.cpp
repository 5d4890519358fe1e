// The Gerber and Excellon prompts of the native build: answers from the
// test's script (camprompt_fake.h).
#include "filters/posix/camprompt_fake.h"

CamPromptFake& TheCamPromptFake() {
    static CamPromptFake fake;
    return fake;
}

int ShowCamPrompt(CamImportState* state, CamPromptFields* fields) {
    CamPromptFake& f = TheCamPromptFake();
    f.commands.push_back(state->dialogCommand);
    f.shownTexts.push_back(fields->shownText);
    if (f.answers.empty()) return 0;
    CamPromptAnswer a = f.answers.front();
    f.answers.pop_front();
    if (a.fill) a.fill(fields);
    return a.confirmed;
}
