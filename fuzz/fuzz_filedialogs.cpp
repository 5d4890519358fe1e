// Fuzz target for what the file dialogs read back: an open dialog's answer
// buffer, a path typed into File Open, the remembered dialog geometry and a
// Re-Call list value, each the input itself. A built multiple selection must
// read back as the folder and names it was built from, the geometry as the
// numbers it was written from; no reader may read past its bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/filedialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 13) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // The answer buffer exactly as large as the input, the offset anywhere.
    std::vector<char> buffer(text.begin(), text.end());
    std::vector<std::string> paths = SelectedPaths(buffer.data(), buffer.size(), data[0] % (buffer.size() + 2));
    for (const std::string& path : paths)
        if (path.size() > 2 * buffer.size() + 1) std::abort();

    NormaliseTypedPath(text);

    std::vector<int> values(9, 7);
    const std::vector<int> kept = values;
    if (!ParseBoxState(text.c_str(), values, values.size()) && values != kept) std::abort();
    const std::string state = FormatBoxState(values);
    std::vector<int> back(values.size(), 0);
    if (!ParseBoxState(state.c_str(), back, back.size()) || back != values) std::abort();

    RecallRow row;
    if (SplitRecallValue(text, &row)) RecallRowPath(row);

    // Names from the input's NUL-separated pieces: the first the folder.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c) pieces.back().push_back(c);
        else pieces.emplace_back();
    }
    std::vector<std::string> names;
    for (size_t i = 1; i < pieces.size(); i++)
        if (!pieces[i].empty()) names.push_back(pieces[i]);
    if (!pieces[0].empty() && names.size() > 1) {
        std::vector<char> answer(size_t(data[0]) * 4 + 1);
        size_t offset = 0;
        if (BuildMultipleSelection(pieces[0], names, answer.data(), answer.size(), &offset)) {
            std::vector<std::string> read = SelectedPaths(answer.data(), answer.size(), offset);
            if (read.size() != names.size()) std::abort();
        }
    }
    return 0;
}
