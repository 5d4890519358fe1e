// The Re-Open and Re-Call lists.
#include "shell/recentlists.h"

#include <string>

#include "core/settings.h"
#include "platform/file.h"
#include "shell/fileopenlist.h"
#include "shell/quicklaunch.h"

namespace {

constexpr int kRecentValueSize = 1024;

// Deletes the key's values whose file is missing, the path taken from the
// offset; a value shorter than the offset counts as missing.
void PurgeList(const char* key, int offset) {
    char value[kRecentValueSize];
    for (int index = 0;;) {
        int length = GetSettingN(key, value, sizeof value, index);
        if (length < 0) return;
        if (length >= int(sizeof value) - 1) {   // too long to test whole: kept
            index++;
            continue;
        }
        bool missing = length < offset || GetPathKind(value + offset) != kPathFile;
        if (missing) DeleteSettingN(key, index);
        else index++;
    }
}

}  // namespace

std::string RecallStampText(const LocalTime& time) { return DateStampText(time, " ") + " "; }

int AddRecentFile(const char* path) {
    if (!path || !*path) return 0;
    LocalTime now = LocalTimeNow;
    if (now.year == 0) ReadLocalTime(&now);   // before the first program tick
    std::string value = RecallStampText(now) + path;
    return PushRecentEntry("Re-Call List", value.c_str(), kReCallListLimits);
}

int PurgeRecentLists(int flags) {
    if (flags & kPurgeReOpenList) PurgeList("Re-Open List", 0);
    if (flags & kPurgeReCallList) PurgeList("Re-Call List", kRecallPathOffset);
    return 1;
}
