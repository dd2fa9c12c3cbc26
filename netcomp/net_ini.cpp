/*
 * Keeps the lobby's fields in a small ini file and checks them. ReadNetSettings starts from the
 * defaults and overwrites what the file supplies, while WriteNetSettings replaces the whole file.
 * Reading checks the port but not the name or address, so users of those must run the checks
 * themselves.
 */
#include "netcomp/net_ini.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "netcomp/wire.h"

namespace netcomp {

namespace {
// Also removes the '\r' that getline leaves on lines written with "\r\n". The cast is needed
// because isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

// A variable set to an empty string counts as unset. The folder is only named here, not created.
std::string WindowsFolder() {
    if (const char* dir = std::getenv("KESTRIX_WINDOWS_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/kestrix";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/kestrix";
}

std::string NetworkIniPath() {
    return WindowsFolder() + "/network.ini";
}

// A missing file simply yields no lines, so the defaults stand. Keys outside [Network] are
// skipped, and of a repeated key the last one wins.
NetSettings ReadNetSettings(const std::string& path) {
    NetSettings s;
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            inSection = Lower(line) == "[network]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        // Any role other than "join" means host; a bad port is passed over and the earlier value
        // stays.
        if (key == "name")
            s.name = value;
        else if (key == "role")
            s.role = Lower(value) == "join" ? 1 : 0;
        else if (key == "address")
            s.address = value;
        else if (key == "port" && CheckPort(value).empty())
            s.port = std::atoi(value.c_str());
    }
    return s;
}

bool WriteNetSettings(const std::string& path, const NetSettings& s) {
    std::ofstream out(path, std::ios::trunc);
    out << "[Network]\r\nName=" << s.name << "\r\nRole=" << (s.role == 1 ? "join" : "host")
        << "\r\nAddress=" << s.address << "\r\nPort=" << s.port << "\r\n";
    return bool(out);
}

std::string CheckName(const std::string& name) {
    return IsValidName(name) ? "" : "Your name must be 1 to 14 printable characters.";
}

// inet_pton takes numeric addresses only, so host names such as "localhost" are refused.
std::string CheckAddress(const std::string& address) {
    in_addr a{};
    if (address.size() > 15 || ::inet_pton(AF_INET, address.c_str(), &a) != 1)
        return "The address must be a dotted IPv4 address such as 127.0.0.1.";
    return "";
}

std::string CheckPort(const std::string& port) {
    const std::string p = Trim(port);
    // Five digits at most keep atoi from overflowing. Non-digits leave n at 0, so one range test
    // refuses them along with "80" and "99999".
    bool digits = !p.empty() && p.size() <= 5;
    for (char c : p)
        digits = digits && std::isdigit(static_cast<unsigned char>(c));
    const int n = digits ? std::atoi(p.c_str()) : 0;
    if (n < 1024 || n > 65535)
        return "The port must be a number from 1024 to 65535.";
    return "";
}

}  // namespace netcomp
