/*
 * Runs the Open and Save dialogs, from the caller's filter string to the chosen path. DoModal
 * gathers the settings into a request, then takes the answer from the automation queue, from the
 * responder or, failing both, from a Qt dialog shown by ShowDialog. An empty answer means Cancel,
 * whichever source gave it. The path is kept in m_path, and the getters cut their parts out of it,
 * so they are meaningful only after DoModal has returned IDOK.
 */
#include "platform/afx/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <mutex>

#include "platform/afx/automation.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/afx/wnd.h"

namespace {

// Guards the responder below, both when it is set and when DoModal copies it.
std::mutex responderLock;
win::FileDialogResponder responder;

// Splits at semicolons, trims spaces and drops blank pieces: "*.a; *.b;" gives "*.a" and "*.b". An
// empty string gives an empty list.
std::vector<std::string> SplitPatterns(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(';', start);
        if (end == std::string::npos)
            end = s.size();
        std::string p = s.substr(start, end - start);
        size_t a = p.find_first_not_of(' ');
        size_t b = p.find_last_not_of(' ');
        if (a != std::string::npos)
            out.push_back(p.substr(a, b - a + 1));
        start = end + 1;
    }
    return out;
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Repaints at once what a closed dialog covered (global coordinates): its caller goes on working
// on the GUI thread (an opened game replays its moves to the engine), and until the event loop
// runs again the dialog's picture would stay on the screen.
void RepaintCovered(const QRect& area, const QWidget* dialog) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == dialog || !w->isVisible())
            continue;
        // The dialog's area in the widget's own coordinates, cut to the widget; windows that the
        // dialog did not overlap come out empty and are left alone.
        const QRect local = QRect(w->mapFromGlobal(area.topLeft()), area.size()) & w->rect();
        if (!local.isEmpty())
            w->repaint(local);
    }
}

}  // namespace

namespace win {

std::string FileFilter::QtFilter() const {
    std::string joined;
    for (const std::string& p : patterns) {
        if (!joined.empty())
            joined += ' ';
        // The platform's "*.*" is every file, with or without a dot.
        joined += p == "*.*" ? "*" : p;
    }
    std::string desc = description;
    // Compares the description, read as a pattern list, with the real patterns; the test must come
    // before the text in brackets is cut off.
    if (SplitPatterns(desc) == patterns)
        return joined;  // a filter of patterns only ("*.imp"): Qt takes it as it stands
    // A description that already shows its patterns keeps only its text for Qt.
    if (auto open = desc.rfind(" ("); open != std::string::npos && desc.back() == ')')
        desc = desc.substr(0, open);
    // For "Game Files (*.gam)" with the pattern "*.gam", the text is cut to "Game Files" and the
    // result is "Game Files (*.gam)", so the patterns do not show twice.
    return desc + " (" + joined + ")";
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < filter.size()) {
        size_t end = filter.find('|', start);
        if (end == std::string::npos)
            end = filter.size();
        fields.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<FileFilter> out;
    // Fields go in pairs. "Games|*.gam|All|*.*||" splits into "Games", "*.gam", "All", "*.*" and
    // an empty field; the loop makes two filters and stops at i = 4.
    for (size_t i = 0; i < fields.size(); i += 2) {
        const std::string& desc = fields[i];
        std::string patterns = i + 1 < fields.size() ? fields[i + 1] : "";
        if (desc.empty())
            break;  // "||": the empty field ends the list, as the NUL does on the platform
        FileFilter f;
        f.description = desc;
        // A last description with no partner, such as a plain "*.imp", serves as its own pattern
        // list.
        f.patterns = SplitPatterns(patterns.empty() ? desc : patterns);
        if (!f.patterns.empty())
            out.push_back(std::move(f));
    }
    return out;
}

void SetFileDialogResponder(FileDialogResponder r) {
    std::lock_guard<std::mutex> g(responderLock);
    responder = std::move(r);
}

}  // namespace win

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_bOpen(openFileDialog != FALSE),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_pParentWnd(parent) {
    m_ofn.Flags = flags;
}

// Looks for a dot in the file name only, so one in a folder's name does not count. With the
// default "gam", "game" becomes "game.gam", while "game.v2" stays as it is.
std::string CFileDialog::WithDefaultExt(const std::string& path) const {
    if (m_defaultExt.empty())
        return path;
    QFileInfo info(win::ToQString(path));
    if (!info.fileName().contains(QLatin1Char('.')))
        return path + "." + m_defaultExt;
    return path;
}

