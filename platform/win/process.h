// Starting and ending child programs.
//
// CreateProcess takes one command line whose first word names the program; "X.exe" is the
// executable "X". The program is looked for in the child's current folder, then in the folder of
// the running executable (the install folder); never through $PATH and never through a shell
// (the words come from win::SplitCommandLine). A name holding '/' is a path, relative to the
// child's current folder.
//
// The child receives exactly three handles: with STARTF_USESTDHANDLES the given ends become
// its standard input, output and error (a null handle there means /dev/null); without it, it
// shares this process's standard streams. Nothing else is inherited, whatever the inherit flags
// say. The caller closes its own handles to the ends it gave away (see pipe.h).
//
// The process handle is signalled when the program ends; every child is reaped by a waiting
// thread of its own before the handle is signalled, so no zombie remains. hThread is a second
// handle to the same process object (the child's one thread of note is its main thread).
// Exit code: the program's own, TerminateProcess's when it was terminated, 128 + the signal
// number when a signal ended it otherwise.
#pragma once

#include "platform/win/kernel.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
// Creation flags that callers pass; none changes anything here (a child has no console).
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD CREATE_SEPARATE_WOW_VDM = 0x00000800;

struct STARTUPINFO {
    DWORD cb = 0;
    LPSTR lpReserved = nullptr;
    LPSTR lpDesktop = nullptr;
    LPSTR lpTitle = nullptr;
    DWORD dwX = 0;
    DWORD dwY = 0;
    DWORD dwXSize = 0;
    DWORD dwYSize = 0;
    DWORD dwXCountChars = 0;
    DWORD dwYCountChars = 0;
    DWORD dwFillAttribute = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
    WORD cbReserved2 = 0;
    BYTE* lpReserved2 = nullptr;
    HANDLE hStdInput = nullptr;
    HANDLE hStdOutput = nullptr;
    HANDLE hStdError = nullptr;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Starts the program. `applicationName`, when given, names the program instead of the command
// line's first word (which still becomes the child's argv[0]). `environment` is null (inherit)
// or a block of "name=value" strings each ending in a zero byte, the block in another.
// `currentDirectory` null keeps this process's. Errors: ERROR_FILE_NOT_FOUND (no such program),
// ERROR_ACCESS_DENIED (not executable), ERROR_DIRECTORY (no such current folder),
// ERROR_INVALID_HANDLE (a standard handle that is not a pipe end), ERROR_INVALID_PARAMETER.
BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, void* processAttributes,
                   void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                   LPVOID environment, LPCSTR currentDirectory, STARTUPINFO* startupInfo,
                   PROCESS_INFORMATION* processInformation);
// STILL_ACTIVE while the program runs.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Kills the program (SIGKILL); its handle is signalled once it is reaped, with `exitCode`.
// Fails with ERROR_ACCESS_DENIED when it has already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetProcessId(HANDLE process);
