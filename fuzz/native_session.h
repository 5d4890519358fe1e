// What the fuzz targets that read whole data files share: a window with one
// document to read into, and reading and writing through one buffered file
// that the whole process reuses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "format/headerrecords.h"
#include "format/nativefile.h"
#include "platform/posix/messagebox_fake.h"
#include "shell/quicklaunch.h"
#include "scratch.h"

namespace fuzzsession {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

// A file of the target's scratch folder: "<what>.txt".
inline std::string ScratchPath(const char* target, const char* what) {
    return fuzzscratch::Path(target, (std::string(what) + ".txt").c_str());
}

struct Session {
    EditingWindow* window;
    Cell* head;
};

// A PCB window showing a new version 6 document of the given name.
inline Session NewSession(const char* path) {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, path, KindAndCode(kEditorPcb, kFileTypeNative6));
    window->ActiveDataFile = head;
    return Session{window, head};
}

inline void EndSession(Session& s) {
    ReleaseCellTree(WindowRing(s.window));
    FreeEditingWindowRecord(s.window);
}

// One buffered file for every read and write of the process: making a
// record of half a megabyte for each would be most of a run's time. A
// record serves one file after the other; opening starts it afresh.
inline BufferedFile* SharedFile() {
    static BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    return file;
}

// The reader's answer for the file read into the session's document; 0
// when the file cannot be opened.
inline uint32_t ReadWith(Session& s, const std::string& path, Reader reader) {
    BufferedFile* file = SharedFile();
    uint32_t answer = 0;
    if (OpenReadFile(file, path.c_str())) {
        ReadFileBlock(file);
        answer = reader(nullptr, s.head, file, path.c_str(), 0);
    }
    CloseFile(file);
    ResetMessageBoxFake();   // a file cut short is told: keep no box across runs
    return answer;
}

