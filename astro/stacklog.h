// The stacking log's light-frame lines, written and read back. A line is
// "File \"name\"  " and a result; the skewed re-stack and the deviant-pixel
// removal read the "Loaded", "Offset" and hex "Matrix" results back as the
// alignment of each frame, so a result must read back to what was written.
// Also the name a stack takes from its first frame.
#pragma once

#include <string>

// "File \"name\"  ": the beginning of a frame's line.
std::string StackLogFileStart(const std::string& name);

// Result texts (numbers with 3 decimals).
std::string StackOffsetResult(double x, double y);   // "Offset: ( x y )."
// Magnification (only off 1 by 0.001 or more), rotation in degrees, offset.
std::string StackDerotationResult(double scale, double degrees, double x, double y);
// "Matrix: [" six doubles as 16 hex digits each "].": read back exactly.
std::string StackMatrixResult(const double coefficients[6]);
std::string StackCountMismatchResult(int reference, int frame);
std::string StackPoorCorrelationResult(int matched, int reference, int frame);

// The later passes' lines: the old line's beginning (through its closing
// quote), five blanks and the result.
std::string StackRestackedLine(const std::string& head, double dx, double dy);
std::string StackPurgedLine(const std::string& head, long purged);

// What a frame's line says of the frame's alignment.
enum StackLogKind {
    kStackLogOther,       // bypassed, derotated or unreadable: skipped by the passes
    kStackLogLoaded,      // the first frame: no shift, the identity
    kStackLogOffset,      // dx, dy
    kStackLogMatrix,      // the six coefficients a, b, c, d, e, f
    kStackLogRestacked,   // dx, dy of the skewed re-stack
};

struct StackLogEntry {
    std::string head;     // "File \"name\"", the closing quote included
    std::string name;     // between the quotes
    int frameNumber = 0;  // digits right before the name's extension, 0 when none
    StackLogKind kind = kStackLogOther;
    double dx = 0, dy = 0;
    double matrix[6] = {1, 0, 0, 1, 0, 0};
};

// Reads a log line. Answers 0 for a line that is no frame's line (it does
// not begin with "File " and a quote, case-insensitively, or has no closing
// quote); 1 otherwise, with the entry filled. A result whose numbers are
// missing or not finite reads as kStackLogOther, so that no damaged line
// moves a frame.
int ReadStackLogLine(const std::string& line, StackLogEntry& entry);

// The skew of a frame numbered `frame` when `base` was loaded first:
// dx += skewX × (frame − base) / count, the same for dy. Nothing for a
// count of 0.
void AddStackSkew(double& dx, double& dy, int skewX, int skewY, int count, int frame, int base);

// The name a stack takes from its first frame's path: another extension
// becomes ".fit", and a sequence number "-digits" before ".fit" goes
// (M42-007.fit gives M42.fit, shot.jpg gives shot.fit). When a file of that
// name exists already (frame00.fit names itself), "_1" (or the first of
// "_2", "_3", ... that names no file) goes before the extension, so that
// saving the stack never writes over a frame or an earlier stack.
std::string StackResultName(const std::string& path);
