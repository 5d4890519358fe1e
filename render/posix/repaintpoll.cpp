// The native build's answer to the repaint's look at the input queue: a
// count that tests set (render/posix/repaintpoll_fake.h).
#include "render/posix/repaintpoll_fake.h"
#include "render/repaint.h"

int FakeRepaintInput = 0;
int FakeRepaintPolls = 0;

int RepaintInputPending() {
    FakeRepaintPolls++;
    return FakeRepaintInput > 0;
}
