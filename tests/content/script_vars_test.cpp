// The script variables list: its lines, its limits and the opening conditions it must cover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/openings.h"
#include "content/script_vars.h"

namespace {

using content::ScriptVar;

// Parsing and writing are checked as a round trip. The accepted text mixes a comment, an empty
// line and a CRLF ending, and the text written back must hold just the two variables with plain
// line feeds.
TEST(ScriptVars, LinesAreValueAndNameAndBadOnesAreRefusedWithTheirLine) {
    std::vector<ScriptVar> vars;
    std::string error;
    ASSERT_TRUE(
        content::ParseScriptVars("# head\n\n300 games won\r\n-5 mood\n", "v", &vars, &error))
        << error;
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(content::ScriptVarsText(vars), "300 games won\n-5 mood\n");
    // Each bad line follows a good one, so the error must begin with "v:2: ". The rfind from
    // position 0 can match only at the start of the message.
    for (const char* bad : {"x name\n", "40000 big\n", "7\n", "7 \n",
                            "1 a name that is much longer than forty-nine characters in all\n"}) {
        EXPECT_FALSE(content::ParseScriptVars(std::string("1 fine\n") + bad, "v", &vars, &error))
            << bad;
        EXPECT_EQ(error.rfind("v:2: ", 0), 0u) << error;
    }
    std::string many;
    // The <= makes one line more than kMaxScriptVars.
    for (int i = 0; i <= content::kMaxScriptVars; ++i)
        many += "0 v\n";
    EXPECT_FALSE(content::ParseScriptVars(many, "v", &vars, &error));
}

TEST(ScriptVars, AConditionOnAVariableTheListLacksIsRefused) {
    content::OpeningSource source;
    std::string error;
    ASSERT_TRUE(content::ParseOpenings("output x.bk\n1. e4 e5@v3>10\n", "o.txt", &source, &error))
        << error;
    // Variables count from 0, so v3 is the fourth: a list of 4 covers it and a list of 3 ends at
    // v2.
    EXPECT_TRUE(content::CheckConditionVariables(source, 4, &error));
    EXPECT_FALSE(content::CheckConditionVariables(source, 3, &error));
    EXPECT_NE(error.find("o.txt:2"), std::string::npos) << error;
}

}  // namespace
