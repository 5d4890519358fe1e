// The Help menu of the graphic editors: local help pages opened in the
// default browser (or, when the page is missing and the user agrees, the
// maker's on-line help), the maker's web pages, the support mail, and the
// help folder's set-up dialog. The About, Features and Overview boxes are
// the frame's. Addresses are percent-encoded and reach the browser or mail
// client as one argument; a command line that names no ".exe" counts as no
// program at all.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// The maker's endpoints.
extern const char kMakerWebSite[];       // no trailing '/'
extern const char kMakerOnlineHelp[];    // ends in '/'
extern const char kSupportMailAddress[];
extern const char kSupportTelephone[];

// The local page's path: the "Help Path" folder (without its final '\'), or
// the program's folder and "Help" when the setting is blank; then "\",
// the page folder, "\" and the page file.
std::string LocalHelpPagePath(const char* folder, const char* page);
// "file:///" and the path with '\' written as '/' and what an address
// cannot carry percent-encoded (a blank as %20).
std::string LocalHelpAddress(const std::string& path);
// The support mail's "mailto:" address for the user and computer names.
std::string SupportMailAddress(const std::string& user, const std::string& computer);

// The handler: 1 for every Help code it knows, 0 with ErrorBeep otherwise.
int OnHelpCommand(EditingWindow* window, uint32_t code, int32_t source);
