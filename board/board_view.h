// CChessBdView: the view of the board window. It shows the current position as 32 piece sprites
// over the board bitmap of a board geometry, composed in the off-screen buffer of its sprite
// view; it is the window through which the game thread, the players, the main frame and the
// other views act on the board (the UM_ messages below), and it carries the user's move input,
// the playback of moves and take-back.
//
// The class is defined over several files:
//   board_view.cpp           life cycle, drawing, timers, rebuilds, frame sizing, file commands
//   board_view_messages.cpp  the message table (WindowProc) and the short handlers
//   board_view_pieces.cpp    the 32 piece sprites: building them and showing a position
//   board_view_moves.cpp     playing moves, captures, the captured-piece stack, game end
//   board_view_input.cpp     the mouse and the keys, user moves, promotion
//   board_view_takeback.cpp  take-back and re-showing a move, script moves
#pragma once

#include "board/board_config.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/board.h"
#include "media/osb_view.h"
#include "media/sprite.h"
#include "resources/string_ids.h"

class BoardGeometry;
class CChessDoc;
class CChessPiece;
class CCheckNoticeDlg;
class CProgressDlg;
class CFont;
struct CPrintInfo;
struct MoveRecord;

// ---- Messages the board window handles (the others it shares with the core are in
// core/view_handles.h) ------------------------------------------------------------------------
constexpr UINT UM_BOARD_NOOP = 0x402;
constexpr UINT UM_MOVE_REJECTED = 0x404;  // reason 134: a refused drop
constexpr UINT UM_BOARD_NOTICE = 0x408;
constexpr UINT UM_RESHOW_MOVE = 0x40c;  // returns 1 when a move was played
constexpr UINT UM_OPEN_ANNOTATIONS = 0x410;
constexpr UINT UM_ENTER_MOVE = 0x413;  // lParam the move text
constexpr UINT UM_SETUP_SNAPSHOT = 0x41b;
constexpr UINT UM_SETUP_SQUARE_CLICK = 0x41c;
constexpr UINT UM_SETUP_DONE = 0x41d;
constexpr UINT UM_OPEN_PRESENTATION = 0x421;
constexpr UINT UM_REVIEW_READY = 0x423;
constexpr UINT UM_SHOW_LAST_MOVE = 0x427;
constexpr UINT UM_CLEAR_BROWSE = 0x428;
constexpr UINT UM_ARM_MOVE_DELAY = 0x429;
constexpr UINT UM_IMPORT_BEGIN = 0x42b;
constexpr UINT UM_IMPORT_MOVE = 0x42c;  // returns -1 when the move was refused
constexpr UINT UM_IMPORT_END = 0x42d;
constexpr UINT UM_FLIP_BOARD = 0x432;
constexpr UINT UM_SET_3D = 0x433;
constexpr UINT UM_SET_2D = 0x434;
constexpr UINT UM_OPEN_GREAT_GAME = 0x435;
constexpr UINT UM_OPEN_REVIEW = 0x436;
constexpr UINT UM_ASK_YESNO_A = 0x438;
constexpr UINT UM_TAKE_BACK_RELEASE = 0x43a;
constexpr UINT UM_ASK_YESNO_B = 0x43b;

// Messages the board sends to the other views.
constexpr UINT UM_MOVELIST_ADD_PLY = 0x405;
constexpr UINT UM_CAPTURES_TAKE_BACK = 0x407;  // wParam piece code or 0
constexpr UINT UM_CAPTURES_ADD = 0x41a;        // wParam piece code

// Commands of the board view.
constexpr UINT ID_BOARD_FLIP = 32815;
constexpr UINT ID_BOARD_PROPERTIES = 32816;

// Timers.
constexpr UINT_PTR kMoveDelayTimer = 3;
constexpr UINT_PTR kStepTimer = 4;

// One entry of the captured-piece stack.
struct CapturedPiece {
    WORD colour;  // 0 White, 1 Black
    int kind;     // PieceKind
    char rank;
    char file;
};
constexpr int kCapturedStackSize = 32;

// The board view's window while it exists, else 0 (g_hBoardView of core/view_handles.h).

