/*
 * Keeps one unowned pointer, null until set, that screens read the variables through.
 */
#include "core/player_vars.h"

namespace core {

namespace {

const PlayerVars* g_currentVars = nullptr;

}  // namespace

const PlayerVars* CurrentPlayerVars() {
    return g_currentVars;
}

void SetCurrentPlayerVars(const PlayerVars* vars) {
    g_currentVars = vars;
}

}  // namespace core
