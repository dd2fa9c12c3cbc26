// The new-game wizard: the opponent screens, the questions the chosen opponent needs and the
// set-up of the game; the profile game's start. The decision of who plays what, once the
// screens and questions are answered, is one pure function (PlanWizardPlayers), so it can be
// checked over every kind, choice and answer.
#pragma once

#include <string>

#include "platform/win/types.h"

constexpr UINT IDD_CONTINUE_POSITION = 370;

// Game kinds and choices of the opponent screens.
constexpr int kKindComputer = 1;
constexpr int kKindComputerVsComputer = 2;
constexpr int kKindNetwork = 3;
constexpr int kKindTwoPlayers = 4;
constexpr int kChoiceQueen = 0;
constexpr int kChoiceKing = 1;
constexpr int kChoicePrincess = 2;
constexpr int kChoicePrince = 3;
constexpr int kChoiceNobles = 4;
constexpr int kChoiceNone = 5;  // the screens' choice before a character is picked
constexpr int kChoiceNetwork = 6;

// What the wizard knows once its screens and questions are answered.
struct WizardAnswers {
    int kind = 0;
    int choice = kChoiceNone;
    bool userPlaysWhite = true;     // the answer to the colour question
    bool continuePosition = false;  // the Queen's continue question answered OK
    bool internetReady = false;
    std::string playerName;
    std::string opponentName;
    std::string whiteName;  // the names before the wizard
    std::string blackName;
};

// The game the answers make: SetUpGame's arguments, the two names and the profile-game flag
// (0 for a free game, so a game after a recorded one is not taken for one). `start` is false
// when the game cannot start (a network game without Internet set up).
struct WizardGame {
    bool start = true;
    int kind = 0;
    int choice = kChoiceNone;
    int white = 0;
    int black = 0;
    int fresh = 1;
    int profileGame = 0;
    std::string whiteName;
    std::string blackName;
};

// Not for the King (choice 1 of kind 1), whose profile game has its own start.
WizardGame PlanWizardPlayers(const WizardAnswers& answers);

// Runs the opponent screens from the chooser; IDOK with the game kind and the choice.
INT_PTR RunOpponentChooser(int* kind, int* choice);

// Copies the saved profile "<player>.prb" (the user plays White) or "<player>.prw" over
// "<player>.tmp" in `installFolder`, deleting a stale copy first so that a missing profile is
// not stood in for by an old one. False, with a message, when the name cannot be a file stem;
// a missing profile is not reported (the copy then starts empty).
bool CopyProfileForGame(const std::string& installFolder, const std::string& player,
                        bool userPlaysWhite);
