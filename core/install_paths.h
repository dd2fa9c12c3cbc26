// The program's folders, read from the install ini file "orvane.ini" in the Windows folder
// (section "Kestrix"), and the calls that make one of them the current folder.
//
// Every folder is a Windows path that ends with a backslash, so the system appends file names
// to it directly ("%suser.cfg"); the file calls resolve it (win::MapPath).
#pragma once

#include <string>

#include "platform/win/types.h"

namespace core {

constexpr const char* kIniFile = "orvane.ini";
constexpr const char* kIniSection = "Kestrix";
constexpr const char* kDefaultFolder = "c:\\chess";
// The ini's folder values are read into buffers of this size (one less character kept).
constexpr DWORD kIniPathChars = 260;

struct AppPaths {
    std::string installFolder;  // "InstallPath"
    std::string dataFolder;     // the disc folder on which the disc marker was last found
    std::string disc1Folder;    // "CDPath"
    std::string disc2Folder;    // "CD2Path"
    int internetReady = 0;      // "InternetReady"
};

// Reads the four keys (defaults "c:\chess" and 0), appends a backslash to each folder that
// lacks one, and starts the data folder as a copy of the disc-1 folder.
void ReadIniPaths(AppPaths* paths);

// `folder` with a backslash appended when its last character is not one.
std::string WithBackslash(std::string folder);

// Make that folder the current folder.
BOOL ChdirInstallDir(const AppPaths& paths);
BOOL ChdirDataDir(const AppPaths& paths);
BOOL ChdirDisc2Dir(const AppPaths& paths);

}  // namespace core
