// The GIS data window's exchange of documents between the map's window and
// the picture window: the first exchange shows both fitted in the other
// window, a second brings both back with the views they had, and nothing
// happens unless both windows show a document.
#include <gtest/gtest.h>

#include "core/datafile.h"
#include "dialogs/gisdata.h"
#include "dialogs/shellcalls.h"
#include "shell/documents.h"
#include "shell/posix/subwindow_fake.h"
#include "shell/subwindow.h"
#include "tests/testfiles.h"

namespace {

using testfiles::CountDocuments;

class DocumentSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSubWindowFake();
        main = NewEditingWindowRecord(kEditorGisMap, 0);
        picture = NewEditingWindowRecord(kEditorText, 0);
        map = CreateDataFile(main, "C:\\maps\\towns.gis", uint32_t(kEditorGisMap) << 16);
        photo = CreateDataFile(picture, "C:\\maps\\pics\\sp.txt", uint32_t(kEditorText) << 16);
        ShowDataFile(main, map);
        ShowDataFile(picture, photo);
    }
    void TearDown() override {
        for (EditingWindow* w : {main, picture}) {
            ReleaseCellTree(WindowRing(w));
            FreeEditingWindowRecord(w);
        }
    }
    EditingWindow* main = nullptr;
    EditingWindow* picture = nullptr;
    Cell* map = nullptr;
    Cell* photo = nullptr;
    GisSwapView mainKept, pictureKept;
};

TEST_F(DocumentSwapTest, TwoExchangesBringBothViewsBack) {
    main->Zoom = 40;
    main->ViewOrigin = {3, 4};
    EXPECT_EQ(SwapDocumentViews(main, picture, &mainKept, &pictureKept), 1);
    EXPECT_EQ(main->ActiveDataFile, photo);
    EXPECT_EQ(picture->ActiveDataFile, map);
    EXPECT_EQ(EditorKindOf(picture), kEditorGisMap);
    EXPECT_EQ(CountDocuments(main), 1);
    EXPECT_EQ(CountDocuments(picture), 1);
    EXPECT_EQ(picture->Zoom, 0.0) << "the map fitted to its new window";

    picture->Zoom = 7;   // as its repaint fitted it
    EXPECT_EQ(SwapDocumentViews(main, picture, &mainKept, &pictureKept), 1);
    EXPECT_EQ(main->ActiveDataFile, map);
    EXPECT_EQ(picture->ActiveDataFile, photo);
    EXPECT_EQ(EditorKindOf(main), kEditorGisMap);
    EXPECT_EQ(main->Zoom, 40.0);
    EXPECT_EQ(main->ViewOrigin.x, 3.0);
    EXPECT_EQ(main->ViewOrigin.y, 4.0);
}

TEST_F(DocumentSwapTest, NothingWithoutTwoDocuments) {
    CloseSubWindowFile(picture);
    ASSERT_EQ(picture->ActiveDataFile, nullptr);
    EXPECT_EQ(SwapDocumentViews(main, picture, &mainKept, &pictureKept), 0);
    EXPECT_EQ(main->ActiveDataFile, map);
    EXPECT_EQ(SwapDocumentViews(main, main, &mainKept, &pictureKept), 0);
}

}  // namespace
