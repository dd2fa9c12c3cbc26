/*
 * Reads the script variables source into a list, writes such a list as plain text, and checks
 * opening conditions against its length. Comments and blank lines are lost, but the order of the
 * variables is kept both ways. That order matters: a condition names its variable by number,
 * counted from 0, so moving a line changes what openings refer to.
 */
#include "content/script_vars.h"

#include <cstdlib>
#include <sstream>

namespace content {

bool ParseScriptVars(const std::string& text, const std::string& name, std::vector<ScriptVar>* vars,
                     std::string* error) {
    // Filled in place, so a failure leaves the variables read before the bad line.
    vars->clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        char* end = nullptr;
        const long value = std::strtol(line.c_str(), &end, 10);
        // strtol stops after the digits, and a space must follow: "12 door open" gives 12 and the
        // name "door open", while "12" alone fails.
        if (end == line.c_str() || *end != ' ' || value < -32768 || value > 32767) {
            *error = where + "write \"<value> <name>\" with a value from -32768 to 32767";
            return false;
        }
        const std::string varName = end + 1;
        if (varName.empty() || varName.size() > std::size_t(kMaxScriptVarName)) {
            *error = where + "a name of 1 to 49 characters";
            return false;
        }
        // Tested before adding, so the 1000th variable passes and the 1001st fails.
        if (vars->size() == std::size_t(kMaxScriptVars)) {
            *error = where + "more than 1000 variables";
            return false;
        }
        vars->push_back({int(value), varName});
    }
    return true;
}

std::string ScriptVarsText(const std::vector<ScriptVar>& vars) {
    std::string out;
    for (const ScriptVar& v : vars)
        out += std::to_string(v.value) + " " + v.name + "\n";
    return out;
}

bool CheckConditionVariables(const OpeningSource& source, int count, std::string* error) {
    for (const OpeningLine& line : source.lines)
        for (const OpeningMove& move : line.moves)
            if (move.condition && (move.variable < 0 || move.variable >= count)) {
                *error = source.name + ":" + std::to_string(line.lineNumber) + ": " + move.san +
                         " names script variable " + std::to_string(move.variable) +
                         ", which vars/vars.txt does not list";
                return false;
            }
    return true;
}

}  // namespace content
