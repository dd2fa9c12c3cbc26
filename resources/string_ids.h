// The resource strings the program shows, by name: the one place where the code takes a string
// id from (a box, a title, a status text, a notation, a file filter). No other source file
// spells a string's number.
//
// Every id is checked while it compiles: TextId(n) of a number without a text in
// resources/data/strings.txt stops the build. The ids with a text come from
// resources/string_table.h, which cmake/StringTable.cmake generates from that file.
#pragma once

#include "resources/string_table.h"

namespace kestrix_strings {

// Not constexpr on purpose: reaching it while compiling is the error that names the fault.
void StringIdWithoutTextInStringsTxt(unsigned int id);

consteval unsigned int TextId(unsigned int id) {
    for (unsigned int known : kIdsWithText)
        if (known == id)
            return id;
    StringIdWithoutTextInStringsTxt(id);
    return id;
}

}  // namespace kestrix_strings

using kestrix_strings::TextId;

// ---- The application ----------------------------------------------------------------------------
constexpr unsigned int kTextAlreadyRunning = TextId(61579);
constexpr unsigned int kTextNoDataDisc = TextId(61548);
constexpr unsigned int kTextWhiteName = TextId(61580);  // the default names of the two sides
constexpr unsigned int kTextBlackName = TextId(61581);
constexpr unsigned int kTextConfirmQuit = TextId(61501);
constexpr unsigned int kTextPausedGameEnds = TextId(61594);
constexpr unsigned int kTextResignOnClose = TextId(61583);  // a recorded game is in progress
constexpr unsigned int kTextResignToLeave = TextId(61585);
constexpr unsigned int kTextNoHelpFile = TextId(61602);  // the help file cannot be shown

// ---- Game files -------------------------------------------------------------------------------
constexpr unsigned int kTextGameFileExtension = TextId(61659);
constexpr unsigned int kTextGameFileFilter = TextId(61660);
constexpr unsigned int kTextSaveGameTitle = TextId(61491);
constexpr unsigned int kTextOpenGameTitle = TextId(61661);
constexpr unsigned int kTextNotAGameFile = TextId(61586);

// ---- Discs and file copies --------------------------------------------------------------------
constexpr unsigned int kTextInsertDisc1 = TextId(61616);
constexpr unsigned int kTextInsertDisc2 = TextId(61617);
constexpr unsigned int kTextInstallFailed = TextId(61618);
constexpr unsigned int kTextCopyNotFound = TextId(61619);
constexpr unsigned int kTextCopyAccessDenied = TextId(61620);

// ---- The chess engine ---------------------------------------------------------------------------
constexpr unsigned int kTextEngineStartFailed = TextId(61506);     // an engine could not start
constexpr unsigned int kTextCompanionStartFailed = TextId(61507);  // nor the companion
constexpr unsigned int kTextEnginePipesFailed = TextId(61508);     // an engine pipe
constexpr unsigned int kTextCompanionPipesFailed = TextId(61509);  // a companion pipe
constexpr unsigned int kTextKingEngineFailed = TextId(61510);      // the king engine cannot run
constexpr unsigned int kTextQueenEngineFailed = TextId(61511);     // the queen engine cannot run
constexpr unsigned int kTextEngineStopped = TextId(61512);         // a running engine has ended

// ---- The game's notation and status texts -------------------------------------------------------
constexpr unsigned int kTextTimeLoss = TextId(61482);     // notation of a loss on time (8 chars)
constexpr unsigned int kTextResignation = TextId(61487);  // notation of a resignation (8 chars)
constexpr unsigned int kTextTwoPlayers = TextId(61550);
constexpr unsigned int kTextComputerVsComputer = TextId(61551);
constexpr unsigned int kTextPaused = TextId(61605);
constexpr unsigned int kTextThinking = TextId(61606);
constexpr unsigned int kTextAdaptiveName = TextId(61613);
constexpr unsigned int kTextVersus = TextId(61649);

