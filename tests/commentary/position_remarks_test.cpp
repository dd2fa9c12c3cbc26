// Position remarks: the band each score falls in, and the records each procedure posts for
// scripted rolls, through a real spool queue.
#include "commentary/position_remarks.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "commentary/spool_queue.h"
#include "common/real_resources.h"
#include "core/move_record.h"

namespace {

// Posts to the queue like the commentary does, with each weighted pick made from the next
// scripted roll (0..100) by the picker's rule: the first entry whose running sum exceeds it.
class ScriptedOutput : public SpoolRemarkOutput {
  public:
    // The queue pointer is kept here as well as in the base, since the best-move record below is
    // put on the queue directly. It isn't owned, so the queue must outlive this object.
    ScriptedOutput(SpoolQueue* queue, std::deque<int> rolls)
        : SpoolRemarkOutput(queue), m_queue(queue), m_rolls(std::move(rolls)) {}
    // With weights 30 and 70, a roll of 29 takes the first entry, but 30 takes the second, because
    // the sum must exceed the roll and not just reach it. A roll that no sum exceeds falls back to
    // the first entry.
    std::uint16_t Pick(int count, const WeightedEntry* table) override {
        // A pick beyond the script is reported as a failure and then treated as roll 0, so the row
        // still runs to its end and shows its records.
        EXPECT_FALSE(m_rolls.empty()) << "a pick more than scripted";
        const int roll = m_rolls.empty() ? 0 : m_rolls.front();
        if (!m_rolls.empty())
            m_rolls.pop_front();
        unsigned sum = 0;
        for (int i = 0; i < count; ++i)
            if ((sum += table[i].weight) > unsigned(roll))
                return table[i].id;
        return table[0].id;
    }
    // Posts a fixed move under code 201, so the rows can check where it lands among the other
    // records without an engine line to take it from.
    void ShowBestMoveUnlessBrief() override {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kEvent;
        r->code = 201;
        r->SetText("e7e5");
        m_queue->Put(std::move(r));
    }
    // Complements the check in Pick: that one catches too many picks, this one too few.
    bool AllRollsUsed() const { return m_rolls.empty(); }

  private:
    SpoolQueue* m_queue;
    std::deque<int> m_rolls;
};

class PositionRemarksTest : public ::testing::Test {
  protected:
    void SetUp() override { InitializeCriticalSection(&lock); }
    void TearDown() override { DeleteCriticalSection(&lock); }

    // The records posted, as "204:5799 97:text 213 ...".
    std::string Drain(SpoolQueue& q) {
        // The form depends on the code: 97 and 201 show their text, 213 and 216 the node they
        // point to, and the rest their clip number. "@P" and "@N" come from comparing addresses
        // with the fixture's two nodes, so a record on the wrong node changes the string.
        std::string out;
        while (q.GetCount()) {
            std::unique_ptr<SpoolRecord> r;
            q.Get(r);
            out += out.empty() ? "" : " ";
            out += std::to_string(r->code);
            if (r->code == 97 || r->code == 201)
                out += std::string(":") + r->text + (r->commentNode == &n ? "@N" : "");
            else if (r->code == 213 || r->code == 216)
                out += r->nodeA == &p ? "@P" : r->nodeA == &n ? "@N" : "";
            else
                out += ":" + std::to_string(r->value);
        }
        return out;
    }