// The presentation-running and set-up-mode flags, read beyond the board view.
extern int g_presentationRunning;
extern int g_setupMode;
// The one modeless check notice while it is open, else null.
extern CCheckNoticeDlg* g_pCheckNotice;
// The position being set up, the position a presentation shows and the last browsed position.
extern Board g_setupBoard;
// Refusals in a row of the user's moves.
extern int g_refusedMoves;
// Set by the variation tree when the user picks a node; set by the main frame's swap command.
extern int g_browseQuestion;
extern int g_coloursSwapped;
// The set-up selection: colour (0 White, 1 Black) and kind (PieceKind, or 6 the empty square).
extern WORD g_setupColour;
extern WORD g_setupKind;
constexpr WORD kSetupEmptySquare = 6;

// The application's flags of a profile game's start: the opponent's first move is held back
// while the opening scene runs (MoveHeldBackFlag), and the start itself is under way
// (ProfileStartFlag).
int& MoveHeldBackFlag();
int& ProfileStartFlag();

class CFrameWnd;
// What the board view asks of the frames around it. The frames install it with the main
// window; until then the view does without (no other views to hide, no frame bounds).
struct BoardFrameHooks {
    void (*hideGameViews)() = nullptr;
    void (*showGameViews)() = nullptr;
    // The smallest and largest size the user may give the board's frame.
    void (*setTrackSizes)(CFrameWnd* frame, SIZE minimum, SIZE maximum) = nullptr;
};
BoardFrameHooks& BoardHooks();

// Frame bounds of the board: never smaller than this, never larger than the board.
constexpr int kBoardFrameMinSize = 100;

class CChessBdView : public CSpriteView {
    DECLARE_DYNCREATE(CChessBdView)

  public:
    CChessBdView();
    ~CChessBdView() override;

    // ---- Life cycle, drawing and rebuilding (board_view.cpp) --------------------------------
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void RenderRect(const RECT* rect) override;
    // Maps the sprite to the view palette, renders everything and blits it.
    void RefreshSprite(CSprite* sprite);
    int UseViewPalette(CDIB* dib);
    void FitFrameToBoard();
    CChessPiece* FindPieceOn(char rank, char file);
    CChessPiece* FindSparePiece();
    void StartStepTimer();
    void StopStepTimer();
    void StartMoveDelayTimer();
    void StopMoveDelayTimer();
    void RecreateBoard(BOOL showProgress, BOOL flipped);
    // Makes the geometry of "quick3d.cfg" (perspective) or "quick2d.cfg"; a perspective set
    // that cannot be shown gives the flat board and clears the 3-D setting.
    void LoadGeometry(bool perspective, BOOL flipped);
    void OnBoardProperties();
    // Replaces the board by the chosen record's set: the old flying copies deleted, the new
    // ones copied, the record written as "quick2d.cfg" or "quick3d.cfg" and loaded.
    void ReplaceBoard(const BoardConfig& chosen);
    // Deletes the flying set's files an old record copied into the install folder.
    void DeleteCopiedSetFiles(const BoardConfig& old);
    void OnFlipBoard();
    void CopySetFiles(const char* setFolder, const char* dataFile, const char* bagFile,
                      const char* offsetFile);
    // The file commands, handed to the application.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    BoardGeometry* GetGeometry() const { return m_pGeometry; }
    CSpriteList& GetPieceList() { return m_pieceList; }
    CSpriteList& GetOverlayList() { return m_overlayList; }
    CChessPiece* GetPieceSlot(int i) const { return m_pieces[i]; }
    CChessDoc* GetChessDoc() const { return m_pDoc; }

