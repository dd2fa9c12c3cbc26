// The figurine font added from the install or data folder and removed again, and the system
// font size test, on Qt's font database (offscreen).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>

#include "core/settings_hooks.h"
#include "core/user_settings.h"
#include "platform/gdi/font_resource.h"
#include "support/settings_support.h"

namespace {

using testing_support::ScriptedBoxes;
using testing_support::TempInstall;

// Any font file the font engine reads stands in for the figurine font.
const char* kSampleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds and removes the figurine font through core::AddFont and core::RemoveFont against a
// temporary install, checking the result, the FontAdded flag and the message boxes. One
// QGuiApplication serves the whole suite, since Qt's font database needs it, while each test gets
// its own install.
class Font : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static because QGuiApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "font_gui_test";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    static inline QGuiApplication* app = nullptr;
    void Place(const char* folder) {
        std::filesystem::copy_file(kSampleFont,
                                   install.tree.Path(std::string(folder) + "/Kestrix__.fon"));
    }
    TempInstall install;
};

TEST_F(Font, IsAddedFromTheInstallFolderOrElseTheDataFolderAndRemoved) {
    ASSERT_TRUE(std::filesystem::exists(kSampleFont));
    for (const char* folder : {"install", "disc1"}) {
        Place(folder);
        ScriptedBoxes boxes;
        EXPECT_TRUE(core::AddFont(install.Paths())) << folder;
        EXPECT_TRUE(core::FontAdded());
        core::RemoveFont();
        EXPECT_FALSE(core::FontAdded());
        // A false here shows that RemoveFont left no second registration behind.
        EXPECT_FALSE(RemoveFontResource("Kestrix__.fon")) << "removed once, by its bare name";
        EXPECT_TRUE(boxes.Shown().empty());
        // With the install copy gone, the second round can find the font nowhere but in the data
        // folder.
        std::filesystem::remove(install.tree.Path(std::string(folder) + "/Kestrix__.fon"));
    }
}

TEST_F(Font, AMissingFontIsReportedAndNotRemoved) {
    // The file exists but can't be read as a font, so loading fails rather than the search.
    install.tree.Write("install/Kestrix__.fon", "not a font");
    ScriptedBoxes boxes;
    EXPECT_FALSE(core::AddFont(install.Paths()));
    EXPECT_FALSE(core::FontAdded());
    // Called with nothing added, it still puts up a box, the second one checked below.
    core::RemoveFont();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Could not load font!");
    EXPECT_EQ(boxes.Shown()[0].type, core::kBoxOk | core::kBoxIconInformation);
    EXPECT_EQ(boxes.Shown()[1].text, "Could not remove font!");
}

TEST_F(Font, SmallSystemFontsAtTheUsualResolution) {
    // MAKELONG puts 8, the horizontal unit, in the low word and 16, the vertical one, in the high
    // word.
    EXPECT_EQ(GetDialogBaseUnits(), LONG(MAKELONG(8, 16)));
    EXPECT_TRUE(core::IsSmallFonts());
}

}  // namespace
