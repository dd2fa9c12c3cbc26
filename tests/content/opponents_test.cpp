// The characters' table: what it refuses, and what a sound table becomes.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "content/generator.h"
#include "content/opponents.h"
#include "core/game_flow.h"

using namespace content;

namespace {

// A complete table with every character at the same levels, with `extra` appended.
std::string Table(const std::string& extra = "", const std::string& skip = "") {
    std::string text = "# stem v style tempo i book z\n";
    for (int code = kFirstCharacter; code <= kLastCharacter; ++code)
        if (CharacterStem(code) != skip)
            text += std::string(CharacterStem(code)) + " 1 2 3 4 5 6  # a remark\n";
    return text + extra;
}

TEST(CharactersTest, RefusesMalformedTables) {
    // The rows with five and seven levels lie on either side of the six wanted, as 0 and 10 do
    // around the range 1-9. A missing character is reported without a line number, since no row
    // can be blamed for it.
    const struct {
        std::string text;
        const char* want;
    } cases[] = {
        {Table("ace 1 2 3 4 5 6\n"), "t.txt:22: \"ace\" appears twice"},
        {Table("nobody 1 2 3 4 5 6\n"), "t.txt:22: \"nobody\" is not a character"},
        {Table("", "robot"), "t.txt: the character \"robot\" is missing"},
        {Table("", "robot") + "robot 1 2 3 4 5\n", "t.txt:21: want a stem and six levels"},
        {Table("", "robot") + "robot 1 2 3 4 5 6 7\n", "t.txt:21: want a stem and six levels"},
        {Table("", "robot") + "robot 1 2 3 4 5 0\n", "t.txt:21: level \"0\" is not 1-9"},
        {Table("", "robot") + "robot 10 2 3 4 5 6\n", "t.txt:21: level \"10\" is not 1-9"},
        {Table("", "robot") + "robot 1 2 x 4 5 6\n", "t.txt:21: level \"x\" is not 1-9"},
    };
    for (const auto& c : cases) {
        std::vector<Character> out;
        std::string error;
        EXPECT_FALSE(ParseCharacters(c.text, "t.txt", &out, &error)) << c.want;
        // The wanted text must open the message; more may follow it.
        EXPECT_EQ(error.rfind(c.want, 0), 0u) << error;
    }
}

TEST(CharactersTest, ASoundTableGivesEveryCharacterItsLevelsAndOwnTrees) {
    std::vector<Character> out;
    std::string error;
    ASSERT_TRUE(ParseCharacters(Table(), "t.txt", &out, &error)) << error;
    ASSERT_EQ(out.size(), 20u);
    for (const Character& c : out) {
        const OpponentRecord& r = c.record;
        // The six levels in the table are all different, so two columns read in the wrong order
        // would show.
        EXPECT_EQ(r.vLevel, 1);
        EXPECT_EQ(r.style, 2);
        EXPECT_EQ(r.tempo, 3);
        EXPECT_EQ(r.iLevel, 4);
        EXPECT_EQ(r.bookDepth, 5);
        EXPECT_EQ(r.zLevel, 6);
        // The tree names follow from the stem alone, with a backslash as the separator: "ace"
        // gives commoner\acew.gam for White.
        EXPECT_STREQ(r.whiteTree, ("commoner\\" + c.stem + "w.gam").c_str());
        EXPECT_STREQ(r.blackTree, ("commoner\\" + c.stem + "b.gam").c_str());
    }
}

// The shipped table is sound, and no two characters play alike.
TEST(CharactersTest, TheShippedCharactersAllDiffer) {
    std::string text, error;
    ASSERT_TRUE(ReadFile(std::string(KESTRIX_CONTENT_SOURCE) + "/opponents/characters.txt", &text));
    std::vector<Character> out;
    ASSERT_TRUE(ParseCharacters(text, "characters.txt", &out, &error)) << error;
    // Keyed by all six levels together, so characters may share some of them but not the whole
    // set. The names of their trees do not count as a difference.
    std::map<std::tuple<int, int, int, int, int, int>, std::string> seen;
    for (const Character& c : out) {
        const OpponentRecord& r = c.record;
        const auto levels =
            std::make_tuple(r.vLevel, r.style, r.tempo, r.iLevel, r.bookDepth, r.zLevel);
        // When the levels are already present, emplace keeps the first entry, so the message can
        // name both characters.
        const auto [it, fresh] = seen.emplace(levels, c.stem);
        EXPECT_TRUE(fresh) << c.stem << " plays as " << it->second;
    }
}

}  // namespace
