// What net list input and output, BOM import and the reports ask of the
// shell: the component parameter names of the settings, and their log
// window.
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "dialogs/shellcalls.h"
#include "nets/netlistin.h"
#include "shell/reportlog.h"

const char* NetlistParameterName(int n) { return ComponentParameterName(n); }

int ShowNetlistLog(EditingWindow* window, const std::string& title, const std::vector<std::string>& lines) {
    if (!OpenLogWindow(window, title.c_str(), 80)) return 0;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    AppendLogLines(window, text.c_str());
    RequestLogSave(window);
    return 1;
}
