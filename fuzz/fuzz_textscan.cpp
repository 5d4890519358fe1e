// Fuzz target for the text readers: every reader walks the input from start
// to end in several modes, delimiter sets and limits. Destinations are heap
// blocks of exactly the size each reader is promised, so a write past it is
// caught; every call must advance the cursor or stand on the NUL, and never
// leave the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/textscan.h"

namespace {

const char* gStart;
const char* gEnd;  // the NUL

// A reader called at `before` left the cursor at `after`.
void CheckStep(const char* before, const char* after) {
    if (after < gStart || after > gEnd) std::abort();     // left the text
    if (after == before && before != gEnd) std::abort();  // no progress
    if (after < before) std::abort();                     // went back
}

// Runs `read` from the start of the text until it reaches the NUL.
template <typename Read>
void Walk(Read read) {
    const char* cursor = gStart;
    while (*cursor) {
        const char* before = cursor;
        read(cursor);
        CheckStep(before, cursor);
    }
    const char* before = cursor;
    read(cursor);  // at the NUL a reader reads nothing
    if (cursor != before) std::abort();
}

// A destination of exactly `size` bytes on the heap (at least one, so that a
// limit of 0 has an address to leave alone).
struct Block {
    explicit Block(size_t size) : bytes(size ? size : 1) {}
    char* data() { return bytes.data(); }
    std::vector<char> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    gStart = text.data();
    gEnd = gStart + std::strlen(gStart);

    // Four of the token modes, the sixth byte choosing which: the fuzzer
    // meets every mode, and no input pays for walking the text twelve times.
    static const int kModes[] = {-9, -4, -2, 0, 1, 2, 3, 4, 5, 7, 8, 9};
    constexpr size_t kModeCount = sizeof kModes / sizeof kModes[0];
    const size_t first = size > 5 ? data[5] : size;
    Block token(kTokenBufferSize);
    for (size_t k = 0; k < kModeCount; k += 3) {
        const int mode = kModes[(first + k) % kModeCount];
        Walk([&](const char*& c) {
            int n = ReadToken(token.data(), c, mode);
            if (n < 0 || n > kTokenMaxLength || token.data()[n] != 0) std::abort();
        });
    }

    // The sets the system uses, and one taken from the input itself.
    uint32_t fromInput = 0;
    if (size >= 4) std::memcpy(&fromInput, data, 4);
    const uint32_t kSets[] = {':', ' ', '"', 0x7C2C, 0x090D0A, 0x203E, 0x202C, 0x202C3B, 0, fromInput};
    const int kLimits[] = {0, 1, 2, 4, 32, 256, -1, -4, -32, -256, INT32_MIN};
    constexpr size_t kLimitCount = sizeof kLimits / sizeof kLimits[0];
    // Each set is walked with two of the limits, a positive and a negative
    // one as a rule, which the input's fifth byte chooses: the fuzzer meets
    // every pair, and no input pays for walking the text with all of them.
    const size_t pick = size > 4 ? data[4] : size;
    for (size_t i = 0; i < sizeof kSets / sizeof kSets[0]; i++) {
        const uint32_t set = kSets[i];
        for (int limit : {kLimits[(pick + i) % kLimitCount], kLimits[(pick + i + kLimitCount / 2) % kLimitCount]}) {
            // The most negative limit promises 2^31 bytes; the field cannot
            // be longer than the text.
            size_t room = limit == INT32_MIN ? size + 1 : size_t(limit < 0 ? -limit : limit);
            Block field(room);
            Walk([&](const char*& c) {
                int n = ReadField(field.data(), c, set, limit);
                if (n < 0 || (room ? size_t(n) >= room : n != 0)) std::abort();
            });
            Walk([&](const char*& c) {
                int d = ReadFieldDelimiter(field.data(), c, set, limit);
                if (d < 0 || d > 255) std::abort();
            });
            CopyField(field.data(), gStart, set, limit);
        }
        Walk([&](const char*& c) { ReadDelimitedInt(c, set); });
    }

    for (int length : {1, 2, 8, 64, 300}) {
        Block word(size_t(length) + 1);
        Walk([&](const char*& c) {
            int n = ReadWord(word.data(), c, length);
            if (n < 0 || n > length) std::abort();
        });
    }
    {
        // Without room a plain word cannot advance: one call, bounds only.
        Block word(1);
        const char* c = gStart;
        ReadWord(word.data(), c, 0);
        if (c < gStart || c > gEnd) std::abort();
    }

    Walk([](const char*& c) { ReadInt(c); });
    Walk([](const char*& c) { ReadHex(c); });
    for (int count : {1, 3, 8, 100}) Walk([&](const char*& c) { ReadHexDigits(c, count); });
    Walk([](const char*& c) { ReadHexReal(c); });
    Walk([](const char*& c) { ReadDecimalFraction(c); });
    Walk([](const char*& c) { ReadFixed16(c); });
    Walk([](const char*& c) { ReadReal(c); });
    Walk([&](const char*& c) { RoundToDecimals(ReadRealExponent(c), int(size) - 8); });

    ParseInt(gStart);
    ParseHex(gStart);
    ParseHexReal(gStart);
    ParseFixed16(gStart);
    ParseReal(gStart);
    ParseRealExponent(gStart);
    return 0;
}