// ---- Questions and answers of a game over the network -------------------------------------------
constexpr unsigned int kTextTakeBackAsked = TextId(61524);
constexpr unsigned int kTextTakeBackRefused = TextId(61525);
constexpr unsigned int kTextTakeBackAgreed = TextId(61526);
constexpr unsigned int kTextDrawOffered = TextId(61527);
constexpr unsigned int kTextDrawDeclined = TextId(61528);
constexpr unsigned int kTextDrawAccepted = TextId(61529);
constexpr unsigned int kTextLobbyFailed = TextId(61554);
constexpr unsigned int kTextNetComponentMissing = TextId(61555);
constexpr unsigned int kTextNetComponentFailed = TextId(61556);
constexpr unsigned int kTextNetConnectFailed = TextId(61587);
constexpr unsigned int kTextPeerMoveRefused = TextId(61588);

// ---- The board view -----------------------------------------------------------------------------
constexpr unsigned int kTextGameOverInput = TextId(61477);
constexpr unsigned int kTextWhiteToMove = TextId(61478);
constexpr unsigned int kTextBlackToMove = TextId(61479);
constexpr unsigned int kTextYourMove = TextId(61480);
constexpr unsigned int kTextMovePiece = TextId(61534);
constexpr unsigned int kTextNotYourTurn = TextId(61549);
constexpr unsigned int kTextNotYourPiece = TextId(61603);
constexpr unsigned int kTextEngineModeZero = TextId(61604);
constexpr unsigned int kTextBoardNotice = TextId(61530);
constexpr unsigned int kTextNoHint = TextId(61531);
constexpr unsigned int kTextImportRefused = TextId(61535);
constexpr unsigned int kTextScriptNoPiece = TextId(61517);
// Import scripts and the tree export.
constexpr unsigned int kTextScriptOpenFailed = TextId(61515);
constexpr unsigned int kTextScriptEnded = TextId(61516);
constexpr unsigned int kTextScriptSecondComment = TextId(61518);
constexpr unsigned int kTextTreeExportFailed = TextId(61519);
constexpr unsigned int kTextScriptBadLine = TextId(61677);  // then the line's number
// PGN import and export.
constexpr unsigned int kTextPgnImportQuestion = TextId(61598);
constexpr unsigned int kTextPgnNoGame = TextId(61600);
constexpr unsigned int kTextPgnPartial = TextId(61601);
constexpr unsigned int kTextPgnFilter = TextId(61670);
constexpr unsigned int kTextPgnImportTitle = TextId(61671);
constexpr unsigned int kTextPgnExportTitle = TextId(61672);
constexpr unsigned int kTextPgnCopyFailed = TextId(61673);
constexpr unsigned int kTextPgnExportFailed = TextId(61674);
constexpr unsigned int kTextPgnExportNotNow = TextId(61675);
constexpr unsigned int kTextPgnNoAnswer = TextId(61676);
constexpr unsigned int kTextNetworkSave = TextId(61544);
constexpr unsigned int kTextNewGameQuestion = TextId(61545);
constexpr unsigned int kTextSceneTitle = TextId(61546);
constexpr unsigned int kTextPresentation = TextId(61547);  // the review's title, the combo bar's
// The presentation player.
constexpr unsigned int kTextPresentationOpenFailed = TextId(61515);  // shared with the scripts
constexpr unsigned int kTextPresentationEnded = TextId(61563);
constexpr unsigned int kTextNoPresentation = TextId(61564);
// The great games' chooser: its title and the notice of a game picture that is missing.
constexpr unsigned int kTextGreatGamesTitle = TextId(61513);
constexpr unsigned int kTextGreatGamePictureMissing = TextId(61514);
// The great games' captions, games 1 to 7.
constexpr unsigned int kTextGreatGame1 = TextId(61468);
constexpr unsigned int kTextGreatGame2 = TextId(61469);
constexpr unsigned int kTextGreatGame3 = TextId(61470);
constexpr unsigned int kTextGreatGame4 = TextId(61471);
constexpr unsigned int kTextGreatGame5 = TextId(61641);
constexpr unsigned int kTextGreatGame6 = TextId(61642);
constexpr unsigned int kTextGreatGame7 = TextId(61643);
constexpr unsigned int kTextTooManyMarkers = TextId(61485);
constexpr unsigned int kTextOffsetLineTooLong = TextId(61497);
constexpr unsigned int kTextNoMarkerPositions = TextId(61483);
constexpr unsigned int kTextNoSetGeometry = TextId(61484);