INT_PTR CFileDialog::DoModal() {
    win::FileDialogRequest request;
    request.open = m_bOpen;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpen ? "Open" : "Save As");
    request.folder = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir
                         ? m_ofn.lpstrInitialDir
                         : win::FromQString(QDir::currentPath());
    request.defaultExt = m_defaultExt;
    request.flags = m_ofn.Flags;
    request.filters = win::ParseFileFilter(m_filter);
    // A name with wildcards ("*.pgn") is a filter to start with, not a name.
    if (HasWildcard(m_fileName)) {
        win::FileFilter first{m_fileName, SplitPatterns(m_fileName)};
        bool known = false;
        for (size_t i = 0; i < request.filters.size(); ++i)
            if (request.filters[i].patterns == first.patterns) {
                // The filter index counts from 1. It is written to m_ofn because ShowDialog reads
                // the starting filter from there, so it replaces the caller's own choice.
                m_ofn.nFilterIndex = DWORD(i + 1);
                known = true;
            }
        if (!known) {
            // An unknown pattern goes in front of the caller's filters, which moves each of them
            // up by one; index 1 then means the new one.
            request.filters.insert(request.filters.begin(), first);
            m_ofn.nFilterIndex = 1;
        }
    } else {
        request.initialName = m_fileName;
    }

    // An answer queued by automation comes first, as a person's would; then a test's responder.
    std::optional<std::string> chosen;
    bool answered = win::TakeQueuedFileAnswer(&chosen);
    if (!answered) {
        win::FileDialogResponder answer;
        {
            // The responder is copied under the lock and called after its release, so it may
            // itself open a dialog or set another responder without a deadlock.
            std::lock_guard<std::mutex> g(responderLock);
            answer = responder;
        }
        if (answer) {
            chosen = answer(request);
            answered = true;
        }
    }
    if (answered) {
        if (chosen) {
            // A relative answer is joined to the request's folder; an absolute one ignores the
            // folder.
            QFileInfo info(QDir(win::ToQString(request.folder)), win::ToQString(*chosen));
            chosen = WithDefaultExt(win::FromQString(QDir::cleanPath(info.absoluteFilePath())));
        }
    } else {
        chosen = ShowDialog(request);
    }
    // On Cancel m_path keeps what it held before.
    if (!chosen)
        return IDCANCEL;
    m_path = *chosen;
    return IDOK;
}

std::optional<std::string> CFileDialog::ShowDialog(const win::FileDialogRequest& request) {
    QWidget* parent = nullptr;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    if (owner && owner->GetWidget())
        parent = owner->GetWidget()->window();
    QFileDialog dlg(parent, win::ToQString(request.title), win::ToQString(request.folder));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (m_bOpen)
        dlg.setFileMode((m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    else
        dlg.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the platform's flag is applied in reverse.
    if (!m_bOpen && !(m_ofn.Flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_defaultExt.empty())
        dlg.setDefaultSuffix(win::ToQString(m_defaultExt));
    QStringList filters;
    for (const win::FileFilter& f : request.filters)
        filters << win::ToQString(f.QtFilter());
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // Back to counting from 0: index 1 picks the first filter. A zero or a number past the end
        // also falls back to the first.
        int index = int(m_ofn.nFilterIndex) - 1;
        dlg.selectNameFilter(filters[index >= 0 && index < filters.size() ? index : 0]);
    }
    if (!request.initialName.empty())
        dlg.selectFile(win::ToQString(request.initialName));
    std::optional<std::string> chosen;
    // Declared after dlg and so destroyed before it, which keeps the captured reference valid for
    // as long as the loop object exists.
    win::ModalLoop loop([&dlg] { dlg.reject(); });
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        chosen = WithDefaultExt(win::FromQString(dlg.selectedFiles().front()));
    // The dialog is already hidden but still exists, so its frame rectangle can still be read.
    RepaintCovered(dlg.frameGeometry(), &dlg);
    return chosen;
}

CString CFileDialog::GetPathName() const {
    return CString(m_path);
}

CString CFileDialog::GetFileName() const {
    return CString(win::FromQString(QFileInfo(win::ToQString(m_path)).fileName()));
}

CString CFileDialog::GetFileExt() const {
    std::string name = GetFileName().str();
    // The last dot decides: "a.b.gam" has the extension "gam", and GetFileTitle gives "a.b" for
    // it.
    auto dot = name.rfind('.');
    return dot == std::string::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name = GetFileName().str();
    auto dot = name.rfind('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
    return CString(win::FromQString(QFileInfo(win::ToQString(m_path)).absolutePath()));
}
