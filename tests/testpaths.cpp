/*
 * Joins a caller's suffix to folder paths that come in as macros, adding no separator.
 */
#include "tests/testpaths.h"

std::string TestData(const std::string& rest) { return QV_TEST_DATA + rest; }

#ifdef QV_FUZZ_CORPUS
std::string FuzzCorpus(const std::string& rest) { return QV_FUZZ_CORPUS + rest; }
#endif

#ifdef QV_TEST_OUTPUT
std::string TestOutput() { return QV_TEST_OUTPUT; }
#endif
