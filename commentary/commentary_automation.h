// The commentary's automation commands (platform/afx/automation.h), for the end-to-end tests:
//   "commentgame": starts the profile game against the adaptive opponent as the new-game
//                  choice does (the user White, the opponent Black), after the answer;
//   "commentary":  "<running 0|1> <mode> <analysed ply> <published line count> <level>";
//   "comments":    the current line, one ply a line: "<ply> <move> <score> |<comment>|" and,
//                  for every side line beside the ply, " [<moves>]"; plies end in a tab.
#pragma once

void RegisterCommentaryAutomation();
