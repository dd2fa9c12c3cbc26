// The sequential probability ratio test with which engine patches are accepted or rejected:
// H0 "the new build is elo0 stronger" against H1 "it is elo1 stronger" (logistic Elo), with the
// generalised log-likelihood ratio of the observed results. The results are counts of outcomes
// with evenly spaced scores from 0 to 1: the trinomial loss/draw/win of single games, or the
// pentanomial 0, 0.5, 1, 1.5, 2 points of a pair of games that share an opening with the colours
// swapped (pairs are nearly independent where single games of one opening are not, so the
// pentanomial ratio is the honest one when openings are played twice).
//
// The ratio is N * sum p_i log(p1_i / p0_i), where p is the empirical distribution and pk the
// distribution closest to it (maximum likelihood) whose mean score is the expected score of
// elok. Empty outcomes count as 1e-3, so that a run of wins alone still has a finite ratio.
// The test stops at log(beta / (1 - alpha)) (H0 accepted) or log((1 - beta) / alpha) (H1).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace sprt {

// The expected score of a side that is `elo` stronger.
inline double LogisticScore(double elo) {
    return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0));
}

inline double LowerBound(double alpha, double beta) {
    return std::log(beta / (1.0 - alpha));
}
inline double UpperBound(double alpha, double beta) {
    return std::log((1.0 - beta) / alpha);
}

// The distribution closest to `p` (probabilities of the scores `x`) with mean score `s`:
// q_i = p_i / (1 + theta (x_i - s)), theta the root of sum q_i (x_i - s) = 0, found by
// bisection on the interval where every 1 + theta (x_i - s) stays positive.
inline std::vector<double> ClosestWithMean(const std::vector<double>& p,
                                           const std::vector<double>& x, double s) {
    double lo = -1e300, hi = 1e300;
    for (double xi : x) {
        double d = xi - s;
        if (d > 0)
            lo = std::max(lo, -1.0 / d);
        else if (d < 0)
            hi = std::min(hi, -1.0 / d);
    }
    auto f = [&](double theta) {  // strictly decreasing in theta
        double sum = 0;
        for (size_t i = 0; i < p.size(); ++i)
            sum += p[i] * (x[i] - s) / (1.0 + theta * (x[i] - s));
        return sum;
    };
    for (int i = 0; i < 200 && hi - lo > 1e-15 * std::max(1.0, std::abs(hi)); ++i) {
        double mid = lo + (hi - lo) / 2;
        if (f(mid) > 0)
            lo = mid;
        else
            hi = mid;
    }
    double theta = lo + (hi - lo) / 2;
    std::vector<double> q(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        q[i] = p[i] / (1.0 + theta * (x[i] - s));
    return q;
}

// The log-likelihood ratio of H1 (elo1) against H0 (elo0) for the outcome counts, lowest score
// first: {losses, draws, wins} or {0, 1/2, 1, 3/2, 2 points a pair}. 0 with no results.
inline double LogLikelihoodRatio(const std::vector<double>& counts, double elo0, double elo1) {
    const size_t k = counts.size();
    double total = 0;
    for (double c : counts)
        total += c;
    if (k < 2 || total <= 0)
        return 0;
    std::vector<double> n(k), x(k), p(k);
    double sum = 0;
    for (size_t i = 0; i < k; ++i) {
        n[i] = std::max(counts[i], 1e-3);
        sum += n[i];
        x[i] = double(i) / double(k - 1);
    }
    for (size_t i = 0; i < k; ++i)
        p[i] = n[i] / sum;
    std::vector<double> p0 = ClosestWithMean(p, x, LogisticScore(elo0));
    std::vector<double> p1 = ClosestWithMean(p, x, LogisticScore(elo1));
    double llr = 0;
    for (size_t i = 0; i < k; ++i)
        llr += p[i] * std::log(p1[i] / p0[i]);
    return sum * llr;
}

enum class Decision { CONTINUE, H0, H1 };

inline Decision Decide(double llr, double alpha, double beta) {
    return llr >= UpperBound(alpha, beta)   ? Decision::H1
           : llr <= LowerBound(alpha, beta) ? Decision::H0
                                            : Decision::CONTINUE;
}

}  // namespace sprt
