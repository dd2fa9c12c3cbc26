#include "platform/afx/win_app.h"

#include <QApplication>
#include <algorithm>

#include "platform/afx/document.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/wnd.h"
#include "platform/win/window.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* theApp = nullptr;
int quitCode = 0;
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
    for (CDocTemplate* t : m_templates)
        delete t;
    if (theApp == this)
        theApp = nullptr;
}

int CWinApp::Run() {
    quitCode = QApplication::exec();
    return ExitInstance();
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
    if (doc && path)
        AddToRecentFileList(path);
    return doc;
}

void CWinApp::CloseAllDocuments() {
    for (CDocTemplate* t : m_templates) {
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
    m_recentFiles.erase(std::remove_if(m_recentFiles.begin(), m_recentFiles.end(), same),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), p);
    if (m_recentFiles.size() > m_maxRecentFiles)
        m_recentFiles.resize(m_maxRecentFiles);
    SaveRecentFileList();
}

void CWinApp::SaveRecentFileList() {
    if (m_maxRecentFiles == 0 || !m_profile)
        return;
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
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    app.m_strCmdLine = line;
    app.m_lpCmdLine = app.m_strCmdLine;
    if (!app.InitApplication() || !app.InitInstance()) {
        if (app.m_pMainWnd)
            app.m_pMainWnd->DestroyWindow();
        return app.ExitInstance();
    }
    return app.Run();
}

}  // namespace win
