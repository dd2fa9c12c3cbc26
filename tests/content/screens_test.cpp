// The opponent screens' archive as the screens will read it: every member by its name through
// the program's archive reader and bitmap loader, each an 8-bit picture on the one shared
// palette, sprites with a transparent top-left pixel, buttons of two equal cells whose faces
// lie on their hot areas, and the tree's portraits on the table's rectangles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "content/clips.h"
#include "content/screens.h"
#include "content/sets2d.h"
#include "core/opponent_record.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "media/phased_sprite.h"
#include "resources/opponent_screens.h"

namespace fs = std::filesystem;
namespace os = opponent_screens;
using namespace content;

namespace {

struct Member {
    std::string name;
    int width, height;
    bool sprite;
};

// Every member the screens ask for, with its size.
std::vector<Member> ListedMembers() {
    std::vector<Member> out = {{"layout1.bmp", 640, 480, false},
                               {"Cancel.bmp", 85, 104, true},
                               {"opptree.bmp", 400, 920, false}};
    for (int i = os::kFirstCharacter; i < os::kRows; ++i) {
        const std::vector<std::string> card = CardMembers(os::kTable[i].stem);
        out.push_back({card[0], 400, 920, false});
        for (int b = 1; b <= 3; ++b)
            out.push_back({card[std::size_t(b)], 65, 60, true});
    }
    for (const char* stem : {"auto", "lab", "net"}) {
        out.push_back({std::string(stem) + ".bmp", 640, 480, false});
        for (char b : {'1', '2', '3'})
            out.push_back({b + std::string(stem) + ".bmp", os::kCategoryButtonWidth,
                           2 * os::kCategoryButtonHeight, true});
    }
    return out;
}

class ScreensTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("kestrix-screens-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        std::string text, error;
        std::ifstream in(std::string(KESTRIX_CONTENT_SOURCE) + "/screens/cards.txt");
        text.assign(std::istreambuf_iterator<char>(in), {});
        std::map<std::string, std::string> texts;
        ASSERT_TRUE(ParseScreenTexts(text, "cards.txt", &texts, &error)) << error;
        archive_ = ScreenArchiveName(KESTRIX_CONTENT_SOURCE);
        ASSERT_FALSE(archive_.empty());
        const std::vector<BYTE> image = BuildScreenArchive(texts);
        ASSERT_FALSE(image.empty());
        std::ofstream(folder_ / archive_, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    static std::unique_ptr<CDIB> Load(const std::string& member) {
        auto dib = std::make_unique<CDIB>();
        if (!dib->Load((folder_.string() + "/").c_str(), archive_.c_str(), member.c_str()))
            return nullptr;
        return dib;
    }
    template <class Sprite>
    static std::unique_ptr<Sprite> LoadSprite(const std::string& member) {
        auto sprite = std::make_unique<Sprite>();
        if (!sprite->Load((folder_.string() + "/").c_str(), archive_.c_str(), member.c_str()))
            return nullptr;
        return sprite;
    }

    static fs::path folder_;
    static std::string archive_;
};
fs::path ScreensTest::folder_;
std::string ScreensTest::archive_;

bool OnScreenPalette(const CDIB& d) {
    const auto palette = ScreenPalette();
    if (d.GetColorCount() != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD c = d.GetColorTable()[i];
        if ((DWORD(c.rgbRed) << 16 | DWORD(c.rgbGreen) << 8 | c.rgbBlue) != palette[i])
            return false;
    }
    return true;
}

TEST_F(ScreensTest, EveryListedMemberIsAnEightBitPictureOnTheSharedPalette) {
    const std::vector<Member> members = ListedMembers();
    BagArchive bag;
    ASSERT_EQ(bag.Open((folder_ / archive_).c_str(), 1, 0), 1);
    EXPECT_EQ(bag.GetEntryCount(), int(members.size()) + 1);  // nothing else, and the end mark
    bag.Close();
    for (const Member& m : members) {
        SCOPED_TRACE(m.name);
        auto dib = Load(m.name);
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->Width(), m.width);
        EXPECT_EQ(dib->Height(), m.height);
        EXPECT_EQ(dib->GetBitmapInfo()->bmiHeader.biBitCount, 8);
        EXPECT_TRUE(OnScreenPalette(*dib));
        // Only sprites use the key, and every sprite has it at its top-left pixel.
        int keys = 0;
        for (int y = 0; y < dib->Height(); ++y)
            for (int x = 0; x < dib->Width(); ++x)
                keys += *dib->GetPixelAddress(x, y) == kScreenKey;
        if (m.sprite)
            EXPECT_EQ(*dib->GetPixelAddress(0, 0), kScreenKey);
        else
            EXPECT_EQ(keys, 0);
    }
}

// The button sprites as the screens set them up: two cells, released above and pressed below,
// each the size of its hot area.
TEST_F(ScreensTest, ButtonsAreTwoEqualCellsOfTheirHotAreasSize) {
    struct Case {
        std::string member;
        os::Area hot;
    } cases[] = {{"Cancel.bmp", os::kChooserCancel}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int b = 0; b < 3; ++b)
        for (const char* stem : {"bqueen", "babbot", "bstrat"})
            all.push_back({CardMembers(stem)[std::size_t(b) + 1], os::kCardButtons[b]});
    for (const Case& c : all) {
        SCOPED_TRACE(c.member);
        auto button = LoadSprite<CButtonSprite>(c.member);
        ASSERT_NE(button, nullptr);
        button->Setup(c.hot.x, c.hot.y, "9000", "9000");
        EXPECT_EQ(button->GetWidth(), c.hot.width);
        EXPECT_EQ(button->GetHeight(), c.hot.height);
        EXPECT_EQ(button->Height(), 2 * c.hot.height);
        // The pressed cell is another picture than the released one.
        int differ = 0;
        for (int y = 0; y < c.hot.height; ++y)
            for (int x = 0; x < c.hot.width; ++x)
                differ +=
                    *button->GetPixelAddress(x, y) != *button->GetPixelAddress(x, y + c.hot.height);
        EXPECT_GT(differ, c.hot.width * c.hot.height / 4);
        // A click in the middle of the hot area hits the released and the pressed face.
        const int mx = c.hot.x + c.hot.width / 2, my = c.hot.y + c.hot.height / 2;
        EXPECT_TRUE(button->HitTest(mx, my));
        button->SetRow(1);
        EXPECT_TRUE(button->HitTest(mx, my));
    }
}

// Each category page's buttons, at their corners in their page's mode, show an opaque face
// over the whole of their fixed hot area, in both cells.
TEST_F(ScreensTest, CategoryButtonFacesCoverTheirHotAreasInEveryMode) {
    for (const char* stem : {"auto", "lab", "net"}) {
        const auto& xs =
            std::string(stem) == "lab" ? os::kCategoryButtonXLab : os::kCategoryButtonX;
        for (int b = 0; b < 3; ++b) {
            const std::string member = char('1' + b) + std::string(stem) + ".bmp";
            SCOPED_TRACE(member);
            auto button = LoadSprite<CButtonSprite>(member);
            ASSERT_NE(button, nullptr);
            button->Setup(xs[std::size_t(b)], os::kCategoryButtonY, "9000", "9000");
            const os::Area hot = os::kCategoryHotAreas[std::size_t(b)];
            for (int row : {0, 1}) {
                button->SetRow(row);
                int holes = 0;
                // Inside its rounded border.
                for (int y = hot.y + 2; y < hot.y + hot.height - 2; ++y)
                    for (int x = hot.x + 2; x < hot.x + hot.width - 2; ++x)
                        holes += !button->HitTest(x, y);
                EXPECT_EQ(holes, 0) << "row " << row;
                EXPECT_FALSE(button->HitTest(hot.x - 3, hot.y + hot.height / 2));
            }
        }
    }
}

// The tree's portraits are framed exactly on the table's rectangles: the frame colour runs
// along each rectangle's edges and stops just outside them.
TEST_F(ScreensTest, EachRectangleOfTheTableIsOnItsPortrait) {
    auto tree = Load("opptree.bmp");
    ASSERT_NE(tree, nullptr);
    const BYTE gold = *tree->GetPixelAddress(os::kTable[os::kFirstCharacter].tree.x,
                                             os::kTable[os::kFirstCharacter].tree.y);
    for (int i = os::kFirstCharacter; i < os::kRows; ++i) {
        const os::Area r = os::kTable[i].tree;
        SCOPED_TRACE(os::kTable[i].name);
        for (int x = r.x; x < r.x + r.width; ++x) {
            ASSERT_EQ(*tree->GetPixelAddress(x, r.y), gold) << x;
            ASSERT_EQ(*tree->GetPixelAddress(x, r.y + r.height - 1), gold) << x;
            EXPECT_NE(*tree->GetPixelAddress(x, r.y - 1), gold) << x;
        }
        for (int y = r.y; y < r.y + r.height; ++y) {
            ASSERT_EQ(*tree->GetPixelAddress(r.x, y), gold) << y;
            ASSERT_EQ(*tree->GetPixelAddress(r.x + r.width - 1, y), gold) << y;
            EXPECT_NE(*tree->GetPixelAddress(r.x - 1, y), gold) << y;
            EXPECT_NE(*tree->GetPixelAddress(r.x + r.width, y), gold) << y;
        }
        // Inside: a portrait of its own, not the backdrop.
        EXPECT_NE(*tree->GetPixelAddress(r.x + r.width / 2, r.y + r.height / 2),
                  *tree->GetPixelAddress(r.x - 2, r.y + r.height / 2));
    }
}

TEST_F(ScreensTest, PortraitsDifferByName) {
    const Picture a = DrawPortrait("The Abbot", 62, 62), b = DrawPortrait("The Pirate", 62, 62);
    EXPECT_NE(a.pixels, b.pixels);
    EXPECT_EQ(DrawPortrait("The Abbot", 62, 62).pixels, a.pixels);  // and come out the same
}

TEST(ScreenTextsTest, EveryCharacterAndCategoryNeedsItsText) {
    std::map<std::string, std::string> texts;
    std::string error;
    EXPECT_FALSE(ParseScreenTexts("bqueen The queen.\n", "t.txt", &texts, &error));
    EXPECT_EQ(error, "t.txt: no text for \"auto\"");
    EXPECT_FALSE(ParseScreenTexts("bqueen A.\nbqueen B.\n", "t.txt", &texts, &error));
    EXPECT_EQ(error, "t.txt:2: \"bqueen\" appears twice");
    EXPECT_FALSE(ParseScreenTexts("bqueen\n", "t.txt", &texts, &error));
    EXPECT_EQ(error, "t.txt:1: want a stem and its text");
}

// Each royal card plays clip 8080 + its voice offset: every one is in the catalogue, and no two
// characters share a voice.
TEST(CardVoicesTest, EachRoyalCardHasItsClipInAVoiceOfItsOwn) {
    ClipCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(
        LoadClipCatalogue(std::string(KESTRIX_CONTENT_SOURCE) + "/clips", &catalogue, &error))
        << error;
    std::set<std::string> voices;
    for (int i = os::kFirstCharacter; i < os::kFirstOfTheTwenty; ++i) {
        const std::string id = std::to_string(8080 + os::kTable[i].voiceOffset);
        SCOPED_TRACE(id);
        auto clip = std::find_if(catalogue.clips.begin(), catalogue.clips.end(),
                                 [&](const Clip& c) { return c.id == id; });
        ASSERT_NE(clip, catalogue.clips.end());
        EXPECT_EQ(clip->archive, "snd8");
        EXPECT_TRUE(voices.insert(clip->voice).second) << clip->voice;
    }
}

TEST(TestSpriteTest, GfxHoldsTheDialogsTestSpriteWithATransparentCorner) {
    const fs::path folder =
        fs::temp_directory_path() / ("kestrix-gfx-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::vector<BYTE> image = BuildGfxArchive();
    std::ofstream(folder / "gfx.bag", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    CSprite sprite;
    ASSERT_EQ(sprite.Load((folder.string() + "/").c_str(), "gfx.bag", "sprite.bmp"), 1);
    EXPECT_EQ(sprite.GetTransparentIndex(), kScreenKey);
    EXPECT_TRUE(sprite.HitTest(24, 24));
    EXPECT_FALSE(sprite.HitTest(2, 2));
    fs::remove_all(folder);
}

// The staged install folder holds the Nobles' opponent files, each naming trees that the
// stage holds.
TEST(NoblesTest, TheStagedNoblesAreOpponentFilesWithTheirTrees) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    ASSERT_NE(stage, nullptr);
    std::string text, error;
    std::ifstream in(std::string(KESTRIX_CONTENT_SOURCE) + "/opponents/nobles.txt");
    text.assign(std::istreambuf_iterator<char>(in), {});
    std::vector<Noble> nobles;
    ASSERT_TRUE(ParseNobles(text, "nobles.txt", &nobles, &error)) << error;
    ASSERT_EQ(nobles.size(), 3u);
    for (const Noble& n : nobles) {
        SCOPED_TRACE(n.title);
        OpponentRecord record;
        ASSERT_TRUE(ReadOpponentFile(std::string(stage) + "/kestrix/" + n.title + ".opp", &record));
        EXPECT_EQ(std::memcmp(&record, &n.record, sizeof record), 0);
        for (std::string tree : {record.whiteTree, record.blackTree}) {
            std::replace(tree.begin(), tree.end(), '\\', '/');
            EXPECT_TRUE(fs::is_regular_file(std::string(stage) + "/disc1/" + tree)) << tree;
        }
    }
    EXPECT_FALSE(ParseNobles("Sir 1 2 3 4 5 0 abbot abbot\n", "n.txt", &nobles, &error));
    EXPECT_EQ(error, "n.txt:1: level \"0\" is not 1-9");
}

}  // namespace
