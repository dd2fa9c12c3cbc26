/*
 * Finds which data disc is in a drive by probing for its marker file, and keeps the shared
 * AppPaths pointed at it: LocateDisc sets dataFolder, and the two install functions build their
 * source path from it. They therefore call EnsureDisc first and read dataFolder afterwards.
 * EnsureDisc looks once without asking, then alternates prompt and look.
 */
#include "core/discs.h"

#include <string>

#include "core/file_utils.h"
#include "core/settings_hooks.h"
#include "platform/win/debug.h"
#include "platform/win/files.h"

namespace core {
namespace {

// The two strings are joined as they are, so `folder` must already end with its separator.
bool MarkerIn(const std::string& folder, const char* marker) {
    return GetFileAttributes((folder + marker).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

BOOL LocateDisc(AppPaths* paths, int n) {
    // No system box for a drive without a disc while we look.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    // A number other than 1 or 2 finds nothing and leaves dataFolder as it was.
    bool found = false;
    if (n == 1) {
        found = MarkerIn(paths->disc1Folder, "disc1.id");
        if (found)
            paths->dataFolder = paths->disc1Folder;
    } else if (n == 2) {
        found = MarkerIn(paths->disc2Folder, "disc2.id");
        if (found) {
            paths->dataFolder = paths->disc2Folder;
        } else if (MarkerIn(paths->disc1Folder, "disc2.id")) {
            found = true;
            paths->dataFolder = paths->disc1Folder;
        }
    }
    SetErrorMode(oldMode);
    return found;
}

int PromptForDisc(int n, unsigned buttons) {
    std::string text = SettingsText(n == 1 ? kTextInsertDisc1 : kTextInsertDisc2);
    return SettingsMessageBox(text.c_str(), buttons | kBoxIconExclamation);
}

BOOL EnsureDisc(AppPaths* paths, int n) {
    if (LocateDisc(paths, n))
        return TRUE;
    int answer;
    bool found;
    do {
        answer = PromptForDisc(n, kBoxOkCancel);
        found = LocateDisc(paths, n);
    } while (answer == kAnswerOk && !found);
    return answer != kAnswerCancel;
}

BOOL InstallFromDisc2(AppPaths* paths, const char* name) {
    std::string target = paths->installFolder + name;
    if (FileExistsNonEmpty(target.c_str()))
        return TRUE;
    win::DebugPrintf("Installing: %s\n", name);
    EnsureDisc(paths, 2);
    CopyFileOver((paths->dataFolder + name).c_str(), target.c_str());
    if (FileExistsNonEmpty(target.c_str()))
        return TRUE;
    std::string text = SettingsText(kTextInstallFailed) + ": " + name;
    SettingsMessageBox(text.c_str(), kBoxOk);
    return FALSE;
}

BOOL InstallFromDisc1(AppPaths* paths, const char* name) {
    EnsureDisc(paths, 1);
    std::string target = paths->installFolder + name;
    // Windows refuses to overwrite a read-only file, so the attributes are reset first; they are
    // reset again after the copy, as a file from a disc can bring its read-only attribute along.
    SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    BOOL ok = CopyFileOver((paths->dataFolder + name).c_str(), target.c_str());
    SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ok;
}

}  // namespace core
