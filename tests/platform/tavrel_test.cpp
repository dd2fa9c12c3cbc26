// The engine companion as the system starts it: found by its window, closed through it, and
// gone by itself when the engine or the system is gone. It writes nothing to the engine.
#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/win/pipe.h"
#include "platform/win/process.h"
#include "platform/win/shared_window.h"
#include "platform/win/window.h"
#include "support/child.h"

namespace {

using namespace testing_support;

class Tavrel : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* stage = std::getenv("KESTRIX_STAGE");
        ASSERT_TRUE(stage);
        install = std::string(stage) + "/kestrix";  // the staged install folder
        ::setenv("KESTRIX_RUNTIME_DIR", (temp.Path() + "/run").c_str(), 1);
    }
    void TearDown() override {
        if (started) {
            if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0)
                TerminateProcess(pi.hProcess, 1);
            WaitForSingleObject(pi.hProcess, 10000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        for (HANDLE h : {engineIn, companionIn})
            if (h)
                CloseHandle(h);
        ::unsetenv("KESTRIX_RUNTIME_DIR");
    }

    // Starts it with the pipes the system gives it: its output is the engine's input.
    void StartCompanion(const std::string& commandLine) {
        HANDLE engineInWrite, companionInWrite;
        ASSERT_TRUE(CreatePipe(&engineIn, &engineInWrite, nullptr, 16384));
        ASSERT_TRUE(CreatePipe(&companionIn, &companionInWrite, nullptr, 16384));
        STARTUPINFO si{};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = companionInWrite;
        si.hStdOutput = engineInWrite;
        std::string line = commandLine;
        started = CreateProcess(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                nullptr, install.c_str(), &si, &pi) != FALSE;
        CloseHandle(engineInWrite);
        CloseHandle(companionInWrite);
        ASSERT_TRUE(started) << GetLastError();
    }

    bool Ended() { return WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0; }

    // What reached the engine's input before end of file.
    std::string EngineInput() {
        std::string all;
        char buf[256];
        DWORD got = 0;
        while (ReadFile(engineIn, buf, sizeof buf, &got, nullptr) && got)
            all.append(buf, got);
        return all;
    }

    TempFolder temp;
    std::string install;
    PROCESS_INFORMATION pi{};
    bool started = false;
    HANDLE engineIn = nullptr, companionIn = nullptr;
};

TEST_F(Tavrel, OwnsItsWindowAndEndsOnWmClose) {
    StartCompanion("tavrel.exe KestrixFrame e1");
    HWND hwnd = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (hwnd = FindWindow("Tavrel", "KestrixFrame e1")) != nullptr; }));
    auto entry = win::FindSharedWindow("Tavrel", "KestrixFrame e1");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->pid, int(pi.dwProcessId));
    EXPECT_EQ(FindWindow("Tavrel", "KestrixFrame e2"), nullptr);

    SendMessage(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ended());
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(EngineInput(), "");
    EXPECT_EQ(FindWindow("Tavrel", nullptr), nullptr) << "its window outlived it";
}

TEST_F(Tavrel, EndsWhenTheEngineReadingItsOutputIsGone) {
    StartCompanion("tavrel.exe KestrixFrame e2");
    ASSERT_TRUE(
        WaitUntil([] { return win::FindSharedWindow("Tavrel", "KestrixFrame e2").has_value(); }));
    CloseHandle(engineIn);  // the last reader of the engine's input
    engineIn = nullptr;
    ASSERT_TRUE(Ended());
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", nullptr));
}

TEST_F(Tavrel, EndsWhenTheProgramThatStartedItIsGone) {
    // A shell starts it and ends shortly after, as a crashed system would.
    StartCompanion("/bin/sh -c \"'" + install + "/tavrel' Orphan e3 & sleep 2\"");
    ASSERT_TRUE(WaitUntil([] { return win::FindSharedWindow("Tavrel", "Orphan e3").has_value(); }));
    ASSERT_TRUE(Ended());
    // End of file on its output: the orphaned companion has gone too.
    EXPECT_TRUE(WaitUntil([&] {
        DWORD total = 0;
        return !PeekNamedPipe(engineIn, nullptr, 0, nullptr, &total, nullptr) &&
               GetLastError() == ERROR_BROKEN_PIPE;
    })) << "the orphaned companion lives on";
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", "Orphan e3"));
}

}  // namespace
