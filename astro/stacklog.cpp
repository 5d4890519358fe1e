// The stacking log's light-frame lines and the stack's name.
#include "astro/stacklog.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "platform/file.h"

// Writes the result texts of the stacking log and reads a frame's line back into a StackLogEntry.
// A line is StackLogFileStart's text followed by a result; the later passes put theirs behind the
// head instead. ReadStackLogLine looks for the very words the writers use, so a change of wording
// must be made on both sides. Offsets pass through three decimals here, while matrices travel as
// hex digits and lose nothing. StackResultName stands apart and asks the file system which names
// are taken.
static std::string Real3(double value) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendReal(out, value, 3);
    return text;
}

std::string StackLogFileStart(const std::string& name) { return "File \"" + name + "\"  "; }

std::string StackOffsetResult(double x, double y) { return "Offset: ( " + Real3(x) + " " + Real3(y) + " )."; }

std::string StackDerotationResult(double scale, double degrees, double x, double y) {
    std::string text;
    // A scale of 1.0005 goes unmentioned, while 0.998 and 1.001 are written.
    if (scale < 0.999 || scale >= 1.001) {
        char compact[64];
        FormatRealCompact(compact, sizeof compact, scale, 6);
        text = std::string("Magnification: ") + compact + ", ";
    }
    // The degree sign is one byte, not UTF-8. The comma behind it also ends the hex escape; a hex
    // digit there would be taken into it.
    return text + "Rotation: " + Real3(degrees) + "\xB0, Offset: ( " + Real3(x) + " " + Real3(y) + " ), ";
}

std::string StackMatrixResult(const double coefficients[6]) {
    std::string text = "Matrix: [";
    for (int i = 0; i < 6; i++) {
        char hex[20];
        FormatHexBytes(hex, sizeof hex, coefficients[i]);
        if (i > 0) text += " ";
        text += hex;
    }
    return text + "].";
}

std::string StackCountMismatchResult(int reference, int frame) {
    return "Bypassed due to star count mismatch (" + std::to_string(reference) + "/" + std::to_string(frame) + ").";
}

std::string StackPoorCorrelationResult(int matched, int reference, int frame) {
    return "Bypassed due to poor star correlation (" + std::to_string(matched) + " of " +
           std::to_string(reference) + "/" + std::to_string(frame) + ").";
}

std::string StackRestackedLine(const std::string& head, double dx, double dy) {
    return head + "     Restacked: ( " + Real3(dx) + " " + Real3(dy) + " ).";
}

std::string StackPurgedLine(const std::string& head, long purged) {
    if (purged == 0) return head + "     No deviant pixels.";
    return head + "     " + std::to_string(purged) + " deviant pixels purged.";
}

static bool StartsWithFolded(const char* text, const char* prefix) {
    // A text shorter than the prefix fails at its closing zero, so the loop does not run past it.
    for (; *prefix; text++, prefix++)
        if (FoldCase(uint8_t(*text)) != FoldCase(uint8_t(*prefix))) return false;
    return true;
}

static int FrameNumber(const std::string& name) {
    size_t end = name.size();
    size_t dot = name.rfind('.');
    // A dot in a folder's name is no extension: in "run.2\frame12" the digits are sought at the
    // very end, giving 12.
    if (dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos) end = dot;
    size_t start = end;
    while (start > 0 && std::isdigit(uint8_t(name[start - 1])) && end - start < 9) start--;
    // At most nine digits were taken, so the number stays within an int. "M42-007.fit" gives 7.
    int number = 0;
    for (size_t i = start; i < end; i++) number = number * 10 + (name[i] - '0');
    return number;
}

// Reads "( x y )" after the cursor; 1 when both numbers are there and finite.
static int ReadPair(const char* at, double& x, double& y) {
    while (*at == ' ') at++;
    // The cursor is captured by reference, so the second number is read from where the first
    // ended. The first character is checked so that a missing number fails instead of being read
    // as a value.
    auto readOne = [&at](double& value) {
        while (*at == ' ') at++;
        if (!(*at == '-' || *at == '+' || *at == '.' || std::isdigit(uint8_t(*at)))) return false;
        value = ReadReal(at);
        return std::isfinite(value);
    };
    return readOne(x) && readOne(y);
}

