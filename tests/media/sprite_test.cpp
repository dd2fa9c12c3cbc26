#include "media/sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A w x h sprite at (x, y) with depth z, filled with `fill` and a top-left pixel of `corner`.
CSprite* MakeSprite(int x, int y, int z, int w = 4, int h = 4, BYTE fill = 5, BYTE corner = 0) {
    auto* s = new CSprite;
    s->Create(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            *s->GetPixelAddress(i, j) = fill;
    *s->GetPixelAddress(0, 0) = corner;
    s->InitTransparency();
    s->SetPosition(x, y);
    s->SetZ(z);
    return s;
}

std::vector<CSprite*> Order(const CSpriteList& list) {
    std::vector<CSprite*> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNextSprite(pos));
    return out;
}

std::vector<CRect> Rects(const CRectList& list) {
    std::vector<CRect> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(*list.GetNext(pos));
    return out;
}

class SpriteListTest : public ::testing::Test {
  protected:
    void SetUp() override { list.GetNotifier()->SetDirtyList(&dirty); }
    void TearDown() override {
        list.DeleteAll();
        while (!dirty.IsEmpty())
            delete dirty.RemoveHead();
    }
    CSpriteList list;
    CRectList dirty;
};

TEST_F(SpriteListTest, KeepsAscendingDepthWithTheLastInsertedFirstAmongEquals) {
    CSprite* a = MakeSprite(0, 0, 50);
    CSprite* b = MakeSprite(0, 0, 10);
    CSprite* c = MakeSprite(0, 0, 50);
    CSprite* d = MakeSprite(0, 0, -5);
    for (CSprite* s : {a, b, c, d})
        list.Insert(s);
    EXPECT_EQ(Order(list), (std::vector<CSprite*>{d, b, c, a}));
    EXPECT_EQ(a->GetNotifier(), list.GetNotifier());
}

TEST_F(SpriteListTest, DepthChangesReorderBeforeTheRectangleIsAdded) {
    CSprite* a = MakeSprite(0, 0, 10);
    CSprite* b = MakeSprite(20, 0, 20);
    list.Insert(a);
    list.Insert(b);
    a->SetZ(10);  // same depth: nothing reported
    EXPECT_TRUE(dirty.IsEmpty());
    a->SetZ(30);
    EXPECT_EQ(Order(list), (std::vector<CSprite*>{b, a}));
    EXPECT_EQ(Rects(dirty), (std::vector<CRect>{CRect(0, 0, 4, 4)}));
    EXPECT_EQ(a->GetZ(), 30);
}

// Dirty-rectangle merging: a rectangle that meets the head grows it; any other is added at
// the head, and older entries are never merged again.
TEST_F(SpriteListTest, DirtyRectanglesMergeWithTheHeadOnly) {
    CSprite* s = MakeSprite(10, 10, 50);
    list.Insert(s);
    s->SetPosition(11, 11);  // old and new overlap: one rectangle
    EXPECT_EQ(Rects(dirty), (std::vector<CRect>{CRect(10, 10, 15, 15)}));
    s->SetPosition(11, 11);  // no change, still reported, merged
    EXPECT_EQ(dirty.GetCount(), 1);
    s->SetPosition(15, 11);  // (11,11,15,15) merges with the head; (15,11,19,15) touches only
    EXPECT_EQ(Rects(dirty), (std::vector<CRect>{CRect(15, 11, 19, 15), CRect(10, 10, 15, 15)}));
    s->SetPosition(11, 12);  // the new rectangle only touches the head: no merge with the third
    EXPECT_EQ(Rects(dirty), (std::vector<CRect>{CRect(11, 12, 15, 16), CRect(15, 11, 19, 15),
                                                CRect(10, 10, 15, 15)}));
    s->SetPosition(100, 100);
    EXPECT_EQ(Rects(dirty).front(), CRect(100, 100, 104, 104));
    EXPECT_EQ(dirty.GetCount(), 4);
}

TEST_F(SpriteListTest, HitTestsExcludeTheTopAndLeftEdgesAndTransparentPixels) {
    // Two overlapping sprites: the lower depth is found first.
    CSprite* low = MakeSprite(10, 10, 10, 4, 4, 5, 7);
    CSprite* high = MakeSprite(12, 12, 90, 4, 4, 6, 0);
    *low->GetPixelAddress(2, 2) = 7;  // the corner index is transparent everywhere
    list.Insert(high);
    list.Insert(low);
    struct Case {
        int x, y;
        CSprite* hit;
    };
    const Case cases[] = {
        {10, 10, nullptr},  // low's top-left corner
        {10, 12, nullptr},  // its left column
        {12, 10, nullptr},  // its top row
        {11, 11, low},     {13, 11, low},
        {13, 13, low},      // both are hit: the lower depth, nearer the head, wins
        {12, 12, nullptr},  // transparent in low, on high's top-left corner
        {14, 14, high},    {15, 15, high},
        {16, 16, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(list.HitTest(c.x, c.y), c.hit);
    }
}

TEST(Sprite, RendersOverTheDestinationSkippingItsTransparentIndex) {
    CDIB dest(8, 4);
    CSprite* s = MakeSprite(2, 1, 50, 3, 2, 4, 7);
    *s->GetPixelAddress(1, 1) = 7;
    EXPECT_EQ(s->Render(&dest, nullptr), 1);
    const BYTE expected[4][8] = {{0, 0, 0, 0, 0, 0, 0, 0},
                                 {0, 0, 0, 4, 4, 0, 0, 0},
                                 {0, 0, 4, 0, 4, 0, 0, 0},
                                 {0, 0, 0, 0, 0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(*dest.GetPixelAddress(x, y), expected[y][x]) << x << "," << y;

    const RECT apart{0, 0, 2, 4};
    EXPECT_EQ(s->RenderOpaque(&dest, &apart), 0);  // the clip does not meet the sprite
    const RECT one{2, 1, 3, 2};
    EXPECT_EQ(s->RenderOpaque(&dest, &one), 1);
    EXPECT_EQ(*dest.GetPixelAddress(2, 1), 7);
    EXPECT_EQ(*dest.GetPixelAddress(3, 1), 4);
    s->SetPosition(4000, 4000);  // parked off the picture
    EXPECT_EQ(s->Render(&dest, nullptr), 0);
    delete s;
}

TEST(Sprite, TakenOffItsListItForgetsTheList) {
    CRectList dirty;
    CSprite* s = MakeSprite(0, 0, 50);
    {
        CSpriteList list;
        list.GetNotifier()->SetDirtyList(&dirty);
        list.Insert(s);
        EXPECT_EQ(list.Remove(s), s);
        EXPECT_EQ(list.Remove(s), nullptr);
        EXPECT_EQ(s->GetNotifier(), nullptr);
        s->SetPosition(5, 5);
        EXPECT_TRUE(dirty.IsEmpty());
        list.Insert(s);  // the list goes while the sprite stays
    }
    EXPECT_EQ(s->GetNotifier(), nullptr);
    s->SetPosition(6, 6);  // reports to no one
    delete s;
    EXPECT_TRUE(dirty.IsEmpty());
}

TEST(Sprite, ChangesWithoutADirtyListAreDropped) {
    CSpriteList list;
    CSprite* s = MakeSprite(0, 0, 50);
    list.Insert(s);
    s->SetPosition(3, 3);
    s->SetZ(1);
    EXPECT_EQ(Order(list), (std::vector<CSprite*>{s}));
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