// ---- The board properties sheet
// ------------------------------------------------------------------
constexpr unsigned int kTextTestConfigNotice = TextId(61486);  // before "TEST.CFG" is written
constexpr unsigned int kTextNoTestSprite = TextId(61488);
constexpr unsigned int kTextLineupIn2D = TextId(61489);
constexpr unsigned int kTextNoMoreSets = TextId(61490);
constexpr unsigned int kTextDescription2D = TextId(61499);
constexpr unsigned int kTextDescription3D = TextId(61500);
constexpr unsigned int kTextProgressDone = TextId(61557);  // after the percentage
// ---- The commentary's position remarks (at most 51 characters) and its review file ----------
constexpr unsigned int kTextBlackWinning = TextId(61558);
constexpr unsigned int kTextWhiteWinning = TextId(61559);
constexpr unsigned int kTextBlackClearlyBetter = TextId(61560);
constexpr unsigned int kTextWhiteClearlyBetter = TextId(61561);
constexpr unsigned int kTextAboutEqual = TextId(61562);
constexpr unsigned int kTextSpoolNotWritable = TextId(61578);
constexpr unsigned int kTextBuildingPieces = TextId(61615);

// Setting up a position.
constexpr unsigned int kTextSetupNoKings = TextId(61492);
constexpr unsigned int kTextSetupTooFew = TextId(61493);
constexpr unsigned int kTextSetupKingCount = TextId(61494);
constexpr unsigned int kTextSetupTooManyQueens = TextId(61495);
constexpr unsigned int kTextSetupFileFailed = TextId(61496);
constexpr unsigned int kTextSetupPawnFirstRank = TextId(61572);
constexpr unsigned int kTextSetupHowTo = TextId(61573);
constexpr unsigned int kTextSetupPawnLastRank = TextId(61574);
constexpr unsigned int kTextSetupAlreadyOpen = TextId(61575);
constexpr unsigned int kTextSetupLacksMaterial = TextId(61576);
constexpr unsigned int kTextSetupRefused = TextId(61577);

// The game's end, as the board view announces it.
constexpr unsigned int kTextCheckmate = TextId(61536);
constexpr unsigned int kTextDrawAgreed = TextId(61537);
constexpr unsigned int kTextResigned = TextId(61538);
constexpr unsigned int kTextDrawn = TextId(61539);
constexpr unsigned int kTextFiftyMoves = TextId(61540);
constexpr unsigned int kTextStalemate = TextId(61541);
constexpr unsigned int kTextInsufficientMaterial = TextId(61542);
constexpr unsigned int kTextLostOnTime = TextId(61543);

// ---- The main frame's commands -----------------------------------------------------------------
constexpr unsigned int kTextResume = TextId(61481);  // the pause command while paused
constexpr unsigned int kTextPause = TextId(61624);
constexpr unsigned int kTextRestartTwoPlayer = TextId(61645);  // restart in a two-player game
constexpr unsigned int kTextRestartGame = TextId(61656);
constexpr unsigned int kTextHintUnavailable = TextId(61597);

// ---- Charts and the game information and game graph views ---------------------------------------
constexpr unsigned int kTextBarGraphNotice = TextId(61498);
constexpr unsigned int kTextGameInfoTitle = TextId(32789);
constexpr unsigned int kTextGameGraphTitle = TextId(32797);

