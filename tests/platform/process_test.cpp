// Child programs: lookup, standard streams, exit codes, termination, reaping.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/win/command_line.h"
#include "platform/win/pipe.h"
#include "platform/win/process.h"
#include "support/child.h"

namespace {

using namespace testing_support;

// Returns up to `size` waiting bytes without taking them and puts the full count in `total`. With
// size 0 it copies nothing and serves as a plain count.
std::string Peeked(HANDLE h, DWORD size, DWORD* total) {
    std::string buf(size, '\0');
    DWORD got = 0;
    if (!PeekNamedPipe(h, buf.data(), size, &got, total, nullptr))
        return "<failed>";
    buf.resize(got);
    return buf;
}

TEST(CommandLine, SplitsWithWindowsQuotingRules) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"run386 king.exe -h0", {"run386", "king.exe", "-h0"}},
        {"  tavrel.exe\tFrame   e1  ", {"tavrel.exe", "Frame", "e1"}},
        {"\"C:\\Program Files\\x.exe\" a", {"C:\\Program Files\\x.exe", "a"}},
        {"p \"two words\" \"\"", {"p", "two words", ""}},
        {"p a\\\\b c\\\"d", {"p", "a\\\\b", "c\"d"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p x\"y z\"w", {"p", "xy zw"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::SplitCommandLine(c.line), c.words) << c.line;
}

class Processes : public ::testing::Test {
  protected:
    TempFolder temp;
};

TEST_F(Processes, ChildReadsWhatWeWriteAndWePeekAndReadWhatItWrites) {
    Child c;
    ASSERT_TRUE(Start(&c, "kxchild.exe echo", temp.Path().c_str())) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(c.input, "hello engine", 12, &written, nullptr));
    EXPECT_EQ(written, 12u);

    DWORD total = 0;
    // The comma runs the peek for its effect on `total`, then tests the count. Waiting for all 12
    // bytes lets the single read below expect the whole text.
    ASSERT_TRUE(WaitUntil([&] { return Peeked(c.output, 0, &total), total == 12; }));
    EXPECT_EQ(Peeked(c.output, 5, &total), "hello");
    EXPECT_EQ(total, 12u);
    EXPECT_EQ(Peeked(c.output, 5, &total), "hello") << "a peek took bytes off the pipe";

    char buf[100];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(c.output, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "hello engine");

    // Closing its input ends the child; then its output reports end of file.
    CloseHandle(c.input);
    c.input = nullptr;
    // Once the child has ended, nobody holds the write end and the pipe is empty, so the next read
    // fails at once instead of blocking.
    EXPECT_EQ(c.Wait(), 0u);
    EXPECT_FALSE(ReadFile(c.output, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_EQ(got, 0u);
    // Even a peek that asks only for the count reports the broken pipe.
    EXPECT_FALSE(PeekNamedPipe(c.output, nullptr, 0, nullptr, &total, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_TRUE(Reaped(c.pi.dwProcessId));
}

TEST_F(Processes, ArgumentsArriveAsTheWordsOfTheCommandLine) {
    Child c;
    // Without the C++ escapes the tail reads a\"b ; $HOME `x`. A shell would end the command at
    // the semicolon, expand the variable and run x; here each arrives as a plain word, and the
    // child prints the words joined by bars.
    ASSERT_TRUE(Start(&c, "kxchild.exe say \"two words\" a\\\"b ; $HOME `x`", temp.Path().c_str()));
    EXPECT_EQ(c.ReadAll(), "two words|a\"b|;|$HOME|`x`") << "a shell saw the command line";
    EXPECT_EQ(c.Wait(), 0u);
}

TEST_F(Processes, ExitCodesAreReportedAndEveryChildIsReaped) {
    // 0 and 255 are the ends of the range that a Unix exit status can carry.
    for (int code : {0, 1, 42, 255}) {
        Child c;
        ASSERT_TRUE(Start(&c, "kxchild.exe exit " + std::to_string(code), temp.Path().c_str()));
        EXPECT_EQ(c.Wait(), DWORD(code));
        EXPECT_TRUE(Reaped(c.pi.dwProcessId)) << "zombie left for exit " << code;
    }
}

TEST_F(Processes, TimedWaitTerminateAndExitCode) {
    Child c;
    ASSERT_TRUE(Start(&c, "kxchild.exe hang", temp.Path().c_str()));
    EXPECT_EQ(GetProcessId(c.pi.hProcess), c.pi.dwProcessId);
    // The child does not end by itself, so the wait must run out and leave it running.
    EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 100), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
    // STILL_ACTIVE is 259, above the largest exit status of 255, so it cannot be mistaken for a
    // real one.
    EXPECT_EQ(code, STILL_ACTIVE);

    ASSERT_TRUE(TerminateProcess(c.pi.hProcess, 7));
    // Termination may finish after the call returns, so wait before reading the code.
    EXPECT_EQ(WaitForSingleObject(c.pi.hProcess, 10000), WAIT_OBJECT_0);
    // The thread handle must be signaled along with the process; a timeout of 0 only looks and
    // does not wait.
    EXPECT_EQ(WaitForSingleObject(c.pi.hThread, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(Reaped(c.pi.dwProcessId));
    EXPECT_FALSE(TerminateProcess(c.pi.hProcess, 1)) << "terminated a process that had ended";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Processes, ProgramIsFoundInTheCurrentFolderFirstThenTheInstallFolder) {
    {
        Child c;
        // The temp folder has no such program yet, so the one in the install folder runs. The
        // child prints its own path, then its working folder.
        ASSERT_TRUE(Start(&c, "kxchild.exe where", temp.Path().c_str()));
        EXPECT_EQ(c.ReadAll(), TestProgramFolder() + "/kxchild\n" + temp.Path() + "\n");
    }
    // A copy in the current folder must now win over the installed one, so the first printed line
    // changes.
    std::filesystem::copy_file(TestProgramFolder() + "/kxchild", temp.Path() + "/kxchild");
    {
        Child c;
        ASSERT_TRUE(Start(&c, "KXCHILD.exe where", temp.Path().c_str()) == FALSE)
            << "names are case-sensitive; only the .exe suffix is not";
        ASSERT_TRUE(Start(&c, "kxchild.EXE where", temp.Path().c_str()));
        EXPECT_EQ(c.ReadAll(), temp.Path() + "/kxchild\n" + temp.Path() + "\n");
    }
}

TEST_F(Processes, FailuresAreCleanAndStartNothing) {
    // The stream is a temporary, closed at the end of the statement. The mode set next has no
    // execute bit: the file is found but cannot be run.
    std::ofstream(temp.Path() + "/plain") << "not a program";
    ::chmod((temp.Path() + "/plain").c_str(), 0644);
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    struct Case {
        std::string line;
        std::string folder;
        // Null gives the child no output handle; the event is a valid handle that cannot serve as
        // a stream.
        HANDLE stdOut;
        DWORD error;
    } cases[] = {
        {"nosuch.exe", temp.Path(), nullptr, ERROR_FILE_NOT_FOUND},
        {"/bin/sh -c true", temp.Path(), nullptr, ERROR_SUCCESS},    // a path is used as given
        {"sh -c true", temp.Path(), nullptr, ERROR_FILE_NOT_FOUND},  // never through $PATH
        {"plain.exe", temp.Path(), nullptr, ERROR_ACCESS_DENIED},
        {"kxchild.exe exit 0", temp.Path() + "/missing", nullptr, ERROR_DIRECTORY},
        {"kxchild.exe exit 0", temp.Path(), event, ERROR_INVALID_HANDLE},
        {"", temp.Path(), nullptr, ERROR_INVALID_PARAMETER},
    };
    // Not const, because CreateProcess takes a writable command line.
    for (auto& c : cases) {
        STARTUPINFO si{};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = c.stdOut;
        PROCESS_INFORMATION pi{};
        BOOL ok = CreateProcess(nullptr, c.line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                c.folder.c_str(), &si, &pi);
        // ERROR_SUCCESS marks the row that must start. Only that row yields handles to close.
        if (c.error == ERROR_SUCCESS) {
            ASSERT_TRUE(ok) << c.line;
            EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
            continue;
        }
        EXPECT_FALSE(ok) << c.line;
        EXPECT_EQ(GetLastError(), c.error) << c.line;
        // The struct was zeroed before the call, so a failed start must leave the handle null.
        EXPECT_EQ(pi.hProcess, nullptr) << c.line;
    }
    char line[] = "kxchild.exe exit 0";
    // Both the startup info and the result struct are missing here.
    EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, nullptr,
                               nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The event is open but is not a process, so the process calls must refuse it.
    EXPECT_FALSE(GetExitCodeProcess(event, nullptr));
    EXPECT_FALSE(TerminateProcess(event, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcessId(nullptr), 0u);
    CloseHandle(event);
}

TEST_F(Processes, ChildGetsOnlyItsStandardStreams) {
    int leaky = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    HANDLE r, w;
    // Open in the parent while the child starts, so both ends of this pipe would show up if
    // handles were passed on by mistake.
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    Child c;
    ASSERT_TRUE(Start(&c, "kxchild.exe fds", temp.Path().c_str()));
    // The child lists descriptors beyond its standard streams, so no output means that none came
    // through.
    EXPECT_EQ(c.ReadAll(), "") << "descriptors leaked into the child";
    EXPECT_EQ(c.Wait(), 0u);
    ::close(leaky);
    CloseHandle(r);
    CloseHandle(w);
}

TEST_F(Processes, EnvironmentBlockReplacesTheInheritedOne) {
    HANDLE r, w;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    STARTUPINFO si{};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = w;
    PROCESS_INFORMATION pi{};
    // Here a shell is started on purpose, to show which variables the child sees. KX_ONE is 1 and
    // HOME is not in the block, so the output is "1-".
    char line[] = "/bin/sh -c \"echo $KX_ONE-$HOME\"";
    // Each entry ends with a null, and the literal's own final null adds the empty entry that
    // closes the block.
    const char env[] = "KX_ONE=1\0OTHER=2\0";
    ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, TRUE, 0, (LPVOID)env,
                              temp.Path().c_str(), &si, &pi));
    // Leaves the child side as the only writer; otherwise the read below would block forever if
    // nothing were written.
    CloseHandle(w);
    char buf[64];
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(std::string(buf, got), "1-\n");
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(r);
}

}  // namespace
