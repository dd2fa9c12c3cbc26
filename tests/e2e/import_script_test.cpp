// Import scripts run in the real program: a script of our own builds an opening tree through
// the game thread, the tree is opened as a game and exported as "DEFINE"/"TAKEBACK" lines that
// must equal a file written by hand; bad scripts are refused line by line with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;
using e2e::WaitUntil;

constexpr int kImportScript = 32841;
constexpr int kExportTree = 32787;
constexpr int kOpenGame = 57601;

std::string Scripts(const std::string& name) {
    return std::string(std::getenv("KESTRIX_SOURCE")) + "/tests/common/scripts/" + name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ImportScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_library.Loaded());
        m_pid = m_program.Start();
        ASSERT_TRUE(m_program.WaitForMainWindow()) << m_program.ErrorOutput(m_pid);
        ASSERT_TRUE(WaitUntil([&] { return m_program.Command("board").size() >= 64; }));
    }
    void TearDown() override { e2e::CloseProgram(m_program, m_pid); }

    // Picks `command` from the board's context menu, as a person does.
    void BoardMenu(int command) {
        int x = 0, y = 0;
        ASSERT_TRUE(e2e::SquarePoint(m_program, "d4", &x, &y));
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        ASSERT_EQ(m_program.Command("mouse CChessBdView rpress " + at), "ok");
        std::string picked;
        EXPECT_TRUE(WaitUntil([&] {
            picked = m_program.Command("popupchoose " + std::to_string(command));
            return picked == "ok";
        })) << picked;
        m_program.Command("mouse CChessBdView rrelease " + at);
    }

    // Runs the script `imp` (a path) and waits for its end.
    void RunScript(const std::string& imp) {
        ASSERT_EQ(m_program.Command("file " + imp), "ok");
        BoardMenu(kImportScript);
        EXPECT_TRUE(e2e::WaitForBox(m_program, m_library.Text(kTextScriptEnded), 120))
            << ::testing::PrintToString(m_program.Boxes());
    }

    int BoxesWith(unsigned int id) {
        int n = 0;
        for (const std::string& box : m_program.Boxes())
            n += box.find(m_library.Text(id)) != std::string::npos;
        return n;
    }

    testing_support::RealResources m_library;
    e2e::StagedProgram m_program;
    pid_t m_pid = 0;
};

TEST_F(ImportScript, AScriptBuildsATreeWhoseExportIsTheExpectedFile) {
    RunScript(Scripts("small_tree.imp"));
    EXPECT_EQ(BoxesWith(kTextScriptEnded), 1);
    // The tree the script built is Black's opening book; opened as a game, it is exported.
    const std::string book = m_program.InstallFolder() + "/bopen.bk";
    ASSERT_TRUE(fs::exists(book));
    const std::string game = m_program.Root() + "/built.gam";
    fs::copy_file(book, game, fs::copy_options::overwrite_existing);
    ASSERT_EQ(m_program.Command("file " + game), "ok");
    ASSERT_EQ(m_program.Command("command " + std::to_string(kOpenGame)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return m_program.Command("board").size() >= 64; }));
    const std::string out = m_program.Root() + "/tree.txt";
    ASSERT_EQ(m_program.Command("file " + out), "ok");
    BoardMenu(kExportTree);
    ASSERT_TRUE(WaitUntil([&] { return Read(out) == Read(Scripts("small_tree_export.txt")); }))
        << Read(out);
}

TEST_F(ImportScript, BadLinesAreRefusedByNumberAndTheScriptGoesOnToItsEnd) {
    // No token file beside the script: it cannot be run.
    ASSERT_EQ(m_program.Command("file " + Scripts("no_tokens.imp")), "ok");
    BoardMenu(kImportScript);
    EXPECT_TRUE(e2e::WaitForBox(m_program, m_library.Text(kTextScriptOpenFailed)));

    RunScript(Scripts("bad_lines.imp"));
    const std::string refused = m_library.Text(kTextScriptBadLine);
    for (int line : {5, 6, 7, 8})
        EXPECT_TRUE(e2e::BoxShown(m_program, refused + " " + std::to_string(line))) << line;
    EXPECT_FALSE(e2e::BoxShown(m_program, refused + " 12"));
    EXPECT_EQ(BoxesWith(kTextScriptSecondComment), 1);
    // Without an end line the script ends at the end of its file, once.
    EXPECT_EQ(BoxesWith(kTextScriptEnded), 1);
    // The take-back with nothing left did not stop the script: its last move was played.
    const std::string book = m_program.InstallFolder() + "/bopen.bk";
    const std::string game = m_program.Root() + "/bad.gam";
    fs::copy_file(book, game, fs::copy_options::overwrite_existing);
    ASSERT_EQ(m_program.Command("file " + game), "ok");
    ASSERT_EQ(m_program.Command("command " + std::to_string(kOpenGame)), "ok");
    const std::string out = m_program.Root() + "/bad.txt";
    ASSERT_TRUE(WaitUntil([&] { return m_program.Command("board").size() >= 64; }));
    ASSERT_EQ(m_program.Command("file " + out), "ok");
    BoardMenu(kExportTree);
    ASSERT_TRUE(WaitUntil([&] { return Read(out).find("DEFINE d2d4;") != std::string::npos; }))
        << Read(out);
    EXPECT_NE(Read(out).find("DEFINE e2e4;\r\nfirst comment;\r\nDEFINE e7e5;"), std::string::npos)
        << Read(out);
}

}  // namespace
