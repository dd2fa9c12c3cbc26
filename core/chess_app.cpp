/*
 * Brings the program up, runs its message loop and takes it down again around one application
 * object that windows and threads share. Start-up goes from resources, the single-instance check
 * and locks through settings, game tree and windows to the threads, so that later steps find what
 * they use. Shut-down stops the commentary before it frees the players, engines and queue. A start
 * may end early, so the clean-up tests flags and handles to see what was made. Leaving during a
 * game that counts for the record goes through ConfirmExit, which holds the exit back.
 */
#include "core/chess_app.h"

#include "core/network_play.h"

#include <cstdlib>
#include <cstring>

#include "core/game_flow.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/win/debug.h"
#include "platform/win/mutex.h"
#include "platform/win/window.h"

IMPLEMENT_DYNCREATE(CChessDoc, CDocument)
IMPLEMENT_DYNAMIC(CChessApp, CWinApp)

bool CChessApp::s_secondInstanceRefused = false;

namespace {

// TheApp dereferences this without a test, so it must not be called before the constructor has run
// or after the destructor.
CChessApp* theChessApp = nullptr;

// Frame and view classes of the higher folders, created by name.
CFrameWnd* CreateFrameByName(const char* name) {
    const CRuntimeClass* c = CRuntimeClass::FromName(name);
    return c ? dynamic_cast<CFrameWnd*>(c->CreateObject()) : nullptr;
}

const CRuntimeClass* ClassByName(const char* name) {
    const CRuntimeClass* c = CRuntimeClass::FromName(name);
    if (!c)
        win::DebugPrintf("run-time class %s is not registered", name);
    return c;
}

}  // namespace

CChessApp& TheApp() {
    return *theChessApp;
}

BOOL CChessDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

CChessApp::CChessApp() : CWinApp("Kestrix") {
    theChessApp = this;
}

CChessApp::~CChessApp() {
    // Closing the tree stops the commentary first, which reads this object: close it while the
    // object is still the application, not in the members' destructors.
    m_trees.CloseTree();
    m_trees.CloseBook();
    if (theChessApp == this)
        theChessApp = nullptr;
}

BOOL CChessApp::InitApplication() {
    return CWinApp::InitApplication();
}

// ---- Start-up ----------------------------------------------------------------------------------

bool CChessApp::SettleSingleInstance() {
    m_instanceMutex = CreateMutex(nullptr, FALSE, "KestrixPlay");
    // The name is shared between processes, so a second start opens the same mutex and gets
    // ERROR_ALREADY_EXISTS. The error is read at once, before another call can replace it.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    if (std::strcmp(m_lpCmdLine, "-startnet") != 0) {
        s_secondInstanceRefused = true;
        AfxMessageBox(kTextAlreadyRunning);
        return false;
    }
    // The lobby restarts the program: wait until the first instance's engine companions are
    // gone, then a little longer for the rest of it.
    while (FindWindow("Tavrel", nullptr))
        Sleep(300);
    Sleep(5000);
    return true;
}

void CChessApp::CreateEvents() {
    // The events are auto-reset and start unsignalled: a signal releases one waiting thread and is
    // then cleared.
    m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, "FanMailEvent");
    EnterCriticalSection(&m_commandLock);
    std::memset(m_commandBlock, 0, sizeof m_commandBlock);
    ResetSharedBoardToEmpty();
    LeaveCriticalSection(&m_commandLock);
    m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, "JunkMailEvent");
    EnterCriticalSection(&m_commandLock);
    std::memset(m_moveReply, 0, sizeof m_moveReply);
    LeaveCriticalSection(&m_commandLock);
    m_gen2AnalysisEvent = nullptr;
    m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, "AckEvent");
    m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, "Ack2Event");
}