// The document as version 6 text; empty when the writer refused (a record
// too long for a line).
inline std::string WriteSix(Session& s, uint32_t answer, const std::string& path) {
    BufferedFile* file = SharedFile();
    if (!OpenWriteFile(file, path.c_str())) std::abort();
    LocalTime now = {2024, 5, 0, 17, 13, 45, 0, 0};
    uint32_t written = WriteNativeDataFile(s.window, file, answer & 0xF0000, now);
    bool closed = CloseFile(file);
    if (!written || !closed) return std::string();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Differences between a save and the save after reopening it that the
// format's own rules make, and that AbortUnlessSame accepts.
enum ReopenAllowance : unsigned {
    // A Component's Bounds are measured when its EndComp line is read, from
    // values the save rounded to their written digits; the measure may then
    // differ from the first one in its last written digits. A pad's size has
    // one decimal fewer than the Bounds and its half diagonal counts, so
    // the two may lie up to five apart in the last digit. Each measure is
    // also a sum rounded to a double, within half a double's step of the
    // exact one: below 2^53 that is far under the last written digit, but
    // beyond it a double is coarser than a written unit, and a width that
    // the save cut to its written digits can move a bound one whole step
    // (64 at 4e17). A reader cannot avoid it, as it measures from the digits
    // it is given, which the save then rounds. And where the box reaches so
    // far that a double is coarser than a written unit, the items' own
    // coordinates reopen a double away from where they were, and a bound
    // measured from a point far off (a slight bulge's centre) carries that
    // step a few times over: a few steps of the box's largest number are
    // accepted there, and only there.
    kMeasuredBounds = 1,
    // A document read from an older format may have no grid snaps, which
    // the native format cannot say: a file without a Gridsnaps line opens
    // with a new document's grid. And the rat-nest layer an old option made
    // keeps the type and colours it gave, while the native reader gives
    // a layer named Ratnest, in any case, its fixed ones.
    kOldFormatDefaults = 2,
};

namespace reopen {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The line with its control and high bytes as \xNN, so that a tab or a
// carriage return in a report shows where it is.
inline std::string Shown(const std::string& line) {
    std::string shown;
    for (unsigned char c : line) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        if (c < 0x20 || c >= 0x7F) shown += hex;
        else shown += char(c);
    }
    return shown;
}

inline bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The value of " Field:" up to the next blank, and the line without it.
inline bool SplitField(const std::string& line, const char* field, std::string* value, std::string* rest) {
    size_t at = line.find(field);
    if (at == std::string::npos) return false;
    size_t from = at + std::strlen(field), end = line.find(' ', from);
    if (end == std::string::npos) end = line.size();
    *value = line.substr(from, end - from);
    *rest = line.substr(0, at) + line.substr(end);
    return true;
}

// One written number's last digit stands for this much.
inline double LastDigit(const std::string& number) {
    size_t point = number.find('.');
    if (point == std::string::npos) return 1.0;
    return std::pow(10.0, -double(number.size() - point - 1));
}

// The step from the value to the next double away from zero.
inline double DoubleStep(double value) {
    double magnitude = std::fabs(value);
    return std::nextafter(magnitude, HUGE_VAL) - magnitude;
}

// Two Component lines equal but for Bounds numbers up to five in the last
// digit apart and one double's step, and a few steps of the box's largest
// number where a double is coarser than its last digit (see kMeasuredBounds).
inline bool BoundsRounded(const std::string& a, const std::string& b) {
    if (!StartsWith(a, "Component::") || !StartsWith(b, "Component::")) return false;
    std::string va, vb, ra, rb;
    if (!SplitField(a, " Bounds:", &va, &ra) || !SplitField(b, " Bounds:", &vb, &rb) || ra != rb) return false;
    for (char& c : va) c = c == ';' ? ',' : c;
    for (char& c : vb) c = c == ';' ? ',' : c;
    std::vector<std::string> ta, tb;
    std::stringstream sa(va), sb(vb);
    std::string n;
    while (std::getline(sa, n, ',')) ta.push_back(n);
    while (std::getline(sb, n, ',')) tb.push_back(n);
    if (ta.size() != 4 || tb.size() != 4) return false;
    double largest = 0.0;
    for (const std::string& t : ta) largest = std::max(largest, std::fabs(std::strtod(t.c_str(), nullptr)));
    for (size_t i = 0; i < 4; i++) {
        double x = std::strtod(ta[i].c_str(), nullptr), y = std::strtod(tb[i].c_str(), nullptr);
        double digit = std::max(LastDigit(ta[i]), LastDigit(tb[i]));
        double steps = std::max(DoubleStep(x), DoubleStep(y));
        if (DoubleStep(largest) > digit) steps += 8.0 * DoubleStep(largest);
        if (!(std::fabs(x - y) <= 5.01 * digit + steps)) return false;
    }
    return true;
}

// A Layer line whose name the native reader takes for the rat-nest
// layer's, in any case, and the same line as that reader writes it again:
// with the rat-nest layer's own type and colours.
inline bool RatnestLayerReopened(const std::string& a, const std::string& b) {
    size_t at = a.find(" Name:");
    if (!StartsWith(a, "Layer:: ") || at == std::string::npos) return false;
    std::string name = a.substr(at + 6);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    return NamesRatnestLayer(name) && b == "Layer:: Type:7 Screen:+FFFF00 Print:+00FFFF" + a.substr(at);
}

}  // namespace reopen

// Stops the run, naming the first line that differs, unless the text
// written after reopening is the one written before, but for the
// differences `allowed` (ReopenAllowance bits) accepts.
inline void AbortUnlessSame(const std::string& first, const std::string& second, unsigned allowed = 0) {
    if (first == second) return;
    std::vector<std::string> a = reopen::Lines(first), b = reopen::Lines(second);
    bool firstHasGrid = false;
    for (const std::string& line : a) firstHasGrid = firstHasGrid || reopen::StartsWith(line, "Gridsnaps::");
    size_t i = 0, k = 0;
    while (i < a.size() || k < b.size()) {
        if (i < a.size() && k < b.size()) {
            if (a[i] == b[k] || ((allowed & kMeasuredBounds) && reopen::BoundsRounded(a[i], b[k]))) {
                i++, k++;
                continue;
            }
            if ((allowed & kOldFormatDefaults) && reopen::RatnestLayerReopened(a[i], b[k])) {
                i++, k++;
                continue;
            }
        }
        if ((allowed & kOldFormatDefaults) && !firstHasGrid && k < b.size() && reopen::StartsWith(b[k], "Gridsnaps::") &&
            b[k].find(" Index:0 Table:\r") != std::string::npos) {
            k++;
            continue;
        }
        std::fprintf(stderr, "saved again differs from the first save:\n  first: %s\n  again: %s\n",
                     i < a.size() ? reopen::Shown(a[i]).c_str() : "(end)",
                     k < b.size() ? reopen::Shown(b[k]).c_str() : "(end)");
        std::abort();
    }
}

}  // namespace fuzzsession
