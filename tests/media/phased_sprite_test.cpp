/*
 * Tests sprites that show one cell of a bitmap cut into a grid: cell sizes, choosing rows and
 * columns, drawing with and without the transparent index, hit tests and loading, then the button
 * and the rotating board built on the same grid. Bitmaps are painted by formula, so an index read
 * back from a destination tells which cell was drawn there. The grid tests share a fixture whose
 * sprite list reports changed rectangles into a list that the fixture empties and frees. Painting
 * comes first and transparency second, because the key is taken from the top-left pixel.
 */
#include "media/phased_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/chess_app.h"
#include "core/sound_service.h"
#include "media/bag_archive.h"
#include "support/media_fixtures.h"

namespace {

// A w x h sprite whose pixel (x, y) is `pixel(x, y)`.
template <class F>
void Paint(CDIB& d, int w, int h, F pixel) {
    // Creating comes before any pixel address is asked for. Tests also call Paint again on the
    // same bitmap, to wipe it between cases or to give it a new size.
    d.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *d.GetPixelAddress(x, y) = BYTE(pixel(x, y));
}

std::vector<CRect> Rects(const CRectList& list) {
    std::vector<CRect> out;
    // GetNext returns the current element and moves pos on, so the loop header has no step of its
    // own. The rectangles are copied; the list keeps its pointers.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(*list.GetNext(pos));
    return out;
}

class PhasedSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 64 x 300: rows 0-99 hold 10, rows 100-199 hold 20, rows 200-299 hold 30; the top-left
        // pixel of the whole bitmap is 7, the transparent index.
        Paint(sprite, 64, 300,
              [](int x, int y) { return x == 0 && y == 0 ? 7 : 10 * (y / 100 + 1); });
        // Must follow the painting: it reads the key, 7, from pixel (0, 0).
        sprite.InitTransparency();
        // Changed rectangles arrive here as heap objects, which TearDown deletes.
        list.GetNotifier()->SetDirtyList(&dirty);
    }
    void TearDown() override {
        // Also runs for tests that did not insert the sprite. Removing before emptying the list
        // means that a rectangle reported by the removal would still be freed by the loop below.
        list.Remove(&sprite);
        while (!dirty.IsEmpty())
            delete dirty.RemoveHead();
    }
    CPhasedSprite sprite;
    CSpriteList list;
    CRectList dirty;
};

TEST_F(PhasedSpriteTest, RowsCutTheBitmapIntoEqualCellsAndShowOneOfThem) {
    ASSERT_EQ(sprite.SetRows(3), 1);
    EXPECT_EQ(sprite.GetWidth(), 64);
    EXPECT_EQ(sprite.GetHeight(), 100);
    sprite.SetPosition(5, 10);
    CRect r;
    sprite.GetRect(&r);
    // Right and bottom are exclusive: 5 + 64 = 69 and 10 + 300 / 3 = 110.
    EXPECT_EQ(r, CRect(5, 10, 69, 110));

    // The sprite joins the list before the row change, so that the change has somewhere to report
    // to.
    list.Insert(&sprite);
    ASSERT_EQ(sprite.SetRow(2), 1);
    EXPECT_EQ(Rects(dirty), (std::vector<CRect>{CRect(5, 10, 69, 110)}));  // a frame change
    // Rows count from 0, so three rows end at row 2. Refused and repeated values return 0 and add
    // no rectangle, which is why the count below is still 1.
    EXPECT_EQ(sprite.SetRow(3), 0);                                        // no such row
    EXPECT_EQ(sprite.SetRow(2), 0);                                        // already shown
    EXPECT_EQ(sprite.SetRow(-1), 0);
    EXPECT_EQ(sprite.GetRow(), 2);
    EXPECT_EQ(dirty.GetCount(), 1);

    CDIB into;
    // The destination is larger than the cell at (5, 10), so pixels just past its edges can be
    // checked for the background 1.
    Paint(into, 80, 120, [](int, int) { return 1; });
    ASSERT_EQ(sprite.Render(&into, nullptr), 1);
    // Row 2 starts at bitmap row 200, and 10 * (200 / 100 + 1) = 30. This pixel is the cell's own
    // corner, but the key 7 is at the corner of the whole bitmap, so it is drawn.
    EXPECT_EQ(*into.GetPixelAddress(5, 10), 30);  // the bottom third
    EXPECT_EQ(*into.GetPixelAddress(68, 109), 30);
    EXPECT_EQ(*into.GetPixelAddress(69, 109), 1);  // outside the cell
    EXPECT_EQ(*into.GetPixelAddress(5, 110), 1);

    // Hits are tested against the shown cell, strictly inside.
    EXPECT_TRUE(sprite.HitTest(6, 11));
    // x = 5 is the cell's left edge: it is drawn but does not count as a hit.
    EXPECT_FALSE(sprite.HitTest(5, 11));
    EXPECT_FALSE(sprite.HitTest(6, 110));
}

