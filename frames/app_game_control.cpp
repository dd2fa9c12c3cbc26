// The application's game-control operations that the frames call, on the game flow's.
#include "core/chess_app.h"
#include "core/game_flow.h"

void CChessApp::PauseGame() {
    ::PauseGame();
}
void CChessApp::ResumeGame() {
    ::ResumeGame();
}
void CChessApp::ResumeGameThread() {
    ::ResumeGameThread();
}
void CChessApp::StartTwoPlayerGame() {
    ::StartTwoPlayerGame();
}
BOOL CChessApp::HasAdaptiveOpponent() const {
    return ::HasAdaptiveOpponent() ? TRUE : FALSE;
}
