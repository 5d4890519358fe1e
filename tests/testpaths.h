#pragma once
// Where the tests find their files: tests/data, the fuzz seeds, and (in the
// Windows tests) the folder for screenshots a person looks at. Only
// tests/testpaths.cpp is compiled with the tree's absolute paths, so every
// other test object is the same in any clone of the tree and the compiler
// cache hands it from one clone to the next.
#include <string>

// tests/data followed by `rest` ("/native/x.txt").
std::string TestData(const std::string& rest = "");
// fuzz/corpus followed by `rest`.
std::string FuzzCorpus(const std::string& rest = "");
// The Windows tests' output folder, without a trailing slash.
std::string TestOutput();