TEST_F(PhasedSpriteTest, GridsThatLeaveNoPixelPerCellAreRefusedAndChangeNothing) {
    // Two columns give the refused calls below a grid other than the default to preserve: 64 / 2 =
    // 32 pixels wide.
    ASSERT_EQ(sprite.SetColumns(2), 1);
    for (int n : {0, -1, 301}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(sprite.SetRows(n), 0);
        // The limit is one pixel per cell, so 301 rows are too many for a height of 300. For
        // columns the matching value is 65, one more than the width of 64.
        EXPECT_EQ(sprite.SetColumns(n < 301 ? n : 65), 0);
        EXPECT_EQ(sprite.GetRows(), 1);
        EXPECT_EQ(sprite.GetColumns(), 2);
        EXPECT_EQ(sprite.GetHeight(), 300);
        EXPECT_EQ(sprite.GetWidth(), 32);
    }
    // The largest grid allowed: 300 rows of one pixel each.
    EXPECT_EQ(sprite.SetRows(300), 1);
    EXPECT_EQ(sprite.GetHeight(), 1);
}

TEST_F(PhasedSpriteTest, ColumnsMoveAcrossAndCellsSkipTheTransparentIndex) {
    // 40 x 20 in four columns; column c holds 10 + c, and the top-left pixel of every cell is 7.
    Paint(sprite, 40, 20, [](int x, int y) { return x % 10 == 0 && y == 0 ? 7 : 10 + x / 10; });
    // The bitmap was replaced after SetUp, so the key is read again from the new top-left pixel.
    sprite.InitTransparency();
    ASSERT_EQ(sprite.SetColumns(4), 1);
    // Column 3 covers bitmap columns 30 to 39, and 10 + 30 / 10 = 13.
    ASSERT_EQ(sprite.SetColumn(3), 1);
    CDIB into;
    Paint(into, 10, 20, [](int, int) { return 2; });
    sprite.Render(&into, nullptr);
    EXPECT_EQ(*into.GetPixelAddress(0, 0), 2);  // transparent
    EXPECT_EQ(*into.GetPixelAddress(1, 0), 13);
    // The opaque draw copies the key like any other index, so the corner that Render skipped now
    // becomes 7.
    sprite.RenderOpaque(&into, nullptr);
    EXPECT_EQ(*into.GetPixelAddress(0, 0), 7);
    // The pixel at (1, 0) is visible, but y = 0 is the cell's top edge, which counts as outside.
    EXPECT_FALSE(sprite.HitTest(1, 0));
    EXPECT_TRUE(sprite.HitTest(1, 1));
}

