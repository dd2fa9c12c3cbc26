// The current player profile's script variables as node scripts read and change them: the
// profile registers its table here while it is the current one. With none registered a script
// changes nothing and its tests fail. The spool thread calls these; the profile guards them.
#pragma once

#include <cstdint>

namespace core {

class ScriptVars {
  public:
    virtual ~ScriptVars() = default;
    // How many variables the table holds; an index must be below it.
    virtual int GetVarCount() const = 0;
    virtual std::int16_t GetVar(int index) const = 0;
    virtual void SetVar(int index, std::int16_t value) = 0;
};

// The current profile's table, or null.
ScriptVars* CurrentScriptVars();
// Makes `vars` current (null: none). The caller keeps it alive while it is current.
void SetCurrentScriptVars(ScriptVars* vars);

}  // namespace core
