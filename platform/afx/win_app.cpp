/*
 * Carries the one application object from start-up to exit code and keeps its document templates
 * and recent files. RunApplication sets up Qt, message boxes and signal handling before
 * InitInstance, then enters Run; a refused start and a finished loop both end in ExitInstance.
 * SIGTERM and SIGINT pass from the handler through a pipe to a notifier on the GUI thread, which
 * calls OnEndSignal.
 */
#include "platform/afx/win_app.h"
#include "platform/print/print.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>

#include "platform/afx/automation.h"
#include "platform/afx/document.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/wnd.h"
#include "platform/win/window.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* theApp = nullptr;
// Set by Run alone, so the default ExitInstance returns 0 after a refused start.
int quitCode = 0;

// SIGTERM and SIGINT: the handler only writes a byte to this pipe, which the GUI thread
// watches; the program then ends there as a close would.
int endSignalPipe[2] = {-1, -1};

void OnEndSignalRaised(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    ssize_t written = ::write(endSignalPipe[1], &byte, 1);
    (void)written;  // a full pipe already holds a wake-up
    errno = saved;
}

void WatchEndSignals(CWinApp& app) {
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the reading loop
    // stops once the pipe is empty. Without a pipe the signals keep the action they had.
    if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(endSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&app] {
        char bytes[64];
        // Emptied fully, so several signals that are waiting together lead to one OnEndSignal.
        while (::read(endSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        app.OnEndSignal();
    });
    struct sigaction action {};
    // Installed last, when the pipe already exists for the handler to write to.
    action.sa_handler = OnEndSignalRaised;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

CWinApp* AfxGetApp() {
    return theApp;
}

CWnd* AfxGetMainWnd() {
    return theApp ? theApp->m_pMainWnd : nullptr;
}

CWinApp::CWinApp(LPCSTR appName) : m_pszAppName(appName ? appName : "") {
    theApp = this;
}

CWinApp::~CWinApp() {
    // The application owns its templates: each is made with new, added once and deleted nowhere
    // else.
    for (CDocTemplate* t : m_templates)
        delete t;
    if (theApp == this)
        theApp = nullptr;
}

int CWinApp::Run() {
    quitCode = QApplication::exec();
    return ExitInstance();
}

void CWinApp::OnEndSignal() {
    // A dialog or message box that is up goes first (as if dismissed); a wait that runs its
    // own loop ends first, and a start-up makes its main window first. The main window is
    // then told that the session ends.
    const bool nested = QThread::currentThread()->loopLevel() > 1;
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    // nested was measured before the close, so even a dialog that goes at once causes another
    // round, giving the loop that ran it time to return. Run's loop alone is level 1, a dialog on
    // top makes it 2. A dialog that refuses to close is asked again every 100 ms.
    if (nested || QApplication::activeModalWidget() || !m_pMainWnd) {
        QTimer::singleShot(100, qApp, [this] { OnEndSignal(); });
        return;
    }
    m_pMainWnd->SendMessage(WM_ENDSESSION, TRUE, 0);
}

int CWinApp::ExitInstance() {
    SaveRecentFileList();
    return quitCode;
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    if (docTemplate)
        m_templates.push_back(docTemplate);
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
    if (m_templates.empty())
        return nullptr;
    CDocument* doc = m_templates.front()->OpenDocumentFile(path);
    // Only a file that did open enters the list; a new document has no path.
    if (doc && path)
        AddToRecentFileList(path);
    return doc;
}

void CWinApp::CloseAllDocuments() {
    for (CDocTemplate* t : m_templates) {
        // A copy, so that closing a document may change the template's own list during the loop.
        auto docs = t->Documents();
        for (CDocument* d : docs)
            d->OnCloseDocument();
    }
}

BOOL CWinApp::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    return OnCommandTable(id, code, cmdUI);
}

void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    m_maxRecentFiles = maxRecentFiles;
    m_recentFiles.clear();
    // Empty slots are skipped, so stored File1 and File3 load as a list of two.
    for (UINT i = 1; i <= maxRecentFiles; ++i) {
        std::string key = "File" + std::to_string(i);
        CString path = GetProfileString("Recent File List", key.c_str(), "");
        if (!path.IsEmpty())
            m_recentFiles.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(LPCSTR path) {
    if (!path || !*path || m_maxRecentFiles == 0)
        return;
    CString p(path);
    auto same = [&](const CString& s) { return s.CompareNoCase(p) == 0; };
    // Removing the old entry first moves a known path to the front: with A, B, C, D held, adding
    // "c" gives c, A, B, D. The newer spelling stays.
    m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(), same),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), p);
    if (m_recentFiles.size() > m_maxRecentFiles)
        m_recentFiles.resize(m_maxRecentFiles);
    SaveRecentFileList();
}

void CWinApp::SaveRecentFileList() {
    // The maximum is 0 until LoadStdProfileSettings sets it, so a list that was never loaded is
    // not written over.
    if (m_maxRecentFiles == 0 || !m_profile)
        return;
    // Goes through all slots, not just the used ones: with two files and a maximum of 4, File3 and
    // File4 are written as null.
    for (UINT i = 1; i <= m_maxRecentFiles; ++i) {
        std::string key = "File" + std::to_string(i);
        WriteProfileString("Recent File List", key.c_str(),
                           i <= m_recentFiles.size() ? LPCSTR(m_recentFiles[i - 1]) : nullptr);
    }
}

namespace win {

int RunApplication(CWinApp& app, int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the main frame's destruction quits
    AttachGuiThread();
    InitMessageBoxes();
    StartAutomation();
    WatchEndSignals(app);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    app.m_strCmdLine = line;
    // Points at the text of m_strCmdLine, so it has to be set again whenever that string changes.
    app.m_lpCmdLine = app.m_strCmdLine;
    if (!app.InitApplication() || !app.InitInstance()) {
        // A main window made before the refusal has to go while qapp still exists, since widgets
        // cannot outlive it.
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        return app.ExitInstance();
    }
    return app.Run();
}

}  // namespace win

void CWinApp::OnFilePrintSetup() {
    CPrintDialog dialog(TRUE, PD_PRINTSETUP, m_pMainWnd);
    dialog.DoModal();
}
