// The perspective and flying boards in the real program: the 3-D setting shows the rendered
// board, pieces move on it by mouse against the engine, every size and several flying
// viewpoints show, and a set that cannot be shown leaves the flat board.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board_sets.h"
#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;
using e2e::At;
using e2e::kStart;
using e2e::Squares;

std::string BoardRead(e2e::StagedProgram& program) {
    return program.Command("board");
}

template <typename Pred>
std::string WaitForBoard(e2e::StagedProgram& program, Pred done, double seconds = 60) {
    return e2e::WaitForAnswer(
        program, "board", [&](const std::string& b) { return b.size() >= 64 && done(Squares(b)); },
        seconds);
}

std::string WaitForSet(e2e::StagedProgram& program, const std::string& start) {
    return e2e::WaitForAnswer(
        program, "boardset", [&](const std::string& s) { return s.rfind(start, 0) == 0; }, 60);
}

void WriteRecord(e2e::StagedProgram& program, const board_sets::Choice& choice) {
    const board_sets::Built built = board_sets::BuildConfig(choice, "3d custom board");
    std::ofstream(program.InstallFolder() + "/quick3d.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&built.record), sizeof built.record);
    if (choice.kind != 2)
        return;
    // What the board view's properties command copies for a flying set.
    std::string folder = built.record.setFolder;
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    for (const char* name : {built.record.dataFile, built.record.archive, built.record.offsetFile})
        fs::copy_file(program.Root() + "/disc1/" + folder + name,
                      program.InstallFolder() + "/" + name, fs::copy_options::overwrite_existing);
}

void Grab(e2e::StagedProgram& program, const std::string& name, int width) {
    const std::string shot = e2e::StagedProgram::OutputFolder() + "/" + name;
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    const QImage image(QString::fromStdString(shot));
    EXPECT_GE(image.width(), std::min(width, 400)) << name;
}

TEST(Board3D, TheThreeDSettingShowsThePerspectiveBoardAndPiecesMoveByMouse) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    std::string shown = WaitForBoard(program, [](const std::string& b) { return b != kStart; });
    ASSERT_NE(Squares(shown), kStart) << "the engine's first move never showed";

    // View 3-D: "quick3d.cfg" as installed, the preset "First Look".
    ASSERT_EQ(program.Command("command 32902"), "ok");
    const std::string set = WaitForSet(program, "2 480x360 MS05CW.bag");
    ASSERT_EQ(set.rfind("2 480x360 MS05CW.bag MS05CWC", 0), 0u) << set;
    shown = BoardRead(program);
    EXPECT_NE(shown.find("flipped"), std::string::npos) << "the side seen from was lost";
    Grab(program, "board3d_small.png", 480);

    // A knight and a pawn by drags; the engine answers each.
    const std::string before = Squares(shown);
    ASSERT_TRUE(e2e::Play(program, "b8", "c6", 'n', 30)) << BoardRead(program);
    auto whiteMoved = [](const std::string& was) {
        return [was](const std::string& b) {
            int changed = 0;
            for (int i = 0; i < 64; ++i)
                if (std::isupper(static_cast<unsigned char>(b[i])) && b[i] != was[i])
                    ++changed;
            return changed > 0;
        };
    };
    shown = WaitForBoard(program, whiteMoved(before), 150);
    ASSERT_EQ(At(shown, "c6"), 'n') << shown;
    const std::string afterKnight = Squares(shown);
    const std::string pawnTo = At(afterKnight, "e5") == '.' ? "e5" : "d6";
    ASSERT_TRUE(e2e::Play(program, pawnTo == "e5" ? "e7" : "d7", pawnTo, 'p', 30))
        << BoardRead(program);
    shown = WaitForBoard(program, whiteMoved(afterKnight), 150);
    EXPECT_EQ(At(shown, pawnTo), 'p') << shown;
    Grab(program, "board3d_small_played.png", 480);

    // Back to 2-D.
    ASSERT_EQ(program.Command("command 32903"), "ok");
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u);
    e2e::CloseProgram(program, pid);
}

TEST(Board3D, EverySizeAndSixFlyingViewpointsShow) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    struct Case {
        board_sets::Choice choice;
        std::string expect, shot;
        int width;
    };
    auto fixed = [](int size, int board, int pieces) {
        board_sets::Choice c;
        c.kind = 1;
        c.size = size;
        c.board = board;
        c.pieces = pieces;
        return c;
    };
    auto flying = [](int viewpoint, int pieces) {
        board_sets::Choice c;
        c.kind = 2;
        c.board = 10;
        c.pieces = pieces;
        c.viewpoint = viewpoint;
        return c;
    };
    const Case cases[] = {
        {fixed(0, 10, 9), "2 480x360 ST05OW.bag", "board3d_small_oak.png", 480},
        {fixed(1, 5, 3), "2 640x480 MS09CM.bag", "board3d_large.png", 640},
        {fixed(2, 7, 7), "2 800x600 SA12GM.bag", "board3d_super.png", 800},
        {flying(0, 9), "2 640x480 STF01.bag", "board3d_flying01.png", 640},
        {flying(4, 1), "2 640x480 BYF05.bag", "board3d_flying05.png", 640},
        {flying(8, 6), "2 640x480 REF09.bag", "board3d_flying09.png", 640},
        {flying(13, 9), "2 640x480 STF14.bag", "board3d_flying14.png", 640},
        {flying(20, 1), "2 640x480 BYF21.bag", "board3d_flying21.png", 640},
        {flying(26, 6), "2 640x480 REF27.bag", "board3d_flying27.png", 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        WriteRecord(program, c.choice);
        ASSERT_EQ(program.Command("command 32902"), "ok");
        const std::string expect = c.expect.substr(0, c.expect.find(".bag") + 4);
        const std::string set = WaitForSet(program, expect);
        ASSERT_EQ(set.rfind(expect, 0), 0u) << set;
        const int mode = board_sets::DepthModeOfViewpoint(c.choice.viewpoint + 1);
        if (c.choice.kind == 2) {
            EXPECT_NE(set.find("depth " + std::to_string(mode)), std::string::npos) << set;
        }
        Grab(program, c.shot, c.width);
    }
    e2e::CloseProgram(program, pid);
}

TEST(Board3D, ASetWithoutItsGeometryFileLeavesTheFlatBoard) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    board_sets::Choice c;
    c.kind = 1;
    board_sets::Built built = board_sets::BuildConfig(c, "3d custom board");
    std::snprintf(built.record.dataFile, sizeof built.record.dataFile, "%s", "absent.dat");
    std::ofstream(program.InstallFolder() + "/quick3d.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&built.record), sizeof built.record);
    ASSERT_EQ(program.Command("command 32902"), "ok");
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextNoSetGeometry)));
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u) << "the flat board is not back";
    // The game goes on on the flat board.
    std::string shown = WaitForBoard(program, [](const std::string& b) { return b != kStart; });
    EXPECT_NE(Squares(shown), kStart);
    e2e::CloseProgram(program, pid);
}

}  // namespace
