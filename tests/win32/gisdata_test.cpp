// The GIS data window under Wine on a real map window: ED opens it at the
// frame's top-right corner, the cursor resting on a town shows its record
// from the layer's table beside the map with the picture it names, two
// caption double clicks exchange the map and the picture and bring both
// back, and ED closes it with the map still in its window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/options.h"
#include "graphic/commanddispatch.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"

namespace {

// Binary mode keeps the \r\n of the literals as they stand; text mode would write \r\r\n. A failed
// open returns from this helper only, so the test itself runs on with the file missing.
void WriteText(const std::string& path, const char* text) {
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(text, out);
    std::fclose(out);
}

// A 60 x 40 picture: green above, yellow below, as a BMP file.
void WriteTownPicture(const std::string& path) {
    // A BMP row must fill a multiple of four bytes. 60 * 3 = 180 does so without padding, which is
    // why stride can be the plain product; a width of 61 would give 183 and need one byte more.
    const int width = 60, height = 40, stride = width * 3;
    std::vector<uint8_t> pixels(size_t(stride * height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Bytes run blue, green, red. A positive biHeight stores the bottom row first, so rows
            // 0 to 19 are the lower half: red 220 with green 200 makes them yellow, and rows 20 to
            // 39 stay green.
            uint8_t* p = &pixels[size_t(y * stride + x * 3)];
            p[1] = 200;
            p[2] = y < height / 2 ? 220 : 0;
        }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = DWORD(pixels.size());
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes, and with 40 rows of 180
    // bytes bfSize becomes 7254.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
}

// The names tie the map to its table: the layer "Towns" goes with Towns.txt, and each text's Data
// equals an entry in the Name column. The texts stand at 1,1 and 3,2, so the cursor points used
// below, 1.2,1.05 and 3.2,2.05, fall just inside them.
const char kMap[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\n"
    "File Name: towns.gis\r\nFile Type: GIS Map\r\n\r\n"
    "Layer:: Type:7 Screen:+00FF00 Print:+000000 Name:Towns\r\n"
    "Layer:: Type:7 Screen:+FFFF00 Print:+000000 Name:Roads\r\n"
    "Display:: Layer:1\r\n"
    "Line:: Layer:\"Roads\" Width:.02\" Vertices:0,0;4,3\r\n"
    "Text:: Layer:\"Towns\" InsertionPoint:1,1 Height:.2\" Length:1 Data:Springfield\r\n"
    "Text:: Layer:\"Towns\" InsertionPoint:3,2 Height:.2\" Length:1 Data:Shelbyville\r\n"
    "\r\nEND OF FILE\r\n";

// The first row names the columns. Springfield fills all five; Shelbyville leaves Image and Web
// empty, which gives the test a record without a picture or a page.
const char kTowns[] =
    "|Name|Type|Image|Web|Population\r\n"
    "|Springfield|Town|pics/sp.bmp|page.htm|3000\r\n"
    "|Shelbyville|Town|||2000\r\n";

std::string Text(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }
// IsWindowVisible also looks at the parents, so a control counts as visible only while the dialog
// is shown too.
bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

// The cursor resting on the point: the view's query, as its timer sends it.
void RestOn(EditingWindow* window, HWND dialog, double x, double y) {
    // The point is set in map coordinates, so the test depends neither on the real pointer nor on
    // the zoom.
    window->CursorPoint = {x, y};
    SendMessageA(dialog, WM_COMMAND, CMD_EDIT_QUERY_DATA, 0);
    PumpFor(300);
}

}  // namespace

TEST(Win32GisData, EDShowsTheRecordAndPictureUnderTheCursorAndTheCaptionExchangesThem) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    const std::string folder = TempFilePath("qv-gisdata");
    CreateDirectoryA(folder.c_str(), nullptr);
    // CreateDirectoryA makes only the last folder of a path, so the outer folder has to come
    // first.
    CreateDirectoryA((folder + "\\pics").c_str(), nullptr);
    const std::string map = folder + "\\towns.gis";
    WriteText(map, kMap);
    WriteText(folder + "\\Towns.txt", kTowns);
    WriteTownPicture(folder + "\\pics\\sp.bmp");
    EditingWindow* window = OpenQueuedFileWindow(map);
    ASSERT_NE(window, nullptr);
    // Kept to recognise the map by its pointer after it has moved between the two windows.
    Cell* document = window->ActiveDataFile;
    ASSERT_EQ(EditorKindOf(window), kEditorGisMap);
    HWND frame = HwndOf(window->Frame);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    PumpFor(300);
    UpdateWindow(HwndOf(window->View));
    ASSERT_GT(window->Zoom, 0.0);

    // The same command opens the window here and closes it near the end of the test.
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_DATA, kSourceKey), 1);
    HWND dialog = HwndOf(window->ToolWindows[kToolGisDataWindow]);
    ASSERT_NE(dialog, nullptr);
    PumpFor(300);
    EXPECT_EQ(TextOf(dialog), "DataBase");
    RECT frameRect, self;
    GetWindowRect(frame, &frameRect);
    GetWindowRect(dialog, &self);
    EXPECT_EQ(self.right, frameRect.right - 2);
    EXPECT_EQ(self.top, frameRect.top + 2);
    // The dialog keeps the picture's own EditingWindow in its user data, with a frame and a
    // document slot like those of the map.
    auto* picture = reinterpret_cast<EditingWindow*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(IsWindowVisible(HwndOf(picture->Frame))) << "hidden until a record names a picture";

    RestOn(window, dialog, 1.2, 1.05);
    EXPECT_EQ(Text(dialog, 2050), "Towns");
    EXPECT_EQ(Text(dialog, 2010), "Name:");
    EXPECT_EQ(Text(dialog, 2030), "Springfield");
    EXPECT_EQ(Text(dialog, 2011), "Type:");
    EXPECT_EQ(Text(dialog, 2031), "Town");
    // Population is the fifth column but takes the third row, because Image and Web get no rows of
    // their own. The fourth row, 2013, therefore stays hidden.
    EXPECT_EQ(Text(dialog, 2012), "Population:");
    EXPECT_EQ(Text(dialog, 2032), "3000");
    EXPECT_TRUE(Visible(dialog, 2012));
    EXPECT_FALSE(Visible(dialog, 2013));
    // The record has a Web entry, but the table has no GIS column, so just one of the two buttons
    // is enabled.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 2093))) << "&Web";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2092))) << "&GIS";
    // The table's relative pics/sp.bmp is resolved against the map's folder, and its slash becomes
    // a backslash.
    EXPECT_EQ(Text(dialog, 2051), folder + "\\pics\\sp.bmp");
    ASSERT_NE(picture->ActiveDataFile, nullptr);
    EXPECT_EQ(DataFileKind(picture->ActiveDataFile), kEditorPixel);
    EXPECT_TRUE(IsWindowVisible(HwndOf(picture->Frame)));
    RECT area, pane;
    GetWindowRect(GetDlgItem(dialog, 2090), &area);
    GetWindowRect(HwndOf(picture->Frame), &pane);
    EXPECT_TRUE(EqualRect(&area, &pane)) << "the picture window lies over the picture area";
    EXPECT_EQ(picture->PanSpeed, 1) << "a wide picture pans";
    UpdateWindow(dialog);
    PumpFor(200);
    EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "tool-GisData.png"), 1);

    // Two caption double clicks: the map and the picture change windows and
    // come back with the views they had.
    const double mapZoom = window->Zoom;
    const WorldPoint mapOrigin = window->ViewOrigin;
    Cell* photo = picture->ActiveDataFile;
    SendMessageA(dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PumpFor(300);
    EXPECT_EQ(window->ActiveDataFile, photo);
    EXPECT_EQ(picture->ActiveDataFile, document);
    // By default Windows maximises a window on a caption double click; the exchange has to replace
    // that.
    EXPECT_FALSE(IsZoomed(dialog));
    SendMessageA(dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PumpFor(300);
    EXPECT_EQ(window->ActiveDataFile, document);
    EXPECT_EQ(picture->ActiveDataFile, photo);
    // Exact equality is meant: the view has to be restored from stored values, not fitted anew.
    EXPECT_DOUBLE_EQ(window->Zoom, mapZoom);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.x, mapOrigin.x);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.y, mapOrigin.y);

    // A town without picture: the picture window closes and hides.
    RestOn(window, dialog, 3.2, 2.05);
    EXPECT_EQ(Text(dialog, 2030), "Shelbyville");
    EXPECT_EQ(Text(dialog, 2032), "2000");
    EXPECT_EQ(picture->ActiveDataFile, nullptr);
    EXPECT_FALSE(IsWindowVisible(HwndOf(picture->Frame)));
    // Shelbyville's Web entry is empty, so the button enabled for Springfield has to be disabled
    // again.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 2093)));

    // Exchanged and closed: the map comes back to its window first.
    RestOn(window, dialog, 1.2, 1.05);
    // Springfield was queried again just before, so there is a picture to exchange, and the map's
    // window holds it when the close command arrives.
    SendMessageA(dialog, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    PumpFor(200);
    EXPECT_EQ(DispatchGraphicCommand(window, CMD_EDIT_QUERY_DATA, kSourceKey), 1);
    PumpFor(300);
    EXPECT_EQ(window->ToolWindows[kToolGisDataWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(window->ActiveDataFile, document);
    // The map has to be the one document left in the window, with no picture remaining beside it.
    EXPECT_EQ(testfiles::CountDocuments(window), 1);

    CloseEditingWindow(window);
    PumpFor(100);
    // RemoveDirectoryA takes only empty folders, so the files go first, then pics, then the folder
    // around it.
    for (const char* name : {"\\pics\\sp.bmp", "\\Towns.txt", "\\towns.gis"}) DeleteFileA((folder + name).c_str());
    RemoveDirectoryA((folder + "\\pics").c_str());
    RemoveDirectoryA(folder.c_str());
}