    // ---- The message table (board_view_messages.cpp) ----------------------------------------
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnBoardReset();
    // The status bar's text for the side to move: the user's turn or the engine thinking.
    void ShowTurnStatus();
    void OnShowRecordPosition(BOOL force, MoveRecord* node);
    void OnShowHint(WPARAM show);
    void OnShowLastMove();
    void OnClearBrowse();
    void OnArmMoveDelay();
    // `networkStart`: the network game's start itself, not a change of players; only it asks
    // the host for the clock.
    void OnGameStarted(BOOL whiteAtBottom, bool networkStart);
    void OnOpenGreatGame();
    void OnReviewGames();
    void OnMoveRejected(WPARAM reason);
    // One tick of timer 3: shows the held-back opponent move once its delay has passed.
    void OnMoveDelayTick();
    void OnAskYesNo(UINT stringId);
    void OnTakeBackRelease();
    void OnPushCaptured();
    void OnSetBoardKind(int threeD);
    // ---- The presentation player (board_view_presentation.cpp) -------------------------
    void OnOpenPresentation();
    // 0x423: the review is written (wParam 1: it could not be); after the result scene the
    // review is copied under the game count and played.
    void OnReviewReady();
    // One tick of timer 4: the presentation's next instruction, else the import script's
    // next line, when no pause, speech or take-back is under way.
    void OnStepTimer();
    // The replay controls: play (start, resume or the next step), stop and pause, the
    // previous and next step, and the close of the replay dialog.
    void OnReplayPlay();
    void OnReplayStop();
    void OnReplayPause();
    void OnReplayReverse();
    void OnReplayForward();
    void OnReplayClose();
    void JumpToStep(int step);
    // One instruction, with the skip of a failed test's block; true when the script ended.
    bool RunScriptStep();
    void StopPresentation();
    void OnPresentationDone();
    void OpenReplayDialog(BOOL showSpeed, BOOL showDetail);
    // Loads and starts a great game ("game<N>.pre" of the data folder) or a review ("<name>.pre"
    // of the install folder, oriented by the name's last digit).
    void PlayGreatGame(int game);
    void PlayReview(const char* name);
    void ShowFrameAndViews(BOOL show);
    // The script readers: each counts the bytes it takes; past the data they read 237.
    BYTE ReadScriptByte();
    WORD ReadScriptWord();
    short ReadScriptSignedWordBE();
    int ReadScriptString();  // into the text buffer, cut at 254 characters; bytes taken
    void ReadScriptBoard();  // into g_setupBoard; a byte that is no piece is an empty square
    void ReadScriptSquare(char* square);
    void SkipOpcode(BYTE opcode);
    // Reads an instruction's operands and acts; true only when a test fails.
    bool ExecuteOpcode(BYTE opcode);
    void PresentationMove(const char* move);
    void PresentationPutPiece(char rank, char file, int code);
    void BuildStepTable();
    void NoteStepReached();
    // A node script (its length high byte first) as the script; nothing plays one yet.
    bool LoadNodeScript(const BYTE* blob, std::size_t available);
    // Speech: a clip operand by the speech switch and the clip ranges; a clip on channel 5;
    // a move in algebraic notation; a square; a piece kind's letter.
    void SayClip(int clip);
    void PlayClip(int clip);
    void SpeakMove(const char* text);
    void SpeakSquare(char rank, char file);
    void SpeakPieceLetter(WORD kind);
    const std::vector<std::size_t>& GetStepTable() const { return m_stepTable; }

    // ---- Position set-up (board_view_setup.cpp) ---------------------------------------------
    void OnSetupBegin(LPARAM reason);
    // Puts a piece of the selection's kind on the square under the last pointer point.
    void SetupPlacePiece(WORD colour, WORD kind);
    void OnSetupSquareClick(WPARAM code, LPARAM point);
    void OnSetupSnapshot();
    void OnSetupDone(BOOL ok, int side);
    void OnSetupStartPosition();
    void OnSetupClearBoard();
    void OnSetupRemovePiece();
    void OnSetupCopyPiece();
    void OnSetupNotice();
    // The board's set-up commands (the context menus' pieces), by command id.
    void OnSetupPieceCommand(UINT id);
    void OnSetupDialogCommand();

