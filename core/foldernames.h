// Names of files that a document names inside itself (pictures, pages of
// an image map) and that must stay inside the document's folder.
#pragma once

#include <string>

// Whether a name stays inside the folder it is taken relative to:
// relative, with no drive, UNC or device prefix, no ".." part and no part
// that names a device (CON, NUL, COM1 and the like, with any extension).
bool IsNameInsideFolder(const std::string& name);

// Whether a name taken from a document or table (a layer or signal name)
// can stand as a file name in the document's folder: not empty, no '\',
// '/' or ':', no "..", no wildcard ('*', '?') and no device name. Anything
// else would reach another folder or another file than the one named.
bool IsPlainFileName(const std::string& name);
