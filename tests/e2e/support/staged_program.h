// Runs the staged program as a user would, headless: a private copy of the installation in a
// temporary folder with its own Windows folder, runtime folder and home, the offscreen Qt
// platform, and the program's automation channel to look at it and close it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

class StagedProgram {
  public:
    StagedProgram();
    ~StagedProgram();

    const std::string& Root() const { return m_root; }
    std::string InstallFolder() const { return m_root + "/kestrix"; }
    std::string AutomationFolder() const { return m_root + "/auto"; }
    // The start-up intro of the copy's settings: 0 the movie, 1 the still pictures, 2 none (the
    // copy's default).
    void SetIntroChoice(int choice);

    // Starts the program with `args`; another instance may be started beside it. An instance
    // given its own automation folder (under Root()) answers commands there.
    pid_t Start(const std::vector<std::string>& args = {}, const std::string& automation = "auto");
    // Waits up to `seconds` for `pid` to end; its exit code, or nothing on a time-out.
    std::optional<int> WaitExit(pid_t pid, double seconds);
    // One automation command; "" when it cannot be reached in time.
    std::string Command(const std::string& line, double seconds = 20,
                        const std::string& automation = "auto");
    // Waits until the main window is shown; false on a time-out.
    bool WaitForMainWindow(double seconds = 30, const std::string& automation = "auto");
    // The message boxes the program showed, one "<type> <text>" a line.
    std::vector<std::string> Boxes() const;
    // What the program wrote to its error output (its debugger output).
    std::string ErrorOutput(pid_t pid) const;
    // Processes still running from the private installation (engines, companions).
    std::vector<pid_t> ProcessesFromInstall() const;
    // Where e2e tests put their screenshots.
    static std::string OutputFolder();

  private:
    std::string m_root;
    std::vector<pid_t> m_started;
};

}  // namespace e2e
