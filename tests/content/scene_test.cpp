// The King's scenes' pictures as the scene reads them from the stage, through the program's
// archive reader and bitmap loader: every frame of the four scene kinds, plain frames on the
// scene palette that "qpal.bmp" carries, fade frames packed from two drawings in "king9.bmp"'s
// first 15 colours so that each frame takes up the drawing the one before it ended on, the
// splashes, and the queen's strip and crown.
#include "content/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/dib.h"

namespace {

using content::kFadeColours;
using content::kFadeFirstEntry;
using content::kFadeLastEntry;

std::string Disc() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? std::string(s) + "/disc1/" : "";
}

std::unique_ptr<CDIB> Load(const char* archive, const std::string& member) {
    auto dib = std::make_unique<CDIB>();
    if (!dib->Load(Disc().c_str(), archive, member.c_str()))
        return nullptr;
    return dib;
}

DWORD Rgb(const RGBQUAD& q) {
    return DWORD(q.rgbRed) << 16 | DWORD(q.rgbGreen) << 8 | q.rgbBlue;
}

// The frame-name table of the four scene kinds (index 0 first; absent entries left out).
std::vector<std::string> FrameNames(int kind) {
    if (kind == 3)
        return {"bordmax.bmp"};
    std::vector<std::string> names;
    if (kind == 0) {
        names = {"bordmax.bmp", "bord2.bmp"};
        for (int i = 2; i <= 9; ++i)
            names.push_back("e" + std::to_string(i) + ".bmp");
        return names;
    }
    const std::string stem = kind == 1 ? "won" : "lost";
    names = {stem + ".bmp", stem + "1.bmp", stem + "2.bmp"};
    for (int i = 1; i <= 8; ++i)
        names.push_back("g" + std::to_string(i) + ".bmp");
    names.push_back("bordmin.bmp");
    names.push_back("bordmax.bmp");
    return names;
}

// A fade frame's two drawings as colour indices 0..14; false when a pixel lies outside the
// packed entries 10..234.
bool Unpack(const CDIB& dib, std::vector<int>* first, std::vector<int>* second) {
    first->clear();
    second->clear();
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const int v = *dib.GetPixelAddress(x, y);
            if (v < kFadeFirstEntry || v > kFadeLastEntry)
                return false;
            first->push_back((v - kFadeFirstEntry) / kFadeColours);
            second->push_back((v - kFadeFirstEntry) % kFadeColours);
        }
    return true;
}

TEST(SceneData, EveryFrameOfTheFourKindsIsAFullScreenPicture) {
    ASSERT_FALSE(Disc().empty());
    for (int kind = 0; kind <= 3; ++kind)
        for (const std::string& name : FrameNames(kind)) {
            SCOPED_TRACE(name);
            auto dib = Load("king.bag", name);
            ASSERT_NE(dib, nullptr);
            EXPECT_EQ(dib->Width(), 640);
            EXPECT_EQ(dib->Height(), 480);
            EXPECT_EQ(dib->GetBitmapInfo()->bmiHeader.biBitCount, 8);
        }
    for (const char* name : {"kingin.bmp", "kingout.bmp"}) {
        SCOPED_TRACE(name);
        auto dib = Load("kinginfo.bag", name);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->Width(), 640);
        EXPECT_EQ(dib->Height(), 480);
    }
}

TEST(SceneData, PlainFramesLieOnTheScenePalette) {
    auto qpal = Load("king.bag", "qpal.bmp");
    ASSERT_NE(qpal, nullptr);
    const struct {
        const char* archive;
        const char* name;
    } plain[] = {{"king.bag", "bordmax.bmp"},    {"king.bag", "bordmin.bmp"},
                 {"king.bag", "iblack.bmp"},     {"intro.bag", "bordmax.bmp"},
                 {"kinginfo.bag", "kingin.bmp"}, {"kinginfo.bag", "kingout.bmp"}};
    for (const auto& p : plain) {
        SCOPED_TRACE(std::string(p.archive) + " " + p.name);
        auto dib = Load(p.archive, p.name);
        ASSERT_NE(dib, nullptr);
        for (int i = content::kScenePaletteFirst; i <= content::kScenePaletteLast; ++i)
            ASSERT_EQ(Rgb(dib->GetColorTable()[i]), Rgb(qpal->GetColorTable()[i])) << i;
        int outside = 0, colours = 0;
        std::vector<bool> used(256);
        for (int y = 0; y < dib->Height(); ++y)
            for (int x = 0; x < dib->Width(); ++x) {
                const int v = *dib->GetPixelAddress(x, y);
                outside += v < content::kScenePaletteFirst || v > content::kScenePaletteLast;
                colours += !used[std::size_t(v)];
                used[std::size_t(v)] = true;
            }
        EXPECT_EQ(outside, 0) << "pixels the scene palette does not give";
        if (std::string(p.name) != "iblack.bmp") {
            EXPECT_GT(colours, 3) << "a picture, not a blank";
        } else {
            EXPECT_EQ(Rgb(dib->GetColorTable()[*dib->GetPixelAddress(5, 5)]), 0u);
        }
    }
}

