// The tuner's arithmetic: a linear, tapered evaluation of traced feature counts, fitted by
// Adam on the mean squared error of sigmoid(K * value) against the labels, K fitted first.
// Header-only so that the tuner (bench/eval_tuner.cpp) and its test share it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace evalfit {

constexpr int PHASE_MAX = 24;
constexpr int SCALE_FULL = 64;

using Weights = std::vector<std::array<double, 2>>;  // (middle game, end game) per feature

struct Sample {
    uint32_t begin = 0, end = 0;  // its counts in DataSet::counts
    uint8_t phase = PHASE_MAX;
    uint8_t scale[2] = {SCALE_FULL, SCALE_FULL};  // for a lead of White, of Black
    float label = 0.5f;                           // White's expected score
};

struct DataSet {
    std::vector<Sample> samples;
    std::vector<std::pair<int16_t, int16_t>> counts;  // (feature, White's minus Black's count)

    void Add(const std::vector<std::pair<int16_t, int16_t>>& c, int phase, int scaleWhite,
             int scaleBlack, double label) {
        Sample s;
        s.begin = uint32_t(counts.size());
        counts.insert(counts.end(), c.begin(), c.end());
        s.end = uint32_t(counts.size());
        s.phase = uint8_t(phase);
        s.scale[0] = uint8_t(scaleWhite);
        s.scale[1] = uint8_t(scaleBlack);
        s.label = float(label);
        samples.push_back(s);
    }
};

// White's value and the factors d value / d weight of the middle and end game halves.
inline double Value(const DataSet& d, const Sample& s, const Weights& w, double* mgFactor = nullptr,
                    double* egFactor = nullptr) {
    double mg = 0, eg = 0;
    for (uint32_t i = s.begin; i < s.end; ++i) {
        auto [f, n] = d.counts[i];
        mg += w[f][0] * n;
        eg += w[f][1] * n;
    }
    double v = (mg * s.phase + eg * (PHASE_MAX - s.phase)) / PHASE_MAX;
    double scale = double(s.scale[v > 0 ? 0 : 1]) / SCALE_FULL;
    if (mgFactor) {
        *mgFactor = scale * s.phase / PHASE_MAX;
        *egFactor = scale * (PHASE_MAX - s.phase) / PHASE_MAX;
    }
    return v * scale;
}

inline double Sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Runs fn(begin, end, part) over the samples split between `threads` threads.
template <class Fn>
void Parallel(size_t n, int threads, Fn fn) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        size_t b = n * t / threads, e = n * (t + 1) / threads;
        pool.emplace_back([=, &fn] { fn(b, e, t); });
    }
    for (auto& th : pool)
        th.join();
}

inline double MeanError(const DataSet& d, const Weights& w, double k, int threads = 1) {
    std::vector<double> part(threads, 0.0);
    Parallel(d.samples.size(), threads, [&](size_t b, size_t e, int t) {
        double sum = 0;
        for (size_t i = b; i < e; ++i) {
            double r = Sigmoid(k * Value(d, d.samples[i], w)) - d.samples[i].label;
            sum += r * r;
        }
        part[t] = sum;
    });
    double sum = 0;
    for (double p : part)
        sum += p;
    return sum / double(std::max<size_t>(d.samples.size(), 1));
}

// The K that makes the current weights fit the labels best (golden-section search).
inline double FitK(const DataSet& d, const Weights& w, int threads = 1) {
    double lo = 0.0001, hi = 0.05;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double ea = MeanError(d, w, a, threads), eb = MeanError(d, w, b, threads);
    for (int i = 0; i < 40; ++i) {
        if (ea < eb) {
            hi = b;
            b = a;
            eb = ea;
            a = hi - g * (hi - lo);
            ea = MeanError(d, w, a, threads);
        } else {
            lo = a;
            a = b;
            ea = eb;
            b = lo + g * (hi - lo);
            eb = MeanError(d, w, b, threads);
        }
    }
    return (lo + hi) / 2;
}

struct AdamOptions {
    int epochs = 1000;
    double rate = 1.0;  // centipawns a step, at most (about)
    double beta1 = 0.9, beta2 = 0.999;
    int threads = 1;
    int report = 0;                 // print the error every so many epochs (0 = never)
    std::vector<bool> frozen = {};  // features left as they are
};

// Full-batch Adam on the mean squared error; returns the final error.
inline double Adam(const DataSet& d, Weights& w, double k, const AdamOptions& o) {
    size_t nf = w.size();
    Weights m(nf, {0, 0}), v(nf, {0, 0});
    std::vector<Weights> grads(o.threads, Weights(nf, {0, 0}));
    for (int epoch = 1; epoch <= o.epochs; ++epoch) {
        Parallel(d.samples.size(), o.threads, [&](size_t b, size_t e, int t) {
            Weights& g = grads[t];
            std::fill(g.begin(), g.end(), std::array<double, 2>{0, 0});
            for (size_t i = b; i < e; ++i) {
                const Sample& s = d.samples[i];
                double fm, fe;
                double p = Sigmoid(k * Value(d, s, w, &fm, &fe));
                double dv = 2 * (p - s.label) * p * (1 - p) * k;
                for (uint32_t j = s.begin; j < s.end; ++j) {
                    auto [f, n] = d.counts[j];
                    g[f][0] += dv * fm * n;
                    g[f][1] += dv * fe * n;
                }
            }
        });
        double inv = 1.0 / double(std::max<size_t>(d.samples.size(), 1));
        double c1 = 1 - std::pow(o.beta1, epoch), c2 = 1 - std::pow(o.beta2, epoch);
        for (size_t f = 0; f < nf; ++f) {
            if (f < o.frozen.size() && o.frozen[f])
                continue;
            for (int h = 0; h < 2; ++h) {
                double g = 0;
                for (int t = 0; t < o.threads; ++t)
                    g += grads[t][f][h];
                g *= inv;
                m[f][h] = o.beta1 * m[f][h] + (1 - o.beta1) * g;
                v[f][h] = o.beta2 * v[f][h] + (1 - o.beta2) * g * g;
                w[f][h] -= o.rate * (m[f][h] / c1) / (std::sqrt(v[f][h] / c2) + 1e-12);
            }
        }
        if (o.report && epoch % o.report == 0)
            std::fprintf(stderr, "epoch %d error %.7f\n", epoch, MeanError(d, w, k, o.threads));
    }
    return MeanError(d, w, k, o.threads);
}

}  // namespace evalfit
