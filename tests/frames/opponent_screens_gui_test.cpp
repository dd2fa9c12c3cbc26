// The opponent screens over a small archive of flat pictures with every member they name: hot
// rectangles and their edges, the tree's order, the names derived from a stem, the card's text,
// and the screens run as a person clicks through them, with the sounds they ask for recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/computer_player.h"
#include "core/sound_service.h"
#include "core/user_settings.h"
#include "frames/new_game_wizard.h"
#include "frames/opponent_screens.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "support/dialog_fixture.h"

namespace {

// ---- Tables -------------------------------------------------------------------------------------

TEST(OpponentScreens, HotRectanglesIncludeBothEdgesInPictureCoordinates) {
    struct Case {
        int px, py, dx, dy;
        bool hit;
    } cases[] = {
        {10, 20, 0, 0, true},  {40, 70, 0, 0, true},  {9, 20, 0, 0, false},  {41, 20, 0, 0, false},
        {10, 19, 0, 0, false}, {10, 71, 0, 0, false}, {10, 0, 0, 20, true},  {10, 0, 0, 19, false},
        {5, 30, 5, 0, true},   {36, 30, 5, 0, false}, {40, 30, 0, 40, true}, {40, 31, 0, 40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitsHotRect(c.px, c.py, c.dx, c.dy, 10, 20, 30, 50), c.hit)
            << c.px << "," << c.py << " +" << c.dx << "," << c.dy;
}

// Every character's rectangle picks its own row at its corners and middle; the royal rows are
// tested first, each group from its last row; outside every rectangle nothing is picked.
TEST(OpponentScreens, TheTreePicksEachRowOnItsRectangle) {
    for (int row = 4; row < kOpponentRows; ++row) {
        const OpponentRow& r = OpponentTable[row];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(TreeRowAt(r.x, r.y, 0, 0), row);
        EXPECT_EQ(TreeRowAt(r.x + r.width, r.y + r.height, 0, 0), row);
        EXPECT_EQ(TreeRowAt(r.x + r.width / 2, r.y + r.height / 2 - 440, 0, 440), row);
        EXPECT_EQ(r.type, row < 9 ? row - 4 : row - 1);
    }
    EXPECT_EQ(TreeRowAt(40, 206, 0, 440), 9) << "the Abbot at (40, 646)";
    EXPECT_STREQ(OpponentTable[9].name, "The Abbot");
    EXPECT_EQ(TreeRowAt(5, 5, 0, 0), -1);
    EXPECT_EQ(TreeRowAt(200, 460, 0, 0), -1);
    EXPECT_EQ(TreeRowAt(20, 206, 0, 440), -1);
    // The King's right edge and the Queen's left edge, both inclusive.
    EXPECT_EQ(TreeRowAt(201, 200, 0, 0), 5);
    EXPECT_EQ(TreeRowAt(223, 200, 0, 0), 4);
}

TEST(OpponentScreens, NamesFromTheStem) {
    struct Case {
        const char* stem;
        const char* card;
        const char* button2;
    } cases[] = {{"bqueen", "tqueen.bmp", "2queen.bmp"},
                 {"bprinces", "tprinces.bmp", "2princes.bmp"},
                 {"babbot", "tabbot.bmp", "2abbot.bmp"},
                 {"bstrat", "tstrat.bmp", "2strat.bmp"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CardPictureName(c.stem), c.card);
        EXPECT_EQ(WithFirstLetter(CardPictureName(c.stem), '2'), c.button2);
    }
    EXPECT_EQ(WithFirstLetter("xauto.bmp", '3'), "3auto.bmp");
    EXPECT_EQ(WithFirstLetter("", '1'), "");
    for (int row = 4; row < kOpponentRows; ++row)
        EXPECT_LE(CardPictureName(OpponentTable[row].stem).size(), 12u)
            << "an archive member name has at most 12 characters";
}

// Each line gets "\r\n"; only a real line break is dropped, so a last line without one keeps
// its last character; a line of 1022 characters or more is cut into pieces of 1022.
TEST(OpponentScreens, TheCardTextKeepsEveryCharacter) {
    const std::string longLine(1030, 'a');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\ntwo", "one\r\ntwo\r\n"},
        {"x", "x\r\n"},
        {"\n\nz", "\r\n\r\nz\r\n"},
        {"dos\r\nend\r\n", "dos\r\nend\r\n"},
        {longLine + "\n", std::string(1022, 'a') + "\r\n" + std::string(8, 'a') + "\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardEditText(c.in), c.out) << c.in.size();
}

// ---- The screens ------------------------------------------------------------------------------

// A flat 8-bit picture: index 0 at the top-left (the transparent index), 1 elsewhere.
std::vector<BYTE> FlatBmp(int width, int height) {
    const int stride = (width + 3) & ~3;
    const DWORD bits = DWORD(stride * height);
    const DWORD offset = 14 + 40 + 2 * 4;
    std::vector<BYTE> out;
    auto put16 = [&](unsigned v) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0x4D42);
    put32(offset + bits);
    put32(0);
    put32(offset);
    put32(40);
    put32(unsigned(width));
    put32(unsigned(height));
    put16(1);
    put16(8);
    put32(0);
    put32(bits);
    put32(0);
    put32(0);
    put32(2);
    put32(0);
    put32(0x00FF00FF);  // magenta
    put32(0x00205080);
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < stride; ++x)
            out.push_back(x == 0 && row == 0 ? 0 : 1);
    return out;
}

class RecordingSound : public SoundService {
  public:
    void ResetSoundState() override {}
    BOOL StartSound(HWND) override { return TRUE; }
    void StopSound() override {}
    BOOL LoadClip(int, const char*) override { return TRUE; }
    BOOL PreloadClips() override { return TRUE; }
    BOOL RestoreChannels() override { return TRUE; }
    void ReleaseChannel(int c) override { calls.push_back("release " + std::to_string(c)); }
    void PlayClip(int c, const char* id, LONG, DWORD) override {
        calls.push_back("clip " + std::to_string(c) + " " + id);
    }
    void PlayChannel(int c, LONG, DWORD, BOOL gated) override {
        calls.push_back("channel " + std::to_string(c) + (gated ? " gated" : ""));
    }
    void ReplayChannel(int) override {}
    void StopChannel(int c) override { calls.push_back("stop " + std::to_string(c)); }
    void PauseChannel(int) override {}
    void FadeChannel(int, LONG) override {}
    bool IsChannelPlaying(int) const override { return false; }
    bool IsSoundChannelEnabled(int) const override { return true; }
    bool Has(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    std::vector<std::string> calls;
};

CDialog* TopDialog() {
    return dynamic_cast<CDialog*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

void Press(CWnd* w, int x, int y) {
    ::SendMessage(w->m_hWnd, WM_LBUTTONDOWN, 1, LPARAM(MAKELONG(WORD(x), WORD(y))));
}
void Release(CWnd* w, int x, int y) {
    ::SendMessage(w->m_hWnd, WM_LBUTTONUP, 0, LPARAM(MAKELONG(WORD(x), WORD(y))));
}
void Click(CWnd* w, int x, int y) {
    Press(w, x, y);
    Release(w, x, y);
}
void Later(std::function<void()> step) {
    QTimer::singleShot(0, std::move(step));
}

class Screens : public frames_test::GuiSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(resources_->Loaded());
        tree.MakeFolder("data");
        chess.m_paths.dataFolder = tree.Path("data/");
        chess.m_pSound = &sound;
        chess.m_settings[core::kSetMusic] = 1;
        media::SetMessageBox([](LPCSTR text) { messages.emplace_back(text); });
        messages.clear();
        BagPacker bag;
        bag.Add("layout1.bmp", FlatBmp(640, 480));
        bag.Add("Cancel.bmp", FlatBmp(85, 104));
        bag.Add("opptree.bmp", FlatBmp(400, 920));
        for (const char* stem : {"abbot", "queen"}) {
            bag.Add(std::string("t") + stem + ".bmp", FlatBmp(400, 920));
            for (char digit : {'1', '2', '3'})
                bag.Add(std::string(1, digit) + stem + ".bmp", FlatBmp(65, 60));
        }
        for (const char* page : {"auto", "lab", "net"}) {
            bag.Add(std::string(page) + ".bmp", FlatBmp(640, 480));
            for (char digit : {'1', '2', '3'})
                bag.Add(std::string(1, digit) + page + ".bmp", FlatBmp(72, 68));
        }
        ASSERT_TRUE(bag.Write(tree.Path("data/" + ScreenArchive()).c_str()));
        ChosenOpponentName().clear();
        chess.m_opponentName[0] = 0;
    }
    void TearDown() override {
        chess.m_pSound = nullptr;
        media::SetMessageBox(nullptr);
    }

