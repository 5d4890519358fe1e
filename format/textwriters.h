// The writers of text documents: plain text, trimmed text (what a hex dump
// is written as) and CSV from the aligned table lines that the CSV and
// dBASE readers build, chained by WriteTextDocument. The save entry
// (format/savefile.h) creates the file and closes it; the writers only
// append to it.
#pragma once

#include <cstdint>
#include <string>

#include "core/bufferedfile.h"

struct EditingWindow;

// Every writer takes the window whose active DataFile it writes, the
// buffered file open for writing, the target's name and the value
// (EditorKind << 16) | FileTypeCode. It answers its FileTypeCode when the
// whole document went into the file, 0 when it refuses the code (nothing
// written), when the window has no text document, or when a write failed.

// CSV, "CS" only: every TextLine whose text begins with "|" (after trailing
// blanks and tabs are dropped) becomes one record of the cells after the
// first "|"; other lines are left out.
uint32_t WriteCsvFromTable(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);
// Trimmed text, "HX" only: each line without its trailing characters 0 to 32.
uint32_t WriteTrimmedText(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);
// Plain text, every code, answering "AT": each line without its trailing
// characters 0 to 32 but for a form feed, which stays with what is before it.
uint32_t WritePlainText(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);
// The CSV writer, else the trimmed one, else the plain one; answers
// (1 << 16) | the FileTypeCode of the one that wrote, or 0 when it failed.
uint32_t WriteTextDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value);

// ---- The line forms, without their line ends.

// A line as the plain writer (keepFormFeed 1) or the trimmed writer writes it.
std::string TrimmedTextLine(const std::string& line, int keepFormFeed);
// The CSV record of a table line; 0 when the line is no table line.
// Cells lose their leading blanks and trailing characters 0 to 32; a cell
// holding a comma, a double quote, CR or LF is quoted with its double quotes
// doubled (RFC 4180), so the CSV reader gives back the same cells.
int CsvRecordOfTableLine(const std::string& line, std::string& record);
