// The HWND face of the shared-window registry (shared_window.h): FindWindow hands out a local
// stand-in window for a window of another process, and RegisterSharedWindow makes a window of
// this process findable.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/kernel.h"
#include "platform/win/shared_window.h"
#include "platform/win/window.h"

namespace win {
namespace {

// Stands in this process for a window that another process owns; WM_CLOSE to it becomes a
// close request on the owner's socket. Nothing else crosses.
class RemoteWindow : public WindowObject {
  public:
    explicit RemoteWindow(SharedWindowEntry e) : entry(std::move(e)) {}
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
        if (message == WM_CLOSE)
            RequestSharedWindowClose(entry);
        return 0;
    }
    const SharedWindowEntry entry;
};

struct Tables {
    std::mutex lock;
    // Stand-ins per finding thread (which owns them, so that a send from it is handled at
    // once) and per remote entry: finding the same window again gives the same handle.
    std::map<std::pair<DWORD, std::string>, std::unique_ptr<RemoteWindow>> remotes;
    std::map<HWND, std::unique_ptr<SharedWindowRegistration>> registrations;
};

Tables& Shared() {
    static Tables* t = new Tables;  // lives to the end: listener threads may still ask it
    return *t;
}

}  // namespace

BOOL RegisterSharedWindow(HWND hwnd, LPCSTR className, LPCSTR title) {
    if (!IsWindow(hwnd) || !className) {
        SetLastError(IsWindow(hwnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto registration = SharedWindowRegistration::Create(
        className, title ? title : "", [hwnd] { PostMessage(hwnd, WM_CLOSE, 0, 0); },
        [hwnd] { return IsWindow(hwnd) != FALSE; });
    if (!registration) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::unique_ptr<SharedWindowRegistration> replaced;
    std::vector<std::unique_ptr<SharedWindowRegistration>> gone;
    {
        auto& t = Shared();
        std::lock_guard<std::mutex> g(t.lock);
        for (auto it = t.registrations.begin(); it != t.registrations.end();) {
            if (it->first != hwnd && !IsWindow(it->first)) {
                gone.push_back(std::move(it->second));
                it = t.registrations.erase(it);
            } else {
                ++it;
            }
        }
        replaced = std::move(t.registrations[hwnd]);
        t.registrations[hwnd] = std::move(registration);
    }
    return TRUE;  // `replaced` and `gone` stop their listeners outside the lock
}

}  // namespace win

HWND FindWindow(LPCSTR className, LPCSTR title) {
    using namespace win;
    auto entry = FindSharedWindow(className, title);
    if (!entry)
        return nullptr;
    auto& t = Shared();
    std::lock_guard<std::mutex> g(t.lock);
    auto& remote = t.remotes[{GetCurrentThreadId(), entry->name}];
    if (!remote || !IsWindow(remote->Handle())) {
        if (remote && remote->Handle())
            DetachWindow(remote->Handle());
        remote = std::make_unique<RemoteWindow>(*entry);
        AttachWindow(remote.get());
    }
    return remote->Handle();
}
