// The lines of a report window's log, for the tests of report logs and of
// the workers that write them, native and under Wine alike.
#pragma once

#include <string>
#include <vector>

#include "shell/reportlog.h"
#include "tests/testfiles.h"

namespace testfiles {

// The lines of the report window's log; none when it has no log.
inline std::vector<std::string> LogLinesOf(EditingWindow* report) {
    EditingWindow* log = LogWindowOf(report);
    return log ? DocumentLines(log->ActiveDataFile) : std::vector<std::string>{};
}

}  // namespace testfiles
