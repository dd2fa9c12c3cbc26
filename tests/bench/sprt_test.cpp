// The match runner's sequential test: its log-likelihood ratio against values published for the
// same results by other engine-testing tools, its bounds and its decisions.
#include <gtest/gtest.h>

#include "bench/sprt.h"

namespace {

struct LlrCase {
    const char* name;
    std::vector<double> counts;  // lowest score first
    double elo0, elo1, llr;
};

const LlrCase LLR_CASES[] = {
    {"trinomial, slightly ahead, against [0.5, 2.5]", {21184, 40708, 21404}, 0.5, 2.5, -1.57},
    {"trinomial, slightly ahead, against [0, 2]", {57030, 106593, 57433}, 0, 2, -2.59},
    {"pentanomial, against [0.5, 2.5]", {223, 9863, 20279 + 1000, 10037, 246}, 0.5, 2.5, -3.07},
    {"pentanomial, against [0, 2]", {871, 26175, 55003 + 980, 26678, 821}, 0, 2, -4.98},
    {"wins only: empty outcomes count as 1e-3", {0, 0, 4250}, 0, 10, 120.56},
};

TEST(Sprt, LogLikelihoodRatioMatchesKnownValues) {
    for (const LlrCase& c : LLR_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(sprt::LogLikelihoodRatio(c.counts, c.elo0, c.elo1), c.llr, 0.006);
    }
}

TEST(Sprt, RatioIsAntisymmetricAndZeroWithoutEvidence) {
    // Swapping the hypotheses negates the ratio; mirrored results weigh the same either way.
    const std::vector<double> pairs = {30, 120, 260, 140, 25};
    EXPECT_NEAR(sprt::LogLikelihoodRatio(pairs, 0, 10), -sprt::LogLikelihoodRatio(pairs, 10, 0),
                1e-9);
    EXPECT_NEAR(sprt::LogLikelihoodRatio({10, 20, 10}, -5, 5), 0, 1e-9);
    EXPECT_EQ(sprt::LogLikelihoodRatio({0, 0, 0, 0, 0}, 0, 10), 0);
    // More of the same evidence: the ratio grows in proportion.
    const std::vector<double> twice = {60, 240, 520, 280, 50};
    EXPECT_NEAR(sprt::LogLikelihoodRatio(twice, 0, 10), 2 * sprt::LogLikelihoodRatio(pairs, 0, 10),
                1e-6);
}

TEST(Sprt, BoundsAndDecisions) {
    EXPECT_NEAR(sprt::LowerBound(0.05, 0.05), -2.944, 0.001);
    EXPECT_NEAR(sprt::UpperBound(0.05, 0.05), 2.944, 0.001);
    EXPECT_NEAR(sprt::LogisticScore(0), 0.5, 1e-12);
    EXPECT_NEAR(sprt::LogisticScore(400), 10.0 / 11.0, 1e-12);
    EXPECT_EQ(sprt::Decide(2.95, 0.05, 0.05), sprt::Decision::H1);
    EXPECT_EQ(sprt::Decide(-2.95, 0.05, 0.05), sprt::Decision::H0);
    EXPECT_EQ(sprt::Decide(2.9, 0.05, 0.05), sprt::Decision::CONTINUE);
    // A clear winner is accepted, a clear loser rejected.
    EXPECT_EQ(sprt::Decide(sprt::LogLikelihoodRatio({5, 20, 40, 60, 30}, 0, 20), 0.05, 0.05),
              sprt::Decision::H1);
    EXPECT_EQ(sprt::Decide(sprt::LogLikelihoodRatio({30, 60, 40, 20, 5}, 0, 20), 0.05, 0.05),
              sprt::Decision::H0);
}

}  // namespace