BOOL CChessApp::InitInstance() {
    m_settingsLoaded = 0;  // 1

    m_resourceLibrary = LoadLibrary("kestrix.dll");  // 2
    // Numbered message texts come from this library's resources, so it is loaded before the first
    // of them is shown, and its own failure message has to be a literal.
    if (!m_resourceLibrary) {
        AfxMessageBox("Unable to load KESTRIX.DLL");
        std::exit(1);
    }
    AfxSetResourceHandle(m_resourceLibrary);

    // The refusal comes before the locks exist; s_secondInstanceRefused makes ExitInstance leave
    // before its clean-up.
    if (!SettleSingleInstance())
        return FALSE;  // 3

    InitializeCriticalSection(&m_commandLock);  // 4
    InitializeCriticalSection(&m_sideToMoveLock);
    m_sharedBoard.SetLock(&m_commandLock);
    m_installFolder = nullptr;
    InstallCoreHooks();

    ReadIniPaths();  // 5

    if (!EnsureDisc(1)) {  // 6
        AfxMessageBox(kTextNoDataDisc);
        return FALSE;
    }

    m_exiting = 0;  // 7
    m_lobbyHandOff = 0;
    m_networkSession = 0;
    ProbeMemory();
    m_openViews = 0;
    m_commentEditing = 0;

    core::SetUpAppProfile(this);  // 8: the registry key "Kestrix" and 4 recent files

    CopyDefaultOpponents();  // 9

    LoadSettings();  // 10
    // ExitInstance saves the settings only when this is set, so a start that ends earlier, for
    // instance without the data disc, does not write unread values over the stored ones.
    m_settingsLoaded = 1;

    AddFont();  // 11

    m_clockThread = nullptr;  // 12
    ResetSoundState();

    ResetSharedBoard();  // 13
    CreateWorkingTree();

    RegisterBoardTemplate();  // 14
    RegisterViewTemplates();

    CFrameWnd* frame = CreateFrameByName("CMainFrame");  // 15
    if (!frame || !frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        return FALSE;  // a frame that failed to load is gone already
    }
    // OnFileNew opens its child window inside the main window, so the frame and the templates must
    // be in place first.
    m_pMainWnd = frame;

    OnFileNew();  // 16

    m_pEngine = nullptr;  // 17
    m_firstGame = 0;
    CreateStartPlayers();

    CString name;  // 18
    name.LoadString(kTextWhiteName);
    // strncpy adds no terminator when the text fills the limit. The array starts zeroed and its
    // last byte is left alone here, so a name of 120 characters is cut to 99 and still ends in 0.
    std::strncpy(m_whiteName, name, sizeof m_whiteName - 1);
    name.LoadString(kTextBlackName);
    std::strncpy(m_blackName, name, sizeof m_blackName - 1);

    m_settings.values[20] = 0;  // 19
    m_firstGame = 1;

    ShowIntro();  // 20

    m_pAnalysisEngine = nullptr;  // 21
    m_pHistory = nullptr;

    CreateEvents();  // 22

    InstallNetworkHooks();
    // The threads start only now because they share the locks, events, tree and players made
    // above.
    StartClockThread();     // 23
    StartGameLoopThread();  // 24

    frame->ActivateFrame(m_nCmdShow);  // 25
    frame->UpdateWindow();

    m_profileGame = 0;  // 26
    m_pSpoolQueue = nullptr;
    m_presentation = 0;
    m_humanVsComputer = 1;
    m_networkGame = 0;
    m_computerVsComputer = 0;
    m_gameThreadSuspended = 0;
    m_importRunning = 0;

    if (*m_lpCmdLine) {  // 27
        // The text may stand anywhere in the line here, while SettleSingleInstance wants it to be
        // the whole line. Any other command line starts neither the wizard nor the default game.
        if (std::strstr(m_lpCmdLine, "-startnet")) {
            m_startedWithStartNet = 1;
            ::SendMessage(frame->m_hWnd, WM_COMMAND, ID_NEW_GAME_WIZARD, 0);
        }
    } else {
        StartDefaultGame();
    }
    return TRUE;  // 28
}

void CChessApp::RegisterBoardTemplate() {
    m_pBoardTemplate =
        new CMultiDocTemplate(IDR_BOARD, RUNTIME_CLASS(CChessDoc), ClassByName("CBoardFrame"),
                              ClassByName("CChessBdView"));
    AddDocTemplate(m_pBoardTemplate);
}

void CChessApp::RegisterViewTemplates() {
    auto make = [this](UINT id, const char* frame, const char* view) {
        auto* t = new CMultiDocTemplate(id, RUNTIME_CLASS(CChessDoc), ClassByName(frame),
                                        ClassByName(view));
        AddDocTemplate(t);
        return t;
    };
    m_pMoveListTemplate = make(IDR_MOVELIST, "CTitleChildWnd", "CMoveListView");
    m_pClockTemplate = make(IDR_CLOCK, "CChildFrame", "CClockView");
    m_pVarListTemplate = make(IDR_VARLIST, "CTitleChildWnd", "CVarListView");
    m_pCapturesTemplate = make(IDR_CAPTURES, "CChildFrame", "CCapturesView");
}

namespace {
CChessApp::IntroHook introHook = nullptr;
}

void CChessApp::SetIntroHook(IntroHook hook) {
    introHook = hook;
}

// Choices 0 (the movie) and 1 (the still pictures) show the intro; 2 and 3 show none.
void CChessApp::ShowIntro() {
    const int choice = m_settings[core::kSetIntroChoice];
    if (introHook && (choice == 0 || choice == 1))
        introHook(choice);
}

// ---- Shut-down ---------------------------------------------------------------------------------

void CChessApp::DeletePlayersAndEngines() {
    DeletePlayer(m_pWhite);
    DeletePlayer(m_pBlack);
    DeleteEngine(m_pEngine);
    DeleteEngine(m_pAnalysisEngine);
}

