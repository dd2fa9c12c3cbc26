/*
 * Reads opening sources, one line of moves at a time, and builds them into a single game tree that
 * is written to every requested output. Parsing checks only the form of a line: moves, weights,
 * conditions, scripts and output paths. Compiling then replays each line from the starting
 * position, which is where illegal moves and clashes between lines show up. Lines that begin alike
 * share nodes, so a move may be given many times as long as its details agree. The tree lives in a
 * pool file that is deleted at the end, and it is made the current tree while it is being built,
 * so compiles take turns under one lock.
 */
#include "content/openings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>

#include "content/generator.h"
#include "content/san.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"

namespace content {

namespace {

// Six characters are just enough for "-32768", and they keep std::stoi within range. Unlike the
// numbers in node scripts, a leading '+' is refused.
bool ParseInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 6)
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return false;
    const int v = std::stoi(s);
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// "1." "12..." and a number glued to a move ("1.e4") lose the number.
std::string StripMoveNumber(const std::string& token) {
    // The number goes only when a dot follows it: "1.e4" gives "e4" and "12..." gives an empty
    // string, which the caller skips, while "0-0" comes back whole.
    size_t i = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])))
        ++i;
    if (i == 0 || i == token.size() || token[i] != '.')
        return token;
    while (i < token.size() && token[i] == '.')
        ++i;
    return token.substr(i);
}

bool ParseMove(const std::string& token, OpeningMove* move, std::string* why) {
    std::string rest = token;
    // The condition is cut off before the weight because it stands last. "e4:60@v3>10" splits into
    // "e4:60" and "v3>10", and then into the move "e4" and the weight 60.
    const auto at = rest.find('@');
    if (at != std::string::npos) {
        const std::string cond = rest.substr(at + 1);
        rest.resize(at);
        const auto op = cond.find_first_of("<>");
        int var = 0, value = 0;
        // The shortest condition, such as "v3>1", has four characters. The sign must be known to
        // exist before `op` is used to cut out the variable.
        if (cond.size() < 4 || cond[0] != 'v' || op == std::string::npos ||
            !ParseInt(cond.substr(1, op - 1), 0, 999, &var) ||
            !ParseInt(cond.substr(op + 1), -32768, 32767, &value)) {
            *why = "bad condition \"@" + cond + "\" (write @v3>10 or @v3<10)";
            return false;
        }
        move->condition = cond[op] == '>' ? 'W' : 'w';
        move->variable = var;
        move->value = value;
    }
    const auto colon = rest.find(':');
    if (colon != std::string::npos) {
        // A weight of 0 is refused because 0 stands for "no weight" in the later tests of
        // `weight`.
        if (!ParseInt(rest.substr(colon + 1), 1, 100, &move->weight)) {
            *why = "bad weight in \"" + token + "\" (1 to 100)";
            return false;
        }
        rest.resize(colon);
    }
    if (rest.empty()) {
        *why = "empty move in \"" + token + "\"";
        return false;
    }
    move->san = rest;
    return true;
}

// The framed script stored at a node (its length from the first two bytes).
std::string StoredScript(const GameTreeFile& tree, const MoveRecord& node) {
    // Unsigned bytes keep a length byte above 127 from turning negative. Length bytes 1 and 4 mean
    // 260 bytes of code, so 262 are copied; the explicit length also carries zero bytes inside the
    // script.
    const auto* at = reinterpret_cast<const unsigned char*>(tree.Text(node.comment));
    if (!at)
        return "";
    return std::string(reinterpret_cast<const char*>(at), 2 + at[0] * 256 + at[1]);
}

// CompileOpenings holds this lock from before it switches the current tree until it returns, so
// one compile cannot switch trees under another.
std::mutex& TreeLock() {
    static std::mutex lock;
    return lock;
}

// A character picks among siblings by weight, but plays an unweighted sibling at once: so in
// each group either every move has a weight or none has, and the weights add up to at most 100.
bool CheckWeights(const GameTreeFile& tree, const MoveRecord* root,
                  const std::set<const MoveRecord*>& scripted, const std::string& name,
                  std::string* error) {
    // The list of nodes still to visit replaces recursion, so long lines do not deepen the call
    // stack. The order of visits affects only which bad group is reported first.
    std::vector<const MoveRecord*> todo{root};
    while (!todo.empty()) {
        const MoveRecord* node = todo.back();
        todo.pop_back();
        int weighted = 0, plain = 0, sum = 0;
        for (const MoveRecord* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
            todo.push_back(c);
            // This test must come first: scripts and weights share the comment slot, and atoi
            // would otherwise read script bytes as a weight.
            if (scripted.count(c)) {
                ++plain;  // a script, not a weight
            } else if (const char* w = c->GetComment()) {
                ++weighted;
                sum += std::atoi(w);
            } else {
                ++plain;
            }
        }
        // Weights of 60 and 30 pass, since the sum may stay below 100. 60 and 50 fail with 110,
        // and so does 60 beside a sibling that has no weight or has a script.
        if ((weighted && plain) || sum > 100) {
            *error =
                name + ": the moves after " +
                (node == root ? std::string("the start") : std::string(node->notation)) +
                (sum > 100 ? " weigh more than 100 together" : " must all have weights or none");
            return false;
        }
    }
    (void)tree;
    return true;
}

}  // namespace

