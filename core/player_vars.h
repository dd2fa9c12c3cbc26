// The current player's script variables as the screens that show them read them: the player
// profile answers through this interface while it is the current one, and registers itself
// when it becomes current. With none registered there is no player loaded. GUI thread.
#pragma once

namespace core {

class PlayerVars {
  public:
    virtual ~PlayerVars() = default;
    // The number of variables the profile says it holds (as stored: it may be anything).
    virtual int GetVarCount() const = 0;
    // Variable `index`, 0..999.
    virtual int GetVar(int index) const = 0;
};

// The current player's variables, or null while no player is loaded.
const PlayerVars* CurrentPlayerVars();
// Makes `vars` the current player's (null: no player loaded). The caller keeps it alive while
// it is current.
void SetCurrentPlayerVars(const PlayerVars* vars);

}  // namespace core
