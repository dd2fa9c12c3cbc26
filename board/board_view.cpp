// The board view's life cycle, drawing, timers, rebuilds of the board, frame sizing and the file
// commands it hands to the application.
#include "board/board_view.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_geometry_3d.h"
#include "board/board_play_support.h"
#include "board/board_properties.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/discs.h"
#include "core/file_utils.h"
#include "core/game_flow.h"
#include "core/settings_hooks.h"
#include "core/view_handles.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/system_metrics.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/font.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

IMPLEMENT_DYNCREATE(CChessBdView, CSpriteView)

int g_presentationRunning = 0;
// Belongs to the program and not to a view, so it outlives a closed board; OnCreate puts it back
// to 0 for the next one.
int g_setupMode = 0;
CCheckNoticeDlg* g_pCheckNotice = nullptr;
Board g_setupBoard{};
int g_refusedMoves = 0;
int g_browseQuestion = 0;
int g_coloursSwapped = 0;
WORD g_setupColour = 0;
WORD g_setupKind = 0;

namespace {

constexpr const char* kConfig2D = "quick2d.cfg";
constexpr const char* kConfig3D = "quick3d.cfg";

// Disc 1 holds the pictures; without it the program cannot go on and asks the main window to
// close. True when the disc is there.
bool HaveDataDisc() {
    if (TheApp().EnsureDisc(1))
        return true;
    AfxMessageBox(kTextNoDataDisc);
    // The message is posted, not sent, so the caller can still unwind before the main window
    // starts to close.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_CLOSE, 0, 0);
    return false;
}

// Paints the main window at once instead of when the message queue is next idle. Callers use it
// after hiding a frame, so the uncovered area does not stay blank during a long load.
void UpdateMainWindow() {
    if (CWnd* main = AfxGetMainWnd())
        main->UpdateWindow();
}

}  // namespace

BoardFrameHooks& BoardHooks() {
    // Made on the first call, so hooks can be installed at any time. A hook may stay empty, and
    // callers test it before using it.
    static BoardFrameHooks hooks;
    return hooks;
}

// Returns a reference into the application object, so an assignment through it changes the
// application's field and the value outlives the view. ProfileStartFlag works the same way with
// the second field.
int& MoveHeldBackFlag() {
    return TheApp().m_profileStartFlag1;
}

int& ProfileStartFlag() {
    return TheApp().m_profileStartFlag2;
}

// Gives null when no handle is stored, and also when the handle belongs to a window of another
// class. OnInitialUpdate stores the handle, so callers must expect null before that.
CChessBdView* TheBoardView() {
    HWND handle = g_hBoardView;
    return handle ? dynamic_cast<CChessBdView*>(CWnd::FromHandle(handle)) : nullptr;
}

// ---- Life cycle ---------------------------------------------------------------------------------

CChessBdView::CChessBdView() {
    // Paired with ClearViewOpen in the destructor, so the mark covers the life of the object and
    // not just that of its window.
    TheApp().SetViewOpen(kViewBoard);
    m_firstSize = TRUE;
}

CChessBdView::~CChessBdView() {
    TheApp().ClearViewOpen(kViewBoard);
    // With a live window only this view's own handle is cleared. Once the window is gone m_hWnd is
    // null and can no longer be compared, so the handle is cleared then too.
    if (g_hBoardView.load() == m_hWnd || !m_hWnd)
        g_hBoardView = nullptr;
    // Normally gone with the window already.
    delete m_pPrintFont;
    // After OnDestroy the pointer is already null and the lists are emptied; this clean-up matters
    // for a view whose window was never created.
    delete m_pGeometry;
    m_pGeometry = nullptr;
    m_pieceList.DeleteAll();
    m_overlayList.DeleteAll();
}

