// Document locks: an open handle that a document keeps on its own file while
// it is open, so that no other program can open the file meanwhile. Portable
// code holds the handle as an opaque pointer-sized word (word A of the tag-2
// sub-cell of a DataFile's FileNameRecord) and never looks inside it.
#pragma once

// Opens the existing file for reading with no sharing and answers its handle;
// null when the file cannot be opened or is held by someone else already.
void* OpenDocumentLock(const char* path);

// Closes a handle from OpenDocumentLock, which frees the file for others.
// 1, or 0 for null.
int CloseDocumentLock(void* handle);
