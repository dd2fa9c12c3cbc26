// The help window: WinHelp's calls, on help files of our own form, shown in a Qt text browser.
//
// A help file is one HTML document in UTF-8 (at most kMaxHelpFileBytes), beginning, after
// blanks, with "<!DOCTYPE html" or "<html" (any case). It holds its pages one after the other:
// the contents page is the anchor named "contents" (<a name="contents">...</a>), each topic an
// anchor of its own, and links between them are fragment links ("#topic"). The window follows
// only those: a link with a scheme, a host or a path (another file, the network) does nothing,
// and no image, style sheet or other resource is fetched from outside the document. The
// browser runs no scripts.
//
// There is one help window in the process. It is a window of its own, above the window that
// asked for help and closed with it; the user may close it at any time. GUI thread only.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/types.h"

constexpr UINT HELP_QUIT = 0x0002;      // closes the help window
constexpr UINT HELP_CONTENTS = 0x0003;  // shows the file's contents page

namespace win {

constexpr std::size_t kMaxHelpFileBytes = 8u << 20;
// The anchor of a help file's contents page.
constexpr const char* kHelpContentsAnchor = "contents";

// Reads and checks a help file (a real path): true with its HTML in *html; false with the
// reason in *why when it is missing, unreadable, too big, not UTF-8, not HTML or without a
// contents page.
bool ReadHelpFile(const std::string& realPath, std::string* html, std::string* why);

}  // namespace win

// HELP_CONTENTS: reads `file` (a Windows path, resolved by win::MapPath) and shows its
// contents page in the help window, which opens, or is raised and reloaded when it is open;
// FALSE, with nothing opened or changed, for a null, missing, unreadable or malformed file.
// HELP_QUIT: closes the help window when it is open; TRUE (the file is not read). Any other
// command: FALSE. `data` is unused by both commands.
BOOL WinHelp(HWND owner, LPCSTR file, UINT command, DWORD data);
