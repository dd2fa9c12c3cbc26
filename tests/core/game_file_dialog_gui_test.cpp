// The game-file dialogs of Open and Save As as the resource library fills them: title, filters
// and extension are the library's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "core/chess_app.h"
#include "platform/afx/file_dialog.h"
#include "resources/string_ids.h"

// The sound forwarding lives above the core, in the program's own folder.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

// Opens both dialogs through CChessApp with a responder in place of a real window, then compares
// each recorded request with texts read straight from the library.
TEST(GameFileDialogs, ShowTheLibrarysTitlesFiltersAndExtension) {
    // Static because QApplication keeps using argc and argv while it lives.
    static int argc = 1;
    static char name[] = "game_file_dialog_gui_test";
    static char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    const std::vector<win::FileFilter> filters =
        win::ParseFileFilter(library.Text(kTextGameFileFilter));
    ASSERT_FALSE(filters.empty());

    std::vector<win::FileDialogRequest> asked;
    // Copies each request and answers Cancel, so no game is opened or saved.
    win::SetFileDialogResponder([&](const win::FileDialogRequest& r) -> std::optional<std::string> {
        asked.push_back(r);
        return std::nullopt;  // Cancel
    });
    CChessApp app;
    app.OpenGame();
    app.SaveGameAs();
    // Removed before the function returns, because the lambda holds a reference to the local
    // asked.
    win::SetFileDialogResponder(nullptr);

    // Must hold before the loop, which uses the same index into the two rows of expected; their
    // order is that of the calls above.
    ASSERT_EQ(asked.size(), 2u);
    const struct {
        bool open;
        unsigned int title;
    } expected[] = {{true, kTextOpenGameTitle}, {false, kTextSaveGameTitle}};
    for (size_t i = 0; i < asked.size(); ++i) {
        SCOPED_TRACE(i);
        const win::FileDialogRequest& r = asked[i];
        EXPECT_EQ(r.open, expected[i].open);
        EXPECT_EQ(r.title, library.Text(expected[i].title));
        // Two missing texts would compare equal, so the title must also not be empty.
        EXPECT_FALSE(r.title.empty());
        EXPECT_EQ(r.defaultExt, library.Text(kTextGameFileExtension));
        // Stops here on a difference, as the inner loop indexes both lists by one count.
        ASSERT_EQ(r.filters.size(), filters.size());
        for (size_t f = 0; f < filters.size(); ++f) {
            EXPECT_EQ(r.filters[f].description, filters[f].description);
            EXPECT_FALSE(r.filters[f].description.empty());
            EXPECT_EQ(r.filters[f].patterns, filters[f].patterns);
        }
    }
}

}  // namespace
