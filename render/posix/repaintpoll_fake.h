// Native tests script the input the repaint peeks for: while
// FakeRepaintInput is above 0 a key or click waits in the queue.
// FakeRepaintPolls counts the looks.
#pragma once

extern int FakeRepaintInput;
extern int FakeRepaintPolls;