// Without a clip the whole cell is drawn, as far as the destination reaches.
TEST_F(PhasedSpriteTest, ANullClipDrawsTheWholeCellClippedToTheDestination) {
    ASSERT_EQ(sprite.SetRows(3), 1);
    // Row 1 holds nothing but 20, so counting 20s in the destination counts the pixels drawn.
    ASSERT_EQ(sprite.SetRow(1), 1);
    CDIB into;
    Paint(into, 30, 30, [](int, int) { return 1; });
    struct Case {
        const char* name;
        int x, y;
        // The cell is 64 x 100. At (10, 10) it covers 10 to 29 both ways in a 30 x 30 destination;
        // at (-40, -90) it ends at x = 24 and y = 10; at (100, 100) it misses.
        int inside;  // how many pixels of the destination the cell covers
    } cases[] = {{"inside and past the corner", 10, 10, 20 * 20},
                 {"above and left of it", -40, -90, 24 * 10},
                 {"far outside", 100, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the last case's pixels, which would otherwise be counted again.
        Paint(into, 30, 30, [](int, int) { return 1; });
        sprite.SetPosition(c.x, c.y);
        // Render returns 0 when no part of the cell lands in the destination.
        EXPECT_EQ(sprite.Render(&into, nullptr), c.inside > 0 ? 1 : 0);
        int covered = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                covered += *into.GetPixelAddress(x, y) == 20;
        EXPECT_EQ(covered, c.inside);
    }
    // A clip limits it further.
    Paint(into, 30, 30, [](int, int) { return 1; });
    sprite.SetPosition(0, 0);
    // The clip's right and bottom are exclusive, so columns 5 to 7 are drawn and column 8 keeps
    // its background.
    const CRect clip(5, 5, 8, 9);
    EXPECT_EQ(sprite.RenderOpaque(&into, &clip), 1);
    EXPECT_EQ(*into.GetPixelAddress(5, 5), 20);
    EXPECT_EQ(*into.GetPixelAddress(8, 5), 1);
    EXPECT_EQ(*into.GetPixelAddress(4, 5), 1);
}

// Loading through the picture archive resets the grid to one cell of the new bitmap.
TEST_F(PhasedSpriteTest, LoadingResetsToOneCellOfTheNewBitmap) {
    media_test::TempFolder folder;
    BagPacker packer;
    packer.Add("cells.bmp",
               media_test::MakeBmp(16, 24, [](int x, int y) { return x == 0 && y == 0 ? 9 : 3; }));
    ASSERT_TRUE(packer.Write(folder.Path("test.bag").c_str()));
    // Leaves a grid and a row that differ from the defaults, so the reset done by Load shows.
    ASSERT_EQ(sprite.SetRows(3), 1);
    ASSERT_EQ(sprite.SetRow(2), 1);
    ASSERT_EQ(sprite.Load(folder.Folder().c_str(), "test.bag", "cells.bmp"), 1);
    EXPECT_EQ(sprite.GetRows(), 1);
    EXPECT_EQ(sprite.GetColumns(), 1);
    EXPECT_EQ(sprite.GetRow(), 0);
    EXPECT_EQ(sprite.GetWidth(), 16);
    EXPECT_EQ(sprite.GetHeight(), 24);
    // The test does not call InitTransparency after loading: Load itself takes the key from the
    // new bitmap's corner.
    EXPECT_EQ(sprite.GetTransparentIndex(), 9);
}

// What the click channel was asked.
class RecordingSound : public SoundService {
  public:
    // Channel and clip id of each PlayClip call, in call order. The id is copied into a string, so
    // it does not depend on the caller's buffer.
    std::vector<std::pair<int, std::string>> clips;
    void ResetSoundState() override {}
    BOOL StartSound(HWND) override { return TRUE; }
    void StopSound() override {}
    BOOL LoadClip(int, const char*) override { return TRUE; }
    BOOL PreloadClips() override { return TRUE; }
    BOOL RestoreChannels() override { return TRUE; }
    void ReleaseChannel(int) override {}
    void PlayClip(int channel, const char* id, LONG, DWORD) override {
        clips.emplace_back(channel, id);
    }
    void PlayChannel(int, LONG, DWORD, BOOL) override {}
    void ReplayChannel(int) override {}
    void StopChannel(int) override {}
    void PauseChannel(int) override {}
    void FadeChannel(int, LONG) override {}
    bool IsChannelPlaying(int) const override { return false; }
    bool IsSoundChannelEnabled(int) const override { return true; }
};

TEST(ButtonSpriteTest, PressShowsTheLowerCellWithItsClipAndReleaseIsSilent) {
    CChessApp app;
    auto* sound = new RecordingSound;
    // The button is given no sound object; it reaches this one through the application, so it must
    // be in place before the first press. The local pointer is kept to read the recorded clips.
    app.m_pSound = sound;

    CButtonSprite button;
    // Released above (1), pressed below (2).
    Paint(button, 20, 40, [](int x, int y) { return x == 0 && y == 0 ? 0 : 1 + y / 20; });
    button.InitTransparency();
    // Sets the position and both clips, and cuts the bitmap into two rows: no SetRows call is made
    // here, yet each cell is 40 / 2 = 20 high.
    button.Setup(100, 50, "8123", "8124");
    button.SetID(101);
    EXPECT_EQ(button.GetID(), 101);
    EXPECT_EQ(button.GetRows(), 2);
    EXPECT_EQ(button.GetHeight(), 20);
    EXPECT_FALSE(button.IsPressed());

    CDIB face;
    Paint(face, 200, 100, [](int, int) { return 9; });
    button.Press();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(button.GetRow(), 1);
    button.Render(&face, nullptr);
    // Face pixel (105, 55) is pixel (5, 5) of the cell. In the pressed row that is bitmap row 25,
    // and 1 + 25 / 20 = 2.
    EXPECT_EQ(*face.GetPixelAddress(105, 55), 2);
    EXPECT_EQ(sound->clips, (std::vector<std::pair<int, std::string>>{{8, "8123"}}));

    button.Release();
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.GetRow(), 0);
    button.Render(&face, nullptr);
    EXPECT_EQ(*face.GetPixelAddress(105, 55), 1);
    EXPECT_EQ(sound->clips.size(), 1u);  // the release clip is never played
    EXPECT_STREQ(button.GetReleaseClip(), "8124");

    // Without clip arguments the press clip falls back to 9000.
    CButtonSprite plain(3, 4);
    EXPECT_STREQ(plain.GetPressClip(), "9000");
    EXPECT_EQ(plain.GetX(), 3);
    // Clip ids are cut to four characters.
    CButtonSprite longClip(0, 0, "123456", "9");
    EXPECT_STREQ(longClip.GetPressClip(), "1234");
}

