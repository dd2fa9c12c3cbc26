/*
 * Carries out Windows file calls with POSIX ones, translating paths through MapPath and failures
 * into last-error codes. CreateFile wraps a descriptor in a FileObject, and the handle calls look
 * that object up again and work on its descriptor and file offset. Whole-file replacement and
 * copying write a temporary file beside the target and rename it into place, so the target's name
 * refers to either the old or the finished contents. Calls that would cut or replace a file first
 * check whether it is mapped.
 */
#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win/file_errors.h"
#include "platform/win/mapped_files.h"
#include "platform/win/paths.h"

namespace win {
namespace {

// MoveFile reports this for anything but a regular file that would have to cross file systems.
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
// CreateFile takes this bit as both read and write access.
constexpr DWORD GENERIC_ALL = 0x10000000u;

// The owner's write bit alone decides, so mode 0464 is read-only although its group may write.
// Directories do not count as read-only.
bool IsReadOnly(const struct stat& st) {
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Maps the folder part of `windowsPath` and keeps its last component as written.
std::string MapFolderKeepName(const std::string& windowsPath) {
    std::string s = windowsPath;
    for (char& c : s) {
        if (c == '\\')
            c = '/';
    }
    auto slash = s.rfind('/');
    if (slash == std::string::npos) {
        // A drive prefix without a slash is dropped: "C:new.txt" becomes "new.txt", relative to
        // the current folder.
        std::string name = s.size() >= 2 && s[1] == ':' ? s.substr(2) : s;
        return name;
    }
    // For "Dir\New.txt" only "Dir/" is mapped and "New.txt" is appended as typed, which lets
    // MoveFile change the case of a name.
    std::string folder = MapPath(s.substr(0, slash + 1));
    return folder + s.substr(slash + 1);
}

// Fails with the error of a truncation that would pull a file from under a mapping.
bool MayTruncate(int fd) {
    FileId id;
    if (!FileIdOf(fd, &id))
        return true;
    // A mapping in this process is tested first and has its own code; a lock held elsewhere is a
    // sharing violation. The last error is set here, so callers just return failure.
    if (IsMappedHere(id)) {
        SetLastError(ERROR_USER_MAPPED_FILE);
        return false;
    }
    if (IsLockedElsewhere(fd, id)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return false;
    }
    return true;
}

// Continues after short writes until everything is out. On failure errno is still that of the
// failed write, and callers read it at once. A size of zero succeeds without touching `data`,
// which may then be null.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies the open `from` into a new file beside `target` and renames it over the target, so
// a copy cut short never leaves a damaged target. Sets the last error on failure.
bool CopyContents(int from, const struct stat& fromStat, const std::string& target) {
    // The temporary file shares the target's folder, because rename works only within one file
    // system. mkostemp writes the final name over the X's, hence the writable, terminated buffer.
    std::string temp = target + ".kxcopy-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int to = ::mkostemp(name.data(), O_CLOEXEC);
    if (to < 0) {
        SetLastErrorFromErrno(errno, target);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    int err = 0;
    for (;;) {
        ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Either failure leaves its reason in errno: the read's own, or that of the write inside
        // WriteAll.
        if (n < 0 || (n > 0 && !WriteAll(to, buffer.data(), size_t(n)))) {
            err = errno;
            break;
        }
        if (n == 0)
            break;
    }
    if (err == 0) {
        ::fchmod(to, fromStat.st_mode & 07777);
        // Times are set after the last write, which would otherwise change them again. SameCopy
        // relies on the copied modification time and permissions to recognise the file next time.
        const struct timespec times[2] = {fromStat.st_atim, fromStat.st_mtim};
        ::futimens(to, times);
    }
    // close can be the first to report a failed write, so its result counts, but an earlier error
    // is kept.
    if (::close(to) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(name.data(), target.c_str()) != 0)
        err = errno;
    // A failed rename ends here too, so no temporary file stays behind.
    if (err != 0) {
        ::unlink(name.data());
        SetLastErrorFromErrno(err, target);
        return false;
    }
    return true;
}

// Whether the target is already what a copy would make of it: the same bytes, times and
// permissions. Such a copy is left as it is (start-up copies the same files every time). The
// source is read from its start and left there.
bool SameCopy(int from, const struct stat& fromStat, const std::string& target,
              const struct stat& toStat) {
    // The cheap comparisons come first and spare most differing files a read. A target with
    // further hard links is copied anew, since the rename gives this name a file of its own.
    if (!S_ISREG(toStat.st_mode) || toStat.st_size != fromStat.st_size ||
        (toStat.st_mode & 07777) != (fromStat.st_mode & 07777) ||
        toStat.st_mtim.tv_sec != fromStat.st_mtim.tv_sec ||
        toStat.st_mtim.tv_nsec != fromStat.st_mtim.tv_nsec || toStat.st_nlink != 1)
        return false;
    const int to = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (to < 0)
        return false;
    std::vector<char> a(1 << 16), b(1 << 16);
    bool same = true;
    for (;;) {
        const ssize_t n = ::read(from, a.data(), a.size());
        if (n < 0 && errno == EINTR)
            continue;
        // At the end of the source the target must end as well, so one more byte is asked for and
        // none may come. A read error counts as different.
        if (n <= 0) {
            same = n == 0 && ::read(to, b.data(), 1) == 0;
            break;
        }
        ssize_t got = 0;
        // A read may return fewer bytes than asked for, so the target's block is filled up to `n`
        // before the two are compared.
        while (got < n) {
            const ssize_t m = ::read(to, b.data() + got, size_t(n - got));
            if (m < 0 && errno == EINTR)
                continue;
            if (m <= 0)
                break;
            got += m;
        }
        if (got != n || std::memcmp(a.data(), b.data(), size_t(n)) != 0) {
            same = false;
            break;
        }
    }
    ::close(to);
    ::lseek(from, 0, SEEK_SET);
    return same;
}

std::atomic<UINT> errorMode{0};

}  // namespace

// Takes ownership of `fd`, which the destructor closes. The two flags hold the access that was
// asked for, which can be narrower than the descriptor's: CREATE_ALWAYS with read access opens
// O_RDWR to truncate. Read and Write therefore test the flags.
FileObject::FileObject(int fd, bool canRead, bool canWrite, std::string realPath)
    : m_fd(fd), m_canRead(canRead), m_canWrite(canWrite), m_realPath(std::move(realPath)) {}

FileObject::~FileObject() {
    ::close(m_fd);
}

// Reads until `size` bytes have arrived or the file ends, starting at the descriptor's offset and
// moving it. On an error the bytes already read are still reported through `bytesRead`.
BOOL FileObject::Read(void* buffer, DWORD size, DWORD* bytesRead) {
    if (!m_canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    char* out = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < size) {
        ssize_t n = ::read(m_fd, out + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesRead)
                *bytesRead = done;
            SetLastErrorFromErrno(errno, m_realPath);
            return FALSE;
        }
        if (n == 0)
            break;  // end of file: success with a short count
        done += DWORD(n);
    }
    if (bytesRead)
        *bytesRead = done;
    return TRUE;
}

// Repeats short writes until `size` bytes are out. After an error `bytesWritten` tells how many
// went before it, and the file offset has moved by as much.
BOOL FileObject::Write(const void* buffer, DWORD size, DWORD* bytesWritten) {
    if (!m_canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const char* in = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < size) {
        ssize_t n = ::write(m_fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesWritten)
                *bytesWritten = done;
            SetLastErrorFromErrno(errno, m_realPath);
            return FALSE;
        }
        done += DWORD(n);
    }
    if (bytesWritten)
        *bytesWritten = done;
    return TRUE;
}

}  // namespace win

