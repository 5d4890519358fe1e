// Names of files that a document names inside itself (pictures, pages of
// an image map) and that must stay inside the document's folder.
#pragma once

#include <string>

// Whether a name stays inside the folder it is taken relative to:
// relative, with no drive, UNC or device prefix, no ".." part and no part
// that names a device (CON, NUL, COM1 and the like, with any extension).
bool IsNameInsideFolder(const std::string& name);
