// tavrel: the companion started beside every engine as "tavrel.exe <frame class> e<n>".
//
// It owns a shared window of class "Tavrel" titled with its arguments joined by one blank, so
// that the system can close it at shutdown and a second instance can wait until none is left.
// Its standard output is the engine's input pipe; it writes nothing there. It ends when:
//   - its window gets a close request (WM_CLOSE),
//   - the engine it feeds is gone (the read end of its standard output is closed: POLLERR),
//   - the program that started it is gone (it was re-parented), so a crashed system leaves no
//     companion behind to hold the engine's input open.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win/shared_window.h"

int main(int argc, char** argv) {
    std::string title;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            title += ' ';
        title += argv[i];
    }

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) < 0)
        return 1;
    const pid_t parent = ::getppid();
    auto window = win::SharedWindowRegistration::Create("Tavrel", title, [&] {
        char b = 1;
        while (::write(wake[1], &b, 1) < 0 && errno == EINTR) {
        }
    });
    if (!window)
        return 1;

    for (;;) {
        // No events asked on standard output: poll still reports POLLERR/POLLHUP there.
        pollfd p[2] = {{1, 0, 0}, {wake[0], POLLIN, 0}};
        int n = ::poll(p, 2, 500);
        if (n < 0 && errno != EINTR)
            break;
        if (p[1].revents)
            break;  // closed through its window
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            break;  // the engine is gone
        if (::getppid() != parent)
            break;  // the system is gone
    }
    return 0;
}