    // ---- PGN replay, import scripts and the tree export (board_view_import.cpp) -----------
    void OnImportBegin();
    LRESULT OnImportMove(const char* text);
    void OnImportEnd();
    // A move text ("e2e4", "e7e8q") to the game thread as the user's; whether it was taken.
    bool SubmitMoveText(const char* text);
    // Import scripts: a ".imp" with its ".tok" token file, or an ".ano" alone, played line by
    // line on the step timer while the game thread builds the tree from it.
    void OnImportScript();
    bool OpenImportScript();
    LRESULT OnOpenAnnotations();
    void StepImportScript();
    // Line kinds: 0 move, 2 text, 3 blob, 4 values, 5 take back, 6 nothing, 7 end.
    int ReadScriptLine();
    void EndImportScript();
    void ScriptTakeBack();
    void ScriptSetValues(const char* text);
    void ScriptAttachBlob(int count);
    void ScriptAttachText(const char* text);
    // The script variables of "vars.txt" in the program folder.
    bool LoadVarsFile();
    void FreeVarsFile();
    void EnsureScriptVars();
    const std::vector<short>& GetScriptVars() const { return m_scriptVars; }
    // The script memory file (a script's token bytes, a presentation's byte code): read whole
    // from `path`; false when it cannot be read. RewindScript puts its position at the start.
    bool ReadScriptMemory(const char* path);
    // A presentation as the script, not started, with its step table: a box with the path
    // when it cannot be read; a one-byte file is refused without one.
    bool LoadPresentation(const char* path);
    void RewindScript() { m_scriptPosition = 0; }
    // The move tree as "DEFINE"/"TAKEBACK" lines, from the root of the current line.
    void OnExportMoveTree();
    void ExportMoveTreeScript(MoveRecord* record);

    // ---- Printing (board_view_print.cpp) ---------------------------------------------------
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void PrintPageLines(CDC* dc, int page);

    // ---- The piece sprites (board_view_pieces.cpp) ------------------------------------------
    void BuildPieceSprites(BOOL showProgress, const char* name);
    void CreatePieceSprites(const Board& board);
    void SyncPieces(const Board& board);
    void PlacePieceSprite(WORD colour, WORD kind, char rank, char file);

    // ---- Playing moves (board_view_moves.cpp) -----------------------------------------------
    LRESULT OnEngineMoveDone(WORD flags, const char* text);
    void PlayMoveOnBoard(WORD flags, const char* text);
    void MoveSecondPiece(const char* text);
    void AfterMove(WORD flags, BOOL byUser);
    void OnGameOver(WORD flags);
    void RestoreProfileFiles();
    void ClearCapturedStack() { m_capturedCount = 0; }
    void PushCapturedRecord(WORD colour, int kind, char rank, char file);
    void PushCapturedPiece(CChessPiece* piece);
    CChessPiece* PopCapturedPiece();
    void CapturePiece(CChessPiece* piece);
    int GetCapturedCount() const { return m_capturedCount; }
    const CapturedPiece& GetCaptured(int i) const { return m_captured[i]; }
    // The status text after an opponent's move, and an evaluation in pawns as shown there:
    // truncated to two decimals, "0" before the point when there is no integer part.
    void ShowMoveStatus();
    static void FormatEval(double score, char* out, int size);
    // Closes the one check notice when it is open.
    static void CloseCheckNotice();
    // The result scene of a profile game (kind 1 the user lost, 2 won or drawn), modal.
    void RunResultScene(int kind);

    // ---- Input and user moves (board_view_input.cpp) ----------------------------------------
    bool CheckGameState();
    bool CanPickUp(CChessPiece* piece);
    bool IsPieceOfSideToMove(CChessPiece* piece);
    void BeginDrag(POINT point, CChessPiece* piece);
    void AppendMoveSquare(char rank, char file);
    int SubmitUserMove();
    void CancelDrop();
    LRESULT OnAskPromotion();
    void PraiseHintMove();
    // The hint's answer to a move that differs from it: the hinted square marked, a remark,
    // the piece and square spoken, the mark taken away.
    void ExplainHintMove();
    void OnMarkingClick(POINT point);
    bool MarkWithKeys(POINT point);
    void MarkRay(char rank, char file, int rankStep, int fileStep, bool unmark);
    void BlinkPiece(CChessPiece* piece);
    void BlinkSquare(char rank, char file);
    void DropDraggedPiece(POINT point);
    void EndDrag();
    // The point the drop or the drag is judged by: the sprite's foot on 3-D boards, else the
    // pointer.
    POINT ProbePoint(POINT pointer) const;
    BOOL IsDragging() const { return m_dragging; }
    const char* GetMoveBuffer() const { return m_moveBuffer; }

