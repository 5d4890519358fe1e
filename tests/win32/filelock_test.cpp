// Document locks on Windows: while a document holds its file, nobody else can
// open it, and closing the lock frees the file again.
#include "platform/filelock.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(DocumentLock, HoldsTheFileUntilClosed) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "qvl", 0, path), 0u);   // creates the file

    void* lock = OpenDocumentLock(path);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(OpenDocumentLock(path), nullptr);
    HANDLE reader = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(reader, INVALID_HANDLE_VALUE);   // not even a sharing reader gets in

    EXPECT_EQ(CloseDocumentLock(lock), 1);
    void* again = OpenDocumentLock(path);
    EXPECT_NE(again, nullptr);
    CloseDocumentLock(again);
    EXPECT_EQ(CloseDocumentLock(nullptr), 0);
    EXPECT_EQ(OpenDocumentLock("C:\\no such folder\\no such file"), nullptr);
    DeleteFileA(path);
}
