// The figurine font added from the install or data folder and removed again, the system font
// size test, and the window records taken from real windows (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "core/settings_hooks.h"
#include "core/user_settings.h"
#include "platform/afx/wnd.h"
#include "platform/gdi/font_resource.h"
#include "platform/win/window.h"
#include "support/settings_support.h"

namespace {

using testing_support::ScriptedBoxes;
using testing_support::TempInstall;

// Any font file the font engine reads stands in for the figurine font.
const char* kSampleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Qt allows one application object per process, so the suite shares one, while each test gets its
// own temporary installation.
class Gui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QApplication keeps referring to argc and argv for its whole life, so they are static and
        // not locals of this function.
        static int argc = 1;
        static char name[] = "settings_gui_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        win::AttachGuiThread();
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    static inline QApplication* app = nullptr;
    void Place(const char* folder) {
        // copy_file throws when the target exists, so a placed font has to be removed before the
        // same folder is used again.
        std::filesystem::copy_file(kSampleFont,
                                   install.tree.Path(std::string(folder) + "/Kestrix__.fon"));
    }
    TempInstall install;
};

TEST_F(Gui, IsAddedFromTheInstallFolderOrElseTheDataFolderAndRemoved) {
    // Stops here with a plain failure when the sample font is not installed, before Place would
    // throw.
    ASSERT_TRUE(std::filesystem::exists(kSampleFont));
    for (const char* folder : {"install", "disc1"}) {
        Place(folder);
        ScriptedBoxes boxes;
        EXPECT_TRUE(core::AddFont(install.Paths())) << folder;
        EXPECT_TRUE(core::FontAdded());
        core::RemoveFont();
        EXPECT_FALSE(core::FontAdded());
        // A further removal must fail: had AddFont added the font twice, or RemoveFont left it in,
        // this one would succeed.
        EXPECT_FALSE(RemoveFontResource("Kestrix__.fon")) << "removed once, by its bare name";
        EXPECT_TRUE(boxes.Shown().empty());
        // Without this the second pass would find the font in the install folder and never reach
        // the data folder.
        std::filesystem::remove(install.tree.Path(std::string(folder) + "/Kestrix__.fon"));
    }
}

TEST_F(Gui, AMissingFontIsReportedAndNotRemoved) {
    // The file exists but holds no font, so the failure comes from loading it and not from finding
    // it.
    install.tree.Write("install/Kestrix__.fon", "not a font");
    ScriptedBoxes boxes;
    EXPECT_FALSE(core::AddFont(install.Paths()));
    EXPECT_FALSE(core::FontAdded());
    core::RemoveFont();
    // One box comes from AddFont and one from RemoveFont, in that order. The assertion also guards
    // the indexing below.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Could not load font!");
    EXPECT_EQ(boxes.Shown()[0].type, core::kBoxOk | core::kBoxIconInformation);
    EXPECT_EQ(boxes.Shown()[1].text, "Could not remove font!");
}

TEST_F(Gui, SmallSystemFontsAtTheUsualResolution) {
    // The low word is the average character width and the high word the height, here 8 by 16.
    EXPECT_EQ(GetDialogBaseUnits(), LONG(MAKELONG(8, 16)));
    EXPECT_TRUE(core::IsSmallFonts());
}

TEST_F(Gui, WindowRecordsTakeTheNormalRectangleAndShowCommand) {
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             RECT{0, 0, 640, 480}, nullptr, 0));
    CWnd child;
    ASSERT_TRUE(
        child.Create(nullptr, "moves", WS_CHILD | WS_VISIBLE, RECT{5, 6, 105, 86}, &frame, 1));
    core::WindowRecord record;
    ASSERT_TRUE(core::GetWindowRecord(&child, &record));
    // The child's rectangle is in its parent's coordinates, so it comes back exactly as it was
    // passed to Create.
    EXPECT_EQ(record, (core::WindowRecord{5, 6, 105, 86, SW_SHOWNORMAL}));

    child.ShowWindow(SW_SHOWMINIMIZED);
    ASSERT_TRUE(core::GetWindowRecord(&child, &record));
    EXPECT_EQ(record.showCmd, SW_SHOWMINIMIZED);
    // A null window is refused with false, so callers may pass one.
    EXPECT_FALSE(core::GetWindowRecord(nullptr, &record));
    // The child goes first, since destroying the frame would take its child windows along.
    child.DestroyWindow();
    frame.DestroyWindow();
}

}  // namespace
