// Runs a build tool (espeak-ng, sox, fontforge) directly, without a shell, so no text of
// ours is ever parsed as a command line.
#pragma once

#include <string>
#include <vector>

namespace content {

struct ProgramEnv {
    std::vector<std::string> set;  // "NAME=value" added to the environment
};

// Runs argv[0] (looked up on PATH) with the arguments; stdout goes to `stdoutFile` when not
// empty (else is discarded), stderr is kept in `*errors`. True when it exits with status 0.
bool RunProgram(const std::vector<std::string>& argv, const std::string& stdoutFile,
                std::string* errors, const ProgramEnv& env = {});

// The first line a tool prints for its version option ("" when it cannot be run); part of
// the keys of the jobs that use it, so a new tool version redoes them. Cached per process.
std::string ToolVersion(const std::vector<std::string>& argv);

}  // namespace content