    // ---- Take-back, re-shown moves and script moves (board_view_takeback.cpp) --------------
    LRESULT OnTakeBack(int lineCount);
    void UndoNormalMove(int lineCount);
    void UndoEnPassant(int lineCount);
    void UndoCastling(int lineCount);
    void UndoPromotion(int lineCount);
    LRESULT OnReshowMove();
    // Plays a move of a script or a re-shown move: the capture, the slide and the submission.
    int PlayScriptMove(const char* text);
    // Puts a piece from the captured-piece stack back on (rank, file); null when none.
    CChessPiece* RestoreCapturedOn(char rank, char file);

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    // The first size after construction: the frame takes the rectangle of window record 2.
    void ApplyFirstSize();
    BOOL OnEraseBkgnd() override { return TRUE; }
    void OnTimer(UINT_PTR id) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;

    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

  public:
    // ---- State (in the order the view keeps it) ---------------------------------------------
    int m_scriptLineCount = 0;
    std::FILE* m_exportFile = nullptr;
    CapturedPiece m_captured[kCapturedStackSize] = {};
    int m_capturedCount = 0;
    BOOL m_captureFlag = FALSE;
    int m_grabX = 0, m_grabY = 0;
    BOOL m_dragging = FALSE;
    CChessPiece* m_pDragged = nullptr;
    char m_moveBuffer[10] = {};
    int m_moveCount = 0;
    int m_lastSubmitResult = 1;
    WORD m_promotionKind = 0;
    BoardGeometry* m_pGeometry = nullptr;
    CChessPiece* m_pieces[32] = {};
    BOOL m_importRunning = FALSE;
    BOOL m_pgnBusy = FALSE;
    UINT_PTR m_stepTimer = 0;
    CSpriteList m_pieceList;
    CSpriteList m_overlayList;
    // Presentation-player state used here.
    DWORD m_waitStart = 0;
    WORD m_waitLength = 0;
    int m_presentationKind = 0;  // 1 review, 2 great game
    int m_greatGame = 0;
    BOOL m_paused = FALSE;
    BOOL m_speechWasPlaying = FALSE;
    BOOL m_takeBackPending = FALSE;
    BOOL m_presentationPlaying = FALSE;
    BOOL m_browse = FALSE;
    MoveRecord* m_pBrowseNode = nullptr;
    MoveRecord* m_pShownNode = nullptr;
    CChessPiece* m_pSetupSelected = nullptr;
    // Import scripts.
    std::FILE* m_scriptFile = nullptr;
    std::vector<BYTE> m_scriptMemory;
    std::size_t m_scriptPosition = 0;
    bool m_scriptHasTokens = false;  // an ".ano" script has no token file
    WORD m_blobCount = 0;
    char m_lineText[80] = {};
    std::vector<short> m_scriptVars;
    bool m_scriptVarsLoaded = false;
    int m_takeBackFromCount = 0;  // the line count when the script's take-back was asked
    // Printing.
    CFont* m_pPrintFont = nullptr;
    int m_printLineHeight = 0;
    int m_printLeftMargin = 0;
    int m_printRulerWidth = 0;
    int m_printLineCount = 20;
    int m_printLinesPerPage = 1;
    // Why the set-up dialog was last opened: 0 by the user, 1 or 2 the engine refused a set-up.
    LPARAM m_setupReason = 0;
    int m_lastPointX = 0, m_lastPointY = 0;
    CChessPiece* m_pLastResurrected = nullptr;
    CProgressDlg* m_pProgress = nullptr;
    CChessDoc* m_pDoc = nullptr;
    BOOL m_sceneFinished = FALSE;
    BOOL m_reviewDeferred = FALSE;
    // UM_REVIEW_READY messages received, and the last one's wParam (kReviewNotWritten: no file).
    int m_reviewsReceived = 0;
    WPARAM m_lastReviewMark = 0;
    BOOL m_hintActive = FALSE;
    char m_hintMove[10] = {};
    WORD m_hintKind = 0;
    char m_lastMove[12] = {};
    BOOL m_lastMoveValid = FALSE;
    char m_heldMove[10] = {};
    short m_heldFlags = 0;
    UINT_PTR m_moveDelayTimer = 0;
    DWORD m_delayStart = 0;
    DWORD m_delayLength = 0;
    BOOL m_firstSize = TRUE;
    // The presentation player.
    std::vector<std::size_t> m_stepTable;  // positions just after each 238
    int m_stepIndex = -1;
    std::uint32_t m_bytesRead = 0;  // since the start or the last jump
    BOOL m_scriptStarted = FALSE;
    BOOL m_scriptStopped = FALSE;
    BOOL m_speechBusy = FALSE;
    BOOL m_enPassant = FALSE;
    BOOL m_stepBusy = FALSE;  // a stub's box is open inside a step
    char m_scriptText[255] = {};
    BOOL m_replayShowSpeed = FALSE, m_replayShowDetail = FALSE;
    int m_reviewGameCount = 0;  // the game count of the last review copied
    int m_reviewCopies = 0;
    int m_presentationsDone = 0;
    // The clips asked for on channel 5, oldest first (the automation reads and clears it).
    static constexpr std::size_t kClipLogSize = 256;
    std::vector<int> m_clipLog;
};