using namespace win;

// The share mode, security attributes and template handle are ignored. The disposition is checked
// against a stat of the path, turned into open flags, and any truncation is done last, on the open
// descriptor.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD, void*, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE) {
    if (!name || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string real = MapPath(name);
    if (real.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool read = access & (GENERIC_READ | GENERIC_ALL);
    const bool write = access & (GENERIC_WRITE | GENERIC_ALL);
    // CREATE_ALWAYS may truncate with read access alone; this disposition may not.
    if (disposition == TRUNCATE_EXISTING && !write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    const bool existed = ::stat(real.c_str(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
        // errno is still the one from the stat above; no call may come between them.
        SetLastErrorFromErrno(errno, real);
        return INVALID_HANDLE_VALUE;
    }
    const bool truncate =
        existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    // Tested here because open would let a privileged user write to a file whose write bit is off.
    if (existed && (write || truncate) && IsReadOnly(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }

    int flags = O_CLOEXEC;
    if ((read && write) || (truncate && !write)) {
        flags |= O_RDWR;  // a truncation needs write access even on a read handle
    } else if (write) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    // O_EXCL makes open fail if the file has appeared since the stat.
    if (disposition == CREATE_NEW)
        flags |= O_CREAT | O_EXCL;
    if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
        flags |= O_CREAT;
    // This applies only to a file that open creates, less the umask. A new file with mode 0444 can
    // still be written through this descriptor, as permissions are checked at opening.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = ::open(real.c_str(), flags, mode);
    if (fd < 0 && errno == EACCES && !read && !write)
        fd = ::open(real.c_str(), O_PATH | O_CLOEXEC);  // queries need no access
    if (fd < 0) {
        SetLastErrorFromErrno(errno, real);
        return INVALID_HANDLE_VALUE;
    }
    // Checked again on the descriptor, since the path may have come to name something else after
    // the stat.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // O_TRUNC is not among the flags because it would empty the file inside open, before
    // MayTruncate could refuse.
    if (truncate) {
        if (!MayTruncate(fd)) {
            ::close(fd);
            return INVALID_HANDLE_VALUE;
        }
        if (::ftruncate(fd, 0) != 0) {
            // Saved first, as close may change errno.
            const int err = errno;
            ::close(fd);
            SetLastErrorFromErrno(err, real);
            return INVALID_HANDLE_VALUE;
        }
    }
    HANDLE h = NewHandle(std::make_shared<FileObject>(fd, read, write, real));
    const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // ERROR_ALREADY_EXISTS accompanies a valid handle here: it tells the caller that the file was
    // there before. It is set last so that no earlier step can overwrite it.
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    auto f = ObjectAs<FileObject>(file);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // The low half is taken as unsigned so that its sign does not spill into the high half: high 1
    // and low 0 move by 4294967296, and -1 in both moves back one byte. Without a high half,
    // `distance` keeps its own sign.
    std::int64_t move = distanceHigh
                            ? std::int64_t((std::uint64_t(std::uint32_t(*distanceHigh)) << 32) |
                                           std::uint32_t(distance))
                            : std::int64_t(distance);
    std::int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(f->Descriptor(), 0, SEEK_CUR);
    } else if (method == FILE_END) {
        struct stat st;
        // The -1 sends a failed fstat to the same error exit as a failed lseek.
        base = ::fstat(f->Descriptor(), &st) == 0 ? st.st_size : -1;
    } else if (method != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        SetLastErrorFromErrno(errno, f->RealPath());
        return INVALID_SET_FILE_POINTER;
    }
    // Both limits are tested before the sum is formed. At position 10 a move of -11 is
    // ERROR_NEGATIVE_SEEK, and the file offset stays at 10.
    if ((move < 0 && base < -move) || (move > 0 && base > INT64_MAX - move)) {
        SetLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off_t position = ::lseek(f->Descriptor(), off_t(base + move), SEEK_SET);
    if (position < 0) {
        SetLastErrorFromErrno(errno, f->RealPath());
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = LONG(std::uint64_t(position) >> 32);
    // Position 4294967295 has the same low half as INVALID_SET_FILE_POINTER, so a caller needs the
    // cleared last error to tell it from a failure.
    SetLastError(ERROR_SUCCESS);
    return DWORD(std::uint64_t(position) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    auto f = ObjectAs<FileObject>(file);
    struct stat st;
    if (!f || ::fstat(f->Descriptor(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const std::uint64_t size = std::uint64_t(st.st_size);
    if (sizeHigh)
        *sizeHigh = DWORD(size >> 32);
    // A size whose low half equals INVALID_FILE_SIZE is told from a failure by this cleared error.
    SetLastError(ERROR_SUCCESS);
    return DWORD(size & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
    auto f = ObjectAs<FileObject>(file);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!f->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const int fd = f->Descriptor();
    off_t position = ::lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (position < 0 || ::fstat(fd, &st) != 0) {
        SetLastErrorFromErrno(errno, f->RealPath());
        return FALSE;
    }
    // Only shortening can take pages from under a mapping, so lengthening skips the check.
    // MayTruncate has set the last error.
    if (position < st.st_size && !MayTruncate(fd))
        return FALSE;
    // A position beyond the end lengthens the file with zero bytes.
    if (::ftruncate(fd, position) != 0) {
        SetLastErrorFromErrno(errno, f->RealPath());
        return FALSE;
    }
    return TRUE;
}

// One process-wide count, returned by reference so that callers can set it. A negative value means
// no limit; otherwise it is the number of bytes StageFileReplacing may still write, and each
// staging lowers it.
long& win::DurableWriteByteLimit() {
    static long limit = -1;
    return limit;
}

// Writes the new contents to a temporary file beside the target and forces them to disk, leaving
// the target untouched. On success `staged` receives the temporary file's real path, which goes to
// CommitStagedFile or DiscardStagedFile. On failure the file is removed and `staged` is unchanged.
BOOL StageFileReplacing(LPCSTR name, const void* data, DWORD size, std::string* staged) {
    using namespace win;
    if (!name || !staged || (!data && size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string target = MapFolderKeepName(name);
    std::string temp = target + ".kxnew-XXXXXX";
    std::vector<char> tempName(temp.begin(), temp.end());
    tempName.push_back(0);
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, target);
        return FALSE;
    }
    int err = 0;
    DWORD toWrite = size;
    long& limit = DurableWriteByteLimit();
    // With a limit of 100, a first write of 60 leaves 40. A second write of 60 is cut to 40,
    // leaves 0 and fails with ENOSPC, just as a full disk stops partway.
    if (limit >= 0 && long(toWrite) > limit)
        toWrite = DWORD(limit);
    if (!WriteAll(fd, static_cast<const char*>(data), toWrite))
        err = errno;
    if (err == 0 && limit >= 0) {
        limit -= long(toWrite);
        if (toWrite < size)
            err = ENOSPC;
    }
    struct stat old;
    // mkostemp creates the file for its owner only, so it is given the old target's permissions,
    // or 0644 when there is none.
    if (err == 0)
        ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0) {
        ::unlink(tempName.data());
        SetLastErrorFromErrno(err, target);
        return FALSE;
    }
    staged->assign(tempName.data());
    return TRUE;
}

// Renames the staged file over the target. The staged file is gone afterwards either way, so a
// failed commit cannot be repeated without staging again. `name` should be the one it was staged
// for, which keeps the rename within one folder.
BOOL CommitStagedFile(const std::string& staged, LPCSTR name) {
    using namespace win;
    const std::string target = MapFolderKeepName(name ? name : "");
    if (!name || ::rename(staged.c_str(), target.c_str()) != 0) {
        // Read before the unlink can change errno. A null name made no system call, so it gets a
        // code of its own.
        const int err = name ? errno : EINVAL;
        ::unlink(staged.c_str());
        SetLastErrorFromErrno(err, target);
        return FALSE;
    }
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    // Syncing the folder makes the rename itself last through a crash. Its failure is not
    // reported, because the new file is already in place.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return TRUE;
}

void DiscardStagedFile(const std::string& staged) {
    ::unlink(staged.c_str());
}

// The commit runs only after a successful staging, and a failure in either step leaves the old
// target as it was.
BOOL WriteFileReplacing(LPCSTR name, const void* data, DWORD size) {
    std::string staged;
    return StageFileReplacing(name, data, size, &staged) && CommitStagedFile(staged, name);
}

BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = MapPath(existing);
    const std::string to = MapPath(target);
    if (from.empty() || to.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetLastErrorFromErrno(errno, from);
        return FALSE;
    }
    struct stat fromStat, toStat;
    DWORD error = ERROR_SUCCESS;
    // `fromStat` and `toStat` hold values only when these are true, so every later use is guarded
    // by them.
    const bool sourceKnown = ::fstat(in, &fromStat) == 0;
    const bool targetExists = ::stat(to.c_str(), &toStat) == 0;
    if (!sourceKnown || S_ISDIR(fromStat.st_mode)) {
        error = ERROR_ACCESS_DENIED;
    } else if (targetExists) {
        // Device and inode show that both paths lead to one file, even through a link or another
        // spelling. This comes before `failIfExists`, so a copy onto itself is a sharing violation
        // in both modes.
        if (toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino) {
            error = ERROR_SHARING_VIOLATION;
        } else if (failIfExists) {
            error = ERROR_FILE_EXISTS;
        } else if (S_ISDIR(toStat.st_mode) || IsReadOnly(toStat)) {
            error = ERROR_ACCESS_DENIED;
        } else if (IsMappedHere(FileId{toStat.st_dev, toStat.st_ino})) {
            error = ERROR_USER_MAPPED_FILE;
        }
    }
    if (error != ERROR_SUCCESS) {
        ::close(in);
        SetLastError(error);
        return FALSE;
    }
    if (targetExists && SameCopy(in, fromStat, to, toStat)) {
        ::close(in);
        return TRUE;
    }
    // CopyContents reads from the current offset, so it depends on SameCopy having put `in` back
    // to the start.
    const bool copied = CopyContents(in, fromStat, to);
    ::close(in);
    return copied ? TRUE : FALSE;
}

BOOL DeleteFile(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string real = MapPath(name);
    struct stat st;
    // lstat looks at a link itself, so a link is deleted rather than its target, even when it
    // dangles.
    if (real.empty() || ::lstat(real.c_str(), &st) != 0) {
        SetLastErrorFromErrno(real.empty() ? ENOTDIR : errno, real);
        return FALSE;
    }
    // unlink asks for write access to the folder, not the file, so the read-only rule has to be
    // enforced here. A link's own mode bits say nothing about that and are not tested.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(real.c_str()) != 0) {
        SetLastErrorFromErrno(errno, real);
        return FALSE;
    }
    return TRUE;
}

// Tries a rename that refuses to replace, then a plain rename where the file system lacks that,
// and finally copy and delete across file systems. Directories and links can be renamed but not
// copied.
BOOL MoveFile(LPCSTR existing, LPCSTR target) {
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = MapPath(existing);
    std::string to = MapPath(target);
    struct stat fromStat, toStat;
    if (from.empty() || ::lstat(from.c_str(), &fromStat) != 0) {
        SetLastErrorFromErrno(from.empty() ? ENOTDIR : errno, from);
        return FALSE;
    }
    if (!to.empty() && ::lstat(to.c_str(), &toStat) == 0) {
        // Another file under the target name stops the move. The same device and inode mean that
        // the target is only another name for the source.
        if (toStat.st_dev != fromStat.st_dev || toStat.st_ino != fromStat.st_ino) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // If "readme" is moved to "README" and MapPath finds the existing file, its spelling would
        // hide the change, so the name is taken as typed.
        to = MapFolderKeepName(target);  // the same file: a change of case
        if (to == from)
            return TRUE;
    }
    if (to.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The kernel makes the test and the rename one step, so a target created since the lstat is
    // not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // A file system without no-replace renames; the existence test above stands in.
        if (::rename(from.c_str(), to.c_str()) == 0)
            return TRUE;
        // The new error goes through the tests below, so EXDEV from the plain rename also leads to
        // the copy.
        err = errno;
    }
    if (err == EEXIST) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (err == EXDEV) {
        if (!S_ISREG(fromStat.st_mode)) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            SetLastErrorFromErrno(errno, from);
            return FALSE;
        }
        const bool copied = CopyContents(in, fromStat, to);
        ::close(in);
        // The source goes only after the copy is complete and in place; a failed copy leaves it
        // alone.
        if (copied)
            ::unlink(from.c_str());
        return copied ? TRUE : FALSE;
    }
    // The source was found above, so ENOENT points to the target's folder and the code is worked
    // out from `to`.
    SetLastErrorFromErrno(err, err == ENOENT ? to : from);
    return FALSE;
}

DWORD GetFileAttributes(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string real = MapPath(name);
    struct stat st;
    // Unlike DeleteFile this follows links, so a dangling link counts as not found.
    if (real.empty() || ::stat(real.c_str(), &st) != 0) {
        SetLastErrorFromErrno(real.empty() ? ENOTDIR : errno, real);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    // One attribute is returned, not a combination: directory, read-only or normal.
    return IsReadOnly(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(LPCSTR name, DWORD attributes) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string real = MapPath(name);
    struct stat st;
    if (real.empty() || ::stat(real.c_str(), &st) != 0) {
        SetLastErrorFromErrno(real.empty() ? ENOTDIR : errno, real);
        return FALSE;
    }
    // Directories accept the call and keep their mode, in line with IsReadOnly, which does not
    // count them as read-only.
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Setting read-only clears all three write bits, but clearing it gives back only the owner's:
    // 0664 becomes 0444 and then 0644.
    mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    if (::chmod(real.c_str(), mode) != 0) {
        SetLastErrorFromErrno(errno, real);
        return FALSE;
    }
    return TRUE;
}

// Stores the mode and returns the previous one in a single atomic step. The calls in this file do
// not consult it.
UINT SetErrorMode(UINT mode) {
    return errorMode.exchange(mode);
}
