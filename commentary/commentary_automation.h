// The commentary's automation commands (platform/afx/automation.h), for the end-to-end tests
// (the program's "startgame 1 1 5 1" starts the commented game):
//   "commentary":  "<running 0|1> <mode> <analysed ply> <published line count> <level>";
//   "comments":    the game's main line (first children from the root), one ply after another:
//                  "<ply> <move> <score> |<comment>|", for every side line beside the ply
//                  " [<moves>]", and a tab.
#pragma once

void RegisterCommentaryAutomation();
