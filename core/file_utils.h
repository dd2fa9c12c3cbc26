// Small file helpers the rest of the system uses to test, copy, delete and show files. Paths
// are Windows paths (resolved by the file calls); folders end with a backslash. Copy failures
// are shown to the user (through the settings message hook) and reported as FALSE.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/install_paths.h"
#include "platform/win/types.h"
#include "resources/string_ids.h"

namespace core {

// The file exists and holds at least one byte (a file that cannot be opened counts as
// missing).
BOOL FileExistsNonEmpty(const char* path);
// The file's size in bytes, 0 when it cannot be opened.
DWORD GetFileSizeByName(const char* path);
// Copies `source` over `target`, replacing it.
BOOL CopyFileOver(const char* source, const char* target);

// Copies `source` to the install folder as `name`, made writable before and after. A failure
// shows "<source> <61619>" (not found), "<source> -- <61620>" (access denied) or
// "copy file error: <code>".
BOOL CopyIntoInstallDir(const AppPaths& paths, const char* source, const char* name);
// Copies `folder` + `name` to the install folder as `newName`, the same way; its failure texts
// are "<source> not found", "<source> -- access denied" and "copy file error: <code>".
BOOL CopyDataFileToInstallDir(const AppPaths& paths, const char* folder, const char* name,
                              const char* newName);
// Copies `source` over `target` unless the target exists and is non-empty; whether the target
// is there afterwards. Nothing in the program calls it.
BOOL CopyIfMissing(const char* source, const char* target);
// Whether any of `names` is missing or empty in the install folder. Uncalled.
BOOL AnyFileMissing(const AppPaths& paths, const std::vector<std::string>& names);

// Whether `name` can be part of a file name in a folder: not empty, not "." or "..", and
// without a slash, a backslash or a control character. Player names become the stems
// of the profile files, so the wizard and the profile pages refuse the others with this check.
bool IsAcceptablePlayerName(const char* name);

// Deletes every file of `folder` whose name matches `name` + `pattern` (wildcards allowed).
void DeleteMatchingFiles(const char* folder, const char* name, const char* pattern);

// Writes a board configuration record (its 736 stored bytes) to the install folder as `name`.
constexpr size_t kBoardConfigBytes = 736;
BOOL WriteBoardConfig(const AppPaths& paths, const char* name,
                      const std::array<BYTE, kBoardConfigBytes>& record);

// The text of `folder` + `name` as an edit control shows it: each line ended by "\r\n" (also
// the last one, when it had no line break). FALSE when the file is missing, empty or cannot
// be read.
BOOL ReadTextForEdit(const char* folder, const char* name, std::string* text);

// Shows a text file in an edit control (margins 5, no selection). Nothing happens when the
// control is missing or the file is missing, empty or unreadable. `Edit` is the framework's
// edit control (SetWindowText, SetMargins, SetSel).
template <class Edit>
void LoadTextIntoEdit(Edit* control, const char* folder, const char* name) {
    std::string text;
    if (!control || !ReadTextForEdit(folder, name, &text))
        return;
    control->SetMargins(5, 5);
    control->SetWindowText(text.c_str());
    control->SetSel(-1, 0);
}

}  // namespace core
