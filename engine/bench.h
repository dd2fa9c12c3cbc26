// Command-line tools of the engine binaries.
#pragma once

#include <cstdint>
#include <string>

namespace chess {

// The bench signature: fixed positions searched in a fixed order to a fixed depth (default
// 10) with fresh tables; prints the total nodes and the nodes per second. The total changes
// only when the search or the evaluation changes.
uint64_t BenchNodes(int depth);
int RunBench(int depth);

// Prints the perft count of `fen` (the start position when empty) and its speed.
int RunPerft(int depth, const std::string& fen);

}  // namespace chess