    INT_PTR RunChooser(int* kind, int* choice) { return RunOpponentChooser(kind, choice); }

    static inline std::vector<std::string> messages;
    testing_support::TempTree tree;
    CChessApp chess;
    RecordingSound sound;
};

// The Abbot as a person picks him: Virtual, the picture scrolled to its end, a click at
// (40, 206), the card's choose button. No voice for him: "9000" on channel 7 instead.
TEST_F(Screens, TheAbbotThroughTheTreeAndHisCard) {
    int treeY = -1, cardButtons = -1;
    bool cardVoice = true;
    std::string cardPicture;
    Later([&] {
        CDialog* chooser = TopDialog();
        ASSERT_NE(chooser, nullptr);
        Later([&] {
            auto* tree = dynamic_cast<COpponentTreeDlg*>(TopDialog());
            ASSERT_NE(tree, nullptr);
            auto* bar = dynamic_cast<CScrollBar*>(tree->GetDlgItem(IDC_SCREEN_SCROLL));
            ASSERT_NE(bar, nullptr);
            struct Step {
                UINT code, pos;
                int y;
            } steps[] = {{SB_LINEDOWN, 0, 4},       {SB_LINEDOWN, 0, 8},
                         {SB_LINEUP, 0, 4},         {SB_LINEUP, 0, 0},
                         {SB_LINEUP, 0, 0},         {SB_PAGEDOWN, 0, 440},
                         {SB_LINEDOWN, 0, 440},     {SB_PAGEUP, 0, 0},
                         {SB_THUMBTRACK, 600, 440}, {SB_THUMBPOSITION, 100, 100},
                         {SB_PAGEDOWN, 0, 440}};
            for (const Step& s : steps) {
                tree->SendMessage(WM_VSCROLL, MAKELONG(WORD(s.code), WORD(s.pos)),
                                  LPARAM(bar->m_hWnd));
                EXPECT_EQ(tree->GetSourceY(), s.y) << s.code;
                EXPECT_EQ(bar->GetScrollPos(), s.y);
            }
            treeY = tree->GetSourceY();
            Click(tree, 5, 5);  // outside every rectangle: nothing
            EXPECT_EQ(TopDialog(), tree);
            Later([&] {
                auto* card = dynamic_cast<COpponentInfoDlg*>(TopDialog());
                ASSERT_NE(card, nullptr);
                cardPicture = card->GetBackgroundName();
                cardButtons = card->GetSpriteList().GetCount();
                cardVoice = card->GetPlayVoice() != 0;
                Press(card, 160, 366);
                EXPECT_EQ(card->GetPressedId(), kScreenChoose);
                Release(card, 160, 366);
            });
            Click(tree, 40, 206);
        });
        Click(chooser, 300, 100);
    });
    int kind = 0, choice = 0;
    EXPECT_EQ(RunChooser(&kind, &choice), IDOK);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(choice, 8);
    EXPECT_EQ(treeY, 440);
    EXPECT_EQ(cardPicture, "tabbot.bmp");
    EXPECT_EQ(cardButtons, 3);
    EXPECT_FALSE(cardVoice);
    EXPECT_STREQ(chess.m_opponentName, "The Abbot");
    EXPECT_EQ(ChosenOpponentName(), "babbot");
    EXPECT_TRUE(sound.Has("channel 2 gated")) << "the chooser's sound";
    EXPECT_TRUE(sound.Has("clip 7 9000")) << "the pick without a voice";
    EXPECT_TRUE(sound.Has("clip 8 9000")) << "the card's button";
    for (const std::string& c : sound.calls)
        EXPECT_NE(c.rfind("clip 6 ", 0), 0u) << "a voice for the Abbot: " << c;
    EXPECT_TRUE(messages.empty());
}

// The Queen's card speaks clip 8081 on channel 6 when the music switch is on, and stops and
// releases it when it goes; its back button returns to the tree, which stays scrolled.
TEST_F(Screens, TheQueensVoiceAndTheWayBack) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music);
        chess.m_settings[core::kSetMusic] = music;
        sound.calls.clear();
        bool backAtTree = false;
        Later([&] {
            CDialog* chooser = TopDialog();
            Later([&] {
                auto* tree = dynamic_cast<COpponentTreeDlg*>(TopDialog());
                ASSERT_NE(tree, nullptr);
                Later([&] {
                    CDialog* card = TopDialog();
                    ASSERT_NE(dynamic_cast<COpponentInfoDlg*>(card), nullptr);
                    Click(card, 60, 360);  // back
                });
                Click(tree, 290, 190);
                // Back in the tree's own run, which goes on after its card.
                Later([&, tree] {
                    backAtTree = TopDialog() == tree;
                    tree->EndDialog(IDCANCEL);
                });
            });
            Click(chooser, 300, 100);
            // Cancel, in the chooser's run again: pressed while down, cancelled on release.
            Later([chooser] { Click(chooser, 540, 370); });
        });
        int kind = -1, choice = -1;
        EXPECT_EQ(RunChooser(&kind, &choice), IDCANCEL);
        EXPECT_EQ(kind, 0);
        EXPECT_EQ(choice, 5);
        EXPECT_TRUE(backAtTree);
        EXPECT_STREQ(chess.m_opponentName, "The Kestrix Queen");
        EXPECT_EQ(sound.Has("clip 6 8081"), music == 1);
        EXPECT_TRUE(sound.Has("stop 6"));
        EXPECT_TRUE(sound.Has("release 6"));
    }
}