// The frame is row (6 - tilt) * 35 + rotation, with rotation 0 to 34 and tilt 0 to 6. The bitmap
// stores the highest tilt first, so tilting up moves to a lower row.
TEST(RotBoardSpriteTest, RotationAndTiltPickTheirFrame) {
    CRotBoardSprite board;
    board.Create(8, 7 * 35 * 2);  // 245 frames of 2 rows
    board.Init(245);
    EXPECT_EQ(board.GetRows(), 245);
    struct Step {
        const char* name;
        // A pointer to member lets one loop drive the four moves. The steps build on each other:
        // each starts from the orientation that the one before it left.
        void (CRotBoardSprite::*op)();
        int rotation, tilt, row;
    } steps[] = {
        {"left of the middle", &CRotBoardSprite::RotateLeft, 16, 0, 6 * 35 + 16},
        {"down at the lowest tilt", &CRotBoardSprite::TiltDown, 16, 0, 6 * 35 + 16},
        {"up one tilt", &CRotBoardSprite::TiltUp, 16, 1, 5 * 35 + 16},
        {"right", &CRotBoardSprite::RotateRight, 17, 1, 5 * 35 + 17},
    };
    // Init starts at the middle rotation 17 and the lowest tilt: 6 * 35 + 17 = 227.
    EXPECT_EQ(board.GetRow(), 6 * 35 + 17);  // tilt 0 is band 6
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        (board.*s.op)();
        EXPECT_EQ(board.GetRotation(), s.rotation);
        EXPECT_EQ(board.GetTilt(), s.tilt);
        EXPECT_EQ(board.GetRow(), s.row);
    }
    board.SetOrientation(34, 6);
    board.RotateRight();  // stays at the last rotation
    board.TiltUp();       // and the highest tilt
    EXPECT_EQ(board.GetRotation(), 34);
    EXPECT_EQ(board.GetTilt(), 6);
    EXPECT_EQ(board.GetRow(), 34);
    board.SetOrientation(0, 3);
    board.RotateLeft();
    EXPECT_EQ(board.GetRow(), 3 * 35);
    // SetTilt also puts the rotation back to the middle: it was 0, and the row becomes (6 - 2) *
    // 35 + 17 = 157.
    board.SetTilt(2);
    EXPECT_EQ(board.GetRow(), 4 * 35 + 17);
    // Rotation 99 becomes 34 and tilt -5 becomes 0, which gives row 244, the last of the 245
    // frames.
    board.SetOrientation(99, -5);  // out of range: kept at the ends
    EXPECT_EQ(board.GetRow(), 6 * 35 + 34);

    // Nothing names the class in code: its run-time class makes one.
    const CRuntimeClass* c = CRuntimeClass::FromName("CRotBoardSprite");
    ASSERT_NE(c, nullptr);
    // The caller owns what CreateObject returns, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<CObject> made(c->CreateObject());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPhasedSprite)));
    for (const char* name : {"CPhasedSprite", "CButtonSprite"})
        EXPECT_NE(CRuntimeClass::FromName(name), nullptr) << name;
}

}  // namespace
