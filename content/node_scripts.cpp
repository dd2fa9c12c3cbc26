/*
 * Turns the text of a node script into framed byte code, and reads the list of counters such
 * scripts may name. The counters are parsed first, because compiling looks up each variable in
 * them. A script is cut at its semicolons, and each statement is checked and written at once to
 * one byte writer, so the bytes keep the order of the source. The only state carried between
 * statements is whether a block is open and which side-line mode was written last. The first bad
 * statement stops the work with a reason, and the frame is added only after the last statement has
 * passed.
 */
#include "content/node_scripts.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "core/move_record.h"
#include "core/presentation_code.h"

namespace content {

namespace {

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return "";
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Accepts an optional sign and digits, with no blanks. The limit of 7 characters, sign included,
// keeps std::stol from overflowing and throwing; `*out` is written only on success.
bool Number(const std::string& s, long lo, long hi, long* out) {
    if (s.empty())
        return false;
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (i == s.size() || s.size() > 7)
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return false;
    const long v = std::stol(s);
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// "v300" -> 300, a counter of the list.
bool Variable(const std::string& s, const ScriptCounters& counters, long* index, std::string* why) {
    if (s.size() < 2 || s[0] != 'v' || !Number(s.substr(1), 0, 999, index)) {
        *why = "\"" + s + "\" is not a variable (write v300)";
        return false;
    }
    if (!counters.count(int(*index))) {
        *why = "variable " + s + " is not in the counters list";
        return false;
    }
    return true;
}

// The 'V' mode that makes a side line's node as `code` says (MoveRecord::InitFromMove).
std::string ModeBytes(int code) {
    // Check and mate get a mode of their own, and a promotion gets one for each piece. Every other
    // code shares the plain mode "nxxx".
    switch (code) {
        case kCodeMate:
            return "mxxx";
        case kCodeCheck:
            return "xxxx";
        case kCodePromoteQueen:
            return "pxxq";
        case kCodePromoteRook:
            return "pxxr";
        case kCodePromoteKnight:
            return "pxxn";
        case kCodePromoteBishop:
            return "pxxb";
        default:
            return "nxxx";
    }
}

}  // namespace

bool ParseScriptCounters(const std::string& text, const std::string& name, ScriptCounters* counters,
                         std::string* error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::istringstream words(line);
        std::string index, value;
        // Blank lines and lines starting with '#' are skipped after `n` has been raised, so the
        // numbers in messages still match the text.
        if (!(words >> index) || index[0] == '#')
            continue;
        long i, v;
        std::string label;
        // The tests run from left to right: the two words are taken first, and getline then reads
        // the rest as the name. The name must not be blank but is not stored.
        if (!(words >> value) || !std::getline(words, label) || Trim(label).empty() ||
            !Number(index, 0, 999, &i) || !Number(value, -32768, 32767, &v)) {
            *error = name + ":" + std::to_string(n) + ": write an index, a start value and a name";
            return false;
        }
        // emplace leaves an existing entry alone and reports it, so a second start value cannot
        // replace the first. Entries read before a failure stay in `*counters`.
        if (!counters->emplace(int(i), int(v)).second) {
            *error = name + ":" + std::to_string(n) + ": variable " + index + " is given twice";
            return false;
        }
    }
    return true;
}

bool CompileNodeScript(const std::string& source, const Position& before,
                       const ScriptCounters& counters, std::string* framed, std::string* error) {
    pcode::Writer w;
    // The plain mode is taken as already in force, so plain side lines need no mode in front of
    // them.
    std::string mode = ModeBytes(kCodeNone);
    bool inBlock = false;
    std::stringstream statements(source);
    std::string statement;
    // The split knows nothing of statements, so the text of a note cannot hold a ';'. A closing
    // ';' leaves at most an empty piece, which is skipped.
    while (std::getline(statements, statement, ';')) {
        statement = Trim(statement);
        if (statement.empty())
            continue;
        const auto space = statement.find(' ');
        const std::string word = statement.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(statement.substr(space));
        std::string why;
        long a = 0, b = 0;
        // The argument is tested as part of the match, so "say x" or "say 70000" matches no branch
        // and ends at the "cannot read" message.
        if (word == "say" && Number(rest, 0, 65535, &a)) {
            w.Code(pcode::kSpeak).Word(std::uint16_t(a));
        } else if (word == "pause" && Number(rest, 0, 65535, &a)) {
            w.Code(pcode::kPause).Word(std::uint16_t(a));
        } else if (word == "note" && !rest.empty() && rest.size() <= 255) {
            w.Code(pcode::kAnnotate).String(rest.c_str());
        } else if (word == "board" && rest.empty()) {
            w.Code(pcode::kBoardBefore);
        } else if (word == "after" && rest.empty()) {
            w.Code(pcode::kBoardAfter);
        } else if (word == "end" && rest.empty()) {
            if (!inBlock) {
                *error = "\"end\" without \"if\"";
                return false;
            }
            inBlock = false;
            w.Code(pcode::kEndBlock);
        } else if (word == "if") {
            // For "v300<-2" the sign is at 4, giving "v300" and "-2". Neither part is trimmed, so
            // blanks around the sign are refused.
            const auto op = rest.find_first_of("<>");
            if (op == std::string::npos || !Variable(rest.substr(0, op), counters, &a, &why) ||
                !Number(rest.substr(op + 1), -32768, 32767, &b)) {
                *error = why.empty() ? "write \"if v300>2\" or \"if v300<2\"" : why;
                return false;
            }
            // A single flag is enough because blocks may not nest; it also catches an "end"
            // without "if" and an "if" left open at the end.
            if (inBlock) {
                *error = "blocks do not nest: \"end\" the one before";
                return false;
            }
            inBlock = true;
            // The limit goes out as a 16-bit word in two's complement, so -2 is written as 65534.
            w.Code(rest[op] == '>' ? pcode::kIfGreater : pcode::kIfLess)
                .Word(std::uint16_t(a))
                .Word(std::uint16_t(std::int16_t(b)));
        } else if (word == "add") {
            const auto gap = rest.find(' ');
            if (gap == std::string::npos || !Variable(rest.substr(0, gap), counters, &a, &why) ||
                !Number(Trim(rest.substr(gap)), -32768, 32767, &b)) {
                *error = why.empty() ? "write \"add v300 1\"" : why;
                return false;
            }
            // Here the amount comes before the variable, the other way round from the source text
            // and from the "if" codes.
            w.Code(pcode::kAddVar).Delta(std::int16_t(b)).Word(std::uint16_t(a));
        } else if (word == "line" && !rest.empty()) {
            // Each side line is resolved from the same unchanged `before`, so several in a row are
            // alternatives to the move and do not continue one another.
            ResolvedMove move;
            if (!ResolveSan(before, rest, &move, &why)) {
                *error = "side line " + rest + ": " + why;
                return false;
            }
            // A mode is written only when it differs from the last one. A checking side line
            // followed by a plain one gives "xxxx", the check, "nxxx", the plain move; without the
            // second mode the plain move would still be under the check mode.
            if (ModeBytes(move.code) != mode) {
                mode = ModeBytes(move.code);
                w.Code(pcode::kTreeMove).Chars(mode.data(), 4);
            }
            w.Code(pcode::kTreeMove).Chars(move.text.data(), 4);
        } else {
            *error = "cannot read \"" + statement + "\"";
            return false;
        }
    }
    if (inBlock) {
        *error = "\"if\" without \"end\"";
        return false;
    }
    *framed = pcode::FrameNodeScript(w.Bytes());
    // An empty result means the framing refused the bytes.
    if (framed->empty()) {
        *error = "the script is too long";
        return false;
    }
    return true;
}

}  // namespace content
