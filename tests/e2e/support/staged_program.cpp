/*
 * Gives each test a throwaway installation under /tmp and drives the program in it from outside.
 * The constructor fills the folder, Start forks a child whose environment points at it, and
 * Command, WaitForMainWindow and Boxes then talk to that child through files in its automation
 * folder. The list of started pids ties these together: its order names the error files that
 * ErrorOutput reads back, and the destructor walks it to end what still runs before it deletes the
 * folder.
 */
#include "support/staged_program.h"

#include "common/dialog_automation.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "build/stage";
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Copies the stage, but links the sound archives and the rendered 3-D sets (the program only
// reads them, and they are most of the stage's bytes) instead of copying them for every test. A
// test that changes a file in its copy writes through a link into the stage itself: such files (the
// picture archives that tests damage on purpose, everything else) stay real copies.
void CopyStage(const fs::path& from, const fs::path& to) {
    // A symlink's relative target is resolved from the link's own folder, so a relative stage such
    // as "build/stage" has to be made absolute before links are created from it.
    const fs::path stage = fs::absolute(from);
    for (auto it = fs::recursive_directory_iterator(stage); it != fs::end(it); ++it) {
        const fs::path rel = fs::relative(it->path(), stage);
        const fs::path target = to / rel;
        const std::string top = rel.begin()->string();
        // This case must stand before the general directory case, which would otherwise take the
        // folder and copy its contents.
        if (it->is_directory() && rel == fs::path("disc1") / "sets3d") {
            fs::create_directory_symlink(it->path(), target);
            // Without this the iterator would go down into the linked folder and copy each file
            // through the link onto the stage itself.
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            fs::create_directories(target);
        } else if (top == "disc1" && it->path().extension() == ".bag" &&
                   it->path().filename().string().rfind("snd", 0) == 0) {
            fs::create_symlink(it->path(), target);
        } else {
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
        }
    }
}

}  // namespace

// The folder lies under the build folder and not under m_root, so the pictures outlive the
// destructor.
std::string StagedProgram::OutputFolder() {
    const char* b = std::getenv("KESTRIX_BUILD");
    std::string dir = std::string(b ? b : "build") + "/e2e-output";
    fs::create_directories(dir);
    return dir;
}

StagedProgram::StagedProgram() {
    char tmpl[] = "/tmp/kestrix-e2e-XXXXXX";
    m_root = ::mkdtemp(tmpl);
    // The copy comes first: the marker checks below look at what it brought, and SetIntroChoice
    // edits the copied "user.cfg".
    CopyStage(Stage(), m_root);
    for (const char* d : {"auto", "run", "home", "windows"})
        fs::create_directories(m_root + "/" + d);
    // The disc markers come with the data; a bare staging gets them here.
    if (!fs::exists(m_root + "/disc1/disc1.id"))
        Write(m_root + "/disc1/disc1.id", "1\n");
    if (!fs::exists(m_root + "/disc2/disc2.id"))
        Write(m_root + "/disc2/disc2.id", "2\n");
    SetIntroChoice(2);  // no intro, unless a test asks for one
    Write(m_root + "/windows/orvane.ini",
          "[Kestrix]\nInstallPath=" + m_root + "/kestrix\nCDPath=" + m_root +
              "/disc1\nCD2Path=" + m_root + "/disc2\nInternetReady=0\n");
}

void StagedProgram::SetIntroChoice(int choice) {
    // Value 19 of the 23 little-endian values of "user.cfg".
    std::fstream file(InstallFolder() + "/user.cfg",
                      std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both reading and writing doesn't create a file, so a stage without "user.cfg" is
    // left as it is.
    if (!file)
        return;
    // Each value takes four bytes, so value 19 starts at byte 76. The low byte goes first and the
    // other three are zero: choice 2 is written as 2, 0, 0, 0.
    file.seekp(19 * 4);
    const char bytes[4] = {char(choice), 0, 0, 0};
    file.write(bytes, 4);
}

StagedProgram::~StagedProgram() {
    for (pid_t p : m_started) {
        if (::kill(p, 0) == 0)
            ::kill(p, SIGKILL);
        ::waitpid(p, nullptr, WNOHANG);
    }
    // Engines and companions aren't in m_started, since the program launched them itself; they are
    // found by where their executable lies.
    for (pid_t p : ProcessesFromInstall())
        ::kill(p, SIGKILL);
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

pid_t StagedProgram::Start(const std::vector<std::string>& args, const std::string& automation) {
    fs::create_directories(m_root + "/" + automation);
    std::string exe = InstallFolder() + "/kestrix";
    // Numbered by the pid's coming index in m_started: the first start writes "stderr-0.txt", the
    // second "stderr-1.txt".
    std::string err = m_root + "/stderr-" + std::to_string(m_started.size()) + ".txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("KESTRIX_WINDOWS_DIR", (m_root + "/windows").c_str(), 1);
        ::setenv("KESTRIX_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
        ::setenv("KESTRIX_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
        ::setenv("KESTRIX_AUTOMATION", (m_root + "/" + automation).c_str(), 1);
        ::setenv("KESTRIX_DEBUG", "1", 1);
        ::setenv("HOME", (m_root + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root + "/home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root + "/home/.local/share").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (FILE* f = std::freopen(err.c_str(), "w", stderr))
            (void)f;
        // Exit code 126 tells that the install folder couldn't be entered, 127 that the program
        // couldn't be executed; WaitExit hands either on like the program's own code.
        if (::chdir(InstallFolder().c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    m_started.push_back(pid);
    return pid;
}

std::optional<int> StagedProgram::WaitExit(pid_t pid, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // An end by signal is given as 128 plus its number, as shells do: SIGKILL, 9, gives 137.
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // No such child, for example because an earlier call has already collected it: the answer
        // is empty at once, without waiting for the deadline.
        if (r < 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::string StagedProgram::Command(const std::string& line, double seconds,
                                   const std::string& automation) {
    return testing_support::AutomationCommand(m_root + "/" + automation + "/control", line,
                                              seconds);
}

bool StagedProgram::WaitForMainWindow(double seconds, const std::string& automation) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        // The short limit keeps one unanswered query from using up the whole wait; an unreachable
        // program gives "", which doesn't match, and the loop tries again.
        std::string w = Command("windows", 0.5, automation);
        if (w.find("Kestrix") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The log is read from its start on each call, so boxes from earlier steps are still in the
// answer; without a log it is empty.
std::vector<std::string> StagedProgram::Boxes() const {
    std::vector<std::string> lines;
    std::ifstream in(AutomationFolder() + "/boxes.log");
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::string StagedProgram::ErrorOutput(pid_t pid) const {
    for (size_t i = 0; i < m_started.size(); ++i) {
        if (m_started[i] != pid)
            continue;
        std::ifstream in(m_root + "/stderr-" + std::to_string(i) + ".txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    return "";
}

std::vector<pid_t> StagedProgram::ProcessesFromInstall() const {
    std::vector<pid_t> found;
    std::string install = InstallFolder();
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ec;
        fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        // Links that can't be read, such as those of other users' processes, are skipped; the rest
        // count when their path begins with the install folder.
        if (!ec && exe.string().rfind(install, 0) == 0)
            found.push_back(pid_t(std::stoi(name)));
    }
    return found;
}

}  // namespace e2e
