// Games brought in and out as PGN through the real program and its engine: our own fixtures,
// written as sites and other programs write them, imported through the menu command, and the
// export read back by another program (pgn-extract).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::Squares;
using e2e::WaitUntil;

constexpr int kImportCommand = 32897;
constexpr int kExportCommand = 32898;
constexpr int kIdOk = 1;

std::string Fixture(const std::string& name) {
    return std::string(std::getenv("KESTRIX_SOURCE")) + "/tests/common/pgn/" + name;
}

// The 64 squares of a FEN's placement, rank 8 first, '.' for an empty square.
std::string SquaresOf(const std::string& placement) {
    std::string out;
    for (char c : placement) {
        if (c == '/')
            continue;
        if (c >= '1' && c <= '8')
            out += std::string(size_t(c - '0'), '.');
        else
            out += c;
    }
    return out;
}

// The plies on the current line, from the "line" answer ("12 w").
int Plies(e2e::StagedProgram& program) {
    return std::atoi(program.Command("line").c_str());
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

class PgnTransfer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_library.Loaded());
        m_pid = m_program.Start();
        ASSERT_TRUE(m_program.WaitForMainWindow()) << m_program.ErrorOutput(m_pid);
    }
    void TearDown() override { e2e::CloseProgram(m_program, m_pid); }

    // Imports `file` ("cancel" for a cancelled dialog) as a person does: the command, OK to the
    // question, the file chosen.
    void Import(const std::string& file) {
        ASSERT_EQ(m_program.Command("answer " + std::to_string(kIdOk)), "ok");
        ASSERT_EQ(m_program.Command("file " + (file == "cancel" ? file : Fixture(file))), "ok");
        ASSERT_EQ(m_program.Command("command " + std::to_string(kImportCommand)), "ok");
    }

    bool WaitForPlies(int plies) {
        return WaitUntil([&] { return Plies(m_program) == plies; }, 120);
    }

    std::string Text(unsigned int id) { return m_library.Text(id); }

    testing_support::RealResources m_library;
    e2e::StagedProgram m_program;
    pid_t m_pid = 0;
};

TEST_F(PgnTransfer, FixturesReplayToTheirFinalPositionAndTheExportReadsBackElsewhere) {
    const struct {
        const char* file;
        int plies;
        const char* placement;
    } cases[] = {
        {"site_export.pgn", 14, "r1b1kbnr/pppp1Npp/8/8/4q3/5n2/PPPPBP1P/RNBQKR2"},
        {"castling_en_passant.pgn", 32, "r2q1rk1/1b3ppp/pp3b2/3N4/3p4/1Q3N2/PPP2PPP/R3R1K1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Import(c.file);
        ASSERT_TRUE(WaitForPlies(c.plies)) << m_program.Command("line");
        EXPECT_TRUE(WaitUntil([&] {
            return Squares(m_program.Command("board")) == SquaresOf(c.placement);
        })) << m_program.Command("board");
    }
    EXPECT_FALSE(e2e::BoxShown(m_program, Text(kTextPgnNoGame)));
    EXPECT_FALSE(e2e::BoxShown(m_program, Text(kTextPgnPartial)));

    // The game on the board (castling_en_passant.pgn) goes out and another program reads the same moves.
    const std::string out = m_program.Root() + "/exported.pgn";
    ASSERT_EQ(m_program.Command("file " + out), "ok");
    ASSERT_EQ(m_program.Command("command " + std::to_string(kExportCommand)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }, 30))
        << ::testing::PrintToString(m_program.Boxes());
    // pgn-extract does not know the "e.p." note that some programs write.
    const std::string theirs =
        Output("sed 's/ e\\.p\\.//' " + Fixture("castling_en_passant.pgn") +
               " | /usr/games/pgn-extract -s -Wuci --nomovenumbers --noresults 2>&1");
    const std::string ours =
        Output("/usr/games/pgn-extract -s -Wuci --nomovenumbers --noresults " + out + " 2>&1");
    auto moves = [](const std::string& text) {
        std::istringstream in(text);
        std::string line, found;
        while (std::getline(in, line))
            if (!line.empty() && line[0] != '[')
                found += line;
        return found;
    };
    EXPECT_FALSE(moves(ours).empty()) << ours;
    EXPECT_EQ(moves(ours), moves(theirs)) << ours;
    EXPECT_EQ(ours.find("rror"), std::string::npos) << ours;
}

TEST_F(PgnTransfer, BadFilesAndCancelSayWhyAndAPartGameKeepsItsMoves) {
    // Nothing usable: the board keeps its game and the box says the file holds no game.
    for (const char* file :
         {"cancel", "empty.pgn", "junk.pgn", "fen_game.pgn", "chess960.pgn", "tags_only.pgn"}) {
        SCOPED_TRACE(file);
        const size_t before = m_program.Boxes().size();
        Import(file);
        ASSERT_TRUE(WaitUntil([&] {
            auto boxes = m_program.Boxes();
            for (size_t i = before; i < boxes.size(); ++i)
                if (boxes[i].find(Text(kTextPgnNoGame)) != std::string::npos)
                    return true;
            return false;
        })) << file;
    }
    // An illegal twelfth move by White: the 22 plies before it stay, and the box says so.
    Import("illegal_twelfth.pgn");
    EXPECT_TRUE(e2e::WaitForBox(m_program, Text(kTextPgnPartial), 120));
    EXPECT_EQ(Plies(m_program), 22);

    // With the engine on both sides a reply is always on its way: the export waits for the
    // user's move or the game's end, and says so.
    ASSERT_EQ(m_program.Command("setplayer 0 0"), "ok");
    ASSERT_EQ(m_program.Command("setplayer 1 0"), "ok");
    const std::string out = m_program.Root() + "/thinking.pgn";
    ASSERT_TRUE(WaitUntil(
        [&] {
            m_program.Command("file " + out);
            m_program.Command("command " + std::to_string(kExportCommand));
            return e2e::WaitForBox(m_program, Text(kTextPgnExportNotNow), 5);
        },
        60));
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
