// HPGL plots from outside: hp2xx's packaged test plots. The plots that hold
// pen moves open as drawings with Lines on their pen layers; those that are
// made of what the importer passes over (labels, fills, character sets)
// still open without a crash when asked for as HPGL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "filters/hpglimport.h"
#include "tests/filters/importtests.h"

namespace {

const std::filesystem::path kPlots = "/usr/share/doc/hp2xx/hp-tests";

// The plot as a file: unpacked into the test's folder when gzipped.
std::string PlotFile(const std::string& name) {
    std::string path = (kPlots / name).string();
    if (name.size() < 3 || name.substr(name.size() - 3) != ".gz") return path;
    std::string out = importtests::WriteFile(name.substr(0, name.size() - 3), "");
    std::string command = "gzip -dc '" + path + "' > '" + out + "'";
    return std::system(command.c_str()) == 0 ? out : "";
}

TEST(HpglOutsideFiles, Hp2xxTestPlots) {
    if (!std::filesystem::exists(kPlots / "arcs.hp")) GTEST_SKIP() << "hp2xx's test plots are not installed (package hp2xx)";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kPlots)) {
        std::string name = entry.path().filename().string();
        if (name == "readme" || name.find(".eps") != std::string::npos) continue;
        std::string path = PlotFile(name);
        ASSERT_FALSE(path.empty()) << name;
        importtests::ImportDocument detected(kEditorDrawing), asked(kEditorDrawing);
        uint32_t answer = detected.Read(ImportHpgl, path);
        EXPECT_EQ(asked.Read(ImportHpgl, path, kFileTypeHpgl), 0x44850u) << name;
        // Plots of labels alone (character sets, page texts) give no items.
        bool labelsOnly = name == "charsets.hp" || name == "pages.hp";
        if (answer && !labelsOnly) {
            EXPECT_GT(importtests::Items(detected.head).size(), 0u) << name;
            count++;
        }
    }
    // The plots that the content test takes: most of them.
    EXPECT_GE(count, 17u);
}

}  // namespace