int CChessBdView::OnCreate(CREATESTRUCT* cs) {
    // Returning -1 makes Windows abandon the creation of the window.
    if (CSpriteView::OnCreate(cs) == -1)
        return -1;
    CChessApp& app = TheApp();
    m_dragging = FALSE;
    m_pDragged = nullptr;
    m_lastSubmitResult = 1;
    m_importRunning = FALSE;
    m_presentationPlaying = FALSE;
    m_paused = FALSE;
    m_presentationKind = 0;
    m_takeBackPending = FALSE;
    // This and the other globals reset here may still hold values from an earlier board view.
    g_presentationRunning = 0;
    m_speechWasPlaying = FALSE;
    m_hintActive = FALSE;
    m_capturedCount = 0;
    m_pProgress = nullptr;
    m_sceneFinished = FALSE;
    m_reviewDeferred = FALSE;
    app.m_userHasMoved = 0;
    g_pCheckNotice = nullptr;
    m_browse = FALSE;
    m_pBrowseNode = nullptr;
    app.m_gameReady = 1;
    m_pgnBusy = FALSE;
    // There is no board until RecreateBoard runs, so drawing code has to cope with a null geometry
    // until then.
    m_pGeometry = nullptr;
    // Zero means that no timer runs; the start and stop methods decide by it whether there is one
    // to kill.
    m_stepTimer = 0;
    m_moveDelayTimer = 0;
    for (CChessPiece*& slot : m_pieces)
        slot = nullptr;
    m_pSetupSelected = nullptr;
    g_setupMode = 0;
    return 0;
}

void CChessBdView::OnInitialUpdate() {
    CChessApp& app = TheApp();
    m_pDoc = dynamic_cast<CChessDoc*>(GetDocument());

    const std::string white = board_play::Text(kTextWhiteName),
                      black = board_play::Text(kTextBlackName), vs = board_play::Text(kTextVersus);
    CString title;
    // With the value 3 the title names Black before White.
    if (app.m_settings.values[core::kSetIntroChoice] == 3)
        title.Format("%s %s %s", black.c_str(), vs.c_str(), white.c_str());
    else
        title.Format("%s %s %s", white.c_str(), vs.c_str(), black.c_str());
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(title);

    UpdateGameStatus(0);
    g_hBoardView = m_hWnd;
    // Both lists are tied to the view's dirty list before RecreateBoard fills them with sprites.
    m_pieceList.GetNotifier()->SetDirtyList(GetDirtyList());
    m_overlayList.GetNotifier()->SetDirtyList(GetDirtyList());

    // Here the frame has its final place from its creation: take the stored rectangle before
    // the board fits the frame to its picture.
    ApplyFirstSize();

    if (!HaveDataDisc())
        return;
    // The TRUE for flipped counts here because no geometry exists yet; on later rebuilds
    // RecreateBoard takes the orientation from the old geometry instead.
    RecreateBoard(FALSE, TRUE);  // seen from Black: the user plays Black in the default game

    AddDirtyRect(RECT{0, 0, 640, 480});
    FlushDirtyRects();

    g_setupColour = 0;
    g_setupKind = 0;
    ResetCaptureLog();
    CSpriteView::OnInitialUpdate();
}

void CChessBdView::OnDestroy() {
    // A presentation is stopped first, while the sprites and the geometry still exist.
    if (g_presentationRunning || m_presentationPlaying) {
        StopPresentation();
        g_presentationRunning = 0;
        TheApp().m_presentation = 0;
    }
    if (m_pGeometry) {
        // Markers come off while the geometry is still there to remove them. RecreateBoard,
        // ReplaceBoard and LoadGeometry keep the same order.
        m_pGeometry->RemoveAllMarkers();
        delete m_pGeometry;
        m_pGeometry = nullptr;
    }
    m_pieceList.DeleteAll();
    m_overlayList.DeleteAll();
    // The slots and m_pDragged point at sprites that m_pieceList owns. Once DeleteAll has run they
    // would dangle, so each place that empties the list clears them too.
    for (CChessPiece*& slot : m_pieces)
        slot = nullptr;
    m_pDragged = nullptr;
    CSpriteView::OnDestroy();
    StopStepTimer();
    StopMoveDelayTimer();
    // The place is stored while the frame still exists; ApplyFirstSize reads this record when a
    // board view is next opened.
    if (CFrameWnd* frame = GetParentFrame())
        core::GetWindowRecord(frame, &TheApp().m_settings.windows[core::kRecordBoard]);
}

void CChessBdView::OnSize(UINT type, int cx, int cy) {
    CSpriteView::OnSize(type, cx, cy);
    // A size message can arrive before or after OnInitialUpdate; whichever comes first applies the
    // stored rectangle, and m_firstSize makes the other call do nothing.
    ApplyFirstSize();
}

