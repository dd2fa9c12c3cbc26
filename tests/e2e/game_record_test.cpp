// What the real program keeps of a game: the clock stamp of every move, and the game tree when
// an engine cannot be started and the program has to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::Drag;
using e2e::WaitForAnswer;

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<int>(in), std::istream_iterator<int>()};
}

// Sets values of the installed "user.cfg" (23 little-endian 32-bit values).
void SetUserValues(const std::string& path, const std::vector<std::pair<int, int32_t>>& values) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.resize(92, '\0');
    for (auto [index, value] : values)
        for (int b = 0; b < 4; ++b)
            bytes[size_t(index * 4 + b)] = char((uint32_t(value) >> (8 * b)) & 0xFF);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameRecord, EveryMoveCarriesTheMoversClockTime) {
    e2e::StagedProgram program;
    // A two-minute sudden-death clock from the settings, for both sides.
    SetUserValues(program.InstallFolder() + "/user.cfg",
                  {{0, 0}, {6, 1}, {21, 1}, {12, 120}, {10, 120}, {11, 120}});
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);

    // The default game: the engine, White, moves first; then the user plays Black.
    auto moves = [](std::size_t n) {
        return [n](const std::string& s) { return Numbers(s).size() >= n; };
    };
    std::string stamps = WaitForAnswer(program, "stamps", moves(1), 120, 100);
    ASSERT_EQ(Numbers(stamps).size(), 1u) << "the engine's first move never came: " << stamps;
    EXPECT_TRUE(Drag(program, "b8", "c6"));
    stamps = WaitForAnswer(program, "stamps", moves(2), 30, 100);
    const std::vector<int> seconds = Numbers(stamps);
    ASSERT_GE(seconds.size(), 2u) << stamps;
    for (int s : seconds) {
        EXPECT_GT(s, 0) << stamps;
        EXPECT_LE(s, 120) << stamps;
    }
    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
}

TEST(GameRecord, AnEngineThatCannotStartEndsTheProgramWithTheGameWritten) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    // The character engine dies before its prompt.
    const std::string king = program.InstallFolder() + "/king";
    std::filesystem::remove(king);
    std::ofstream(king) << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(king, std::filesystem::perms::owner_all);
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);

    ASSERT_EQ(program.Command("command 61466"), "ok");
    std::string board = WaitForAnswer(
        program, "board", [](const std::string& b) { return At(b, "e2") == 'P'; }, 30, 100);
    EXPECT_TRUE(Drag(program, "e2", "e4"));
    board = WaitForAnswer(
        program, "board", [](const std::string& b) { return At(b, "e4") == 'P'; }, 30, 100);
    EXPECT_TRUE(Drag(program, "e7", "e5"));
    board = WaitForAnswer(
        program, "board", [](const std::string& b) { return At(b, "e5") == 'p'; }, 30, 100);
    ASSERT_EQ(At(board, "e5"), 'p') << board;
    const std::size_t boxesBefore = program.Boxes().size();

    // Black becomes the first character: its engine cannot be started.
    ASSERT_EQ(program.Command("setplayer 1 8"), "ok");
    auto code = program.WaitExit(pid, 60);
    ASSERT_TRUE(code) << "the program went on without an engine: " << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 1);
    // The failed start's reason, then the character engine's message that the program closes.
    const std::vector<std::string> boxes = program.Boxes();
    ASSERT_GE(boxes.size(), boxesBefore + 2) << "the failed start and the end were not both told";
    EXPECT_EQ(boxes[boxesBefore].substr(boxes[boxesBefore].find(' ') + 1),
              library.Text(kTextEngineStartFailed));
    EXPECT_EQ(boxes.back().substr(boxes.back().find(' ') + 1), library.Text(kTextKingEngineFailed));
    const std::string tree = FileText(program.InstallFolder() + "/unnamed.tre");
    EXPECT_NE(tree.find("e2e4"), std::string::npos) << "the game was lost";
    EXPECT_NE(tree.find("e7e5"), std::string::npos) << "the game was lost";
    for (int i = 0; i < 50 && !program.ProcessesFromInstall().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "a process outlived the program";
}

}  // namespace
