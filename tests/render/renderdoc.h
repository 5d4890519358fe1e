// A test helper that renders a graphic document headlessly: a fake desktop
// of the image's size with one window whose client area is the whole back
// buffer, an EditingWindow showing the document at a chosen zoom and
// origin (or fitted, with zoom 0), one RenderWindowContents inside a screen
// output, and the back buffer copied out as the image. Documents come from
// native data files or are built in code by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"

struct RenderedImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, rows top-down
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct RenderView {
    int width = 320, height = 240;   // pixels
    double zoom = 0;                 // pixels per inch; 0 fits the drawing
    double originX = 0, originY = 0; // world point at the bottom-left corner
    int noBackground = 0;
    int currentLayerOnly = 0;
};

// A document window: an EditingWindow of the kind with a new empty DataFile
// as its active document. Release with FreeDocumentWindow.
EditingWindow* NewDocumentWindow(int editorKind);
// A document window holding a native data file read from disk; null when
// the file cannot be read.
EditingWindow* LoadNativeDocument(const std::string& path);
void FreeDocumentWindow(EditingWindow* window);

// The path of a file in tests/data/native.
std::string NativeDataPath(const char* name);

// Renders the window's document into the image. Answers what
// RenderWindowContents answered (1 done, 0 interrupted), -1 when the back
// buffer or the output could not be had.
int RenderDocument(EditingWindow* window, const RenderView& view, RenderedImage* image);

// Writes the image as a PNG; false when the file cannot be written.
bool WriteRenderedPng(const std::string& path, const RenderedImage& image);
