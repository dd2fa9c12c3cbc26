// The per-user registry of windows that other processes find by class and title.
//
// Each registered window is a listening UNIX socket in RuntimeFolder()/windows, plus a small
// text file beside it (the readable index: class, title, pid). File names are a hash of class
// and title with the pid and a counter, never the title itself, so no title can form a path.
// Finders connect to check that the owner is alive: a socket nobody listens on any more (its
// owner was killed) is removed on sight. A close request is one byte on the socket; the owner
// hands it to its callback. Class and title match without regard to ASCII case, as window
// lookups do.
//
// FindWindow and RegisterSharedWindow (window.h) are the HWND face of this registry.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace win {

struct SharedWindowEntry {
    std::string className;
    std::string title;
    int pid = 0;
    std::string name;  // the entry's file name without extension
};

class SharedWindowRegistration {
  public:
    // Registers a window. `onClose` runs on the registration's own listener thread when a close
    // request arrives; `isAlive`, when given, is asked (on that thread) whether the window still
    // exists whenever a finder checks the entry, and an entry whose window is gone is dropped.
    // Null when the registry folder or the socket cannot be made.
    static std::unique_ptr<SharedWindowRegistration> Create(const std::string& className,
                                                            const std::string& title,
                                                            std::function<void()> onClose,
                                                            std::function<bool()> isAlive = {});
    // Removes the entry and stops the listener.
    ~SharedWindowRegistration();
    SharedWindowRegistration(const SharedWindowRegistration&) = delete;
    SharedWindowRegistration& operator=(const SharedWindowRegistration&) = delete;

    const SharedWindowEntry& Entry() const;

    struct State;

  private:
    explicit SharedWindowRegistration(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// The folder the registry lives in (created on first use).
std::string SharedWindowFolder();

// The first live window whose class and title match; a null pattern matches any. Stale entries
// met on the way are removed.
std::optional<SharedWindowEntry> FindSharedWindow(const char* className, const char* title);

// Asks the owner of `entry` to close its window. False when it is gone.
bool RequestSharedWindowClose(const SharedWindowEntry& entry);

}  // namespace win
