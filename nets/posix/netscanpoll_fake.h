// Native tests script the key press the net scan looks for: from the look
// numbered FakeNetScanKeyAfterPolls on (counting from 0; -1 never) a key
// waits, until the scan removes the waiting keys. FakeNetScanPolls counts
// the looks.
#pragma once

extern int FakeNetScanKeyAfterPolls;
extern int FakeNetScanPolls;
