// A commented game against the adaptive opponent, played by mouse on the real program: the
// queen follows the game beside the opponent's engine, judges the user's moves, writes its
// verdicts and better lines into the game tree and the spoken review into "spool.tmp"; the
// tree keeps all of it through a save and a reload, and at exit no engine is left.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/play.h"
#include "support/staged_program.h"

namespace fs = std::filesystem;

namespace {

using e2e::At;
using e2e::Squares;
using e2e::WaitUntil;

constexpr int kResign = 32777, kFileNew = 57600, kFileOpen = 57601, kFileSave = 57603;

// The commentary's state: running, mode, analysed ply, published count, level.
struct Status {
    int running = -1, mode = 0, analysed = 0, published = 0, level = 0;
};
Status ReadStatus(e2e::StagedProgram& program) {
    Status s;
    std::istringstream in(program.Command("commentary"));
    in >> s.running >> s.mode >> s.analysed >> s.published >> s.level;
    return s;
}

// The review's instructions, decoded: each opcode with its word operand (clips, pauses) or text.
struct Step {
    int code;
    int value = 0;
    std::string text;
};
bool Decode(const std::string& bytes, std::vector<Step>* steps, std::string* why) {
    size_t i = 0;
    auto word = [&] {
        int v = std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8;
        i += 2;
        return v;
    };
    auto text = [&] {
        size_t end = bytes.find('\0', i);
        std::string t = bytes.substr(i, end - i);
        i = end == std::string::npos ? bytes.size() : end + 1;
        return t;
    };
    while (i < bytes.size()) {
        Step s{std::uint8_t(bytes[i++]), 0, {}};
        const int c = s.code;
        if (c == 237) {
            steps->push_back(s);
            if (i != bytes.size())
                return *why = "bytes after the end", false;
            return true;
        }
        if (c == 238) {
            if (i >= bytes.size() || bytes[i] != 'R')
                return *why = "a step without its board", false;
            i += 65;
        } else if (c == 77 || c == 'M' || c == 'C') {
            s.text = bytes.substr(i, 4), i += 4;
        } else if ((c >= 203 && c <= 205) || (c >= 209 && c <= 211) || c == 'S' || c == 'P' ||
                   c == 'z') {
            s.value = word();
        } else if ((c >= 200 && c <= 202) || (c >= 206 && c <= 208) || c == 'Z' || c == 'a') {
            s.text = text();
        } else if (c >= 212 && c <= 217) {
            i += 64;
        } else if (c == 'R' || c == 'r') {
            i += 64;
        } else if (c == 'D' || c == 'G' || c == 'H' || c == 'N' || c == 'U') {
            i += 2;
        } else if (c == 's') {
            i += 4;
        } else if (c != 239 && c != 'F') {
            return *why = "unknown opcode " + std::to_string(c), false;
        }
        steps->push_back(s);
    }
    return *why = "no 237 at the end", false;
}

// Whether the staged sound archive of clip `id` holds its wave.
bool ClipStaged(const std::string& root, int id) {
    const std::string name = std::to_string(id) + ".wav";
    const std::string bag = root + "/disc1/snd" + name.substr(0, 1) + ".bag";
    std::ifstream in(bag, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return bytes.find(name) != std::string::npos;
}

class Game {
  public:
    explicit Game(e2e::StagedProgram& program) : m_program(program) {}
    std::string Board() { return Squares(m_program.Command("board")); }
    int Plies() { return std::atoi(m_program.Command("line").c_str()); }
    // The user's move by mouse, then the opponent's answer.
    bool Move(const std::string& from, const std::string& to) {
        const int before = Plies();
        if (!e2e::Drag(m_program, from, to))
            return false;
        return WaitUntil([&] { return Plies() >= before + 2; }, 240);
    }

  private:
    e2e::StagedProgram& m_program;
};

TEST(CommentedGame, TheQueenJudgesAHungQueenAndTheReviewIsWritten) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Game game(program);

    // The profile game: the user White, the adaptive opponent Black, commented.
    ASSERT_EQ(program.Command("startgame 1 1 5 1"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadStatus(program).running == 1; }, 60))
        << program.Command("commentary") << " boxes: " << program.Boxes().size();
    // The running flag is raised before the new thread has set its mode.
    EXPECT_TRUE(WaitUntil([&] { return ReadStatus(program).mode == 1; }, 30))
        << program.Command("commentary");
    ASSERT_TRUE(WaitUntil([&] { return game.Board() == e2e::kStart; }, 30));

