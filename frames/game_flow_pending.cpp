// The game-flow operations that the frames call and that the game loop brings with it. Until
// the game loop runs there is no game to pause or resume and no opponent in play.
#include "core/chess_app.h"

void CChessApp::PauseGame() {}
void CChessApp::ResumeGame() {}
void CChessApp::ResumeGameThread() {}
void CChessApp::StartTwoPlayerGame() {}
BOOL CChessApp::HasAdaptiveOpponent() const {
    return FALSE;
}
