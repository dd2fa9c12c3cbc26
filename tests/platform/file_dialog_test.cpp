// File dialogs: the platform's filter strings, and a dialog answered programmatically (what it
// asks, the default extension, the parts of the chosen path).
#include <gtest/gtest.h>

#include <QDir>

#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"

namespace {

using Patterns = std::vector<std::string>;

// Checks two stages of a file dialog: how a bar-separated filter string becomes descriptions with
// pattern lists, and what CFileDialog asks and reports when a responder function answers for the
// user. The filter tests call win::ParseFileFilter directly. The dialog tests install an answer
// before DoModal runs, then compare the request that the responder kept with the path, name and
// extension the dialog gives out afterwards.
TEST(FileFilter, ParsesPairsUpToTheEmptyPair) {
    struct Case {
        const char* filter;
        std::vector<std::pair<std::string, Patterns>> expected;
    };
    const Case cases[] = {
        {"Game Files (*.gam)|*.gam|All Files (*.*)|*.*||",
         {{"Game Files (*.gam)", {"*.gam"}}, {"All Files (*.*)", {"*.*"}}}},
        {"Games|*.gam;*.jeu; *.spl||", {{"Games", {"*.gam", "*.jeu", "*.spl"}}}},
        {"PGN|*.pgn", {{"PGN", {"*.pgn"}}}},                   // no closing pair
        {"*.imp", {{"*.imp", {"*.imp"}}}},                     // a bare pattern
        {"Text|*.txt||Ignored|*.x||", {{"Text", {"*.txt"}}}},  // after the end
        {"", {}},
        {"||", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        auto filters = win::ParseFileFilter(c.filter);
        // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(filters.size(), c.expected.size());
        for (size_t i = 0; i < filters.size(); ++i) {
            EXPECT_EQ(filters[i].description, c.expected[i].first);
            EXPECT_EQ(filters[i].patterns, c.expected[i].second);
        }
    }
}

TEST(FileFilter, QtFiltersKeepTheTextAndListThePatterns) {
    auto filters =
        win::ParseFileFilter("Game Files (*.gam)|*.gam|Games|*.gam;*.jeu|All (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].QtFilter(), "Game Files (*.gam)");
    // "Games" does not show its patterns, so they are appended in brackets, joined by spaces
    // instead of semicolons. The first filter already shows "(*.gam)" and stays as it is.
    EXPECT_EQ(filters[1].QtFilter(), "Games (*.gam *.jeu)");
    EXPECT_EQ(filters[2].QtFilter(), "All (*)") << "*.* is every file, with or without a dot";
    EXPECT_EQ(win::ParseFileFilter("*.imp")[0].QtFilter(), "*.imp") << "patterns only";
}

class FileDialogAnswer : public testing::Test {
  protected:
    // The responder is global and its lambda holds this fixture's address, so it has to go before
    // the fixture does; otherwise a dialog in a later test would write into a destroyed request.
    void TearDown() override { win::SetFileDialogResponder(nullptr); }

    // Answers the next dialog with `answer` and keeps its request.
    void Answer(std::optional<std::string> answer) {
        // The answer is captured by value because the lambda runs after Answer has returned. An
        // empty optional plays the user cancelling.
        win::SetFileDialogResponder([this, answer](const win::FileDialogRequest& r) {
            request = r;
            return answer;
        });
    }
    win::FileDialogRequest request;
};

TEST_F(FileDialogAnswer, SaveAsAddsTheDefaultExtensionToABareName) {
    Answer("games/Noble1");
    CFileDialog dlg(FALSE, "gam", "*.gam", OFN_HIDEREADONLY | OFN_NOREADONLYRETURN,
                    "Game Files (*.gam)|*.gam|All Files (*.*)|*.*||");
    dlg.m_ofn.lpstrTitle = "Save Game As";
    dlg.m_ofn.lpstrInitialDir = "/tmp/kestrix-files";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.title, "Save Game As");
    EXPECT_EQ(request.folder, "/tmp/kestrix-files");
    EXPECT_EQ(request.initialName, "") << "a wildcard name is a filter, not a name";
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u) << "it selects the filter with its pattern";
    EXPECT_EQ(request.flags, OFN_HIDEREADONLY | OFN_NOREADONLYRETURN);
    // The relative answer is joined to the starting folder, and "gam" is added because "Noble1"
    // has no extension.
    EXPECT_EQ(dlg.GetPathName(), "/tmp/kestrix-files/games/Noble1.gam");
    EXPECT_EQ(dlg.GetFileName(), "Noble1.gam");
    EXPECT_EQ(dlg.GetFileTitle(), "Noble1");
    EXPECT_EQ(dlg.GetFileExt(), "gam");
    EXPECT_EQ(dlg.GetFolderPath(), "/tmp/kestrix-files/games");
}

TEST_F(FileDialogAnswer, OpenKeepsAGivenExtensionAndStartsInTheCurrentFolder) {
    Answer("/data/Games/opening.jeu");
    CFileDialog dlg(TRUE, "gam", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "*.pre");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Open");
    EXPECT_EQ(request.folder, QDir::currentPath().toStdString());
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].patterns, Patterns{"*.pre"});
    EXPECT_EQ(dlg.GetPathName(), "/data/Games/opening.jeu");
    EXPECT_EQ(dlg.GetFileExt(), "jeu");
}

TEST_F(FileDialogAnswer, AnUnlistedWildcardBecomesTheFirstFilterAndCancelChoosesNothing) {
    Answer(std::nullopt);
    CFileDialog dlg(TRUE, "imp", "*.imp", OFN_HIDEREADONLY, "All Files (*.*)|*.*||");
    // The index 2 points past the single filter given. The unlisted "*.imp" is put in front of it,
    // making two, and the index comes back as 1 to select it.
    dlg.m_ofn.nFilterIndex = 2;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].patterns, Patterns{"*.imp"});
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
    EXPECT_EQ(dlg.GetPathName(), "");
}

}  // namespace
