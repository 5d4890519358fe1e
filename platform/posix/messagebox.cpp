// Native stand-in for message boxes: records the box and answers from the
// fake's script.
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"

MessageBoxFake& TheMessageBoxFake() {
    static MessageBoxFake fake;
    return fake;
}

void ResetMessageBoxFake() { TheMessageBoxFake() = MessageBoxFake(); }

int ShowMessageBox(void* owner, const char* text, const char* caption, unsigned style) {
    MessageBoxFake& fake = TheMessageBoxFake();
    fake.shown.push_back({owner, text ? text : "", caption ? caption : "", style});
    if (fake.answers.empty()) return kMessageAnswerOk;
    int answer = fake.answers.front();
    fake.answers.pop_front();
    return answer;
}
