// The new-game wizard's decisions: who plays what for every kind, choice and answer, the profile
// copy a Princess or Prince game plays from, and the player's name check the profile files
// rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/file_utils.h"
#include "core/game_flow.h"
#include "frames/new_game_wizard.h"
#include "frames/profile_steps.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "support/dialog_fixture.h"

namespace {

struct Row {
    int kind, choice;
    bool white;     // the answer to the colour question
    bool keep;      // the Queen's continue question answered OK
    bool internet;  // InternetReady
    // Expected: SetUpGame's arguments, the names, the profile-game flag, whether it starts.
    int eChoice, eWhite, eBlack, eFresh;
    const char* eWhiteName;
    const char* eBlackName;
    int eProfile;
    bool eStart;
};

// The player is "Player", the screens' pick "Ace", the names before "W" and "B".
const Row kRows[] = {
    // Against the computer: the user's colour decides the order of types and names.
    {1, 0, true, false, false, 0, 5, 0, 1, "Player", "Ace", 0, true},
    {1, 0, false, false, false, 0, 0, 5, 1, "Ace", "Player", 0, true},
    {1, 0, true, true, false, 0, 5, 0, 0, "Player", "Ace", 0, true},  // the Queen plays on
    {1, 2, true, false, false, 2, 5, 2, 1, "Player", "Ace", 2, true},
    {1, 2, false, false, false, 2, 2, 5, 1, "Ace", "Player", 2, true},
    {1, 3, true, false, false, 3, 5, 3, 1, "Player", "Ace", 3, true},
    {1, 3, false, false, false, 3, 3, 5, 1, "Ace", "Player", 3, true},
    {1, 4, true, false, false, 4, 5, 4, 1, "Player", "Ace", 0, true},  // the Nobles: a file
    {1, 4, false, false, false, 4, 4, 5, 1, "Ace", "Player", 0, true},
    {1, 8, true, false, false, 8, 5, 8, 1, "Player", "Ace", 0, true},
    {1, 27, false, false, false, 27, 27, 5, 1, "Ace", "Player", 0, true},
    // Two engines keep the names and the screens' choice.
    {2, 5, true, false, false, 5, 0, 0, 1, "W", "B", 0, true},
    // The network always: the peer White, the user Black, choice 6; without InternetReady none.
    {3, 6, true, false, true, 6, 6, 5, 1, "W", "B", 0, true},
    {3, 6, false, false, true, 6, 6, 5, 1, "W", "B", 0, true},
    {3, 6, true, false, false, 6, 6, 5, 1, "W", "B", 0, false},
    // Two players here.
    {4, 5, true, false, false, 5, 5, 5, 1, "W", "B", 0, true},
};

TEST(NewGameWizard, PlayersForEveryKindChoiceAndAnswer) {
    for (const Row& r : kRows) {
        WizardAnswers a;
        a.kind = r.kind;
        a.choice = r.choice;
        a.userPlaysWhite = r.white;
        a.continuePosition = r.keep;
        a.internetReady = r.internet;
        a.playerName = "Player";
        a.opponentName = "Ace";
        a.whiteName = "W";
        a.blackName = "B";
        const WizardGame g = PlanWizardPlayers(a);
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " choice " << r.choice << " white "
                                        << r.white << " keep " << r.keep);
        EXPECT_EQ(g.start, r.eStart);
        EXPECT_EQ(g.kind, r.kind);
        EXPECT_EQ(g.choice, r.eChoice);
        EXPECT_EQ(g.white, r.eWhite);
        EXPECT_EQ(g.black, r.eBlack);
        EXPECT_EQ(g.fresh, r.eFresh);
        EXPECT_EQ(g.whiteName, r.eWhiteName);
        EXPECT_EQ(g.blackName, r.eBlackName);
        EXPECT_EQ(g.profileGame, r.eProfile);
    }
}

class ProfileFiles : public frames_test::GuiSuite {
  protected:
    void SetUp() override {
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        tree.MakeFolder("install");
    }
    void TearDown() override { win::SetMessageBoxResponder(nullptr); }

    testing_support::TempTree tree;
    std::vector<std::string> boxes;
};

// The profile of the user's colour is copied over the ".tmp"; a stale ".tmp" never stands in
// for a missing profile.
TEST_F(ProfileFiles, TheCopyOfTheUsersColour) {
    const std::string install = tree.Path("install/");
    tree.Write("install/Ann.prb", "as white");
    tree.Write("install/Ann.prw", "as black");
    ASSERT_TRUE(CopyProfileForGame(install, "Ann", true));
    EXPECT_EQ(tree.Read("install/Ann.tmp"), "as white");
    ASSERT_TRUE(CopyProfileForGame(install, "Ann", false));
    EXPECT_EQ(tree.Read("install/Ann.tmp"), "as black");
    std::filesystem::remove(tree.Path("install/Ann.prw"));
    ASSERT_TRUE(CopyProfileForGame(install, "Ann", false));
    EXPECT_FALSE(tree.Exists("install/Ann.tmp")) << "the stale copy stood in for the profile";
    EXPECT_TRUE(boxes.empty()) << "a missing profile is not reported";
}

// Names that would leave the install folder or make an odd file are refused with one message,
// and nothing is copied or deleted.
TEST_F(ProfileFiles, NamesThatCannotBeFileStemsAreRefused) {
    for (const char* good : {"Ann", "Ann Lee", "a.b", "...", "Zoë"})
        EXPECT_TRUE(core::IsAcceptablePlayerName(good)) << good;
    const std::vector<std::string> bad = {
        "", ".", "..", "a/b", "../x", "a\\b", "a\tb", std::string("a\x7f", 2), "/"};
    for (const std::string& name : bad)
        EXPECT_FALSE(core::IsAcceptablePlayerName(name.c_str())) << name;
    EXPECT_FALSE(core::IsAcceptablePlayerName(nullptr));

    tree.Write("install/x.prb", "profile");
    tree.Write("keep.tmp", "outside");
    EXPECT_FALSE(CopyProfileForGame(tree.Path("install/"), "../keep", true));
    EXPECT_EQ(tree.Read("keep.tmp"), "outside");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resources_->Text(kTextBadPlayerName) + " ../keep");
    EXPECT_FALSE(CheckPlayerName("a/b"));
    EXPECT_TRUE(CheckPlayerName("Ann"));
    EXPECT_EQ(boxes.size(), 2u);
}

}  // namespace