void CChessBdView::ApplyFirstSize() {
    if (!m_firstSize)
        return;
    // Cleared before MoveWindow, because the move sends a new size message that leads back here
    // through OnSize.
    m_firstSize = FALSE;
    const core::WindowRecord& r = TheApp().m_settings.windows[core::kRecordBoard];
    // A record never written holds no rectangle: the frame keeps the place it was made at.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CChessBdView::OnGetMinMaxInfo(MINMAXINFO* info) {
    CSpriteView::OnGetMinMaxInfo(info);
}

// ---- Drawing ------------------------------------------------------------------------------------

void CChessBdView::OnDraw(CDC* dc) {
    CSpriteView::OnDraw(dc);
}

// Composes the picture in the back buffer and leaves showing it to BlitRect. A null rectangle
// means the whole board; any other is first clipped to the board, and one lying wholly outside it
// draws nothing.
void CChessBdView::RenderRect(const RECT* rect) {
    CDIB* board = m_pGeometry ? m_pGeometry->GetBoardDib() : nullptr;
    CDIB* buffer = GetBackBuffer();
    if (!board || !buffer)
        return;
    CRect r(0, 0, board->Width(), board->Height());
    if (rect && !r.IntersectRect(r, CRect(*rect)))
        return;
    board->CopyBits(buffer, r.left, r.top, r.Width(), r.Height(), r.left, r.top, -1);
    // The order sets the depth: overlays go straight onto the board and the pieces are drawn over
    // them. Both are clipped to the same rectangle, so pixels outside it stay untouched.
    for (CSpriteList* list : {&m_overlayList, &m_pieceList})
        for (POSITION pos = list->GetHeadPosition(); pos;)
            list->GetNextSprite(pos)->Render(buffer, &r);
}

// Redraws and shows the whole board, not just the sprite's own area. A null sprite skips the
// colour mapping but still causes the redraw.
void CChessBdView::RefreshSprite(CSprite* sprite) {
    if (sprite && GetPalette())
        sprite->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
}

int CChessBdView::UseViewPalette(CDIB* dib) {
    if (dib && GetPalette())
        dib->MapColorsToPalette(GetPalette());
    return 0;
}

void CChessBdView::FitFrameToBoard() {
    CDIB* board = m_pGeometry ? m_pGeometry->GetBoardDib() : nullptr;
    CFrameWnd* frame = GetParentFrame();
    if (!board || !frame)
        return;
    // Adds the window's borders to the picture's size. With a board of 400 by 400, a border of 3
    // and a caption of 19, the frame becomes 400 + 6 + 7 = 413 wide and 400 + 19 + 6 + 7 = 432
    // high.
    const int width = board->Width() + 2 * GetSystemMetrics(SM_CXDLGFRAME) + 7;
    const int height =
        board->Height() + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME) + 7;
    // The limits are handed over before the move, so the new size is not judged by those of the
    // previous board. The largest size equals the fitted one, so the frame cannot be dragged wider
    // than its picture needs.
    if (BoardHooks().setTrackSizes)
        BoardHooks().setTrackSizes(frame, SIZE{kBoardFrameMinSize, kBoardFrameMinSize},
                                   SIZE{width, height});
    core::WindowRecord& record = TheApp().m_settings.windows[core::kRecordBoard];
    // Reads the frame's present place into the settings record, so the move below changes the size
    // and keeps the top-left corner.
    core::GetWindowRecord(frame, &record);
    frame->MoveWindow(record.left, record.top, width, height, TRUE);
}

// Looks through the sprites, not the game position. The dragged piece is left out, so the square
// it was lifted from counts as empty unless another piece stands there.
CChessPiece* CChessBdView::FindPieceOn(char rank, char file) {
    for (POSITION pos = m_pieceList.GetHeadPosition(); pos;) {
        // The cast is unchecked and relies on m_pieceList holding nothing but CChessPiece sprites.
        auto* piece = static_cast<CChessPiece*>(m_pieceList.GetNextSprite(pos));
        if (piece != m_pDragged && piece->IsOnBoard() && piece->GetRank() == rank &&
            piece->GetFile() == file)
            return piece;
    }
    return nullptr;
}

// Finds a sprite that is off the board and so free for reuse. Gives null when each piece is either
// on the board or being dragged.
CChessPiece* CChessBdView::FindSparePiece() {
    for (POSITION pos = m_pieceList.GetHeadPosition(); pos;) {
        auto* piece = static_cast<CChessPiece*>(m_pieceList.GetNextSprite(pos));
        if (piece != m_pDragged && !piece->IsOnBoard())
            return piece;
    }
    return nullptr;
}

