// "network.ini", beside the program's "orvane.ini" in the Windows folder: the lobby's fields.
#pragma once

#include <string>

namespace netcomp {

struct NetSettings {
    std::string name;
    int role = 0;  // 0 host, 1 join
    std::string address = "127.0.0.1";
    int port = 5180;
};

// The Windows folder: KESTRIX_WINDOWS_DIR, else $XDG_CONFIG_HOME/kestrix, else
// ~/.config/kestrix.
std::string WindowsFolder();
std::string NetworkIniPath();

// The settings of section [Network] (keys Name, Role host|join, Address, Port); defaults where
// the file or a key is missing.
NetSettings ReadNetSettings(const std::string& path);
bool WriteNetSettings(const std::string& path, const NetSettings& s);

// The checks of the lobby's fields; each returns an empty string when the field is good, else
// the complaint naming it.
std::string CheckName(const std::string& name);
std::string CheckAddress(const std::string& address);
std::string CheckPort(const std::string& port);

}  // namespace netcomp
