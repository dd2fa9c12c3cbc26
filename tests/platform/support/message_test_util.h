// Shared pieces of the message tests: a window that logs what it handles and a worker thread
// started through the platform's thread start.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/kernel.h"
#include "platform/win/window.h"

namespace msgtest {

// Test messages: logged as a letter and wParam ("a1", "b2").
constexpr UINT kA = WM_USER + 0;
constexpr UINT kB = WM_USER + 1;
constexpr UINT kC = WM_USER + 2;
constexpr UINT kD = WM_USER + 3;

inline std::string Tag(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_TIMER:
            return "timer" + std::to_string(wParam);
        case WM_DESTROY:
            return "destroy";
        case WM_NCDESTROY:
            return "ncdestroy";
        default:
            if (message >= WM_USER && message < WM_USER + 26)
                return std::string(1, char('a' + (message - WM_USER))) + std::to_string(wParam);
            return "msg" + std::to_string(message);
    }
}

// Logs every message it handles; `onMessage` decides the result.
class Recorder : public win::WindowObject {
  public:
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        {
            std::lock_guard<std::mutex> g(lock_);
            log_.push_back(Tag(message, wParam));
        }
        return onMessage ? onMessage(message, wParam, lParam) : 0;
    }
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> g(lock_);
        return log_;
    }
    void Note(const std::string& text) {
        std::lock_guard<std::mutex> g(lock_);
        log_.push_back(text);
    }

  private:
    std::mutex lock_;
    std::vector<std::string> log_;
};

// Polls `done` for up to 10 s.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A thread of the platform's thread start running `body`. Joined with a generous deadline: a
// thread that does not end is a deadlock, reported by aborting the test program (it cannot be
// left running on this object).
class Worker {
  public:
    explicit Worker(std::function<void()> body) : body_(std::move(body)) {
        handle_ = CreateThread(nullptr, 0, &Worker::Run, this, 0, &id_);
    }
    ~Worker() { Join(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Join() {
        if (!handle_)
            return;
        if (WaitForSingleObject(handle_, 15000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "a thread did not end (deadlock)";
            std::abort();
        }
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return handle_; }

  private:
    static UINT Run(LPVOID self) {
        static_cast<Worker*>(self)->body_();
        return 0;
    }
    std::function<void()> body_;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Runs the thread's message loop until kQuitLoop arrives as a thread message.
constexpr UINT kQuitLoop = WM_APP + 1;
inline void RunMessageLoop() {
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        if (!m.hwnd && m.message == kQuitLoop)
            break;
        DispatchMessage(&m);
    }
}

}  // namespace msgtest
