// The native build's answer to the net scan's look for a key press: a count
// of looks after which a key waits, set by the tests
// (nets/posix/netscanpoll_fake.h).
#include "nets/netscan.h"
#include "nets/posix/netscanpoll_fake.h"

int FakeNetScanKeyAfterPolls = -1;
int FakeNetScanPolls = 0;

int NetScanKeyWaiting(EditingWindow*) {
    int poll = FakeNetScanPolls++;
    return FakeNetScanKeyAfterPolls >= 0 && poll >= FakeNetScanKeyAfterPolls;
}

void RemoveWaitingKeys(EditingWindow*) { FakeNetScanKeyAfterPolls = -1; }