TEST(SceneData, FadeFramesMorphInKing9sColoursAndFollowOnFromEachOther) {
    auto king9 = Load("king.bag", "king9.bmp");
    ASSERT_NE(king9, nullptr);
    std::vector<DWORD> colours;
    for (int i = 0; i < kFadeColours; ++i)
        colours.push_back(Rgb(king9->GetColorTable()[i]));
    // A fade frame's own table shows its first drawing (palette A).
    auto frame = [&](const std::string& name, std::vector<int>* a, std::vector<int>* b) {
        SCOPED_TRACE(name);
        auto dib = Load("king.bag", name);
        ASSERT_NE(dib, nullptr);
        ASSERT_TRUE(Unpack(*dib, a, b)) << "a pixel outside 10..234";
        for (int j = 0; j < kFadeColours; ++j)
            for (int i = 0; i < kFadeColours; ++i)
                ASSERT_EQ(Rgb(dib->GetColorTable()[kFadeFirstEntry + kFadeColours * j + i]),
                          colours[std::size_t(j)]);
    };
    // The welcome's fade starts rising on e3 after e2; the result's on frame 0. A frame shown
    // at the start of a rise takes up the first drawing, one shown at its top the second.
    const std::vector<std::vector<std::string>> fades = {
        {"e2.bmp", "e3.bmp", "e4.bmp", "e5.bmp", "e6.bmp", "e7.bmp", "e8.bmp", "e9.bmp"},
        {"won.bmp", "won1.bmp", "won2.bmp", "g1.bmp", "g2.bmp", "g3.bmp", "g4.bmp", "g5.bmp",
         "g6.bmp", "g7.bmp", "g8.bmp"},
        {"lost.bmp", "lost1.bmp", "lost2.bmp", "g1.bmp"}};
    for (const auto& names : fades) {
        std::vector<int> a, b, nextA, nextB;
        frame(names[0], &a, &b);
        const bool welcome = names[0] == "e2.bmp";
        if (welcome) {
            EXPECT_EQ(a, b) << "e2 stands still";
        }
        for (std::size_t k = 1; k < names.size(); ++k) {
            SCOPED_TRACE(names[k - 1] + " to " + names[k]);
            frame(names[k], &nextA, &nextB);
            // Frames after the first alternate: the top of a rise, then the start of the next.
            const bool atTop = (k + (welcome ? 1 : 0)) % 2 == 1;
            if (atTop) {
                EXPECT_TRUE(nextB == b) << "the drawing the rise ended on";
            } else {
                EXPECT_TRUE(nextA == a) << "the drawing the fall ended on";
            }
            EXPECT_FALSE(nextA == nextB) << "a frame that moves";
            a = nextA;
            b = nextB;
        }
    }
    // "bord2.bmp" stands still too, and uses the colours (it shows under palette B).
    std::vector<int> a, b;
    frame("bord2.bmp", &a, &b);
    EXPECT_EQ(a, b);
}

TEST(SceneData, TheQueensStripAndCrownAreHerTalkingPictures) {
    const std::pair<const char*, const char*> same[] = {{"strip6.bmp", "GGQUEEN.bmp"},
                                                        {"crown.bmp", "GGcrown.bmp"}};
    for (const auto& [scene, host] : same) {
        SCOPED_TRACE(scene);
        auto a = Load("queen.bag", scene), b = Load("queen.bag", host);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->Width(), b->Width());
        ASSERT_EQ(a->Height(), b->Height());
        for (int y = 0; y < a->Height(); ++y)
            ASSERT_EQ(std::memcmp(a->GetPixelAddress(0, y), b->GetPixelAddress(0, y),
                                  std::size_t(a->Width())),
                      0);
    }
    auto strip = Load("queen.bag", "strip6.bmp");
    EXPECT_EQ(strip->Height() % 73, 0) << "73 mouth rows";
}

}  // namespace
