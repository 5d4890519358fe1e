// The Windows build runs: a window can be created and destroyed under Wine.
#include <windows.h>

#include <gtest/gtest.h>

TEST(Windows, CreatesAndDestroysAWindow) {
    HWND window = CreateWindowA("STATIC", "probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(DestroyWindow(window));
}
