// The help window: the staged help file opens at its contents page above the window that asked,
// its topic links move within it and HELP_QUIT closes it; a file that is missing or not a help
// file opens nothing; links and resources outside the file are never followed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <filesystem>
#include <functional>

#include "common/temp_tree.h"
#include "platform/afx/wnd.h"
#include "platform/help/help.h"
#include "support/dialog_test_util.h"

namespace {

// Calls WinHelp on behalf of a real owner window and judges the outcome by the Qt widgets on
// screen. The fixture finds the staged help file and creates the owner; the helpers then find the
// visible browser, click its links and read its top line. Effects that need the event loop are
// waited for with PumpUntil. Help windows are process-wide state, so the fixture closes the open
// one after each test. The environment is registered during static initialization, before the
// tests run, and belongs to gtest from then on.
testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// The condition is tested before any events are processed, so one that already holds returns at
// once. After a timeout it is tested once more, and that last answer is the result.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The browser of the visible help window, or null when none is up.
QTextBrowser* VisibleHelp() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* browser = top->findChild<QTextBrowser*>())
                return browser;
    return nullptr;
}

// Clicks the first link to `href` as a person would; false when the document has none.
bool ClickLink(QTextBrowser* browser, const QString& href) {
    // The href must match the document's text exactly, so "other.html" does not match a full file
    // URL. True means only that a click was sent; callers check what came of it. Nothing is
    // scrolled here, so the link must already be in view.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor cursor(browser->document());
                // Aims at the middle of the link: for the six letters of "a file" the cursor goes
                // three characters in. The cursor rectangle is in viewport coordinates, so the
                // click goes to the viewport and not to the browser.
                cursor.setPosition(it.fragment().position() + it.fragment().length() / 2);
                const QPoint at = browser->cursorRect(cursor).center();
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
    return false;
}

// The text of the line at the top of the browser's view.
QString TopLine(QTextBrowser* browser) {
    return browser->cursorForPosition(QPoint(4, 4)).block().text();
}

class OwnerWindow : public CWnd {};

struct HelpWindowTest : ::testing::Test {
    void SetUp() override {
        const char* stage = std::getenv("KESTRIX_STAGE");
        // The null test must come first, since building a string from a null pointer is undefined.
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does,
        // with no owner window created.
        if (!stage || !std::filesystem::exists(std::string(stage) + "/disc1/disc1.id"))
            GTEST_SKIP() << "no staged data: run kestrix-data --out build/stage";
        // The path as the program formats it: the data folder with its backslash.
        staged = std::string(stage) + "/disc1\\kestrix.hlp";
        ASSERT_TRUE(owner.Create(nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200},
                                 nullptr, 0));
    }
    void TearDown() override {
        // Quits without an owner or a file, so it also serves after a skipped SetUp. Waiting until
        // no help is visible keeps a leftover window from being found by the next test.
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        PumpUntil([] { return !VisibleHelp(); });
    }
    std::string staged;
    // Destroyed with the fixture, after TearDown has asked the help window parented to it to
    // close.
    OwnerWindow owner;
};