// ---- Timers -------------------------------------------------------------------------------------

void CChessBdView::StartStepTimer() {
    if (m_stepTimer)
        KillTimer(kStepTimer);
    // Windows raises an interval of 1 to its own minimum of about 10 ms, so this asks for ticks as
    // fast as a window timer gives them. A failed SetTimer returns 0, which reads as no timer
    // running.
    m_stepTimer = SetTimer(kStepTimer, 1);
}

void CChessBdView::StopStepTimer() {
    if (m_stepTimer)
        KillTimer(kStepTimer);
    m_stepTimer = 0;
}

void CChessBdView::StartMoveDelayTimer() {
    if (m_moveDelayTimer)
        KillTimer(kMoveDelayTimer);
    // Starting again restarts the full half second. The timer repeats until StopMoveDelayTimer is
    // called.
    m_moveDelayTimer = SetTimer(kMoveDelayTimer, 500);
}

void CChessBdView::StopMoveDelayTimer() {
    if (m_moveDelayTimer)
        KillTimer(kMoveDelayTimer);
    m_moveDelayTimer = 0;
}

void CChessBdView::OnTimer(UINT_PTR id) {
    if (id == kMoveDelayTimer)
        OnMoveDelayTick();
    else if (id == kStepTimer)
        OnStepTimer();
    else
        CSpriteView::OnTimer(id);
}

// ---- Rebuilding the board -----------------------------------------------------------------------

void CChessBdView::RecreateBoard(BOOL showProgress, BOOL flipped) {
    CChessApp& app = TheApp();
    core::InstallFromDisc2(&app.m_paths, kConfig2D);
    core::InstallFromDisc2(&app.m_paths, kConfig3D);
    // This exit lies before PauseGame and before anything is hidden, so there is nothing to undo
    // on the way out.
    if (!HaveDataDisc())
        return;

    PauseGame();
    CFrameWnd* frame = GetParentFrame();
    // The frame is hidden before the main window is updated, so the area it covered is repainted
    // and no half-built board is seen.
    if (frame)
        frame->ShowWindow(SW_HIDE);
    UpdateMainWindow();
    if (BoardHooks().hideGameViews)
        BoardHooks().hideGameViews();
    // Painting stays off while sprites and geometry are being replaced; it must be switched on
    // again below, or the view would stay unpainted.
    SetRedraw(FALSE);

    m_pieceList.DeleteAll();
    for (CChessPiece*& slot : m_pieces)
        slot = nullptr;
    m_pDragged = nullptr;
    if (m_pGeometry) {
        m_pGeometry->RemoveAllMarkers();
        // The orientation of the existing board overrides the argument, which therefore counts
        // only for a first build. It must be read before the geometry is deleted.
        flipped = m_pGeometry->IsFlipped();
        delete m_pGeometry;
        m_pGeometry = nullptr;
    }

    // The geometry comes first, so that it is in place when BuildPieceSprites makes the pieces.
    LoadGeometry(app.m_settings.values[core::kSetBoardKind] != 0, flipped);

    BuildPieceSprites(showProgress, "");

    SetRedraw(TRUE);
    FlushDirtyRects();
    // Switching redraw on does not repaint by itself, so the view is invalidated afterwards.
    Invalidate(TRUE);
    if (frame)
        frame->ShowWindow(SW_SHOW);
    if (BoardHooks().showGameViews)
        BoardHooks().showGameViews();
    ResumeGame();
}

// Callers must have deleted the old geometry, since m_pGeometry is simply overwritten here. On
// return it is not null: a perspective set that fails to load is replaced by the flat board.
void CChessBdView::LoadGeometry(bool perspective, BOOL flipped) {
    CChessApp& app = TheApp();
    if (perspective) {
        m_pGeometry = new BoardGeometry3D;
        m_pGeometry->Init(this, flipped);
        if (m_pGeometry->LoadConfig(kConfig3D))
            return;
        // A perspective set that cannot be shown (its message has been given) leaves the flat
        // board, and the setting says so.
        m_pGeometry->RemoveAllMarkers();
        delete m_pGeometry;
        m_pGeometry = nullptr;
        app.m_settings.values[core::kSetBoardKind] = 0;
    }
    // This object stays in place whatever LoadConfig returns, so code that draws still tests
    // GetBoardDib for null.
    m_pGeometry = new BoardGeometry;
    m_pGeometry->Init(this, flipped);
    m_pGeometry->LoadConfig(kConfig2D);
}

