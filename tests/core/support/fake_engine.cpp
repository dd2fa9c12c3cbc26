/*
 * Lets the test program itself play the engine. InstallFakeEngine writes the rules to a file and
 * puts a shell script in the engine's place, which starts this same executable with
 * KESTRIX_FAKE_ENGINE set. The initializer of `runAsFake` sees the variable before any test runs
 * and turns the process into the fake, which answers from the rules and logs each command for
 * FakeEngineLog. HangGuard separately ends a test program whose guarded call does not return in
 * time.
 */
#include "support/fake_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Rules file: one rule a line, "<command hex> <reply hex> <repeat> <end>", so that any bytes
// pass through unharmed.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    // The rules are read back with >>, which skips blanks, so an empty field would shift the ones
    // after it. Unhex turns the single "-" back into an empty string, as it takes only whole
    // pairs.
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

// write may take only part of the bytes, so it is repeated from where it stopped. Going straight
// to descriptor 1 leaves nothing waiting in a buffer.
void Put(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            ::_exit(9);
        done += size_t(n);
    }
}

int RunFakeEngine(const std::string& rulesPath) {
    std::vector<FakeEngineRule> rules;
    std::ifstream in(rulesPath);
    std::string command, reply;
    FakeEngineRule rule;
    while (in >> command >> reply >> rule.repeat >> rule.end) {
        rule.command = Unhex(command);
        rule.reply = Unhex(reply);
        rules.push_back(rule);
    }
    // Swaps the extension, so king.fake logs to king.log, the name FakeEngineLog opens.
    const std::string logPath = rulesPath.substr(0, rulesPath.rfind('.')) + ".log";
    // The prompt goes out before any command is read.
    Put(")");
    std::string text;
    char c;
    while (::read(0, &c, 1) == 1) {
        // A zero byte ends a command; line ends before it are stripped below, so rules are written
        // without them.
        if (c != '\0') {
            text += c;
            continue;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Opened and closed for each command, so the log is complete even while the fake still
        // runs or after it is killed.
        if (FILE* log = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(log, "%s\n", text.c_str());
            std::fclose(log);
        }
        // Handled after logging but before the rules, so a rule for "q" is never used.
        if (text == "q")
            return 0;
        bool answered = false;
        for (const FakeEngineRule& r : rules) {
            if (r.command != text)
                continue;
            // The first matching rule wins. A repeat of 0 sends nothing and still counts as
            // answered, which plays a silent engine; a command without a rule gets the bare
            // prompt.
            for (int i = 0; i < r.repeat; ++i)
                Put(r.reply);
            if (r.end)
                return 0;
            answered = true;
            break;
        }
        if (!answered)
            Put(")");
        text.clear();
    }
    return 0;
}

// Runs before the tests: a start as the fake runs the fake and nothing else.
const bool runAsFake = [] {
    // _exit skips destructors and exit handlers, so nothing of the test program runs in the fake.
    if (const char* rules = std::getenv("KESTRIX_FAKE_ENGINE"))
        ::_exit(RunFakeEngine(rules));
    return false;
}();

}  // namespace

void InstallFakeEngine(const std::string& folder, const std::string& program,
                       const std::vector<FakeEngineRule>& rules) {
    const std::string rulesPath = folder + "/" + program + ".fake";
    std::ofstream out(rulesPath);
    for (const FakeEngineRule& r : rules)
        out << Hex(r.command) << ' ' << Hex(r.reply) << ' ' << r.repeat << ' ' << r.end << '\n';
    // readlink adds no terminating zero; the cleared array and the size less one provide it.
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) < 0)
        return;
    // The loader starts programs from its own folder: a link would start the staged ones.
    const std::string loader = folder + "/run386";
    std::error_code ec;
    if (std::filesystem::is_symlink(loader, ec)) {
        // The target is read before the link is removed, as it could not be found afterwards.
        const std::filesystem::path staged = std::filesystem::read_symlink(loader, ec);
        std::filesystem::remove(loader, ec);
        std::filesystem::copy_file(staged, loader, ec);
    }
    const std::string script = folder + "/" + program;
    ::unlink(script.c_str());  // it may be a link to the staged program
    // The stream closes at the end of this statement, so the script is complete before it is made
    // executable. `exec` keeps the process id, so the fake is the very process that was started.
    std::ofstream(script) << "#!/bin/sh\nKESTRIX_FAKE_ENGINE='" << rulesPath << "' exec '" << self
                          << "'\n";
    ::chmod(script.c_str(), 0755);
}

// The log is appended to, so it covers all runs in this folder; without a log the list is empty.
std::vector<std::string> FakeEngineLog(const std::string& folder, const std::string& program) {
    std::vector<std::string> lines;
    std::ifstream in(folder + "/" + program + ".log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

HangGuard::HangGuard(long long ms, std::string what) {
    m_watch = std::thread([this, ms, what = std::move(what)] {
        std::unique_lock<std::mutex> l(m_lock);
        // The condition is tested before waiting too, so a guard released before this thread gets
        // here returns at once.
        if (m_done.wait_for(l, std::chrono::milliseconds(ms), [this] { return m_returned; }))
            return;
        std::fprintf(stderr, "HANG: %s did not return within %lld ms\n", what.c_str(), ms);
        std::fflush(nullptr);
        ::_exit(3);
    });
}

HangGuard::~HangGuard() {
    {
        // Setting the flag under the lock keeps it from slipping in between the watcher's test and
        // its wait, where the notification would be lost.
        std::lock_guard<std::mutex> g(m_lock);
        m_returned = true;
    }
    m_done.notify_all();
    // A thread must be joined before its object is destroyed, or the program is terminated.
    m_watch.join();
}
