// The test board of the output tests, as native data file text: 4 by 3
// inches holding a track, a circle, a through-hole pad with its hole, a
// solid fill and a stroke text, each layer printed in its screen colour so
// that printed and screen drawings can be compared; with pixel arrays when
// asked. `unit` scales every length, and `units` gives the Units record,
// for the millimetre twin of the board.
#pragma once

#include <cstdio>
#include <string>

constexpr const char* kInchUnits = "Default:1.000000\" Table:25.4mm";
constexpr const char* kMillimetreUnits = "Default:1.000000mm Table:1/25.4\"";

enum class OutputBoardImages {
    kNone,
    kGreyAndColour,   // an 8-bit grey-ramp image and a 24-bit colour one
};

inline std::string OutputTestBoard(const std::string& flags, OutputBoardImages images, double unit = 1,
                                   const char* units = kInchUnits) {
    auto v = [unit](double inches) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", inches * unit);
        return std::string(text);
    };
    auto p = [&](double x, double y) { return v(x) + "," + v(y); };
    std::string ramp;
    for (int i = 0; i < 256; i++) {
        char entry[8];
        std::snprintf(entry, sizeof entry, "%02X%02X%02X", i, i, i);
        ramp += (i ? " " : "") + std::string(entry);
    }
    std::string pictures;
    if (images == OutputBoardImages::kGreyAndColour) {
        pictures = "PixelArray:: InsertionPoint:" + p(0.25, 2.25) + " Resolution:" + v(0.1) +
                   " Anchor:BL Width:3 Height:2 Name:\"grey.png\" SpectralBands:1 BitsPerBand:8 RgbPalette:\"" +
                   ramp + "\"\r\n|0 128 255\r\n|64 32 16\r\n"
                   "PixelArray:: InsertionPoint:" + p(0.25, 2.75) + " Resolution:" + v(0.05) +
                   " Anchor:BL Width:2 Height:2 Name:\"colour.png\" SpectralBands:3 BitsPerBand:8\r\n"
                   "|255,0,0 0,255,0\r\n|0,0,255 255,255,255\r\n";
    }
    return "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: board.pcb\r\nFile Type: PCB\r\n\r\n"
           "Units:: " + std::string(units) + "\r\n"
           "Display:: BackgroundColor:FFFFFF\r\n"
           "Print:: Flags:" + flags + " Scaling:1 Bounds:0,0;" + p(4, 3) + "\r\n"
           "Layer:: Type:0 Screen:+000000 Print:+FFFFFF Name:Silk\r\n"
           "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n"
           "Layer:: Type:10 Screen:+0000FF Print:+FFFF00 Name:Bottom\r\n\r\n" +
           pictures +
           "Line:: Layer:\"Top\" Width:" + v(0.05) + " Vertices:" + p(0.5, 0.5) + ";" + p(3, 0.5) + "\r\n"
           "Arc:: Layer:\"Bottom\" Center:" + p(2, 2) + " Radius:" + v(0.5) + " Width:" + v(0.04) + "\r\n"
           "Pad:: Layer:\"Silk\" Type:T1 Center:" + p(1, 2) + " Size:" + v(0.2) + " Hole:" + v(0.08) + "\r\n"
           "Fill:: Layer:\"Top\" Width:0 Bounds:" + p(3, 2) + ";" + p(3.8, 2.8) + " Vertices:" + p(3, 2) + ";" +
           p(3.8, 2) + ";" + p(3.8, 2.8) + ";" + p(3, 2.8) + "\r\n"
           "Text:: Layer:\"Silk\" InsertionPoint:" + p(0.3, 1) + " Height:" + v(0.2) + " Length:" + v(2.5) +
           " Data:QUORVANTA\r\n\r\nEND OF FILE\r\n";
}