// The category pages: Auto, Lab and Internet each with their three buttons; OK gives the
// page's kind, back returns to the chooser, keys do nothing.
TEST_F(Screens, TheCategoryPages) {
    struct Case {
        int x, y;
        int kind;
        int mode;
        const char* picture;
        int firstButtonX;
    } cases[] = {{50, 200, 2, 3, "auto.bmp", 52},
                 {500, 200, 4, 2, "lab.bmp", 45},
                 {300, 300, 3, 1, "net.bmp", 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        int mode = 0, buttons = 0;
        std::string picture;
        bool stayed = false;
        Later([&] {
            CDialog* chooser = TopDialog();
            Later([&] {
                auto* page = dynamic_cast<COpponentCategoryDlg*>(TopDialog());
                ASSERT_NE(page, nullptr);
                mode = page->GetMode();
                picture = page->GetBackgroundName();
                buttons = page->GetSpriteList().GetCount();
                page->SendMessage(WM_KEYDOWN, 'X', 0);
                page->SendMessage(WM_COMMAND, IDCANCEL, 0);  // Escape
                page->SendMessage(WM_COMMAND, IDOK, 0);      // Enter
                stayed = TopDialog() == page;
                Click(page, 170, 450);  // OK
            });
            Click(chooser, c.x, c.y);
        });
        int kind = 0, choice = 0;
        EXPECT_EQ(RunChooser(&kind, &choice), IDOK);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(choice, 5);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(buttons, 3);
        EXPECT_TRUE(stayed) << "a key ended the page";
    }
}

// Without the archive the chooser ends at once as cancelled, saying why; a card whose picture
// is missing closes back to the tree.
TEST_F(Screens, AMissingArchiveOrCardIsACancel) {
    std::filesystem::remove(tree.Path("data/" + ScreenArchive()));
    int kind = -1, choice = -1;
    EXPECT_EQ(RunChooser(&kind, &choice), IDCANCEL);
    EXPECT_EQ(kind, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to load dialog's background.");
    tree.Write("data/" + ScreenArchive(), std::string("\x09\0\0\0garbage", 11));
    EXPECT_EQ(RunChooser(&kind, &choice), IDCANCEL) << "a damaged archive";
    EXPECT_EQ(messages.size(), 2u);

    SetUp();
    bool backAtTree = false;
    Later([&] {
        CDialog* chooser = TopDialog();
        Later([&] {
            CDialog* tree = TopDialog();
            Click(tree, 130, 590);  // the Banker: no card in this archive
            backAtTree = TopDialog() == tree;
            tree->EndDialog(IDCANCEL);
        });
        Click(chooser, 300, 100);
        chooser->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(RunChooser(&kind, &choice), IDCANCEL);
    EXPECT_TRUE(backAtTree);
    EXPECT_EQ(messages.size(), 1u);
}

// A key on the chooser cancels it, Enter included.
TEST_F(Screens, AKeyCancelsTheChooser) {
    for (UINT command : {UINT(IDOK), UINT(IDCANCEL)}) {
        Later([command] { TopDialog()->SendMessage(WM_COMMAND, command, 0); });
        int kind = -1, choice = -1;
        EXPECT_EQ(RunChooser(&kind, &choice), IDCANCEL);
        EXPECT_EQ(kind, 0);
    }
}

// The card's text layout, which no caller uses: the window title is the opponent's name and
// the text box shows the card's text file; a missing file is said in a box and the card shows.
TEST_F(Screens, TheCardsTextLayout) {
    std::vector<std::string> boxes;
    win::SetMessageBoxResponder([&](const std::string& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    std::snprintf(chess.m_opponentName, sizeof chess.m_opponentName, "%s", "The Abbot");
    tree.Write("data/tabbot.txt", "A quiet player.\nHe likes closed games.");
    for (bool withText : {true, false}) {
        if (!withText)
            std::filesystem::remove(tree.Path("data/tabbot.txt"));
        COpponentInfoDlg card(IDD_OPPONENT_CARD_SMALL, 1);
        card.SetImageSource(ScreenFolder().c_str(), ScreenArchive().c_str(), "tabbot.bmp");
        std::string title, text;
        int buttons = 0;
        Later([&] {
            title = card.GetWindowText().str();
            if (CWnd* edit = card.GetDlgItem(IDC_CARD_TEXT))
                text = edit->GetWindowText().str();
            buttons = card.GetSpriteList().GetCount();
            Click(&card, 330, 380);  // back, at its place in this layout
        });
        EXPECT_EQ(card.DoModal(), IDCANCEL);
        EXPECT_EQ(title, "The Abbot");
        EXPECT_EQ(buttons, 3);
        if (withText) {
            EXPECT_EQ(text, "A quiet player.\r\nHe likes closed games.\r\n");
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_EQ(text, "");
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Unable to open file");
        }
    }
    win::SetMessageBoxResponder(nullptr);
}

}  // namespace
