// The node scripts of the opening sources: a script written in braces after a move,
//   1. e4 c5{say 7204; note Sicilian Defence; add v300 1; if v300>2; say 7250; end}
// is compiled into the program's node-script framing (its byte code with the length, high byte
// first, and no 237) and stored as that book node's comment. Statements, separated by ';':
//   say N          speak clip N ('S'; the clip ranges of the byte code apply)
//   note TEXT      append TEXT to the game node's comment ('a')
//   if vI>N        the statements up to "end" run only when variable I is above N ('I'),
//   if vI<N        ... below N ('i'); blocks do not nest
//   end            ends the block ('}')
//   add vI N       add N (may be negative) to variable I ('A')
//   line SAN       a side line beside the move, from the position before it ('V', with its
//                  promotion, check or mate as a mode first); a "note" after it comments on it
//   pause N        a pause of N ms ('P')
//   board, after   the position before and after the move ('R', 'r')
// Variables are the counters of a list ("<index> <start value> <name>" a line,
// scripts/counters.txt): a script may use only those. Side lines are checked for legality.
#pragma once

#include <map>
#include <string>

#include "content/san.h"

namespace content {

// Index -> start value of the counters scripts may use.
using ScriptCounters = std::map<int, int>;

bool ParseScriptCounters(const std::string& text, const std::string& name, ScriptCounters* counters,
                         std::string* error);

// Compiles `source` (the text between the braces) for a move played from `before`: the framed
// bytes in `*framed`, or false with the reason.
bool CompileNodeScript(const std::string& source, const Position& before,
                       const ScriptCounters& counters, std::string* framed, std::string* error);

}  // namespace content