// Runs the sheet with the board hidden and, if a set is accepted, hands its record to
// ReplaceBoard. Cancel, a missing preview or a refused disc prompt all keep the old board, and
// each path goes through the same restoring steps at the end.
void CChessBdView::OnBoardProperties() {
    CChessApp& app = TheApp();
    PauseGame();
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        frame->ShowWindow(SW_HIDE);
    UpdateMainWindow();
    if (BoardHooks().hideGameViews)
        BoardHooks().hideGameViews();
    // A running presentation waits through the sheet: its speech is paused where it is and
    // the set-up board takes the position the sprites show.
    const bool presentation = g_presentationRunning != 0;
    // Both states are read before OnReplayPause changes them; the end of the method needs them to
    // undo only what was done here.
    const bool wasPaused = m_paused != FALSE;
    bool speechPaused = false;
    if (presentation) {
        speechPaused = app.IsChannelPlaying(board_play::kSpeechChannel);
        OnReplayPause();
        // The snapshot has to be taken now, because ReplaceBoard deletes the sprites it reads.
        OnSetupSnapshot();
    }

    CBoardPropertiesSheet sheet(this);
    bool rebuilt = false;
    if (sheet.DoModal() == IDOK) {
        UpdateMainWindow();
        CBoardSetPage& page = sheet.Page();
        bool go = true;
        if (!page.PreviewLoaded()) {
            AfxMessageBox("Sorry, we don't have that graphic ready.");
            go = false;
        }
        if (go && page.SetOnSecondDisc() && !core::LocateDisc(&app.m_paths, 2)) {
            // Asks again until the second disc is found or the user cancels, which clears go and
            // keeps the present board.
            while (go && !core::LocateDisc(&app.m_paths, 2))
                go = core::PromptForDisc(2, core::kBoxOkCancel) != IDCANCEL;
        }
        if (go) {
            ReplaceBoard(page.GetRecord());
            rebuilt = true;
        }
    }

    FlushDirtyRects();
    // Ends the painting stop that ReplaceBoard began. After Cancel painting was never stopped, and
    // the call changes nothing.
    SetRedraw(TRUE);
    Invalidate(TRUE);
    // The second disc may have taken the first one's place in the drive, so disc 1 is asked for
    // again. If it is refused the method still restores the windows, because the close request is
    // only posted.
    if (!app.EnsureDisc(1)) {
        AfxMessageBox(kTextNoDataDisc);
        app.m_profileGame = 0;
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE, 0, 0);
    }
    (void)rebuilt;
    if (frame)
        frame->ShowWindow(SW_SHOW);
    if (BoardHooks().showGameViews)
        BoardHooks().showGameViews();
    ResumeGame();
    // Only this pause is undone: a presentation the user had paused stays paused, and its
    // speech waits for Play.
    if (presentation && g_presentationRunning) {
        // The presentation is tested again above since it may have ended meanwhile. Speech
        // restarts only if it was playing when the sheet opened.
        if (speechPaused) {
            app.ReplayChannel(board_play::kSpeechChannel);
            m_speechWasPlaying = FALSE;
        }
        if (!wasPaused) {
            m_paused = FALSE;
            g_userPaused = 0;
        }
    }
}

