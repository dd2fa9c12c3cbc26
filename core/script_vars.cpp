/*
 * Keeps the registered table in one atomic pointer and never owns what it points to.
 */
#include "core/script_vars.h"

#include <atomic>

namespace core {

namespace {
std::atomic<ScriptVars*> current{nullptr};
}

ScriptVars* CurrentScriptVars() {
    return current;
}

void SetCurrentScriptVars(ScriptVars* vars) {
    current = vars;
}

}  // namespace core