    // 1. e4, 2. Qh5, then the queen goes where it is taken.
    ASSERT_TRUE(game.Move("e2", "e4")) << game.Board();
    ASSERT_TRUE(game.Move("d1", "h5")) << game.Board();
    std::string b = game.Board();
    int hungAt = 0;
    if (At(b, "h5") != 'Q') {
        hungAt = 3;  // the queen went into an attack at once
    } else if (At(b, "f7") == 'p' && At(b, "g6") == '.') {
        ASSERT_TRUE(game.Move("h5", "f7")) << b;
        hungAt = 5;
    } else if (At(b, "h7") == 'p' && At(b, "h6") == '.') {
        ASSERT_TRUE(game.Move("h5", "h7")) << b;
        hungAt = 5;
    }
    b = game.Board();
    const bool queenLost = b.find('Q') == std::string::npos;

    // The commentary catches up behind the game, then the user resigns.
    const int plies = game.Plies();
    ASSERT_TRUE(WaitUntil([&] { return ReadStatus(program).analysed >= plies; }, 240))
        << program.Command("commentary");
    ASSERT_EQ(program.Command("command " + std::to_string(kResign)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadStatus(program).running == 0; }, 240))
        << program.Command("commentary");

    // The review: a step per ply, the announcements, a verdict, 237 last; every clip staged.
    const std::string spool = program.InstallFolder() + "/spool.tmp";
    std::vector<Step> steps;
    std::string why;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::ifstream in(spool, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            steps.clear();
            return !bytes.empty() && Decode(bytes, &steps, &why);
        },
        30))
        << why;
    int stepCount = 0, moves = 0, verdicts = 0, notations = 0;
    std::set<int> clips;
    for (const Step& s : steps) {
        stepCount += s.code == 238;
        moves += s.code == 77;
        notations += s.code >= 206 && s.code <= 208;
        verdicts += s.code == 203;
        if ((s.code >= 203 && s.code <= 205) || s.code == 'S')
            clips.insert(s.value % 10000);
    }
    EXPECT_EQ(stepCount, plies) << "one step per ply";
    EXPECT_GE(moves, plies);
    EXPECT_GE(notations, plies - 1);
    EXPECT_GE(verdicts, 1) << "no verdict was spoken";
    EXPECT_EQ(steps.back().code, 237);
    for (int id : clips)
        EXPECT_TRUE(ClipStaged(program.Root(), id)) << id;

    // The line's comments and side lines: the hanging move has its verdict and better line.
    const std::string comments = program.Command("comments");
    std::vector<std::string> lines;
    std::istringstream in(comments);
    for (std::string line; std::getline(in, line, '\t');)
        lines.push_back(line);
    ASSERT_GE(int(lines.size()), plies) << comments;
    if (queenLost && hungAt) {
        const std::string& hung = lines[hungAt - 1];
        EXPECT_EQ(hung.find("||"), std::string::npos) << "no verdict text: " << hung;
        EXPECT_NE(hung.find(" ["), std::string::npos) << "no better line beside: " << hung;
    }

    // Written and read back, the tree keeps its scores, texts and side lines.
    const std::string path = program.Root() + "/commented.gam";
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileSave)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }));
    const std::string shot = e2e::StagedProgram::OutputFolder() + "/commentary_game.png";
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
    ASSERT_EQ(program.Command("command " + std::to_string(kFileNew)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return game.Plies() == 0; }, 30));
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    EXPECT_TRUE(WaitUntil([&] { return program.Command("comments") == comments; }, 30))
        << program.Command("comments") << "\nbefore:\n" << comments;

    e2e::CloseProgram(program, pid);
    EXPECT_TRUE(WaitUntil([&] { return program.ProcessesFromInstall().empty(); }, 10))
        << "an engine or companion is left";
}

}  // namespace
