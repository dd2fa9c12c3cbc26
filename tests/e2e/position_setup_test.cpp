// Setting up a position as a person does: the set-up palette beside the board, its buttons,
// clicks on the board and the board's set-up menu, the checks of OK, and the engine playing on
// from the position set up.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/dialog_automation.h"
#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::kStart;
using e2e::Squares;
using e2e::WaitUntil;

constexpr int kSetupCommand = 32779;
constexpr int kClearBoard = 1304, kWhiteKing = 1212, kBlackKing = 1216, kWhiteQueen = 1210,
              kBlackPawn = 1219, kWhiteToMove = 1015;
constexpr int kMenuWhiteRook = 32860;

class SetupSession {
  public:
    explicit SetupSession(e2e::StagedProgram& program) : m_program(program) {}

    std::string Board() { return Squares(m_program.Command("board")); }

    bool PaletteUp() {
        auto state = testing_support::ParseDialog(m_program.Command("dialog"));
        return state && state->templateId == 239u;
    }

    void Button(int id) { ASSERT_EQ(m_program.Command("click " + std::to_string(id)), "ok"); }

    // A left click on the board's square.
    void Click(const std::string& square) {
        int x = 0, y = 0;
        ASSERT_TRUE(e2e::SquarePoint(m_program, square, &x, &y)) << square;
        ASSERT_TRUE(e2e::DragPoints(m_program, x, y, x, y, 0));
    }

    // Picks `command` from the board's context menu opened on `square`.
    void MenuOn(const std::string& square, int command) {
        int x = 0, y = 0;
        ASSERT_TRUE(e2e::SquarePoint(m_program, square, &x, &y)) << square;
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        ASSERT_EQ(m_program.Command("mouse CChessBdView rpress " + at), "ok");
        std::string picked;
        EXPECT_TRUE(WaitUntil([&] {
            picked = m_program.Command("popupchoose " + std::to_string(command));
            return picked == "ok";
        })) << picked;
        m_program.Command("mouse CChessBdView rrelease " + at);
    }

    // Places the selection on `square` and waits until `piece` stands there.
    void Place(int button, const std::string& square, char piece) {
        Button(button);
        Click(square);
        EXPECT_TRUE(WaitUntil([&] { return At(m_program.Command("board"), square) == piece; }))
            << square << ": " << Board();
    }

  private:
    e2e::StagedProgram& m_program;
};

TEST(PositionSetup, PlacedByButtonsClicksAndMenuCheckedAndPlayedOnByTheEngine) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    SetupSession setup(program);
    // The default game: the engine has White and moves first; the user has Black.
    ASSERT_TRUE(
        WaitUntil([&] { return setup.Board().size() == 64 && setup.Board() != kStart; }, 60))
        << setup.Board();

    ASSERT_EQ(program.Command("command " + std::to_string(kSetupCommand)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return setup.PaletteUp(); })) << program.Command("dialog");
    const std::string shot = e2e::StagedProgram::OutputFolder() + "/setup_palette.png";
    ASSERT_EQ(program.Command("grabdialog " + shot), "ok");
    EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());

    setup.Button(kClearBoard);
    ASSERT_TRUE(WaitUntil([&] { return setup.Board() == std::string(64, '.'); })) << setup.Board();
    setup.Place(kWhiteKing, "e1", 'K');
    setup.Place(kBlackKing, "e8", 'k');

    // Two kings alone are refused and the palette stays.
    setup.Button(1);
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextSetupTooFew)));
    EXPECT_TRUE(setup.PaletteUp());

    // A pawn cannot stand on the eighth rank.
    setup.Button(kBlackPawn);
    setup.Click("a8");
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextSetupPawnLastRank)));
    EXPECT_EQ(At(program.Command("board"), "a8"), '.');

    setup.Place(kWhiteQueen, "d1", 'Q');
    setup.MenuOn("a1", kMenuWhiteRook);
    ASSERT_TRUE(WaitUntil([&] { return At(program.Command("board"), "a1") == 'R'; }))
        << setup.Board();
    const std::string placed = setup.Board();
    EXPECT_EQ(placed, "....k..." + std::string(48, '.') + "R..QK...");

    ASSERT_EQ(program.Command("dialogradio " + std::to_string(kWhiteToMove)), "ok");
    const std::string board = e2e::StagedProgram::OutputFolder() + "/setup_position.png";
    ASSERT_EQ(program.Command("grabboard " + board), "ok");

    // A position file that cannot be written keeps the palette open: the engine would read
    // an older position.
    const std::string file = program.InstallFolder() + "/zuzuza.epd";
    std::filesystem::remove_all(file);
    std::filesystem::create_directory(file);
    setup.Button(1);
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextSetupFileFailed)));
    EXPECT_TRUE(setup.PaletteUp());
    std::filesystem::remove(file);
    setup.Button(1);
    ASSERT_TRUE(WaitUntil([&] { return !setup.PaletteUp(); })) << "the palette stayed";

    // The engine has White and moves from the position set up.
    auto whiteMoved = [&](const std::string& b) {
        for (int i = 0; i < 64; ++i)
            if (std::isupper(static_cast<unsigned char>(placed[i])) && b[i] != placed[i])
                return true;
        return false;
    };
    std::string shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = setup.Board();
            return shown.size() == 64 && whiteMoved(shown);
        },
        120))
        << shown;
    EXPECT_EQ(At(program.Command("board"), "e8"), 'k') << shown;
    e2e::CloseProgram(program, pid);
}

// The engine refuses a position without the material to win: the palette comes back with the
// reason, and Cancel then starts a fresh game rather than leave the refused position as the
// game's root while the engine holds the start.
TEST(PositionSetup, CancelAfterTheEngineRefusedStartsAFreshGame) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    SetupSession setup(program);
    ASSERT_TRUE(
        WaitUntil([&] { return setup.Board().size() == 64 && setup.Board() != kStart; }, 60));
    ASSERT_EQ(program.Command("command " + std::to_string(kSetupCommand)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return setup.PaletteUp(); }));
    setup.Button(kClearBoard);
    ASSERT_TRUE(WaitUntil([&] { return setup.Board() == std::string(64, '.'); }));
    setup.Place(kWhiteKing, "e1", 'K');
    setup.Place(kBlackKing, "e8", 'k');
    setup.Place(1218, "b1", 'N');  // a white knight: no side can win
    setup.Button(1);
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextSetupLacksMaterial), 60));
    ASSERT_TRUE(WaitUntil([&] { return setup.PaletteUp(); })) << "the palette did not come back";
    setup.Button(2);
    ASSERT_TRUE(WaitUntil([&] { return !setup.PaletteUp(); }));
    // A fresh default game: the engine, White, opens from the starting position.
    std::string shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
            shown = setup.Board();
            return shown.size() == 64 && shown.substr(0, 16) == std::string(kStart).substr(0, 16) &&
                   shown != kStart && shown.find('N') != std::string::npos &&
                   std::count(shown.begin(), shown.end(), 'P') == 8;
        },
        120))
        << shown;
    e2e::CloseProgram(program, pid);
}

}  // namespace
