// Opening sources (content/openings/*.txt) and their compilation into game-tree files: the
// adaptive opponents' books "wopen.bk"/"bopen.bk" and the characters' weighted trees.
//
// A source is plain text:
//   # a comment (also after a line's moves)
//   output kestrix/wopen.bk        a file to write, relative to the stage (one or more)
//   1. e4 e5 2. Nf3:70 Nc6         one line of play from the starting position
// Each line is a game from the start in standard notation; move numbers are optional. Lines
// share their common beginnings, and siblings keep the order in which they first appear (an
// adaptive opponent plays the first child whose condition holds). A move may carry
//   :N        a weight in percent (1-100), stored as the node's comment text "N": how often a
//             character chooses it among its siblings;
//   @vI>N     a condition: play it only when script variable I is above N (kind 'W');
//   @vI<N     only when it is below N (kind 'w').
//   {...}     after a move: its node script (node_scripts.h), stored as the node's comment; a
//             move cannot carry both a script and a weight. '#' inside braces is text.
// A move annotated twice must be annotated the same way.
#pragma once

#include <string>
#include <vector>

#include "content/node_scripts.h"

namespace content {

struct OpeningMove {
    std::string san;
    int weight = 0;      // 0: none
    char condition = 0;  // 'W', 'w' or 0
    int variable = 0;
    int value = 0;
    std::string script;  // the text between the braces
};

struct OpeningLine {
    int lineNumber = 0;
    std::vector<OpeningMove> moves;
};

struct OpeningSource {
    std::string name;                  // for messages: the source's file name
    std::vector<std::string> outputs;  // relative to the stage
    std::vector<OpeningLine> lines;
};

// False with "name:line: reason" in `*error` when the text is malformed (moves are checked
// only when compiled).
bool ParseOpenings(const std::string& text, const std::string& name, OpeningSource* source,
                   std::string* error);

// Builds the tree in a pool file at `poolPath` (removed afterwards) and writes it to each of
// `outputs` (absolute paths). Every move is checked against the position; an illegal,
// ambiguous or conflicting move fails with "name:line: reason". Compilations run one at a
// time: the tree code works on the process's current tree.
// Scripts may use the `counters`' variables only.
bool CompileOpenings(const OpeningSource& source, const std::string& poolPath,
                     const std::vector<std::string>& outputs, std::string* error,
                     const ScriptCounters& counters = {});

}  // namespace content