    testing_support::RealResources resources;
    CRITICAL_SECTION lock{};
    MoveRecord p{}, n{};
};

// Selects the method a row calls. The value is also printed as a number in the trace, so the order
// here is what a failure message refers to.
enum Procedure { kGeneral, kUserBest, kComputerBest, kBetterLine };

TEST_F(PositionRemarksTest, EachBandSpeaksItsClips) {
    ASSERT_TRUE(resources.Loaded());
    // `rolls` are used in the order the code makes its picks, and `records` is the complete output
    // in Drain's format, so an empty string means that nothing may be posted. Pairs such as 0.8
    // and 0.81, or 2.0 and 2.01, lie on either side of a band's edge. `computerWhite` turns the
    // score into a colour: at 2.01 it is Black who stands better when the computer has White, so
    // there a positive score favours the user.
    struct Row {
        Procedure procedure;
        float score;
        bool computerWhite;
        std::deque<int> rolls;
        const char* records;
    };
    // T1 0.5 and T2 0.8. The general remark's first roll is the 6% look (10: none).
    const Row rows[] = {
        // +T1 lies below the open equal band: the computer's slight edge.
        {kGeneral, 0.5f, true, {10, 0, 60}, "204:5799 204:5805 204:5816"},
        {kGeneral, 0.51f, true, {10, 0}, "204:5834"},
        {kGeneral, 0.8f, true, {10, 32, 0}, "204:5791 204:5823"},
        {kGeneral, 0.81f, true, {10, 20, 0}, "204:5800 204:5804 204:5813"},
        {kGeneral, 0.0f, true, {10, 0}, "204:3337 97:The position is about equal.@N"},
        {kGeneral, 0.49f, true, {10, 90}, ""},
        {kGeneral, -0.5f, true, {10, 5, 0}, "204:5800 204:5805 204:5815"},
        {kGeneral, -0.8f, true, {10, 0, 0, 50}, "204:5790 204:5791 204:5795"},
        {kGeneral, 2.0f, true, {10, 0}, "204:5836"},
        {kGeneral, 2.01f, true, {10, 99, 0}, "204:3338 97:Black stands clearly better.@N"},
        {kGeneral, 2.01f, false, {10, 99, 20}, "204:3391 97:White stands clearly better.@N"},
        {kGeneral, 4.0f, true, {10, 99, 99}, ""},
        {kGeneral, 4.01f, false, {10, 99, 0}, "204:4031 97:White has a winning position.@N"},
        {kGeneral, -2.0f, true, {10, 8, 20, 50}, "204:5785 204:5799 204:5805 204:5810"},
        {kGeneral, -4.0f, true, {10, 16, 99, 99}, "204:5786 204:5802 204:5805 204:5812"},
        {kGeneral, -4.0f, true, {10, 80}, ""},
        // The 6% look at the engine's move replaces the band's remark.
        {kGeneral, 3.0f, true, {0, 0}, "204:5849 213@P 201:e7e5 204:5477 216@N"},
        {kGeneral, 3.0f, true, {5, 99}, "204:5850 213@P 201:e7e5 204:4655 216@N"},
        {kUserBest, 4.5f, true, {0, 0}, "204:3771 204:5335"},
        {kUserBest, 4.5f, true, {19, 0, 99}, "204:5799 204:5804 204:5808"},
        {kUserBest, 4.5f, false, {99, 0}, "204:4031"},
        {kUserBest, 0.5f, true, {0, 0}, "204:2957 204:5829"},
        {kUserBest, -0.6f, true, {0, 30, 0}, "204:2957 204:5800 204:5805 204:5815"},
        {kUserBest, -0.6f, true, {50}, ""},
        {kUserBest, -3.0f, true, {0, 0}, "204:5790 204:5831"},
        {kUserBest, -5.0f, true, {0, 0}, "204:5790 204:5830"},
        {kComputerBest, 5.0f, true, {0, 0, 0}, "204:5790 204:5787 204:5788"},
        {kComputerBest, 0.7f, true, {0}, "204:5820"},
        {kComputerBest, -3.0f, true, {0, 0}, "204:5821 204:5827 204:5828"},
        {kComputerBest, -0.6f, true, {30, 90, 0}, "204:5826 204:5791 204:5823"},
        // In the lowest band a first pick of 4050 ends the remark without a sound.
        {kComputerBest, -4.0f, true, {70}, ""},
        {kComputerBest, -4.0f, true, {0, 0}, "204:5821 204:3771"},
        // AssessBetterLine: -T1 lies above the equal band, +T1 with it.
        {kBetterLine, -0.5f, true, {0, 60, 0}, "205:5803 205:5806 205:5815"},
        {kBetterLine, 0.5f, true, {99, 0}, "205:5845"},
        {kBetterLine, -0.51f, true, {90, 0}, "205:5829"},
        {kBetterLine, 0.49f, true, {80}, "205:5902"},
        {kBetterLine, -4.0f, true, {0, 99, 0, 99}, "205:5790 205:5907 205:5811"},
        {kBetterLine, -4.01f, true, {40, 0, 70, 60}, "205:5785 205:5803 205:5907 205:5812"},
        {kBetterLine, 4.0f, true, {0, 50, 0}, "205:5803 205:5806 205:5808"},
        {kBetterLine, 2.0f, true, {60, 0}, "205:5847"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.procedure)) + " at " + std::to_string(row.score));
        // Each row gets its own queue and output, so neither records nor unused rolls carry over.
        // The queue is declared first because the output keeps a pointer to it.
        SpoolQueue queue(&lock);
        ScriptedOutput out(&queue, row.rolls);
        PositionRemarks remarks(out, 0.5f, 0.8f, row.computerWhite);
        switch (row.procedure) {
            case kGeneral:
                // Only this procedure takes nodes: its text comments go onto `n`, while the look
                // at the engine's move uses both, with 213 on `p` and 216 on `n`.
                remarks.CommentGeneralPosition(&n, &p, row.score);
                break;
            case kUserBest:
                remarks.RemarkOnUserBestMove(row.score);
                break;
            case kComputerBest:
                remarks.RemarkOnComputerBestMove(row.score);
                break;
            case kBetterLine:
                remarks.AssessBetterLine(row.score);
                break;
        }
        EXPECT_EQ(Drain(queue), row.records);
        // Matters most for the silent rows. At 0.49 with rolls 10 and 90 no record is expected,
        // and the used-up script proves that silence was picked and the remark not merely skipped.
        EXPECT_TRUE(out.AllRollsUsed());
    }
}

// Reads the real resource texts, so a reworded or translated string that grows past the limit is
// caught here.
TEST_F(PositionRemarksTest, CommentTextsFitTheirBuffer) {
    for (unsigned id : {kTextBlackWinning, kTextWhiteWinning, kTextBlackClearlyBetter,
                        kTextWhiteClearlyBetter, kTextAboutEqual}) {
        const std::string text = resources.Text(id);
        // An empty text would pass the length check below, so it is ruled out first. The size
        // leaves out the terminating null, and a text of exactly kMaxText characters is accepted.
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_LE(text.size(), PositionRemarks::kMaxText) << id;
    }
}

}  // namespace
