// The stacking wizard's settings keys: its option bits, the parameters of
// its three parameter dialogs, the kept dialog geometry and the list of
// recent stacking folders. Only the user-interface thread calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "Astro Open Flags": the option bits as two hexadecimal digits. An unset
// key reads as 0.
int ReadAstroOpenFlags();
void WriteAstroOpenFlags(int options);

// The fields of the parameter dialogs ("Astro Open Stack").
struct AstroOpenStack {
    double DeviationFactor = 0;   // k of the deviant-pixel removal
    int32_t HorizontalSkew = 0;   // pixels of drift over SkewFileCount frame numbers
    int32_t VerticalSkew = 0;
    int32_t SkewFileCount = 0;
    int32_t reserved = 0;         // stored, never used
    int32_t ColorType = 0;        // CfaCode kind forced on light frames, 0 none
    int32_t ColorXOffset = 0;
    int32_t ColorYOffset = 0;
};
// 1 when the key was present (missing numbers read as 0), 0 when unset
// (the record is then left as it was).
int ReadAstroOpenStack(AstroOpenStack& s);
void WriteAstroOpenStack(const AstroOpenStack& s);

// The kept geometry ("Astro Open Box", written only by "&Save").
struct AstroOpenBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t splitter = 0;         // S, the left edge of the preview frame
    int32_t scroll = 0;           // horizontal scroll of the file list
    int32_t sort = 0;             // column in the low four bits, 0x10 descending
    int32_t widths[5] = {};       // column widths
};
// 1 when the key was present, 0 when unset (the record is then unchanged).
int ReadAstroOpenBox(AstroOpenBox& b);
void WriteAstroOpenBox(const AstroOpenBox& b);

// The opening push onto "Astro Stack List": the folder of the caller's
// active document (null: the caller has none, nothing is pushed), then
// "Skylumen Autosave Path" and "Skylumen Library Path". Replaces `folders` by
// the combo's entries, newest first up to the first empty value; the first,
// when there is one, is the folder to show.
void OpenAstroStackList(const char* activeDocumentName, std::vector<std::string>& folders);