static int ReadMatrix(const char* at, double matrix[6]) {
    for (int i = 0; i < 6; i++) {
        while (*at == ' ') at++;
        int digits = 0;
        while (std::isxdigit(uint8_t(at[digits]))) digits++;
        // A coefficient is exactly 16 digits, the 8 bytes of a double, so a cut or run-together
        // one is refused.
        if (digits != 16) return 0;
        matrix[i] = ReadHexReal(at);
        if (!std::isfinite(matrix[i])) return 0;
    }
    return 1;
}

int ReadStackLogLine(const std::string& line, StackLogEntry& entry) {
    // Cleared first, so nothing of an earlier line remains, even when the answer is 0. An answer
    // of 1 means only that the line names a frame; the kind tells whether its numbers can be used.
    entry = StackLogEntry();
    if (!StartsWithFolded(line.c_str(), "File \"")) return 0;
    size_t close = line.find('"', 6);
    if (close == std::string::npos) return 0;
    // The name starts behind the six characters of the prefix: in File "a.fit" the closing quote
    // is at 11, so five characters are taken.
    entry.name = line.substr(6, close - 6);
    entry.head = line.substr(0, close + 1);
    entry.frameNumber = FrameNumber(entry.name);
    const char* result = line.c_str() + close + 1;
    while (*result == ' ') result++;
    // Only the beginning of the result is compared, and case counts here. A derotation line
    // therefore stays kStackLogOther, although it has an offset further on.
    if (!std::strncmp(result, "Loaded", 6)) {
        entry.kind = kStackLogLoaded;
    } else if (!std::strncmp(result, "Offset: (", 9)) {
        if (ReadPair(result + 9, entry.dx, entry.dy)) entry.kind = kStackLogOffset;
    } else if (!std::strncmp(result, "Restacked: (", 12)) {
        if (ReadPair(result + 12, entry.dx, entry.dy)) entry.kind = kStackLogRestacked;
    } else if (!std::strncmp(result, "Matrix: [", 9)) {
        double matrix[6];
        if (ReadMatrix(result + 9, matrix)) {
            // Copied only when all six were read, so a damaged line leaves the identity in the
            // entry.
            std::memcpy(entry.matrix, matrix, sizeof matrix);
            entry.kind = kStackLogMatrix;
        }
    }
    // ReadPair may have stored x before y failed; a skipped line must not keep half a shift.
    if (entry.kind == kStackLogOther) entry.dx = entry.dy = 0;
    return 1;
}

void AddStackSkew(double& dx, double& dy, int skewX, int skewY, int count, int frame, int base) {
    if (count == 0) return;
    long long steps = (long long)frame - base;
    // With skewX 30, a count of 10, base 3 and frame 7, dx grows by 30 * 4 / 10 = 12. Frames
    // numbered below the base shift the other way.
    dx += double(skewX * steps) / count;
    dy += double(skewY * steps) / count;
}

std::string StackResultName(const std::string& path) {
    std::string name = path;
    size_t n = name.size();
    if (n >= 4 && name[n - 4] == '.' && !StartsWithFolded(name.c_str() + n - 4, ".fit"))
        name.replace(n - 3, 3, "fit");
    n = name.size();
    if (n >= 4 && StartsWithFolded(name.c_str() + n - 4, ".fit")) {
        size_t start = n - 4;
        while (start > 0 && std::isdigit(uint8_t(name[start - 1]))) start--;
        // A name that is nothing but the number keeps it.
        bool numbered = start < n - 4 && start >= 2 && name[start - 1] == '-' && name[start - 2] != '\\';
        // Takes out the dash and the digits: in "M42-007.fit" the digits start at 4, so four
        // characters go from position 3.
        if (numbered) name.erase(start - 1, n - 4 - start + 1);
    }
    if (name.empty() || GetPathKind(name.c_str()) == kPathMissing) return name;
    // The name of a file that is there already (the first frame itself when
    // it carries no "-number", as frame00.fit does, or an earlier stack):
    // the first save would write the stack over it. "_1", "_2", ... before
    // the extension make a name of the stack's own.
    const size_t folder = name.find_last_of("\\/");
    size_t dot = name.rfind('.');
    // With no dot behind the last folder, the number is put at the very end of the name.
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) dot = name.size();
    for (int k = 1; k < 10000; k++) {
        std::string unused = name.substr(0, dot) + "_" + std::to_string(k) + name.substr(dot);
        if (GetPathKind(unused.c_str()) == kPathMissing) return unused;
    }
    return name;
}
