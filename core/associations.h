// The program as the opener of its file types, and the system's browser and
// mail client: the table of file classes with their extensions, the texts
// the registry gets for a class, and the safe building of the command lines
// that open a web address or a mail. Reading and writing the registry is
// core/win32/associations.cpp's.
#pragma once

#include <string>
#include <vector>

// One file class; its place n in the table is its bit 1 << n in the masks.
struct FileTypeEntry {
    const char* className;
    const char* description;
    int editorKind;   // the icon index and the -e value; 0 lets the program detect
    std::vector<std::string> extensions;
};
const std::vector<FileTypeEntry>& FileTypeTable();

// Classes of the program begin with this.
constexpr char kAssociationClassPrefix[] = "Quorvanta_";
// Whether an extension key's value names one of the program's classes.
bool IsProgramClass(const char* value);

// The texts of a class: the icon ("<stem>.exe,<kind>") and the open command
// ("<stem>.exe -e<kind> "%1""), where stem is the program's path without
// its extension.
std::string AssociationIconText(const std::string& programStem, int editorKind);
std::string AssociationOpenCommand(const std::string& programStem, int editorKind);

// The question put before anything is registered.
extern const char kRegisterQuestion[];
extern const char kRegisterCaption[];

// ---- Opening an address with a command read from the system

// The text percent-encoded: letters, digits and "-._~" stay, so do the
// characters of `keep`; every other byte becomes "%" and two hex digits.
std::string PercentEncode(const std::string& text, const char* keep = "");
// "mailto:" + the encoded address (its "@" kept) + "?subject=" + the encoded
// subject (no "?subject=" for an empty subject).
std::string MailToAddress(const std::string& address, const std::string& subject);

// Splits a command read from the system (the browser's or the mail
// client's) into the program, up to and including ".exe" (its quotes taken
// off), and the parameters, in which "%1" becomes the address as one quoted
// argument (the address is appended so when there is no "%1", unless
// `appendWithoutMark` is 0: the parameters then stay as written). The
// address must already be encoded: one holding a quote, a control character
// or a blank is refused, so that it can never split into several arguments.
// 0 when the command names no ".exe" or the address is refused.
int BuildAddressCommand(const std::string& command, const std::string& address, std::string* program,
                        std::string* parameters, int appendWithoutMark = 1);
