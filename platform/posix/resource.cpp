// Resources on the native build: the lines "NAME TYPE "path"" of the
// resource script (and of the scripts it includes) name a file relative to
// the root folder; a resource is that file's bytes, read once and kept.
// Lines of any other form (version blocks, menus, comments) are passed over.
#include "platform/resource.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

struct ScriptEntry {
    std::string path;      // relative to the root folder, slashes
    std::string bytes;     // filled at the first request
    bool loaded = false;
};

std::mutex resourceLock;
std::string scriptPath, rootFolder;
std::map<std::string, ScriptEntry> entries;   // key: TYPE "\n" NAME, upper case
bool scriptRead = false;

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void ReadScript(const std::string& path, int depth) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string name, type, rest;
        if (!(words >> name >> type)) continue;
        if (name == "#include" && depth < 4) {
            std::string included = type;
            if (included.size() > 2 && included.front() == '"') included = included.substr(1, included.size() - 2);
            size_t slash = path.find_last_of('/');
            ReadScript((slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + included, depth + 1);
            continue;
        }
        std::getline(words, rest);
        size_t open = rest.find('"'), close = rest.rfind('"');
        if (name.rfind("//", 0) == 0 || open == std::string::npos || close <= open) continue;
        std::string file = rest.substr(open + 1, close - open - 1);
        entries[Upper(type) + "\n" + Upper(name)].path = file;
    }
}

}  // namespace

void SetResourceScript(const char* script, const char* root) {
    std::lock_guard<std::mutex> hold(resourceLock);
    scriptPath = script ? script : "";
    rootFolder = root ? root : "";
    if (!rootFolder.empty() && rootFolder.back() != '/') rootFolder += '/';
    entries.clear();
    scriptRead = false;
}

int PlatformFindResource(const char* name, const char* type, const char** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    if (!name || !type || !*name) return 0;
    std::lock_guard<std::mutex> hold(resourceLock);
    if (!scriptRead && !scriptPath.empty()) {
        ReadScript(scriptPath, 0);
        scriptRead = true;
    }
    auto found = entries.find(Upper(type) + "\n" + Upper(name));
    if (found == entries.end()) return 0;
    ScriptEntry& entry = found->second;
    if (!entry.loaded) {
        std::ifstream file(rootFolder + entry.path, std::ios::binary);
        if (!file) return 0;
        entry.bytes.assign(std::istreambuf_iterator<char>(file), {});
        entry.loaded = true;
    }
    *data = entry.bytes.data();
    *size = entry.bytes.size();
    return 1;
}
