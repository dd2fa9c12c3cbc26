// The script variables file "vars.txt" of the install folder, from content/vars/vars.txt.
#pragma once

#include <string>
#include <vector>

#include "content/openings.h"

namespace content {

struct ScriptVar {
    int value = 0;
    std::string name;
};

constexpr int kMaxScriptVars = 1000;
constexpr int kMaxScriptVarName = 49;

// Reads the source (comments and blank lines skipped); false with "name:line: reason" when a
// line is not "<value> <name>" in range, or there are too many.
bool ParseScriptVars(const std::string& text, const std::string& name, std::vector<ScriptVar>* vars,
                     std::string* error);
// The file's text: "<value> <name>\n" for each.
std::string ScriptVarsText(const std::vector<ScriptVar>& vars);
// False with a reason when a condition of `source` names a variable the list does not hold.
bool CheckConditionVariables(const OpeningSource& source, int count, std::string* error);

}  // namespace content
