/*
 * Reads the character table line by line into opponent records and forms the stage paths that
 * belong to a stem. ParseCharacters fills local containers and hands the result over after the
 * last check, so a failed parse leaves the caller's vector as it was. The records keep the order
 * of the source lines, not that of the roster.
 */
#include "content/opponents.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "core/game_flow.h"

namespace content {

namespace {

// Takes exactly one digit, so "0", "10" and "+5" are refused and *out keeps its value.
bool ParseLevel(const std::string& token, int32_t* out) {
    if (token.size() != 1 || token[0] < '1' || token[0] > '9')
        return false;
    *out = token[0] - '0';
    return true;
}

// Zero-fills the field first, so the bytes behind the path are defined; copying at most size - 1
// bytes keeps the closing zero even when a long path is cut.
void SetTree(char* field, size_t size, const std::string& path) {
    std::memset(field, 0, size);
    std::memcpy(field, path.data(), std::min(path.size(), size - 1));
}

}  // namespace

std::string OpponentFilePath(const std::string& stem) {
    return "disc1/redizuzu/" + stem + ".opp";
}

std::string CharacterTreePath(const std::string& stem, int side) {
    return "disc1/commoner/" + stem + (side == 0 ? "w" : "b") + ".gam";
}

bool ParseCharacters(const std::string& text, const std::string& name,
                     std::vector<Character>* characters, std::string* error) {
    std::set<std::string> roster;
    for (int code = kFirstCharacter; code <= kLastCharacter; ++code)
        roster.insert(CharacterStem(code));
    std::vector<Character> out;
    std::set<std::string> seen;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;)
            tokens.push_back(w);
        // Blank and comment-only lines still count in `number`, so messages name the true line.
        if (tokens.empty())
            continue;
        if (tokens.size() != 7) {
            *error = where + "want a stem and six levels (v style tempo i book z)";
            return false;
        }
        Character c;
        c.stem = tokens[0];
        if (!roster.count(c.stem)) {
            *error = where + "\"" + c.stem + "\" is not a character of the roster";
            return false;
        }
        if (!seen.insert(c.stem).second) {
            *error = where + "\"" + c.stem + "\" appears twice";
            return false;
        }
        OpponentRecord& r = c.record;
        // The pointers follow the column order of the source: tokens[i + 1] lands in fields[i].
        int32_t* fields[] = {&r.vLevel, &r.style, &r.tempo, &r.iLevel, &r.bookDepth, &r.zLevel};
        for (int i = 0; i < 6; ++i)
            if (!ParseLevel(tokens[i + 1], fields[i])) {
                *error = where + "level \"" + tokens[i + 1] + "\" is not 1-9";
                return false;
            }
        SetTree(r.whiteTree, sizeof r.whiteTree, "commoner\\" + c.stem + "w.gam");
        SetTree(r.blackTree, sizeof r.blackTree, "commoner\\" + c.stem + "b.gam");
        out.push_back(std::move(c));
    }
    // The set is sorted, so of several missing stems the alphabetically first is reported.
    for (const auto& stem : roster)
        if (!seen.count(stem)) {
            *error = name + ": the character \"" + stem + "\" is missing";
            return false;
        }
    *characters = std::move(out);
    return true;
}

}  // namespace content
