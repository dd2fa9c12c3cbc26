// The help file: the staged one has a topic for each menu of the main menu and is one the help
// window accepts; the topics follow the menu they are made from; malformed texts are refused.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "content/generator.h"
#include "content/help.h"
#include "platform/help/help.h"

using namespace content;

namespace {

// What a help page holds once it is laid out. The hrefs keep document order and repeats, so tests
// can check the sequence and count the links to one target.
struct Links {
    std::set<std::string> anchors;
    std::vector<std::string> hrefs;
    // The plain text from each anchor on, up to the next anchor.
    std::map<std::string, std::string> textAfter;
};

// Lets Qt parse the HTML, then walks its blocks and their fragments. Entities arrive as plain
// characters, so tests compare with the text a reader sees.
Links ReadLinks(const std::string& html) {
    QTextDocument document;
    document.setHtml(QString::fromStdString(html));
    Links links;
    // Text before the first anchor is collected under the empty name.
    std::string current;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // The anchor is taken before the fragment's text is added, so the text that carries an
            // anchor belongs to that anchor's own section.
            for (const QString& name : f.anchorNames()) {
                current = name.toStdString();
                links.anchors.insert(current);
            }
            if (!f.anchorHref().isEmpty())
                links.hrefs.push_back(f.anchorHref().toStdString());
            links.textAfter[current] += it.fragment().text().toStdString();
        }
        // Ends each block with a newline, so a heading and the paragraph below it stay on separate
        // lines in the collected text.
        links.textAfter[current] += '\n';
    }
    return links;
}

// Uses EXPECT because ASSERT needs a function that returns nothing. After a failure the test goes
// on with whatever was parsed.
HelpTexts ShippedTexts() {
    std::string text, error;
    HelpTexts texts;
    EXPECT_TRUE(ReadFile(HelpTextsSourcePath(KESTRIX_CONTENT_SOURCE), &text));
    EXPECT_TRUE(ParseHelpTexts(text, "topics.txt", &texts, &error)) << error;
    return texts;
}

// The tests share one QGuiApplication, made before the first and deleted after the last, since Qt
// allows only one application object at a time.
class HelpFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static because Qt keeps referring to argc and argv for as long as the application lives.
        static int argc = 1;
        static char name[] = "help_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    static QGuiApplication* app_;
};
QGuiApplication* HelpFile::app_ = nullptr;

TEST_F(HelpFile, StagedFileHasATopicForEachMenuOfTheMainMenu) {
    // The test needs staged data and is skipped without it; the id file on disc1 serves as the
    // sign that the stage was filled.
    const char* stage = std::getenv("KESTRIX_STAGE");
    if (!stage || !std::filesystem::exists(std::string(stage) + "/disc1/disc1.id"))
        GTEST_SKIP() << "no staged data: run kestrix-data --out build/stage";
    std::string menuText;
    std::vector<win::MenuItem> menu;
    ASSERT_TRUE(ReadFile(MainMenuSourcePath(KESTRIX_CONTENT_SOURCE), &menuText));
    ASSERT_TRUE(win::ParseMenu(menuText, &menu));
    // The document is built again from the sources, so a stage made before a change to the menu or
    // the texts fails the comparison below.
    const std::string expected = HelpDocument(menu, ShippedTexts());

    for (const char* disc : {"/disc1/", "/disc2/"}) {
        std::string staged, html, why;
        ASSERT_TRUE(ReadFile(std::string(stage) + disc + kHelpFile, &staged)) << disc;
        EXPECT_EQ(staged, expected) << disc << ": the stage is older than its sources";
        EXPECT_TRUE(win::ReadHelpFile(std::string(stage) + disc + kHelpFile, &html, &why)) << why;
    }

    const Links links = ReadLinks(expected);
    int topics = 0;
    for (const win::MenuItem& popup : menu) {
        // An entry with an id is a command, not a popup, and has no topic.
        if (popup.id != 0 || popup.separator)
            continue;
        ++topics;
        const std::string anchor = TopicAnchor(popup.text);
        EXPECT_TRUE(links.anchors.count(anchor)) << anchor;
        EXPECT_EQ(std::count(links.hrefs.begin(), links.hrefs.end(), "#" + anchor), 1)
            << "the contents link to " << anchor;
        // The conditional yields a new string, which the reference keeps alive to the end of the
        // loop body. A topic without an anchor gives an empty text, so its items are reported as
        // missing instead of `at` throwing.
        const std::string& topic = links.textAfter.count(anchor) ? links.textAfter.at(anchor) : "";
        // Only the popup's direct entries are looked for. A submenu is checked by its title, not
        // by its items.
        for (const win::MenuItem& item : popup.items)
            if (!item.separator) {
                std::string name = MenuTitle(item.text);
                EXPECT_NE(topic.find(name), std::string::npos) << anchor << ": " << name;
            }
    }
    // Without this, a menu with no popups would pass, as the loop would check nothing.
    EXPECT_GE(topics, 1);
    EXPECT_EQ(std::count(links.hrefs.begin(), links.hrefs.end(), "#contents"), topics)
        << "each topic links back to the contents";
}