int CChessApp::ExitInstance() {
    if (s_secondInstanceRefused)
        return CWinApp::ExitInstance();  // 1
    // When the exit is held back, nothing below has been released and the objects stay usable.
    if (!ConfirmExit())
        return 0;  // 2

    // Resource lookups must stop pointing at the library before it is unloaded.
    AfxSetResourceHandle(nullptr);  // 3
    if (m_resourceLibrary) {
        FreeLibrary(m_resourceLibrary);
        m_resourceLibrary = nullptr;
    }
    RemoveFont();
    if (m_settingsLoaded)
        SaveSettings();
    std::free(m_installFolder);
    m_installFolder = nullptr;

    StopCommentary();           // its threads use the players, the engines, the tree and the queue
    DeletePlayersAndEngines();  // 4
    CloseNetworkLibrary();      // a network game left running: its component ends here
    DeleteSound();
    DeleteSpoolQueue();  // 5
    if (m_clockLockMade)
        StopClockThread();  // 6

    for (HANDLE* e : {&m_fanMailEvent, &m_junkMailEvent, &m_ackEvent, &m_ack2Event,  // 7
                      &m_gen2AnalysisEvent}) {
        if (*e)
            CloseHandle(*e);
        *e = nullptr;
    }
    // A start that ended before the locks were initialised has nothing to delete here.
    if (m_commandLock.impl)
        DeleteCriticalSection(&m_commandLock);
    if (m_sideToMoveLock.impl)
        DeleteCriticalSection(&m_sideToMoveLock);

    if (m_instanceMutex) {  // 9
        ReleaseMutex(m_instanceMutex);
        // The mutex's name lasts until its last handle is closed; after that a new start no longer
        // finds a running instance.
        CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}

int CChessApp::Run() {
    int result = CWinApp::Run();
    StopCommentary();
    // ExitInstance returns early while a game that counts for the record is in progress; every
    // engine that is left must still end, or its process would outlive the program.
    DeleteEngine(m_pEngine);
    DeleteEngine(m_pAnalysisEngine);
    Sleep(1000);
    return result;
}

// Returns TRUE only when no game counts for the record. Otherwise it asks whether to resign: Yes
// posts the resignation and leaves m_exiting at 1, No sets it back to 0. Both answers return
// FALSE, so this attempt to exit ends either way.
BOOL CChessApp::ConfirmExit() {
    m_exiting = 1;
    if (!m_profileGame)
        return TRUE;
    UINT text = HasRatedOpponent() ? kTextResignOnClose : kTextResignToLeave;
    if (AfxMessageBox(text, MB_YESNO) == IDYES) {
        if (m_pMainWnd)
            m_pMainWnd->PostMessage(WM_COMMAND, ID_RESIGN, 0);
    } else {
        m_exiting = 0;
    }
    return FALSE;
}

void CChessApp::OnAppExit() {
    if (ConfirmExit() && m_pMainWnd)
        m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
}

void CChessApp::OnAppAbout() {
    if (m_pMainWnd)
        m_pMainWnd->PostMessage(WM_COMMAND, ID_HELP_INDEX, 0);
}

BOOL CChessApp::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CChessApp> table[] = {
        win::OnCommand(ID_APP_ABOUT, &CChessApp::OnAppAbout),
        win::OnCommand(ID_APP_EXIT, &CChessApp::OnAppExit),
        win::OnCommand(ID_FILE_NEW, &CChessApp::OnFileNewCommand),
        win::OnCommand(ID_FILE_OPEN, &CChessApp::OnFileOpenCommand),
        win::OnCommand(ID_FILE_PRINT_SETUP, &CChessApp::OnFilePrintSetup),
    };
    // The base class sees a command only when the table above did not handle it.
    return win::DispatchCommand<CChessApp>(this, table, id, code, cmdUI) ||
           CWinApp::OnCommandTable(id, code, cmdUI);
}

void CChessApp::OnFileNewCommand() {
    OnFileNew();
}
void CChessApp::OnFileOpenCommand() {
    OpenGame();
}
void CChessApp::OnFilePrintSetup() {
    CWinApp::OnFilePrintSetup();
}

// ---- Uncalled operations -----------------------------------------------------------------------

void CChessApp::OpenFrameForTemplate(CDocTemplate* docTemplate) {
    if (!docTemplate)
        return;
    CDocument* doc = docTemplate->CreateNewDocument();
    if (!doc)
        return;
    if (CFrameWnd* frame = docTemplate->CreateNewFrame(doc, nullptr))
        docTemplate->InitialUpdateFrame(frame, doc, TRUE);
}

void CChessApp::PumpOrIdle() {
    MSG msg;
    // This look leaves the message queued and the next one takes it off, so a call handles one
    // message at most.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        return;  // idle: nothing to do
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        return;
    if (msg.message == WM_QUIT) {
        // Removing WM_QUIT uses it up, so it is posted again with the same exit code for the main
        // loop to find.
        PostQuitMessage(int(msg.wParam));
        return;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}