// Swaps the set in a fixed order: remove the old sprites, geometry and copied files, bring in the
// new files, write the record to disk, then load from it. Leaves painting switched off, so the
// caller has to switch it on and invalidate.
void CChessBdView::ReplaceBoard(const BoardConfig& chosen) {
    CChessApp& app = TheApp();
    SetRedraw(FALSE);
    m_pieceList.DeleteAll();
    for (CChessPiece*& slot : m_pieces)
        slot = nullptr;
    m_pDragged = nullptr;
    BOOL flipped = FALSE;
    if (m_pGeometry) {
        m_pGeometry->RemoveAllMarkers();
        flipped = m_pGeometry->IsFlipped();
        // Old files go before new ones are copied, because two flying sets with the same viewpoint
        // share a data file name: after a change of pieces at viewpoint 7, a later deletion would
        // remove the new "07.dat". The configuration is also read before its geometry is deleted.
        if (m_pGeometry->GetCopiedFiles())
            DeleteCopiedSetFiles(*m_pGeometry->GetConfig());
        delete m_pGeometry;
        m_pGeometry = nullptr;
    }
    m_overlayList.DeleteAll();

    BoardConfig record = chosen;
    // Ensures that the text fields end within their arrays before they are used as C strings
    // below.
    TerminateTextFields(&record);
    if (record.kind == kBoardFlying)
        CopySetFiles(record.setFolder, record.dataFile, record.archive, record.offsetFile);
    std::array<BYTE, core::kBoardConfigBytes> bytes{};
    // The file holds the record's raw memory, so the layout of BoardConfig is the file format. The
    // record must be at least kBoardConfigBytes long, as that many bytes are read from it.
    std::memcpy(bytes.data(), &record, bytes.size());
    const bool perspective = record.kind != kBoardFlat;
    app.m_settings.values[core::kSetBoardKind] = perspective ? 1 : 0;
    // Must precede LoadGeometry, which is given only the file's name and takes the new set from
    // there. The setting is stored earlier too, because LoadGeometry may put it back to flat.
    core::WriteBoardConfig(app.m_paths, perspective ? kConfig3D : kConfig2D, bytes);
    LoadGeometry(perspective, flipped);
    BuildPieceSprites(TRUE, "");
}

void CChessBdView::DeleteCopiedSetFiles(const BoardConfig& old) {
    // Only plain names of the flying sets' own forms ("<vv>.dat", "<style>F<vv>.bag" and
    // ".flt"): the record comes from a file, and nothing else in the install folder may go.
    BoardConfig record = old;
    TerminateTextFields(&record);
    // Accepts a name only if it is plain, ends in the suffix in exactly this case and has a stem
    // of the right form. "07.dat" passes as a data file and "STF07.bag" as an archive;
    // "ST05CM.bag" fails because its stem has six characters.
    auto flyingForm = [](const char* name, const char* suffix, bool dataFile) {
        const std::size_t n = std::strlen(name), s = std::strlen(suffix);
        if (!IsPlainFileName(name) || n <= s || std::strcmp(name + n - s, suffix) != 0)
            return false;
        const std::string stem(name, n - s);
        auto digits = [](const std::string& t) {
            return t.size() == 2 && std::isdigit(static_cast<unsigned char>(t[0])) &&
                   std::isdigit(static_cast<unsigned char>(t[1]));
        };
        if (dataFile)
            return digits(stem);
        return stem.size() == 5 && stem[2] == 'F' &&
               std::isalpha(static_cast<unsigned char>(stem[0])) &&
               std::isalpha(static_cast<unsigned char>(stem[1])) && digits(stem.substr(3));
    };
    const std::string install = TheApp().m_paths.installFolder;
    const std::pair<const char*, bool> files[] = {
        {record.dataFile, true}, {record.archive, false}, {record.offsetFile, false}};
    static const char* const kSuffixes[] = {".dat", ".bag", ".flt"};
    for (int i = 0; i < 3; ++i) {
        // Each file is judged by itself, so one refused name does not keep the other two from
        // being deleted.
        if (!flyingForm(files[i].first, kSuffixes[i], files[i].second)) {
            win::DebugPrintf("board: not deleting %s, no flying set's file\n", files[i].first);
            continue;
        }
        // Folder and name are joined as they are, so installFolder has to end in a separator.
        DeleteFile((install + files[i].first).c_str());
    }
}

// Turns the existing geometry round instead of loading it again, but rebuilds the piece sprites,
// whose places depend on the orientation.
void CChessBdView::OnFlipBoard() {
    if (!m_pGeometry)
        return;
    FlowWaitCursor wait;
    PauseGame();
    SetRedraw(FALSE);
    // Taken before the sprites are deleted, since the set-up board gets its position from them.
    if (g_presentationRunning)
        OnSetupSnapshot();

    // Comes before BuildPieceSprites, so that the new sprites are made for the turned board.
    m_pGeometry->Flip();
    m_pieceList.DeleteAll();
    for (CChessPiece*& slot : m_pieces)
        slot = nullptr;
    m_pDragged = nullptr;
    BuildPieceSprites(FALSE, "");

    SetRedraw(TRUE);
    CDIB* board = m_pGeometry->GetBoardDib();
    // The geometry may have no picture if its set did not load; then there is no area to mark.
    if (board) {
        AddDirtyRect(RECT{0, 0, board->Width(), board->Height()});
        FlushDirtyRects();
    }
    Invalidate(TRUE);
    ResumeGame();
}