TEST_F(HelpWindowTest, StagedFileOpensAtItsContentsFollowsATopicLinkAndQuits) {
    ASSERT_TRUE(WinHelp(owner.GetSafeHwnd(), staged.c_str(), HELP_CONTENTS, 0));
    // No events are pumped in between, so the window must be visible by the time WinHelp returns.
    QTextBrowser* browser = VisibleHelp();
    ASSERT_TRUE(browser) << "no help window";
    QWidget* window = browser->window();
    EXPECT_EQ(window->windowTitle(), "Kestrix Help");
    EXPECT_EQ(window->parentWidget(), owner.GetWidget()) << "above the window that asked";
    EXPECT_EQ(TopLine(browser), "Contents");

    ASSERT_TRUE(ClickLink(browser, "#menu-moves"));
    ASSERT_TRUE(PumpUntil([&] { return TopLine(browser) == "The Moves menu"; }))
        << TopLine(browser).toStdString();
    // A scroll position above zero shows that the topic was reached by moving down the document.
    EXPECT_GT(browser->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(ClickLink(browser, "#contents"));  // the topic's way back
    ASSERT_TRUE(PumpUntil([&] { return TopLine(browser) == "Contents"; }));

    // Asked again while it is up: the same window, back at the contents.
    ASSERT_TRUE(ClickLink(browser, "#menu-moves"));
    // The view must have left the contents first, or the check after the second WinHelp call would
    // pass without any move.
    ASSERT_TRUE(PumpUntil([&] { return TopLine(browser) != "Contents"; }));
    ASSERT_TRUE(WinHelp(owner.GetSafeHwnd(), staged.c_str(), HELP_CONTENTS, 0));
    EXPECT_EQ(VisibleHelp(), browser);
    EXPECT_EQ(TopLine(browser), "Contents");

    // QPointer turns null when the widget is destroyed, so the wait below covers deletion and not
    // just hiding. The raw window and browser pointers must not be used after that.
    QPointer<QWidget> gone = window;
    EXPECT_TRUE(WinHelp(owner.GetSafeHwnd(), staged.c_str(), HELP_QUIT, 0));
    EXPECT_TRUE(PumpUntil([&] { return !gone; })) << "the window is not closed";
    EXPECT_FALSE(VisibleHelp());
    EXPECT_TRUE(WinHelp(owner.GetSafeHwnd(), staged.c_str(), HELP_QUIT, 0)) << "none open";
}

TEST_F(HelpWindowTest, AFileThatIsNoHelpFileOpensNothingAndLeavesAnOpenWindowAlone) {
    testing_support::TempTree tree;
    // The explicit length carries the data past its embedded null bytes; without it the string
    // would end after the first 8.
    tree.Write("garbage.hlp", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe binary", 20));
    tree.Write("text.hlp", "Contents\nThe Moves menu\n");
    // Has the markup and the contents anchor, but the lone byte 0xE9 before "<" is not valid
    // UTF-8.
    tree.Write("latin1.hlp", "<html><body><a name=\"contents\">Caf\xe9</a></body></html>");
    tree.Write("no-contents.hlp", "<!DOCTYPE html><html><body><a name=\"game\">Game</a></html>");
    tree.Write("empty.hlp", "");
    // The padding alone is as long as the limit, so the markup around it puts the file 37 bytes
    // over.
    tree.Write("huge.hlp", "<html><a name=\"contents\">C</a>" +
                               std::string(win::kMaxHelpFileBytes, ' ') + "</html>");
    tree.MakeFolder("folder.hlp");
    const struct {
        const char* name;
        UINT command;
    } cases[] = {
        {"missing.hlp", HELP_CONTENTS},     {"garbage.hlp", HELP_CONTENTS},
        {"text.hlp", HELP_CONTENTS},        {"latin1.hlp", HELP_CONTENTS},
        {"no-contents.hlp", HELP_CONTENTS}, {"empty.hlp", HELP_CONTENTS},
        {"huge.hlp", HELP_CONTENTS},        {"folder.hlp", HELP_CONTENTS},
        {nullptr, HELP_CONTENTS},           {"staged", 0x0101},  // a command the window has not
    };
    for (const auto& c : cases) {
        // "staged" is a marker for the real help file, so that row can fail only for its command.
        // A null name is passed on to WinHelp as a null pointer, not as an empty path.
        const std::string path = !c.name ? ""
                                 : std::string(c.name) == "staged"
                                     ? staged
                                     : testing_support::Backslashed(tree.Path(c.name));
        EXPECT_FALSE(WinHelp(owner.GetSafeHwnd(), c.name ? path.c_str() : nullptr, c.command, 0))
            << (c.name ? c.name : "(null)");
        // Gives a window that was only queued the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(VisibleHelp()) << (c.name ? c.name : "(null)");
    }

    ASSERT_TRUE(WinHelp(owner.GetSafeHwnd(), staged.c_str(), HELP_CONTENTS, 0));
    QTextBrowser* browser = VisibleHelp();
    ASSERT_TRUE(browser);
    // Comparing the text as well as the browser pointer catches a refused file that had already
    // replaced the content.
    const QString shown = browser->toPlainText();
    EXPECT_FALSE(WinHelp(owner.GetSafeHwnd(), tree.Path("garbage.hlp").c_str(), HELP_CONTENTS, 0));
    EXPECT_EQ(VisibleHelp(), browser);
    EXPECT_EQ(browser->toPlainText(), shown);
}

TEST_F(HelpWindowTest, LinksAndResourcesOutsideTheFileAreNeverFollowed) {
    testing_support::TempTree tree;
    // Both targets really exist, so a blocked load cannot be mistaken for a file that was not
    // found.
    tree.Write("other.html", "<html><body>Another page</body></html>");
    tree.Write("style.css", "body { color: red }");
    const std::string other = "file://" + tree.Path("other.html");
    const std::string style = "file://" + tree.Path("style.css");
    tree.Write("links.hlp",
               "<!DOCTYPE html><html><head><title>Links</title>"
               "<link rel=\"stylesheet\" href=\"" +
                   style +
                   "\"></head><body>"
                   "<h1><a name=\"contents\">Contents</a></h1>"
                   "<p><a href=\"" +
                   other +
                   "\">a file</a></p>"
                   "<p><a href=\"http://127.0.0.1:9/\">the network</a></p>"
                   "<p><a href=\"other.html\">a page beside it</a></p>"
                   "<p><img src=\"" +
                   other + "\"></p></body></html>");
    ASSERT_TRUE(WinHelp(owner.GetSafeHwnd(),
                        testing_support::Backslashed(tree.Path("links.hlp")).c_str(), HELP_CONTENTS,
                        0));
    QTextBrowser* browser = VisibleHelp();
    ASSERT_TRUE(browser);
    const QString shown = browser->toPlainText();
    for (const std::string& href :
         {other, std::string("http://127.0.0.1:9/"), std::string("other.html")}) {
        ASSERT_TRUE(ClickLink(browser, QString::fromStdString(href))) << href;
        // There is no event to wait for when nothing should happen, so the click gets a fixed 50
        // ms to show an effect.
        QTest::qWait(50);
        EXPECT_EQ(browser->toPlainText(), shown) << href;
        EXPECT_FALSE(browser->toPlainText().contains("Another page")) << href;
    }
    // Requests both URLs directly as image, style sheet and HTML, six lookups in all. An invalid
    // variant means that nothing was loaded, which the plain text compared above could not show
    // for a style or an image.
    for (const std::string& url : {other, style})
        for (int kind : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource,
                         QTextDocument::HtmlResource})
            EXPECT_FALSE(
                browser->document()->resource(kind, QUrl(QString::fromStdString(url))).isValid())
                << url << " kind " << kind;
}

}  // namespace