TEST_F(HelpFile, TopicsFollowTheMenuTheyAreMadeFrom) {
    std::vector<win::MenuItem> menu;
    // The menu covers the special cases: a shortcut, a separator, a submenu, an escaped ampersand,
    // characters that HTML must escape, two menus with the same title and a command outside a
    // menu.
    ASSERT_TRUE(
        win::ParseMenu("&File\n"
                       "  &Open...\\tCtrl+O = 57601\n"
                       "  -\n"
                       "  Recent\n"
                       "    Black && <White> = 40001\n"
                       "&Tools\n"
                       "  Nothing said = 40002\n"
                       "T&ools\n"
                       "  Second = 40003\n"
                       "Top item = 40004\n",
                       &menu));
    HelpTexts texts;
    texts.contents = {"Read <this> & that."};
    // 40002 and 40003 get no text on purpose: an item without one must still be listed by name.
    texts.items = {{57601, "Opens a file."}, {40001, "Colours \"quoted\"."}};
    const std::string html = HelpDocument(menu, texts);
    const Links links = ReadLinks(html);

    // The contents come first, with one link per menu in menu order, then one link back from each
    // of the three topics. "&Tools" and "T&ools" both read "Tools", so the second anchor gets
    // "-2".
    EXPECT_EQ(links.hrefs, (std::vector<std::string>{"#menu-file", "#menu-tools", "#menu-tools-2",
                                                     "#contents", "#contents", "#contents"}));
    for (const char* anchor : {"contents", "menu-file", "menu-tools", "menu-tools-2"})
        EXPECT_TRUE(links.anchors.count(anchor)) << anchor;
    EXPECT_EQ(links.textAfter.at("contents"),
              "Contents\nRead <this> & that.\nThe File menu\nThe Tools menu\nThe Tools menu\n\n");
    const std::string& file = links.textAfter.at("menu-file");
    for (const char* shown :
         {"Open (Ctrl+O)", "Opens a file.", "Recent", "Black & <White>", "Colours \"quoted\"."})
        EXPECT_NE(file.find(shown), std::string::npos) << shown << " in\n" << file;
    EXPECT_NE(links.textAfter.at("menu-tools").find("Nothing said"), std::string::npos);
    EXPECT_EQ(html.find("Top item"), std::string::npos) << "an item outside a menu has no topic";

    // Letters become lower case, and a run of other characters becomes one dash, dropped at the
    // end. In the last row the accented letters are not kept: "Caf" is followed by such a run,
    // then "t", which gives "menu-caf-t". The tab and the shortcut after it do not count, so the
    // row of dots leaves just "menu".
    const std::map<std::string, std::string> anchors = {
        {"&Game", "menu-game"},
        {"Ca&ptured Pieces", "menu-captured-pieces"},
        {"&2-D && 3-D", "menu-2-d-3-d"},
        {"  ...\tF1", "menu"},
        {"Caf\xc3\xa9 \xc3\xa9t\xc3\xa9", "menu-caf-t"}};
    for (const auto& [text, anchor] : anchors)
        EXPECT_EQ(TopicAnchor(text), anchor) << text;
}

TEST_F(HelpFile, MalformedTextsAreRefused) {
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"# head\n32772 no tab\n", "t.txt:2: want \"contents\" or a command id, a tab and a text"},
        {"32772\t  \n", "t.txt:1: \"32772\" has no text"},
        {"contents\t\n", "t.txt:1: \"contents\" has no text"},
        {"Contents\tIntro.\n", "t.txt:1: \"Contents\" is neither \"contents\" nor a command id"},
        {"0\tZero.\n", "t.txt:1: \"0\" is neither \"contents\" nor a command id"},
        {"65536\tToo big.\n", "t.txt:1: \"65536\" is neither \"contents\" nor a command id"},
        {"-5\tNegative.\n", "t.txt:1: \"-5\" is neither \"contents\" nor a command id"},
        {"32772\tOne.\n\n32772\tTwo.\n", "t.txt:3: command 32772 is given twice"},
    };
    for (const auto& c : cases) {
        HelpTexts texts;
        // Filled beforehand to show that a failed parse leaves the caller's texts as they were.
        texts.contents = {"kept"};
        std::string error;
        EXPECT_FALSE(ParseHelpTexts(c.text, "t.txt", &texts, &error)) << c.text;
        EXPECT_EQ(error, c.want);
        EXPECT_EQ(texts.contents, std::vector<std::string>{"kept"}) << "left alone";
    }
    HelpTexts texts;
    std::string error;
    // A carriage return, an indented comment and spaces at the end of a line are all dropped.
    // Repeated "contents" lines add paragraphs in order, whereas a repeated command id is an
    // error.
    ASSERT_TRUE(ParseHelpTexts("contents\tOne.\r\n  # note\ncontents\tTwo.\n57666\tHelp.  \n",
                               "t.txt", &texts, &error))
        << error;
    EXPECT_EQ(texts.contents, (std::vector<std::string>{"One.", "Two."}));
    EXPECT_EQ(texts.items, (std::map<UINT, std::string>{{57666, "Help."}}));
}

}  // namespace
