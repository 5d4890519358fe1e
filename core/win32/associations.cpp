// File associations under HKEY_CLASSES_ROOT and the browser and mail client
// commands.
#include "core/win32/associations.h"

#include <windows.h>

#include <string>

#include "core/associations.h"

namespace {

// The program's full path without its extension: "C:\Apps\prog.exe" gives "C:\Apps\prog". Empty
// when the path can't be had whole.
std::string ProgramStem() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // A path too long for the buffer is cut and the buffer's size returned, so that count means
    // failure just as 0 does.
    if (n == 0 || n >= sizeof path) return std::string();
    std::string stem(path, n);
    size_t dot = stem.rfind('.');
    size_t slash = stem.rfind('\\');
    // The dot counts only after the last backslash; otherwise "C:\v1.2\prog" would be cut inside
    // its folder name.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
    return stem;
}

std::string ReadDefaultValue(HKEY root, const char* key) {
    HKEY handle;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::string();
    char value[1024];
    // One byte is held back because registry strings may be stored without their NUL; the
    // terminator set below then has room. A value above 1023 bytes fails the query and reads as
    // empty.
    DWORD size = sizeof value - 1, type = 0;
    LONG result = RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::string();
    value[size < sizeof value ? size : sizeof value - 1] = 0;
    return value;
}

void WriteDefaultValue(HKEY root, const std::string& key, const std::string& value) {
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value counts its NUL, hence the + 1.
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(handle);
}

// The class key must come first: the RegOpenKeyExA below opens an existing key and creates none.
// The extensions are pointed at the class last, once its icon and command are written.
void WriteClass(const FileTypeEntry& entry, const std::string& stem) {
    WriteDefaultValue(HKEY_CLASSES_ROOT, entry.className, entry.description);
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, entry.className, 0, KEY_WRITE, &handle) == ERROR_SUCCESS) {
        RegSetValueExA(handle, "AlwaysShowExt", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
        RegCloseKey(handle);
    }
    std::string key = entry.className;
    WriteDefaultValue(HKEY_CLASSES_ROOT, key + "\\DefaultIcon", AssociationIconText(stem, entry.editorKind));
    WriteDefaultValue(HKEY_CLASSES_ROOT, key + "\\shell\\open\\command", AssociationOpenCommand(stem, entry.editorKind));
    for (const std::string& extension : entry.extensions) WriteDefaultValue(HKEY_CLASSES_ROOT, extension, entry.className);
}

void DeleteClass(const FileTypeEntry& entry) {
    std::string key = entry.className;
    // Sub-keys first: a key with sub-keys cannot be deleted in one call.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\shell\\open\\command").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\shell\\open").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\shell").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\DefaultIcon").c_str());
    RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
    for (const std::string& extension : entry.extensions)
        if (IsProgramClass(ReadDefaultValue(HKEY_CLASSES_ROOT, extension.c_str()).c_str()))
            RegDeleteKeyA(HKEY_CLASSES_ROOT, extension.c_str());
}

// All or nothing: a text of 10 characters needs 11 bytes, and a smaller buffer gets an empty text
// and 0, so a command is never handed out cut short.
int CopyOut(const std::string& text, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (text.empty() || text.size() + 1 > size) return 0;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return int(text.size() + 1);
}

}  // namespace

uint32_t RegisterFileAssociations(uint32_t mask, int write) {
    const std::vector<FileTypeEntry>& table = FileTypeTable();
    if (!write) {
        uint32_t found = 0;
        // Bit n stands for row n of the table, so one matching extension in row 2 sets the value
        // 4.
        for (size_t n = 0; n < table.size(); n++)
            for (const std::string& extension : table[n].extensions)
                if (IsProgramClass(ReadDefaultValue(HKEY_CLASSES_ROOT, extension.c_str()).c_str())) found |= 1u << n;
        return found;
    }
    std::string stem = ProgramStem();
    // Each row is either written or deleted. A mask of 5 writes rows 0 and 2 and deletes the
    // others; a mask of 0 deletes all the classes.
    for (size_t n = 0; n < table.size(); n++) {
        if (mask & (1u << n)) WriteClass(table[n], stem);
        else DeleteClass(table[n]);
    }
    return 1;
}

int GetBrowserCommand(char* buffer, size_t size) {
    return CopyOut(ReadDefaultValue(HKEY_CLASSES_ROOT, "HTTP\\shell\\open\\command"), buffer, size);
}

// Takes two steps: the default value of the Mail key names the client, and that client's own
// sub-key holds its mailto command.
int GetMailClientCommand(char* buffer, size_t size) {
    std::string client = ReadDefaultValue(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail");
    // Going through CopyOut with an empty text also empties the caller's buffer.
    if (client.empty() || client.size() > 256) return CopyOut(std::string(), buffer, size);
    std::string key = "Software\\Clients\\Mail\\" + client + "\\Protocols\\mailto\\shell\\open\\command";
    return CopyOut(ReadDefaultValue(HKEY_LOCAL_MACHINE, key.c_str()), buffer, size);
}