// Copies a flying set's three files from the data folder into the install folder under their own
// names, which is where DeleteCopiedSetFiles later looks for them.
void CChessBdView::CopySetFiles(const char* setFolder, const char* dataFile, const char* bagFile,
                                const char* offsetFile) {
    CChessApp& app = TheApp();
    char folder[MAX_PATH];
    // No separator is added between the parts, so dataFolder must end in one; setFolder brings its
    // own trailing one from BuildConfig.
    std::snprintf(folder, sizeof folder, "%s%s", app.m_paths.dataFolder.c_str(), setFolder);
    for (const char* name : {dataFile, bagFile, offsetFile})
        core::CopyDataFileToInstallDir(app.m_paths, folder, name, name);
}

// ---- Commands -----------------------------------------------------------------------------------

void CChessBdView::OnFileNew() {
    TheApp().NewGame();
}

void CChessBdView::OnFileOpen() {
    TheApp().OpenGame();
}

void CChessBdView::OnFileSave() {
    TheApp().SaveGame();
}

void CChessBdView::OnFileSaveAs() {
    TheApp().SaveGameAs();
}

BOOL CChessBdView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CChessBdView> table[] = {
        win::OnCommand<CChessBdView>(ID_FILE_NEW, &CChessBdView::OnFileNew),
        win::OnCommand<CChessBdView>(ID_FILE_OPEN, &CChessBdView::OnFileOpen),
        win::OnCommand<CChessBdView>(ID_FILE_SAVE, &CChessBdView::OnFileSave),
        win::OnCommand<CChessBdView>(ID_FILE_SAVE_AS, &CChessBdView::OnFileSaveAs),
        win::OnCommand<CChessBdView>(ID_BOARD_FLIP, &CChessBdView::OnFlipBoard),
        win::OnCommand<CChessBdView>(ID_BOARD_PROPERTIES, &CChessBdView::OnBoardProperties),
        // Position set-up: the context menus' pieces and tools, and the dialog.
        win::OnCommandRange<CChessBdView>(32853, 32856, &CChessBdView::OnSetupPieceCommand),
        win::OnCommandRange<CChessBdView>(32858, 32863, &CChessBdView::OnSetupPieceCommand),
        win::OnCommandRange<CChessBdView>(32865, 32866, &CChessBdView::OnSetupPieceCommand),
        win::OnCommand<CChessBdView>(32857, &CChessBdView::OnSetupStartPosition),
        win::OnCommand<CChessBdView>(32867, &CChessBdView::OnSetupClearBoard),
        win::OnCommand<CChessBdView>(32810, &CChessBdView::OnSetupRemovePiece),
        win::OnCommand<CChessBdView>(32811, &CChessBdView::OnSetupCopyPiece),
        win::OnCommand<CChessBdView>(32812, &CChessBdView::OnSetupNotice),
        win::OnCommand<CChessBdView>(32813, &CChessBdView::OnSetupDialogCommand),
        // Import scripts and the tree export.
        win::OnCommand<CChessBdView>(32841, &CChessBdView::OnImportScript),
        win::OnCommand<CChessBdView>(32787, &CChessBdView::OnExportMoveTree),
        // The replay dialog's controls.
        win::OnCommand<CChessBdView>(ID_REPLAY_PLAY, &CChessBdView::OnReplayPlay),
        win::OnCommand<CChessBdView>(ID_REPLAY_STOP, &CChessBdView::OnReplayStop),
        win::OnCommand<CChessBdView>(ID_REPLAY_PAUSE, &CChessBdView::OnReplayPause),
        win::OnCommand<CChessBdView>(ID_REPLAY_REVERSE, &CChessBdView::OnReplayReverse),
        win::OnCommand<CChessBdView>(ID_REPLAY_FORWARD, &CChessBdView::OnReplayForward),
        win::OnCommand<CChessBdView>(ID_REPLAY_CLOSE, &CChessBdView::OnReplayClose),
    };
    // The base class is asked only when no entry of the table handled the command.
    return win::DispatchCommand<CChessBdView>(this, table, id, code, cmdUI) ||
           CSpriteView::OnCommandTable(id, code, cmdUI);
}
