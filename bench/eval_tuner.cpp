// Fits the tuned evaluation's weights (engine/eval_weights.cpp) to labelled positions.
//
// usage: kestrix_eval_tuner --data FILE [--out engine/eval_weights.cpp] [--epochs N]
//                           [--rate CP] [--lambda L] [--threads N] [--limit N] [--min-seen N]
// The data are the lines of bench/eval_label.py, "<FEN>;<result>;<probability>"; the label is
// lambda * probability + (1 - lambda) * result. The fit starts from the weights the program was
// built with, fits K, then runs Adam on the features seen in at least --min-seen positions
// (500) and writes the rounded table.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/eval_fit.h"
#include "engine/eval_tuned.h"

using namespace chess;

namespace {

void WriteWeights(const std::string& path, const evalfit::Weights& w) {
    std::ofstream out(path);
    out << "// The tuned weights of the full-strength evaluation (middle game, end game), written "
           "by\n// bench/eval_tuner.cpp; see engine/eval_tuned.h for what each feature counts.\n"
           "#include \"engine/eval_tuned.h\"\n\nnamespace chess::tuned {\n\n"
           "const Weight WEIGHTS[FEATURE_NB] = {\n";
    for (int b = 0; b < tuned::BLOCK_NB; ++b) {
        const tuned::BlockInfo& info = tuned::BLOCKS[b];
        out << "    // " << info.name << "\n";
        for (int i = 0; i < info.size; i += 8) {
            out << "   ";
            for (int j = i; j < std::min(i + 8, info.size); ++j) {
                const auto& x = w[info.start + j];
                out << " {" << std::lround(x[0]) << ", " << std::lround(x[1]) << "},";
            }
            out << "\n";
        }
    }
    out << "};\n\n}  // namespace chess::tuned\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, out = "engine/eval_weights.cpp";
    int epochs = 1000, threads = 6;
    double rate = 1.0, lambda = 0.8;
    long limit = 0, minSeen = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--data")
            data = v;
        else if (a == "--out")
            out = v;
        else if (a == "--epochs")
            epochs = std::atoi(v.c_str());
        else if (a == "--rate")
            rate = std::atof(v.c_str());
        else if (a == "--lambda")
            lambda = std::atof(v.c_str());
        else if (a == "--threads")
            threads = std::max(1, std::atoi(v.c_str()));
        else if (a == "--limit")
            limit = std::atol(v.c_str());
        else if (a == "--min-seen")
            minSeen = std::atol(v.c_str());
    }
    std::ifstream in(data);
    if (data.empty() || !in) {
        std::fprintf(stderr,
                     "usage: kestrix_eval_tuner --data FILE [--out FILE] [--epochs N] "
                     "[--rate CP] [--lambda L] [--threads N] [--limit N] [--min-seen N]\n");
        return 2;
    }
    evalfit::DataSet set;
    tuned::Trace trace;
    Position pos;
    std::string line;
    while (std::getline(in, line) && (!limit || long(set.samples.size()) < limit)) {
        size_t a = line.find(';'), b = line.rfind(';');
        if (a == std::string::npos || a == b || !pos.SetFen(line.substr(0, a)))
            continue;
        double result = std::atof(line.c_str() + a + 1), prob = std::atof(line.c_str() + b + 1);
        tuned::TraceEvaluate(pos, trace);
        set.Add(trace.counts, trace.phase, trace.scale[WHITE], trace.scale[BLACK],
                lambda * prob + (1 - lambda) * result);
    }
    std::fprintf(stderr, "%zu positions\n", set.samples.size());

    evalfit::Weights w(tuned::FEATURE_NB);
    for (int f = 0; f < tuned::FEATURE_NB; ++f)
        w[f] = {double(tuned::WEIGHTS[f].mg), double(tuned::WEIGHTS[f].eg)};
    double k = evalfit::FitK(set, w, threads);
    std::fprintf(stderr, "K %.6f error %.7f\n", k, evalfit::MeanError(set, w, k, threads));
    evalfit::AdamOptions o;
    o.epochs = epochs;
    o.rate = rate;
    o.threads = threads;
    o.report = 50;
    // Features seen in too few positions keep their starting weights: alone in so few positions
    // the fit drives them to whatever explains those positions' noise.
    std::vector<long> seen(tuned::FEATURE_NB, 0);
    for (const auto& s : set.samples)
        for (uint32_t i = s.begin; i < s.end; ++i)
            ++seen[set.counts[i].first];
    o.frozen.assign(tuned::FEATURE_NB, false);
    int frozen = 0;
    for (int f = 0; f < tuned::FEATURE_NB; ++f)
        if (seen[f] < minSeen) {
            o.frozen[f] = true;
            ++frozen;
        }
    std::fprintf(stderr, "%d features seen in fewer than %ld positions left as they are\n", frozen,
                 minSeen);
    o.frozen[tuned::MATERIAL + PAWN] = true;  // the unit of the scale: a pawn
    double e = evalfit::Adam(set, w, k, o);
    std::fprintf(stderr, "final error %.7f\n", e);
    WriteWeights(out, w);
    return 0;
}