// Adds to `*source` as it goes, so after a failure it still holds the lines and outputs read
// before the bad one.
bool ParseOpenings(const std::string& text, const std::string& name, OpeningSource* source,
                   std::string* error) {
    source->name = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        // Split off the scripts in braces first: they hold blanks and '#'.
        std::vector<std::pair<std::string, std::string>> parts;  // (moves, script after them)
        {
            std::string moves;
            size_t i = 0;
            bool comment = false;
            while (i < line.size() && !comment) {
                const char c = line[i];
                if (c == '#') {
                    comment = true;
                } else if (c == '{') {
                    const auto close = line.find('}', i);
                    // A second '{' before the closing brace is an error too. When no other '{'
                    // follows, find returns npos, which is never below `close`.
                    if (close == std::string::npos || line.find('{', i + 1) < close) {
                        *error = where + "a script's \"{\" has no \"}\"";
                        return false;
                    }
                    // "1. e4 c5{say 7204} 2. Nf3" becomes the pair "1. e4 c5" with "say 7204", and
                    // then " 2. Nf3" with no script.
                    parts.push_back({moves, line.substr(i + 1, close - i - 1)});
                    moves.clear();
                    i = close;
                } else if (c == '}') {
                    *error = where + "\"}\" without \"{\"";
                    return false;
                } else {
                    moves += c;
                }
                ++i;
            }
            // The last part is added even when empty, so every part but the last is known to be
            // followed by a script.
            parts.push_back({moves, ""});
        }
        std::vector<std::string> tokens;
        OpeningLine ol;
        ol.lineNumber = number;
        bool isOutput = false;
        for (size_t p = 0; p < parts.size(); ++p) {
            std::istringstream words(parts[p].first);
            std::string word;
            while (words >> word)
                tokens.push_back(word);
            if (!tokens.empty() && tokens[0] == "output") {
                isOutput = true;
                break;
            }
            for (const auto& t : tokens) {
                // Move numbers standing alone, as in "1. e4" or "12... c5", shrink to nothing
                // here, and loose dots are skipped as well.
                const std::string m = StripMoveNumber(t);
                if (m.empty() || m.find_first_not_of('.') == std::string::npos)
                    continue;
                OpeningMove move;
                std::string why;
                if (!ParseMove(m, &move, &why)) {
                    *error = where + why;
                    return false;
                }
                ol.moves.push_back(move);
            }
            tokens.clear();
            if (p + 1 < parts.size()) {
                if (ol.moves.empty()) {
                    *error = where + "a script must follow a move";
                    return false;
                }
                // A node has one comment slot for either a weight or a script, so a move cannot
                // carry both.
                if (ol.moves.back().weight) {
                    *error = where + ol.moves.back().san + " has a weight and a script";
                    return false;
                }
                ol.moves.back().script = parts[p].second;
            }
        }
        if (isOutput) {
            std::istringstream words(parts[0].first);
            std::string word;
            tokens.clear();
            while (words >> word)
                tokens.push_back(word);
            // The count is tested first so that tokens[1] exists. ".." is refused anywhere in the
            // path, even inside a name such as "a..b".
            if (tokens.size() != 2 || tokens[1].find("..") != std::string::npos ||
                tokens[1][0] == '/') {
                *error = where + "write \"output folder/file\" below the stage";
                return false;
            }
            source->outputs.push_back(tokens[1]);
            continue;
        }
        // Blank lines and lines holding only a comment arrive here without moves and are dropped.
        if (!ol.moves.empty())
            source->lines.push_back(std::move(ol));
    }
    if (source->outputs.empty()) {
        *error = name + ": names no output";
        return false;
    }
    return true;
}

