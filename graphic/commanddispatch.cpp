// The record of dispatched calls that the graphic window's own tests read
// while they switch the dispatcher off (the dispatcher is in commands/).
#include "graphic/commanddispatch.h"

bool RecordDispatchesOnly = false;

std::vector<DispatchedCall>& RecordedDispatches() {
    static std::vector<DispatchedCall> calls;
    return calls;
}
