// Geometry settings of the component list dialogs: see listgeometry.h.
#include "components/listgeometry.h"

#include "core/settings.h"

std::string FormatListGeometry(const ListGeometry& g) {
    std::string text;
    for (size_t i = 0; i < g.rect.size(); i++) text += (i ? "," : "") + std::to_string(g.rect[i]);
    text += ";" + std::to_string(g.scroll) + "," + std::to_string(g.sort) + ":";
    for (size_t i = 0; i < g.widths.size(); i++) text += (i ? "," : "") + std::to_string(g.widths[i]);
    return text;
}

int ParseListGeometry(const char* text, int rectCount, int widthCount, ListGeometry* g) {
    if (!text || !g) return 0;
    ListGeometry read;
    const char* p = text;
    auto number = [&](char after, int* value) {
        const char* start = p;
        bool minus = *p == '-';
        if (minus) p++;
        if (*p < '0' || *p > '9') return false;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v < 100000000) v = v * 10 + (*p - '0');
            p++;
        }
        *value = int(minus ? -v : v);
        if (after && *p != after) {
            p = start;
            return false;
        }
        if (after) p++;
        return true;
    };
    read.rect.resize(size_t(rectCount));
    for (int i = 0; i < rectCount; i++)
        if (!number(i + 1 < rectCount ? ',' : ';', &read.rect[size_t(i)])) return 0;
    if (!number(',', &read.scroll) || !number(':', &read.sort)) return 0;
    read.widths.resize(size_t(widthCount));
    for (int i = 0; i < widthCount; i++)
        if (!number(i + 1 < widthCount ? ',' : 0, &read.widths[size_t(i)])) return 0;
    *g = read;
    return 1;
}

int ReadListGeometry(const char* key, int rectCount, int widthCount, ListGeometry* g) {
    char text[257];
    if (GetSetting(key, text, sizeof text) <= 0) return 0;
    return ParseListGeometry(text, rectCount, widthCount, g);
}

int SaveListGeometry(const char* key, const ListGeometry& g) { return SetSetting(key, FormatListGeometry(g).c_str()) >= 0; }