bool CompileOpenings(const OpeningSource& source, const std::string& poolPath,
                     const std::vector<std::string>& outputs, std::string* error,
                     const ScriptCounters& counters) {
    // Taken before the pool file is made and held to the end, because the switch of the current
    // tree and its return must not interleave with another compile.
    std::lock_guard<std::mutex> hold(TreeLock());
    MakeParentFolders(poolPath);
    GameTreeFile tree;
    if (!tree.Create(poolPath.c_str(), 0x40000)) {
        *error = "cannot make the pool file " + poolPath;
        return false;
    }
    // The tree that was current is kept so it can be put back at the end. Failures below therefore
    // clear `ok` and leave the loops instead of returning, which would skip that step.
    GameTreeFile* before = CurrentTree();
    SetCurrentTree(&tree);
    bool ok = true;
    MoveRecord* root = tree.AllocMoveRecord();
    root->Init(StartingBoard());
    tree.SetRoot(tree.IndexOf(root));
    std::set<const MoveRecord*> scripted;
    for (const auto& line : source.lines) {
        // Each line starts again at the root with a fresh position. "e4 e5" and "e4 c5" thus give
        // one e4 node with two children.
        Position pos;
        MoveRecord* node = root;
        const std::string where = source.name + ":" + std::to_string(line.lineNumber) + ": ";
        for (const auto& m : line.moves) {
            ResolvedMove rm;
            std::string why;
            if (!ResolveSan(pos, m.san, &rm, &why)) {
                *error = where + why;
                ok = false;
                break;
            }
            MoveRecord* child = FindOrAddChild(*node, rm.text.c_str(), rm.code);
            if (!child) {
                *error = where + "cannot add " + m.san;
                ok = false;
                break;
            }
            // Repeating a move with the same weight, or with none, is fine. A move given 60 in one
            // line and 40 in another is refused. The weight is stored as text, which CheckWeights
            // reads back.
            if (m.weight) {
                const char* had = child->GetComment();
                const std::string w = std::to_string(m.weight);
                if (had && w != had) {
                    *error = where + m.san + " already has the weight " + had;
                    ok = false;
                    break;
                }
                if (!had)
                    child->SetComment(tree.AllocText(w.c_str()));
            }
            if (!m.script.empty()) {
                std::string framed, why;
                // `pos` is still the position before this move, which the script's side lines
                // need; the move is played only at the end of the loop body.
                if (!CompileNodeScript(m.script, pos, counters, &framed, &why)) {
                    *error = where + m.san + ": " + why;
                    ok = false;
                    break;
                }
                if (child->comment) {
                    // The compiled bytes are compared, not the sources, so two scripts that differ
                    // only in blanks around their statements count as the same.
                    const std::string had = StoredScript(tree, *child);
                    if (had != framed) {
                        *error = where + m.san + " already has another script";
                        ok = false;
                        break;
                    }
                } else {
                    // A 0 after the script keeps the comment slot a text the tree check accepts.
                    auto* room = static_cast<char*>(tree.Alloc(framed.size() + 1));
                    std::memcpy(room, framed.data(), framed.size());
                    child->comment = tree.IndexOf(room);
                }
                // Also done when the script was already there; the set keeps one entry per node,
                // and CheckWeights uses it to tell scripts from weights.
                scripted.insert(child);
            }
            if (m.condition) {
                // A zero code means the node has no condition yet. A later line that gives the
                // move without a condition leaves the stored one in place.
                if (child->conditionCode &&
                    (child->conditionCode != m.condition || child->conditionVar != m.variable ||
                     child->conditionValue != m.value)) {
                    *error = where + m.san + " already has another condition";
                    ok = false;
                    break;
                }
                child->conditionCode = m.condition;
                // The narrowing loses nothing, because ParseMove has already limited the variable
                // to 0 to 999 and the value to the 16-bit range.
                child->conditionVar = std::int16_t(m.variable);
                child->conditionValue = std::int16_t(m.value);
            }
            // Position and node must advance together, and only after the last use of `pos` as the
            // position before the move.
            PlayMove(&pos, rm);
            node = child;
        }
        // The breaks above leave only the loop over moves; this one stops the remaining lines, so
        // the first error is the one reported.
        if (!ok)
            break;
    }
    // Siblings can come from different lines, so a group can be judged only once every line is in
    // the tree.
    if (ok)
        ok = CheckWeights(tree, root, scripted, source.name, error);
    // Every output gets the same tree. The first write that fails stops the rest, and files
    // written before it stay.
    for (const auto& out : outputs) {
        if (!ok)
            break;
        MakeParentFolders(out);
        if (!WriteGameTree(tree, out.c_str())) {
            *error = "cannot write " + out;
            ok = false;
        }
    }
    // Reached on success and failure alike. The earlier tree is put back before this one is
    // closed, so the current tree is never a closed one, and the pool file is deleted last.
    SetCurrentTree(before);
    tree.Close();
    std::remove(poolPath.c_str());
    return ok;
}

}  // namespace content
