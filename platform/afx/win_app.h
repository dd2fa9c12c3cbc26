// CWinApp: the one application object. win::RunApplication is the program's main: it makes
// the Qt application, calls InitInstance, runs the message loop when start-up succeeded, and
// always calls ExitInstance (also after a refused start).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/cmd_target.h"
#include "platform/afx/cstring.h"
#include "platform/win/library.h"

class CWnd;
class CDocTemplate;
class CDocument;

namespace win {
class Profile;
struct ProfileDeleter {
    void operator()(Profile* profile) const;
};
}  // namespace win

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

  public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    // Runs the message loop until WM_QUIT; returns its exit code.
    virtual int Run();
    virtual int ExitInstance();
    // SIGTERM or SIGINT arrived (GUI thread): ends the program as closing its main window
    // does, without the questions (the main window gets WM_ENDSESSION).
    virtual void OnEndSignal();
    // Idle work of a loop that waits, pass `count` (0, 1, ...); TRUE when it wants another pass.
    virtual BOOL OnIdle(LONG count) {
        (void)count;
        return FALSE;
    }

    // Documents.
    void AddDocTemplate(CDocTemplate* docTemplate);
    const std::vector<CDocTemplate*>& DocTemplates() const { return m_templates; }
    // File New: a new document of the first template.
    void OnFileNew();
    // Print Setup: the printer every print job uses from then on (platform/print).
    void OnFilePrintSetup();
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    void CloseAllDocuments();

    // The application's profile (its registry key).
    void SetRegistryKey(LPCSTR key);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::string* data);
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const std::string& data);
    win::Profile* Profile() const { return m_profile.get(); }

    // The recent-file list, loaded from and saved to the profile.
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void AddToRecentFileList(LPCSTR path);
    const std::vector<CString>& RecentFiles() const { return m_recentFiles; }

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    CWnd* m_pMainWnd = nullptr;
    CString m_strCmdLine;     // the arguments after the program's name, joined by blanks
    LPCSTR m_lpCmdLine = "";  // m_strCmdLine's text
    int m_nCmdShow = 1;       // SW_SHOWNORMAL
    CString m_pszAppName;
    HINSTANCE m_hInstance = nullptr;

  protected:
    void SaveRecentFileList();

    std::vector<CDocTemplate*> m_templates;
    std::unique_ptr<win::Profile, win::ProfileDeleter> m_profile;
    std::vector<CString> m_recentFiles;
    UINT m_maxRecentFiles = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

namespace win {
// The program's main on top of `app` (the one application object). Returns the exit code.
int RunApplication(CWinApp& app, int argc, char** argv);
}  // namespace win
