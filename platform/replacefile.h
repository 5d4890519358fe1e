// Putting a finished file in place of an old one, and removing a file: the
// last step of every safe save (write a temporary file beside the target,
// check every write and the close, then replace the target in one step).
// Paths are written the Windows way, as everywhere in platform/.
#pragma once

// Moves the temporary file over the target, replacing a target that exists,
// and has the system write the move through before it answers where it can.
// 1 when the target now holds the temporary file's contents; 0 otherwise,
// and then the target is unchanged and the temporary file is still there.
int ReplaceFileWith(const char* tempPath, const char* targetPath);

// Deletes the file. 1 when it is gone (also when it was missing), 0 when the
// system refused.
int DeleteFileAt(const char* path);
