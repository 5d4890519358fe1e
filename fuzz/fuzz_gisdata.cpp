// Fuzz target for the GIS data window's attribute table and picture path
// (dialogs/gisdata.h). The input's first line is a feature's text, the rest
// the layer's table beside a map in a folder of its own; a file lies in
// that folder and another one level above it. The record read keeps its
// bounds, and a picture path, when one is answered, names a file inside
// the map's folder: never the file above it, whatever the Image value says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/bufferedfile.h"
#include "dialogs/gisdata.h"
#include "scratch.h"

namespace {

// The path as the program writes it: backslashes.
std::string Windows(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

void Write(const std::string& path, const void* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
}

struct Folder {
    std::string map;        // the map document, Windows form
    std::string table;      // the layer's table, system form
    std::string inside;     // the folder, Windows form, with its last '\'
};

const Folder& Scratch() {
    static const Folder folder = [] {
        const std::string root = fuzzscratch::Folder("gisdata");
        std::filesystem::create_directories(root + "/map");
        Write(root + "/outside.png", "x", 1);
        Write(root + "/map/inside.png", "x", 1);
        std::filesystem::create_directories(root + "/map/photos");
        Write(root + "/map/photos/p.png", "x", 1);
        return Folder{Windows(root + "/map/towns.gis"), root + "/map/Towns.txt", Windows(root + "/map/")};
    }();
    return folder;
}

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Folder& folder = Scratch();
    const char* text = reinterpret_cast<const char*>(data);
    size_t lineEnd = 0;
    while (lineEnd < size && data[lineEnd] != '\n') lineEnd++;
    const std::string feature(text, lineEnd);
    const size_t tableAt = lineEnd < size ? lineEnd + 1 : size;
    Write(folder.table, data + tableAt, size - tableAt);

    const std::string key = GisKey(feature.c_str());
    Check(key.size() <= 64);

    char path[kGisTablePathSize];
    size_t length = GisTablePath(folder.map.c_str(), "Towns", path, sizeof path);
    BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    GisRecord record;
    if (length && OpenReadFile(file, path)) {
        ReadGisTable(file, key, &record);
        CloseFile(file);
    }
    FreeBufferedFile(file);

    Check(record.values[0] == key);
    Check(int(record.rows.size()) <= kGisShownRows);
    for (int column : record.rows) Check(column >= 0 && column < kGisColumns && column < record.columns);
    for (int c = 0; c < kGisColumns; c++) {
        Check(record.labels[c].size() <= 31);
        Check(c == 0 || record.values[c].size() <= 62);
    }
    Check(record.web.size() <= 255 && record.gis.size() <= 255 && record.image.size() <= 255);
    Check(record.image.find('/') == std::string::npos);

    // The Image value, and the feature's own text as one, resolved.
    for (const std::string& image : {record.image, feature}) {
        const std::string picture = GisPicturePath(folder.map.c_str(), image);
        if (picture.empty()) continue;
        Check(picture.size() < kGisPicturePathSize);
        Check(picture.compare(0, folder.inside.size(), folder.inside) == 0);
        const std::string rest = picture.substr(folder.inside.size());
        Check(rest.rfind("\\", 0) != 0);
        // Whatever the spelling, the file reached lies in the map's folder.
        std::error_code error;
        std::string system = picture;
        for (char& c : system)
            if (c == '\\') c = '/';
        const auto reached = std::filesystem::weakly_canonical(system, error);
        const auto inside = std::filesystem::weakly_canonical(std::filesystem::path(folder.table).parent_path(), error);
        Check(reached.string().compare(0, inside.string().size(), inside.string()) == 0);
    }
    return 0;
}
