// The engine driver's reading and writing on scripted engine output: how replies are classified
// and taken off the pipe, the move, score and speed readers, and the dead-engine paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/engine.h"
#include "core/move_record.h"
#include "support/engine_support.h"

namespace {

// Runs QueenEngine against a ScriptDevice whose State belongs to the fixture. A test puts engine
// output in state.output, reads what the driver sent from state.written, and can play the engine's
// part in state.onWrite. Make must come first, because engine is null until then, and it also
// replaces the state, so scripts are set after it. The EngineDriverParse tests need no device and
// call the readers directly on literal text.
class EngineDriverScripted : public ::testing::Test {
  protected:
    // A queen over the scripted device, output already waiting.
    QueenEngine& Make(const std::string& output = "") {
        // The old engine's device still points at state, so that engine has to be gone before
        // state is reset; its shutdown relies on the ended flag set in TearDown.
        TearDown();
        state = ScriptDevice::State{};
        state.output = output;
        engine = std::make_unique<QueenEngine>(2, std::make_unique<ScriptDevice>(&state));
        return *engine;
    }
    void TearDown() override {
        state.ended = true;  // the shutdown's wait ends at once
        engine.reset();
    }

    // Declared before engine so that it is destroyed after it: the device holds a pointer to this
    // member.
    ScriptDevice::State state;
    std::unique_ptr<QueenEngine> engine;
};

// A count of 0 means keep waiting. A HUM or COMP reply is counted without its closing prompt: "HUM
// e2-e4\n" is 10 and "White to move\n" is 14, giving 24. "Illegal\n" likewise gives 8. "No more
// alt" and "Promote" count the prompt too, so 31 and 9 are the full lengths of their buffers.
TEST_F(EngineDriverScripted, FindReplyClassifiesTheBuffer) {
    struct Row {
        const char* name;
        const char* output;
        const char* word;
        int count;
    } rows[] = {
        {"complete HUM runs to the prompt", "HUM e2-e4\nWhite to move\n)", "HUM", 24},
        {"no prompt yet keeps waiting", "COMP e7-e5\n#It 3 + 0.10 t1 n2 s3 e7e5\nBlack", "COMP", 0},
        {"prompt inside the first four characters is not the end", "COM)", "COM)", 0},
        {"No more alt wins over a COMP", "COMP e7-e5\nBlack\n)No more alt\n)", "COMP", 31},
        {"Illegal completes a HUM wait", "Illegal\n)", "HUM", 8},
        {"Promote takes the whole buffer", "Promote\n)", "HUM", 9},
        {"nothing known", "White to move\n)", "HUM", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QueenEngine& e = Make(r.output);
        // FindReply looks at the reply buffer, which Peek fills without taking anything off the
        // device.
        e.Peek();
        EXPECT_EQ(e.FindReply(r.word), r.count);
    }
}

TEST_F(EngineDriverScripted, ReplyIsTakenFromItsWordAndThePromptStays) {
    QueenEngine& e = Make(")\n)garbage COMP 12...e7-e5\n#It 4 - 1.25 t1 n2 s3 e7e5 g1f3\nDRAW\n)");
    e.Peek();
    ASSERT_TRUE(e.HasTextAfterStart("COMP"));
    // Drops the old prompts and the garbage in front of the word, so the buffer then begins with
    // COMP.
    e.ReadUpTo("COMP");
    EXPECT_STREQ(e.GetReply(), "COMP 12...e7-e5\n#It 4 - 1.25 t1 n2 s3 e7e5 g1f3\nDRAW\n)");
    // The count leaves out the closing prompt, so ")" is still on the device afterwards for
    // whoever waits for it.
    e.ReadBytes(e.FindReply("COMP"));
    EXPECT_STREQ(e.GetReply(), "COMP 12...e7-e5\n#It 4 - 1.25 t1 n2 s3 e7e5 g1f3\nDRAW\n");
    EXPECT_EQ(state.output, ")");
    EXPECT_FALSE(e.HasTextAfterStart("COMP"));
}

TEST_F(EngineDriverScripted, PeekIsCappedAndTerminated) {
    // More output than one peek returns: 16383 bytes come back, with the terminator right behind
    // them.
    QueenEngine& e = Make(std::string(20000, 'x'));
    EXPECT_EQ(e.Peek(), 16383);
    EXPECT_EQ(std::strlen(e.GetReply()), 16383u);
}

TEST_F(EngineDriverScripted, ByteFormsOnTheInput) {
    QueenEngine& e = Make();
    std::string command(33, 'z');
    e.SendCommand(command.c_str());
    // SendCommand adds CR, LF and a zero byte: 33 + 2 + 1 = 36. WriteRaw below adds just the zero
    // byte.
    EXPECT_EQ(state.written, command + "\r\n" + std::string(1, '\0'));
    EXPECT_EQ(state.written.size(), 36u);
    state.written.clear();
    e.WriteRaw("g\r\n");
    e.WriteRaw("e7e8");
    e.WriteRaw("q");
    // The length is given because the text holds zero bytes: 4 for "g\r\n", 5 for "e7e8" and 2 for
    // "q", each with its zero, make 11.
    EXPECT_EQ(state.written, std::string("g\r\n\0e7e8\0q\0", 11));
}

TEST_F(EngineDriverScripted, ReadUntilTextDiscardsToMakeRoomAndStopsOnSilence) {
    // The 17000 dots exceed the 16383 bytes of one peek, so "Pred" can't be seen until earlier
    // output has been discarded.
    QueenEngine& e = Make(std::string(17000, '.') + "Pred\n)");
    EXPECT_TRUE(e.ReadUntilText("Pred"));
    EXPECT_EQ(state.output, "\n)");
    Make();
    // Goes through engine, not e: the second Make destroyed the object e refers to.
    EXPECT_FALSE(engine->ReadUntilText("Pred"));  // silence
}

// A move number, with or without dots, and extra spaces are skipped. The dash goes, and so does
// whatever follows the target square: "e7-e8=Q+" gives "e7e8".
TEST(EngineDriverParse, MoveLineForms) {
    struct Row {
        const char* reply;
        const char* move;
    } rows[] = {
        {"HUM e2-e4\nWhite to move", "e2e4"},
        {"COMP 12 e2-e4", "e2e4"},
        {"COMP 12...e7-e8=Q+\nCHECK", "e7e8"},
        {"COMP  g1-f3", "g1f3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply);
        char move[5];
        ASSERT_TRUE(ReadReplyMove(r.reply, move));
        EXPECT_STREQ(move, r.move);
    }
    char move[5];
    EXPECT_FALSE(ReadReplyMove("HUM e2", move));
}

// The sign stands apart from its number, and a mate scores 100 or -100 whatever its distance. The
// variation is found even where a space splits the field before it, as in "3/ 4", and it ends at
// the line's end.
TEST(EngineDriverParse, ScoreLineSignMagnitudeAndVariation) {
    struct Row {
        const char* line;
        float score;
        const char* pv;
    } rows[] = {
        {"#It 7 + 1.25 t120 n345678 s2876 e2e4 e7e5 g1f3\nWhite", 1.25f, "e2e4 e7e5 g1f3"},
        {"#It 7 - 1.25 t1 n2 s3 e2e4", -1.25f, "e2e4"},
        {"#It 9 +mate 3 t1 n2 s3 d1h5++", 100.0f, "d1h5++"},
        {"#It 9 -mate 2 t1 n2 s3 e8e7", -100.0f, "e8e7"},
        {"#It 5 + 0.50 t1 n2 3/ 4 b1c3\r\n", 0.5f, "b1c3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // No row expects -7, so a score left unwritten would fail the comparison.
        float score = -7;
        char pv[128];
        ASSERT_TRUE(ParseScoreLine(r.line, &score, pv));
        EXPECT_FLOAT_EQ(score, r.score);
        EXPECT_STREQ(pv, r.pv);
    }
    // Both outputs start with other values to show that a line without a score resets them to 0
    // and "".
    float score = 3;
    char pv[128] = "x";
    EXPECT_FALSE(ParseScoreLine("White to move", &score, pv));
    EXPECT_EQ(score, 0);
    EXPECT_STREQ(pv, "");
    std::string longLine = "#It 1 + 1 a b c " + std::string(300, 'e');
    ASSERT_TRUE(ParseScoreLine(longLine.c_str(), &score, pv));
    // The 300 characters are cut to the 127 that fit in pv beside the terminator.
    EXPECT_EQ(std::strlen(pv), 127u);
}

// 30000 is the answer when no digits touch the mark and also the floor, as 8000 shows. A number
// too big for an int is held at 2147483647.
TEST(EngineDriverParse, NodesPerSecondDigitsDirectlyBeforeTheMark) {
    EXPECT_EQ(ParseNodesPerSecond("45000n/s\n"), 45000);
    EXPECT_EQ(ParseNodesPerSecond("8000n/s"), 30000);
    EXPECT_EQ(ParseNodesPerSecond("45000 n/s"), 30000);
    EXPECT_EQ(ParseNodesPerSecond("no mark"), 30000);
    EXPECT_EQ(ParseNodesPerSecond("99999999999999n/s"), 2147483647);
}

// Each limit belongs to the lower step: 15728640 (15 * 1048576) still gives "-h0", and 18874368
// (18 * 1048576) still gives "-h100000".
TEST(EngineDriverParse, MemoryOptionByPhysicalMemory) {
    EXPECT_STREQ(QueenEngine::MemoryOption(15728640), "-h0");
    EXPECT_STREQ(QueenEngine::MemoryOption(15728641), "-h100000");
    EXPECT_STREQ(QueenEngine::MemoryOption(18874368), "-h100000");
    EXPECT_STREQ(QueenEngine::MemoryOption(18874369), "");
}

TEST_F(EngineDriverScripted, SearchReadsMoveScoreAndVariation) {
    QueenEngine& e = Make("stale)");
    state.onWrite = [](ScriptDevice::State& s, const std::string& bytes) {
        // The length 4 keeps the zero byte that ends each write; without it the string would stop
        // before that byte and never match.
        if (bytes == std::string("g\r\n\0", 4))
            s.output += "COMP 1 e2-e4\n#It 6 + 0.31 t100 n5000 s50000 e2e4 e7e5\nBlack to move\n)";
    };
    EngineMove found;
    ASSERT_TRUE(e.Search("g\r\n", found));
    EXPECT_STREQ(found.move, "e2e4");
    EXPECT_FLOAT_EQ(found.score, 0.31f);
    EXPECT_STREQ(found.pv, "e2e4 e7e5");
}

TEST_F(EngineDriverScripted, SearchEndsOnNoMoreAltAndEscapesOnIllegalOrAnEndedEngine) {
    EngineMove found;
    Make();
    state.onWrite = [](ScriptDevice::State& s, const std::string&) {
        s.output += "COMP e2-e4\nWhite\n)No more alt\n)";
    };
    EXPECT_FALSE(engine->Search("m\r\n", found));
    // The refusal is taken off together with its closing prompt, so nothing is left to be mistaken
    // for a later answer.
    EXPECT_EQ(state.output, "");

    Make();
    state.onWrite = [](ScriptDevice::State& s, const std::string&) { s.output += "Illegal\n)"; };
    EXPECT_THROW(engine->Search("g", found), EngineEscape);

    Make();
    state.onWrite = [](ScriptDevice::State& s, const std::string&) {
        s.output += "COMP e2-e4\nWhi";  // cut off by the engine's end
        // No prompt can follow the half reply, so the search has to notice the end instead of
        // waiting for one.
        s.ended = true;
    };
    EXPECT_THROW(engine->Search("g", found), EngineEscape);
}

TEST_F(EngineDriverScripted, AlternativesRestoreTheEngineGame) {
    MoveRecord node{};
    std::memcpy(node.moveText, "e2e4", 5);
    QueenEngine& e = Make();
    const std::string g("g\r\n\0", 4), m("m\r\n\0", 4);
    state.onWrite = [&](ScriptDevice::State& s, const std::string& bytes) {
        if (bytes == g)
            s.output += "COMP e2-e4\n#It 5 + 0.20 t1 n2 s3 e2e4\nBlack to move\n)";
        else if (bytes == m)
            s.output += "COMP d2-d4\n#It 5 + 0.10 t1 n2 s3 d2d4\nBlack to move\n)";
        else
            s.output += ")";
    };
    // The first choice matches the node's move, which gives rank 0; "m" then fetches the second
    // choice, stored as alternative 1.
    EXPECT_EQ(e.RankMove(&node), 0);
    EXPECT_STREQ(e.Alternative(1).move, "d2d4");
    std::string sent = state.written.substr(state.written.find(m) + m.size());
    EXPECT_EQ(sent, std::string("r\r\n\0t\r\n\0", 8));

    std::memcpy(node.moveText, "d2d4", 5);
    e.ClearAlternatives();
    state.written.clear();
    EXPECT_EQ(e.RankMove(&node), -1);  // the first choice differs: no second search
    // "r" and "t" follow even when the ranking stops after "g", so the engine's game is restored
    // on this path too.
    EXPECT_EQ(state.written, g + std::string("r\r\n\0t\r\n\0", 8));
    EXPECT_EQ(e.RankMove(nullptr), -1);
}

// The benchmark's answer arrives together with the prompt of its "g": a drain after the "g"
// would take it and the wait would never end.
TEST_F(EngineDriverScripted, MeasureSpeedKeepsAFastAnswer) {
    QueenEngine& e = Make();
    state.onWrite = [](ScriptDevice::State& s, const std::string& bytes) {
        s.output += bytes == std::string("g\r\n\0", 4) ? "52000n/s\n)" : ")";
    };
    ASSERT_TRUE(e.MeasureSpeed());
    EXPECT_EQ(e.GetNodesPerSecond(), 52000);
    // Emptied so that the check below sees just what the second call writes.
    state.written.clear();
    EXPECT_TRUE(e.MeasureSpeed());  // measured once only
    EXPECT_EQ(state.written, "");
}

TEST_F(EngineDriverScripted, WaitsNoticeAnEndedEngine) {
    QueenEngine& e = Make("HUM e2");
    state.ended = true;
    EXPECT_EQ(e.WaitForWord("HUM"), kEngineGone);
    EXPECT_TRUE(e.HasEnded());
    EXPECT_FALSE(e.SendCommandAwait("r", ')'));
    EXPECT_FALSE(e.MeasureSpeed());
    // The speed stays 0 and does not take the 30000 that ParseNodesPerSecond falls back to.
    EXPECT_EQ(e.GetNodesPerSecond(), 0);
}

}  // namespace
