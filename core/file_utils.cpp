/*
 * Looks up, copies, deletes, writes and reads small files, mostly in the install folder. A file
 * counts as present only when it can be opened and holds at least one byte, and the
 * copy-if-missing, missing-file and text-reading functions all rest on that one test. Folder and
 * name are joined as they stand, so a folder must arrive with its trailing separator. Failures
 * come back as return values; only the copies into the install folder also show a message.
 */
#include "core/file_utils.h"

#include <cstdio>
#include <cstring>

#include "core/settings_hooks.h"
#include "platform/win/file_find.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace core {
namespace {

// Text beyond 1023 characters is cut off. A format with a single %s simply ignores `b`.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
    char text[1024];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// The caller fills in both texts before the copy is tried; they are shown only if it fails.
struct CopyTexts {
    std::string notFound;      // codes 2 and 3
    std::string accessDenied;  // code 5
};

// The copy steps both install copies share: make the target writable, copy over it, show what
// went wrong, and leave the target writable.
BOOL CopyToInstall(const std::string& source, const std::string& target, const CopyTexts& texts) {
    // CopyFile cannot overwrite a read-only file. On a first install there is no target yet, so a
    // failure here is ignored.
    SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    BOOL ok = CopyFile(source.c_str(), target.c_str(), FALSE);
    if (!ok) {
        // Read at once, before another system call can replace the code.
        DWORD code = GetLastError();
        std::string text;
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            text = texts.notFound;
        else if (code == ERROR_ACCESS_DENIED)
            text = texts.accessDenied;
        else
            text = "copy file error: " + std::to_string(code);
        SettingsMessageBox(text.c_str(), kBoxOk);
    }
    // CopyFile hands the source's attributes on, so a read-only source would otherwise block the
    // next overwrite.
    SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ok;
}

}  // namespace

DWORD GetFileSizeByName(const char* path) {
    // Share mode 0 asks for sole access: a file held open elsewhere gives 0, just like a missing
    // or empty one.
    HANDLE file =
        CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

// A folder passes the attribute test but cannot be opened as a file, so it gives FALSE.
BOOL FileExistsNonEmpty(const char* path) {
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return GetFileSizeByName(path) != 0;
}

// Shows no message and leaves attributes alone, so a read-only target makes it fail.
BOOL CopyFileOver(const char* source, const char* target) {
    return CopyFile(source, target, FALSE);
}

BOOL CopyIntoInstallDir(const AppPaths& paths, const char* source, const char* name) {
    std::string src = source;
    return CopyToInstall(src, paths.installFolder + name,
                         {Format("%s %s", src, SettingsText(kTextCopyNotFound)),
                          Format("%s -- %s", src, SettingsText(kTextCopyAccessDenied))});
}

// Unlike CopyIntoInstallDir, it can rename the file on the way and uses fixed message texts.
BOOL CopyDataFileToInstallDir(const AppPaths& paths, const char* folder, const char* name,
                              const char* newName) {
    std::string src = std::string(folder) + name;
    return CopyToInstall(src, paths.installFolder + newName,
                         {Format("%s not found", src), Format("%s -- access denied", src)});
}

// An empty target is replaced too. The final check decides the result, so copying an empty source
// gives FALSE.
BOOL CopyIfMissing(const char* source, const char* target) {
    if (!FileExistsNonEmpty(target))
        CopyFileOver(source, target);
    return FileExistsNonEmpty(target);
}

BOOL AnyFileMissing(const AppPaths& paths, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!FileExistsNonEmpty((paths.installFolder + name).c_str()))
            return TRUE;
    }
    return FALSE;
}

bool IsAcceptablePlayerName(const char* name) {
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c) {
        // Where char is signed, a byte such as 0xE9 would be negative and fail the < 0x20 test;
        // unsigned, accented letters pass.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '/' || u == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

void DeleteMatchingFiles(const char* folder, const char* name, const char* pattern) {
    std::string search = std::string(folder) + name + pattern;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(search.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // The search returns bare file names, so the folder goes in front again.
        DeleteFile((std::string(folder) + found.cFileName).c_str());
    } while (FindNextFile(find, &found));
    FindClose(find);
}

BOOL WriteBoardConfig(const AppPaths& paths, const char* name,
                      const std::array<BYTE, kBoardConfigBytes>& record) {
    std::string path = paths.installFolder + name;
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    // A short write counts as failure, and the handle is closed either way.
    BOOL ok = WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr) &&
              written == record.size();
    CloseHandle(file);
    return ok;
}

BOOL ReadTextForEdit(const char* folder, const char* name, std::string* text) {
    std::string path = std::string(folder) + name;
    if (!text || !FileExistsNonEmpty(path.c_str()))
        return FALSE;
    std::FILE* file = std::fopen(win::MapPath(path).c_str(), "r");
    if (!file)
        return FALSE;
    // Cleared only once the file is open, so a failed call leaves the caller's text untouched.
    text->clear();
    char piece[1023];  // at most 1022 characters a piece
    bool lineOpen = false;
    while (std::fgets(piece, sizeof piece, file)) {
        size_t n = std::strlen(piece);
        bool lineEnd = n > 0 && piece[n - 1] == '\n';
        // "ab\r\n" has n = 4, which drops to 3 and then 2, so "ab" is appended before a uniform CR
        // LF.
        if (lineEnd) {
            --n;
            if (n > 0 && piece[n - 1] == '\r')  // a CR LF file reads as text mode would
                --n;
        }
        text->append(piece, n);
        // A line longer than one piece goes on in the next piece; it is not broken.
        if (lineEnd)
            *text += "\r\n";
        lineOpen = !lineEnd;
    }
    if (lineOpen)  // the last line had no line break
        *text += "\r\n";
    std::fclose(file);
    return TRUE;
}

}  // namespace core
