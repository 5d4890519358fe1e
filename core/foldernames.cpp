// Names of files named inside documents (see foldernames.h).
#include "core/foldernames.h"

#include "core/casefold.h"

bool IsNameInsideFolder(const std::string& name) {
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return false;               // rooted or UNC
    if (name.find(':') != std::string::npos) return false;             // drive, device or stream
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        // Windows ignores trailing dots and blanks, so ".. " is ".." too.
        while (!part.empty() && (part.back() == ' ' || part.back() == '.') && part.find_first_not_of('.') != std::string::npos)
            part.pop_back();
        if (part.find_first_not_of('.') == std::string::npos && part.size() >= 2) return false;
        // Device names open the device whatever extension follows (NUL.gif);
        // reading the console would wait for ever.
        std::string base = part.substr(0, part.find('.'));
        while (!base.empty() && base.back() == ' ') base.pop_back();
        for (const char* device : kDevices)
            if (EqualNoCase(base.c_str(), device)) return false;
        if (base.size() == 4 && (EqualNoCase(base.c_str(), "COM", 3) || EqualNoCase(base.c_str(), "LPT", 3)) &&
            base[3] >= '0' && base[3] <= '9')
            return false;
        start = end + 1;
    }
    return true;
}

bool IsPlainFileName(const std::string& name) {
    if (name.find_first_of("\\/:*?") != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    return IsNameInsideFolder(name);
}
