// The plain parts of the program's start: the program path and settings
// file name, the text a second start forwards, moving old settings into the
// SettingsList and the first tick's start-up.
#include "shell/startup.h"

#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "shell/cmdline.h"
#include "shell/monitors.h"

std::string ProgramPathStem;
int ProgramFolderLength = 0;
std::string ProgramCommandLine;
int DefaultEditorKind = kEditorPcb;

namespace {

// The old recent-file list: its byte-block key, the fields it may hold and
// the shortest field that is an entry (a time stamp and a path).
const char kOldReCallKey[] = "File Re-Call List";
constexpr size_t kOldReCallBytes = 256 * 1024;
constexpr int kOldReCallFieldSize = 240;   // 239 characters and the NUL
constexpr int kOldReCallShortestEntry = 19;
constexpr int kOldReCallLimits = 96;       // 96 entries, compared from the start


}  // namespace

// ---- Program path

void SetProgramPathStem(const char* programPath) {
    std::string path = programPath ? programPath : "";
    size_t folder = path.find_last_of("\\/");
    size_t nameStart = folder == std::string::npos ? 0 : folder + 1;
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) path.erase(dot);
    ProgramPathStem = path;
    ProgramFolderLength = int(nameStart);
}

std::string SettingsFilePathOfProgram() { return ProgramPathStem + ".ini"; }

// ---- A second start

const char* SplitProgramPath(const char* commandLine, size_t* pathLength) {
    const char* at = commandLine ? commandLine : "";
    const char* end;
    if (*at == '"') {
        const char* close = std::strchr(at + 1, '"');
        end = close ? close + 1 : at + std::strlen(at);
    } else {
        end = at;
        while (*end && !StartsWithNoCase(end, ".exe")) end++;
        end += *end ? 4 : 0;
    }
    if (pathLength) *pathLength = size_t(end - at);
    return *end == ' ' ? end + 1 : end;
}

int IsBareProgramStart(const char* commandLine) {
    const char* rest = SplitProgramPath(commandLine, nullptr);
    while (*rest == ' ' || *rest == '\t') rest++;
    return *rest == 0;
}

std::string BuildForwardingRecord(const char* commandLine, const char* currentFolder) {
    size_t pathLength = 0;
    const char* rest = SplitProgramPath(commandLine, &pathLength);
    std::string path(commandLine ? commandLine : "", pathLength);
    std::string record;
    if (!path.empty() && path[0] == '"') {
        record = path;
        if (path.size() < 2 || path.back() != '"') record += '"';   // an unclosed quote is closed
    } else {
        record = '"' + path + '"';
    }
    record += ' ';
    // A folder the system did not give is left out rather than sent as the
    // root of the drive.
    std::string folder = currentFolder ? currentFolder : "";
    if (!folder.empty()) {
        if (folder.back() != '\\') folder += '\\';
        record += '"' + folder + "\" ";
    }
    record += rest;
    return record;
}

// ---- Settings of older versions

std::string CleanBlobName(const char* name) {
    std::string clean;
    for (const char* c = name ? name : ""; *c; c++)
        if (static_cast<unsigned char>(*c) >= ' ' && !std::strchr("\\/:*?\"<>|", *c)) clean += *c;
    return clean;
}

int MoveOldReCallList() {
    std::vector<char> text(kOldReCallBytes + 1, 0);
    int got = ReadSettingsBlob(kOldReCallKey, text.data(), kOldReCallBytes);
    if (got <= 0) return 0;
    text[size_t(got)] = 0;
    const char* cursor = text.data();
    char field[kOldReCallFieldSize];
    int moved = 0;
    while (ReadField(field, cursor, ';', kOldReCallFieldSize) >= kOldReCallShortestEntry) {
        PushRecentEntry("Re-Call List", field, kOldReCallLimits);
        moved++;
    }
    WriteSettingsBlob(kOldReCallKey, nullptr, 0);
    return moved;
}

int MoveOldSettingValue(const char* name, int isBinary, const void* data, size_t size) {
    if (!name || !data || size == 0) return 0;
    if (isBinary) {
        std::string clean = CleanBlobName(name);
        if (clean.empty() || size > 0x7FFFFFFF) return 0;
        return WriteSettingsBlob(clean.c_str(), data, int(size));
    }
    const char* bytes = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && length < kOldSettingTextLimit && bytes[length]) length++;
    return SetSetting(name, std::string(bytes, length).c_str());
}

// ---- The first tick
