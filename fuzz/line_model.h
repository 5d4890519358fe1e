// The reference model of how the buffered file splits a file into lines,
// which the text targets check the readers against.
#pragma once

#include <string>
#include <vector>

// The file's lines as the buffered file reads them: NULs are dropped first,
// so that even CR NUL LF ends one line; CR, LF and CR LF each end a line.
inline std::vector<std::string> SplitLines(const std::string& file) {
    std::string bytes;
    for (char c : file)
        if (c) bytes += c;
    std::vector<std::string> lines;
    std::string line;
    bool open = false;   // a line has begun
    for (size_t i = 0; i < bytes.size(); i++) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') i++;
            lines.push_back(line);
            line.clear();
            open = false;
        } else {
            open = true;
            line += c;
        }
    }
    if (open) lines.push_back(line);
    return lines;
}
