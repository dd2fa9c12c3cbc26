/*
 * Sends one command line over a Unix-domain socket and turns a "dialog" answer into a structure
 * that tests can search. AutomationCommand makes a new connection for each try until a line has
 * been sent whole or the time is up. ParseDialog splits an answer into records, the first for the
 * dialog and one for each control after it. Nothing is shared between calls, so a DialogState is a
 * snapshot: after the dialog changes, ask again.
 */
#include "common/dialog_automation.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace testing_support {

std::string AutomationCommand(const std::string& socketPath, const std::string& line,
                              double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        // A program busy in start-up accepts the connection but answers later: never wait
        // past the deadline for the reply.
        timeval limit{};
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        limit.tv_sec = long(left.count() / 1000000);
        limit.tv_usec = long(left.count() % 1000000) + 1000;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string out = line + "\n";
            if (::write(fd, out.data(), out.size()) == ssize_t(out.size())) {
                std::string reply;
                char c;
                while (::read(fd, &c, 1) == 1 && c != '\n')
                    reply += c;
                ::close(fd);
                // Once the line is sent there is no second try, so a command is not repeated; a
                // reply that breaks off is returned as far as it came.
                return reply;
            }
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

std::string DialogControl::Middle() const {
    return std::to_string(x + width / 2) + " " + std::to_string(y + height / 2);
}

// Returns the first match or null. The pointer leads into controls, so it is good only while that
// vector stays unchanged.
const DialogControl* DialogState::Find(unsigned wanted) const {
    for (const DialogControl& c : controls)
        if (c.id == wanted)
            return &c;
    return nullptr;
}

namespace {

// Splits at the separators that are not escaped, and undoes the escapes in each part.
std::vector<std::string> SplitRecords(const std::string& text) {
    // Starting with one empty part means the result is never empty, which ParseDialog relies on
    // for records[0].
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\;b;c" gives "a;b" and "c". A backslash at the very end has nothing to escape and is
        // kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            parts.back() += next == 'n' ? '\n' : next;
        } else if (text[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

int NumberOrNone(const std::string& field) {
    return field == "-" ? -1 : std::atoi(field.c_str());
}

}  // namespace

std::optional<DialogState> ParseDialog(const std::string& answer) {
    if (answer.empty() || answer.rfind("error", 0) == 0)
        return std::nullopt;
    // A control's text is its last field, so only the fields before it are split at commas.
    std::vector<std::string> records = SplitRecords(answer);
    DialogState state;
    const auto comma = records[0].find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    state.templateId = unsigned(std::strtoul(records[0].c_str(), nullptr, 10));
    // Cut at the first comma only, so a title may contain commas.
    state.title = records[0].substr(comma + 1);
    for (std::size_t i = 1; i < records.size(); ++i) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // "12,edit,ev,5 6 70 14,-,-,a, b" yields six fields, and the text is "a, b". One record
        // with fewer commas rejects the whole answer.
        for (int f = 0; f < 6; ++f) {
            const auto end = records[i].find(',', start);
            if (end == std::string::npos)
                return std::nullopt;
            fields.push_back(records[i].substr(start, end - start));
            start = end + 1;
        }
        DialogControl c;
        c.id = unsigned(std::strtoul(fields[0].c_str(), nullptr, 10));
        c.kind = fields[1];
        c.flags = fields[2];
        std::istringstream(fields[3]) >> c.x >> c.y >> c.width >> c.height;
        c.check = NumberOrNone(fields[4]);
        c.value = NumberOrNone(fields[5]);
        c.text = records[i].substr(start);
        state.controls.push_back(c);
    }
    return state;
}

}  // namespace testing_support
