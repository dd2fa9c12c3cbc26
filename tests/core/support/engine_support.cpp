/*
 * Gives the engine tests a scripted device, private folders and a view of this process's children.
 * The device works on a State that the test owns: Write records the bytes and lets `onWrite`
 * append a reply to `output`, which Peek copies and Read takes away. The folder helpers build a
 * place where real engine programs can run, and the /proc helpers tell whether those programs have
 * gone.
 */
#include "support/engine_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

bool ScriptDevice::Write(const void* bytes, DWORD count) {
    if (s->ended)
        return false;
    std::string text(static_cast<const char*>(bytes), count);
    // Recorded before the callback runs, so `onWrite` already sees this write in `written`. Its
    // reply is ready by the time Write returns.
    s->written += text;
    if (s->onWrite)
        s->onWrite(*s, text);
    return true;
}

// Leaves the output in place. With a null buffer it just reports how many bytes, up to `size`, are
// waiting.
DWORD ScriptDevice::Peek(char* buffer, DWORD size) {
    DWORD n = std::min<DWORD>(size, DWORD(s->output.size()));
    if (buffer && n)
        std::memcpy(buffer, s->output.data(), n);
    return n;
}

// Does not wait: the timeout is ignored and an empty output gives 0 at once.
DWORD ScriptDevice::Read(char* buffer, DWORD size, DWORD) {
    DWORD n = std::min<DWORD>(size, DWORD(s->output.size()));
    std::memcpy(buffer, s->output.data(), n);
    s->output.erase(0, n);
    return n;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/kestrix-engine-XXXXXX";
    path = ::mkdtemp(pattern);
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void TempFolder::Write(const std::string& name, const std::string& text) const {
    std::ofstream(path + "/" + name, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
std::string TempFolder::Read(const std::string& name) const {
    std::ifstream file(path + "/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string StagedInstallFolder() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    return std::string(stage ? stage : "") + "/kestrix";
}

void LinkStagedPrograms(const std::string& folder) {
    // create_symlink throws when the name is taken, so the folder must not hold these programs
    // yet.
    for (const char* name : {"run386", "king", "queen", "tavrel"})
        std::filesystem::create_symlink(StagedInstallFolder() + "/" + name, folder + "/" + name);
}

std::string ChildProcesses() {
    std::string ids;
    const long self = long(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return ids;
    while (dirent* e = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0])))
            continue;
        std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...: the name may hold blanks, so read after the last ')'.
        size_t close = line.rfind(')');
        // A process may end between the listing and this read; its line is then empty and it is
        // skipped.
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        // A child that has ended but has not been waited for is still listed, with its state, as
        // in "1234(Z)".
        if (ppid == self)
            ids += std::string(ids.empty() ? "" : " ") + e->d_name + "(" + state + ")";
    }
    ::closedir(proc);
    return ids;
}

// Looks every 20 ms. The clock is read only after a child was seen, so even 0 ms gets one look.
bool NoChildLeft(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ChildProcesses().empty()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
