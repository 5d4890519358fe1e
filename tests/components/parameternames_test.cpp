// The Component Parameters values: names by document kind, a Confirm
// without changes writing no setting, and Defaults then Confirm writing only
// the names that differed.
#include "components/parameternames.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/settings.h"
#include "dialogs/shellcalls.h"

namespace {

TEST(ComponentParameters, NamesKeptForTheRunAndInTheSettings) {
    ParameterNameFields f = ComponentParametersValues(kEditorSchematic);
    EXPECT_EQ(f.text[0], "Symbol");
    EXPECT_EQ(f.text[9], "PCB Pattern");
    EXPECT_EQ(ComponentParametersValues(kEditorPcb).text[0], "Pattern");
    EXPECT_EQ(ComponentParametersValues(kEditorPcb).text[9], "SCH Symbol");
    const std::string modifier = f.text[3];

    char value[64];
    EXPECT_EQ(ConfirmComponentParameters(f), 0);   // no change: no setting
    EXPECT_LE(GetSetting("Component P3", value, sizeof value), 0);

    f.text[3] = "Tolerance";
    f.text[5] = "Maker";
    EXPECT_EQ(ConfirmComponentParameters(f), 2);
    EXPECT_STREQ(ComponentParameterName(3), "Tolerance");
    ASSERT_GT(GetSetting("Component P3", value, sizeof value), 0);
    EXPECT_STREQ(value, "Tolerance");

    DefaultComponentParameters(&f);
    EXPECT_EQ(f.text[3], "Modifier");
    EXPECT_EQ(ConfirmComponentParameters(f), 2);   // only the two that differed
    EXPECT_STREQ(ComponentParameterName(5), "Manufacturer");
    for (const char* key : {"Component P3", "Component P5"}) DeleteSetting(key);
    SetComponentParameterName(3, modifier.c_str());
}

}  // namespace
