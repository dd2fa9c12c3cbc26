// Open and Save file dialogs (CFileDialog) on a non-native QFileDialog, with the platform's
// filter strings: "Game Files (*.gam)|*.gam|All Files (*.*)|*.*||" — pairs of a description and
// its patterns (";"-separated), ended by an empty pair.
//
// Automation answers a dialog from its queue ("file" command, automation.h) through this same
// path; tests answer the dialogs through a responder instead of showing them; the product never
// sets one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/wnd.h"

// OPENFILENAME flags the system uses.
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// The dialog's settings that callers change between construction and DoModal.
struct OPENFILENAME {
    DWORD Flags = 0;
    LPCSTR lpstrTitle = nullptr;       // null: "Open" or "Save As"
    LPCSTR lpstrInitialDir = nullptr;  // null: the current folder
    DWORD nFilterIndex = 1;            // the filter shown first, from 1
};

namespace win {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
    // The Qt name filter: "Description (*.a *.b)".
    std::string QtFilter() const;
};

// Parses a filter string. A description without patterns uses itself as its pattern.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// What a file dialog asks; given to the test responder.
struct FileDialogRequest {
    bool open = true;
    std::string title;
    std::string folder;       // where it starts
    std::string initialName;  // "" or the proposed name
    std::string defaultExt;
    std::vector<FileFilter> filters;
    DWORD flags = 0;
};

// Answers every file dialog from now on (null restores showing): the chosen path, or nullopt
// for Cancel. A relative answer is taken in the request's folder. Tests only.
using FileDialogResponder = std::function<std::optional<std::string>(const FileDialogRequest&)>;
void SetFileDialogResponder(FileDialogResponder responder);

}  // namespace win

class CFileDialog {
  public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a chosen file, IDCANCEL otherwise.
    virtual INT_PTR DoModal();

    CString GetPathName() const;   // the full path
    CString GetFileName() const;   // the name with its extension
    CString GetFileExt() const;    // the extension without the dot
    CString GetFileTitle() const;  // the name without its extension
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return FALSE; }

    OPENFILENAME m_ofn;

  private:
    // Adds the default extension to a name that has none.
    std::string WithDefaultExt(const std::string& path) const;
    // Shows the dialog for a person and repaints what it covered once it closes; the chosen
    // path, or nothing for Cancel.
    std::optional<std::string> ShowDialog(const win::FileDialogRequest& request);

    bool m_bOpen;
    std::string m_defaultExt;
    std::string m_fileName;
    std::string m_filter;
    CWnd* m_pParentWnd;
    std::string m_path;
};
