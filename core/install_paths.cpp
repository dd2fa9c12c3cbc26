/*
 * Fills an AppPaths from the install ini file and switches the current directory to one of its
 * folders. Each folder passes through WithBackslash, so callers can append file names directly.
 */
#include "core/install_paths.h"

#include "platform/win/ini.h"
#include "platform/win/paths.h"

namespace core {
namespace {

std::string ReadFolder(const char* key) {
    char buffer[kIniPathChars] = {};
    DWORD n =
        GetPrivateProfileString(kIniSection, key, kDefaultFolder, buffer, kIniPathChars, kIniFile);
    // n leaves out the terminating zero and stays below kIniPathChars, so the string is built
    // within the buffer.
    return WithBackslash(std::string(buffer, n));
}

}  // namespace

std::string WithBackslash(std::string folder) {
    // The empty test guards back(), which is undefined on an empty string; an empty folder becomes
    // "\".
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

void ReadIniPaths(AppPaths* paths) {
    paths->installFolder = ReadFolder("InstallPath");
    paths->disc1Folder = ReadFolder("CDPath");
    paths->disc2Folder = ReadFolder("CD2Path");
    paths->dataFolder = paths->disc1Folder;
    paths->internetReady = int(GetPrivateProfileInt(kIniSection, "InternetReady", 0, kIniFile));
}

BOOL ChdirInstallDir(const AppPaths& paths) {
    return SetCurrentDirectory(paths.installFolder.c_str());
}

BOOL ChdirDataDir(const AppPaths& paths) {
    return SetCurrentDirectory(paths.dataFolder.c_str());
}

BOOL ChdirDisc2Dir(const AppPaths& paths) {
    return SetCurrentDirectory(paths.disc2Folder.c_str());
}

}  // namespace core