// The move tree below `record` as the export's lines, each ending in CR LF: "DEFINE <move>"
// and its comment, depth first, with "TAKEBACK" and "/***********/" after each leaf and at the
// end of each chain of siblings.
void WriteMoveTreeScript(std::FILE* file, MoveRecord* record);

// The board view behind g_hBoardView, or null.
CChessBdView* TheBoardView();

// Operations of later parts of the program that playing on the board reaches: speech and the
// result scene of the presentations, the profile files, the network session. Each owner
// installs its entry when it starts; until then the board goes on without it.
struct BoardPlayHooks {
    // Runs the result scene modally with the current player history.
    void (*runResultScene)(CChessBdView* view, int kind) = nullptr;
    // The player's profile: its game count, and removing all of the player's files.
    int (*profileGameCount)() = nullptr;
    void (*deletePlayerFiles)() = nullptr;
    // Ends the network component's game.
    void (*networkGameClose)() = nullptr;
};
BoardPlayHooks& PlayHooks();

// The dialogs around a presentation, which live above the board: the replay dialog, and what
// follows a presentation's end by its source (0 the game's review, 1 the review chooser's,
// 2 a great game): the cut-scene and farewell, or the chooser again.
struct PresentationPlayHooks {
    void (*openReplayDialog)(CChessBdView* view, BOOL showSpeed, BOOL showDetail) = nullptr;
    void (*closeReplayDialog)(CChessBdView* view) = nullptr;
    // The choosers, modal: their result (100 view, 101 exit, else nothing) and the choice.
    int (*chooseGreatGame)(CChessBdView* view, BOOL returnMode, int lastGame, int* game) = nullptr;
    int (*chooseReview)(CChessBdView* view, std::string* name) = nullptr;
    // The rating cut-scene after a game's review, and the farewell splash.
    void (*runRatingScene)(CChessBdView* view) = nullptr;
    void (*runFarewell)(CChessBdView* view) = nullptr;
};
PresentationPlayHooks& PresentationHooks();
// Set by the replay's Pause, read by the board set-up.
extern int g_userPaused;

// The replay dialog's commands to the board view.
constexpr UINT ID_REPLAY_PLAY = 61644;
constexpr UINT ID_REPLAY_STOP = 32871;
constexpr UINT ID_REPLAY_PAUSE = 32872;
constexpr UINT ID_REPLAY_REVERSE = 32873;
constexpr UINT ID_REPLAY_FORWARD = 32874;
constexpr UINT ID_REPLAY_CLOSE = 61464;

// Menus and cursors of the board.
constexpr UINT IDR_BOARD_SETUP_EDGE_MENU = 213;
constexpr UINT IDR_BOARD_SETUP_MENU = 207;
constexpr UINT IDR_BOARD_MENU = 214;
constexpr UINT IDC_BOARD_DRAG = 365;
