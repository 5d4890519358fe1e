// File classes and the commands that open an address for the user.
#include "core/associations.h"

#include <gtest/gtest.h>

#include <string>

// Checks the texts that tie file classes, mail links and web addresses to a command line,
// comparing whole strings so that a changed blank or quote shows up. The class table supplies the
// editor number for the open command. Percent-encoding is tested alone and then inside mailto
// addresses, and the last test splits a registered command into program and parameters.
TEST(FileAssociations, TableBitsAndClassTexts) {
    const std::vector<FileTypeEntry>& table = FileTypeTable();
    // Stops the test on a wrong size, since the indexes below, up to 15, would otherwise read past
    // the end.
    ASSERT_EQ(table.size(), 26u);
    EXPECT_STREQ(table[0].className, "Quorvanta_Text");
    EXPECT_STREQ(table[11].className, "Quorvanta_PCB");
    EXPECT_EQ(table[4].extensions.size(), 10u);    // .net, .nt1 to .nt9
    EXPECT_EQ(table[12].extensions.back(), ".sh9");
    EXPECT_EQ(table[15].extensions.size(), 21u);
    EXPECT_EQ(AssociationOpenCommand("C:\\Tools\\Quorvanta", table[12].editorKind),
              "C:\\Tools\\Quorvanta.exe -e3 \"%1\"");
    EXPECT_EQ(AssociationIconText("C:\\Tools\\Quorvanta", 7), "C:\\Tools\\Quorvanta.exe,7");
    EXPECT_TRUE(IsProgramClass("Quorvanta_PCB"));
    EXPECT_FALSE(IsProgramClass("OtherCad.Board"));
    EXPECT_FALSE(IsProgramClass(nullptr));
}

TEST(FileAssociations, MailAddressAndSubjectArePercentEncoded) {
    EXPECT_EQ(PercentEncode("a b\"c&d?e%"), "a%20b%22c%26d%3Fe%25");
    // The & in the subject becomes %26, because a bare one would start another mailto field; the @
    // of the address stays as it is.
    EXPECT_EQ(MailToAddress("help@example.com", "Board \"rev 2\" & more"),
              "mailto:help@example.com?subject=Board%20%22rev%202%22%20%26%20more");
    // An empty subject leaves out the whole ?subject= part.
    EXPECT_EQ(MailToAddress("a\"b@x.org", ""), "mailto:a%22b@x.org");
    EXPECT_EQ(MailToAddress("x@y.z", "line\nbreak"), "mailto:x@y.z?subject=line%0Abreak");
}

TEST(FileAssociations, CommandsGetTheAddressAsOneQuotedArgument) {
    struct Case {
        const char* name;
        const char* command;
        const char* address;
        int ok;
        const char* program;
        const char* parameters;
    };
    // A mark already in quotes gets no second pair, while a bare %1 gains its own.
    const Case cases[] = {
        {"quoted program and quoted mark", "\"C:\\Program Files\\Web\\web.exe\" -osint -url \"%1\"",
         "http://x.org/a%20b", 1, "C:\\Program Files\\Web\\web.exe", "-osint -url \"http://x.org/a%20b\""},
        {"bare mark is quoted", "C:\\web.EXE %1", "http://x.org", 1, "C:\\web.EXE", "\"http://x.org\""},
        {"no mark: appended", "C:\\web.exe -new", "http://x.org", 1, "C:\\web.exe", "-new \"http://x.org\""},
        {"every mark", "C:\\m.exe /to %1 /cc %1", "mailto:a@b", 1, "C:\\m.exe", "/to \"mailto:a@b\" /cc \"mailto:a@b\""},
        {"a quote in the address is refused", "C:\\web.exe \"%1\"", "x\" --evil", 0, "", ""},
        {"a blank in the address is refused", "C:\\web.exe %1", "x --evil", 0, "", ""},
        {"no program", "rundll32 url.dll", "http://x.org", 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string program, parameters;
        ASSERT_EQ(BuildAddressCommand(c.command, c.address, &program, &parameters), c.ok) << c.name;
        // Refused rows check only the answer 0, so their empty program and parameters are not
        // compared.
        if (!c.ok) continue;
        EXPECT_EQ(program, c.program) << c.name;
        EXPECT_EQ(parameters, c.parameters) << c.name;
    }
}