// ---- The captures view and the variation tree ---------------------------------------------------
constexpr unsigned int kTextCapturesTitle = TextId(61648);
constexpr unsigned int kTextTreeResigned = TextId(61621);  // "%s." after it
constexpr unsigned int kTextTreeDrawn = TextId(61622);     // "%s." after it
constexpr unsigned int kTextTreeRoot = TextId(61652);
// ---- The opponent screens -----------------------------------------------------------------------
constexpr unsigned int kTextScreenArchive = TextId(61653);  // the screens' picture archive
// ---- The clock view, its dialogs and the clock settings sheet -----------------------------------
constexpr unsigned int kTextWhiteTimeExpired = TextId(61570);
constexpr unsigned int kTextBlackTimeExpired = TextId(61571);
constexpr unsigned int kTextClockInProfileGame = TextId(61646);
constexpr unsigned int kTextClockFallen = TextId(61650);
constexpr unsigned int kTextClockOff = TextId(61651);
constexpr unsigned int kTextClockWhite = TextId(61657);
constexpr unsigned int kTextClockBlack = TextId(61658);
constexpr unsigned int kTextFischerBothZero = TextId(61502);
constexpr unsigned int kTextFischerBaseZero = TextId(61503);
constexpr unsigned int kTextFischerIncrementZero = TextId(61504);
constexpr unsigned int kTextHourGlassZero = TextId(61505);
// ---- The move list ------------------------------------------------------------------------------
constexpr unsigned int kTextMoveListTitle = TextId(32791);     // the part after '\n'
constexpr unsigned int kTextEngineThinking = TextId(57347);    // player type 0
constexpr unsigned int kTextAdaptiveThinking = TextId(57348);  // player type 1
constexpr unsigned int kTextType3Thinking = TextId(57349);
constexpr unsigned int kTextType2Thinking = TextId(57350);
constexpr unsigned int kTextPeerThinking = TextId(57351);  // player type 6
constexpr unsigned int kTextMoveListHelp = TextId(61552);
constexpr unsigned int kTextBriefColumnsOnly = TextId(61553);
constexpr unsigned int kTextTwoPliesARow = TextId(61632);  // the toolbar's tips, 61632-61636
// ---- The new-game wizard, the opponent chooser and the custom opponent ------------------------
constexpr unsigned int kTextPlayWhiteQuestion = TextId(61595);
constexpr unsigned int kTextInternetNotReady = TextId(61596);
constexpr unsigned int kTextWhiteTreeTitle = TextId(61609);
constexpr unsigned int kTextBlackTreeTitle = TextId(61610);
constexpr unsigned int kTextDefaultNobleName = TextId(61614);
constexpr unsigned int kTextTreeFilter = TextId(61662);
constexpr unsigned int kTextOpponentFileExtension = TextId(61663);
constexpr unsigned int kTextOpponentFileFilter = TextId(61664);
constexpr unsigned int kTextSaveOpponentTitle = TextId(61665);
constexpr unsigned int kTextChooseOpponentTitle = TextId(61666);
constexpr unsigned int kTextBlackTreeStem = TextId(61667);
constexpr unsigned int kTextWhiteTreeStem = TextId(61668);
constexpr unsigned int kTextTreePathTooLong = TextId(61690);    // the path after a line break
constexpr unsigned int kTextBadPlayerName = TextId(61691);      // the name after a blank
constexpr unsigned int kTextProfileUnreadable = TextId(61692);  // the path on the next line
constexpr unsigned int kTextGameNotRecorded = TextId(61693);    // the path on the next line
constexpr unsigned int kTextChoosePlayerFirst = TextId(61565);
constexpr unsigned int kTextNoPlayersYet = TextId(61566);
constexpr unsigned int kTextChoosePlayerToDelete = TextId(61567);
constexpr unsigned int kTextDeletePlayerQuestion = TextId(61568);  // "%s %s?" with the name
constexpr unsigned int kTextReplacePlayerQuestion = TextId(61569);
constexpr unsigned int kTextPlayerRecordTitle = TextId(61623);  // "%s %s" with the name
constexpr unsigned int kTextRatingRange = TextId(61655);

// ---- The King's cut-scene -----------------------------------------------------------------------
constexpr unsigned int kTextScenePictureMissing = TextId(61520);
constexpr unsigned int kTextSceneColoursMissing = TextId(61523);
