// What the fuzz targets that check "nothing changed" compare: the state of a
// DataFile (its head, each member and the sub-cells chained to it, cell by
// cell) and the read state of a buffered file (where it stands and the bytes
// of its block). Two states are equal when nothing was added, removed or
// changed in between.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/bufferedfile.h"
#include "core/cell.h"

namespace fuzzstate {

// Sub-cells followed per member; enough for every record a reader makes on
// a new DataFile, and a bound for a Component, whose chain leads into its
// inner list and back.
constexpr int kChainCellLimit = 256;

inline void AddCell(std::vector<uint64_t>& state, const Cell* cell) {
    uint64_t words[4];
    std::memcpy(words, cell, sizeof words);   // a text cell's characters run into the spare bytes
    state.insert(state.end(), words, words + 4);
}

inline std::vector<uint64_t> DocumentState(const Cell* head) {
    std::vector<uint64_t> state;
    AddCell(state, head);
    for (const Cell* member = NextMember(head); member != head; member = NextMember(member)) {
        AddCell(state, member);
        int n = 0;
        for (const Cell* sub = member->link; sub && n < kChainCellLimit; sub = sub->link, n++) AddCell(state, sub);
    }
    return state;
}

inline std::vector<uint64_t> FileState(const BufferedFile* file) {
    std::vector<uint64_t> state = {uint64_t(file->offset), uint64_t(file->count), uint64_t(file->position),
                                   uint64_t(file->atEnd), uint64_t(file->size)};
    if (file->count > 0) {
        std::vector<uint64_t> bytes((size_t(file->count) + 7) / 8);
        std::memcpy(bytes.data(), file->buffer, size_t(file->count));
        state.insert(state.end(), bytes.begin(), bytes.end());
    }
    return state;
}

}  // namespace fuzzstate
