// Files: open, read, write, seek, size, copy, delete, move, find, attributes.
//
// Paths are Windows paths, resolved by win::MapPath (paths.h). Errors are the platform's codes
// through SetLastError: 2 file not found, 3 path not found (a folder of the path is missing),
// 5 access denied (read-only file, folder where a file was asked for, no permission), 80 file
// exists, 112 disk full, 32 sharing violation, 1224 the file is mapped by this process.
//
// Read-only is the platform's attribute, mapped to the write bits: a file without its owner's
// write bit is read-only, and opening it for writing, truncating or deleting it fails with
// ERROR_ACCESS_DENIED whoever the user is. Share modes are not enforced (POSIX has no mandatory
// locks); the one protection that matters, of a file mapped read-write, is in mapped_files.h.
// Every descriptor is close-on-exec, so child processes inherit none.
#pragma once

#include <string>

#include "platform/win/kernel.h"
#include "platform/win/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

namespace win {

// An open file. ReadFile and WriteFile (kernel.h) dispatch to it; the mapping calls use its
// descriptor.
class FileObject : public IoObject {
  public:
    FileObject(int fd, bool canRead, bool canWrite, std::string realPath);
    ~FileObject() override;
    BOOL Read(void* buffer, DWORD size, DWORD* bytesRead) override;
    BOOL Write(const void* buffer, DWORD size, DWORD* bytesWritten) override;

    int Descriptor() const { return m_fd; }
    bool CanRead() const { return m_canRead; }
    bool CanWrite() const { return m_canWrite; }
    const std::string& RealPath() const { return m_realPath; }

  private:
    int m_fd;
    bool m_canRead;
    bool m_canWrite;
    std::string m_realPath;
};

}  // namespace win

// Opens or creates a file. `access` is GENERIC_READ and/or GENERIC_WRITE (0 opens for queries
// such as GetFileSize). CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS when the file
// was there, ERROR_SUCCESS when it was made; CREATE_NEW fails with ERROR_FILE_EXISTS on an
// existing file. FILE_ATTRIBUTE_READONLY in `flagsAndAttributes` creates a read-only file.
// Folders cannot be opened (ERROR_ACCESS_DENIED). Returns INVALID_HANDLE_VALUE on failure.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE templateFile);
// Moves the file pointer; `distanceHigh` (optional) carries the upper 32 bits of a 64-bit
// distance and receives those of the result. Returns the low 32 bits of the new position, or
// INVALID_SET_FILE_POINTER with an error (ERROR_NEGATIVE_SEEK before the start).
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
// The size's low 32 bits (the high ones into `sizeHigh` when given); INVALID_FILE_SIZE with an
// error on failure.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
// Cuts or extends the file at its pointer. Cutting a file this process maps fails with
// ERROR_USER_MAPPED_FILE.
BOOL SetEndOfFile(HANDLE file);

// Copies contents and attributes (a read-only source gives a read-only copy). With
// `failIfExists` an existing target fails with ERROR_FILE_EXISTS; a read-only target fails with
// ERROR_ACCESS_DENIED; a copy onto itself fails with ERROR_SHARING_VIOLATION. A copy cut short
// (disk full) leaves no target behind.
BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists);
// Replaces `name` with `size` bytes so that no cut (a crash, a full disk) leaves anything but
// the old file or the new one: the bytes go to a new file beside it (the target's name followed
// by ".kxnew-" and six characters), are flushed to the disk, renamed over the target, and the
// folder is flushed. On failure (112 disk full, 5 access denied, ...) the target is as it was
// and the new file is gone.
BOOL WriteFileReplacing(LPCSTR name, const void* data, DWORD size);
// The two halves of it, for replacing several files together: StageFileReplacing writes and
// flushes the new file beside `name` (its real path into `staged`; nothing is left on
// failure); CommitStagedFile renames it over `name` and flushes the folder;
// DiscardStagedFile removes it.
BOOL StageFileReplacing(LPCSTR name, const void* data, DWORD size, std::string* staged);
BOOL CommitStagedFile(const std::string& staged, LPCSTR name);
void DiscardStagedFile(const std::string& staged);
namespace win {
// Tests: the durable writes stop with ERROR_DISK_FULL once this many bytes have been written
// by them in all (-1: never).
long& DurableWriteByteLimit();
}  // namespace win
// Read-only files and folders fail with ERROR_ACCESS_DENIED.
BOOL DeleteFile(LPCSTR name);
// Renames a file or folder; an existing target fails with ERROR_ALREADY_EXISTS. A change of
// case only renames to the new spelling. Across file systems, files are copied and removed.
BOOL MoveFile(LPCSTR existing, LPCSTR target);

// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY, or FILE_ATTRIBUTE_NORMAL when neither;
// INVALID_FILE_ATTRIBUTES with an error when the path does not exist.
DWORD GetFileAttributes(LPCSTR name);
// FILE_ATTRIBUTE_READONLY clears every write bit; without it the owner's write bit is set.
// Other attributes are accepted and ignored.
BOOL SetFileAttributes(LPCSTR name, DWORD attributes);

// The critical-error mode: kept and returned as the platform does. The layer never shows a
// box of its own for a missing disc or file, so the mode changes nothing else.
UINT SetErrorMode(UINT mode);
constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;
