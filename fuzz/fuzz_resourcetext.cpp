// Fuzz target for the resource texts a user may replace with files beside
// the program: the input is read as context-help source (every entry must
// come out as key, title and at most a paragraph and a picture name, each
// within its limit), as a word list (which must stay sorted and framed by
// its NULs), and as a picture word table (which must never be read past
// its end).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "render/pictures.h"
#include "shell/resourcetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);

    Cell list = {};
    MakeRingOfOne(&list);
    ResourceLineReader reader = ResourceBytesReader(text, size);
    int added = ParseContextHelp(&reader, &list);
    int counted = 0;
    for (Cell* m = NextMember(&list); m != &list; m = NextMember(m)) {
        char line[kHelpParagraphLimit + 8];
        if (CopyCellTextRaw(line, sizeof line, m->link) > kHelpParagraphLimit + 6) std::abort();
        counted++;
    }
    if (counted != added) std::abort();
    ReleaseCellTree(&list);

    std::vector<char> words;
    reader = ResourceBytesReader(text, size);
    ParseLexicon(&reader, words);
    if (words.size() < 4 || words[0] || words[1] || words.back() || words[words.size() - 2]) std::abort();
    const char* previous = nullptr;
    for (size_t at = 2; at < words.size() - 2; at += std::strlen(&words[at]) + 1) {
        if (previous && CompareLexiconWords(&words[at], previous) < 1) std::abort();
        previous = &words[at];
    }

    std::vector<uint16_t> table(size / 2);
    if (!table.empty()) std::memcpy(table.data(), data, table.size() * 2);
    MakeRingOfOne(&list);
    BuildBuiltInPicture(&list, table.data(), table.size());
    ReleaseCellTree(&list);
    return 0;
}
