/*
 * Finds and parses the program's text resources, which are read through Qt's ":/" resource paths.
 * A module handle must be set first: until then every lookup fails. Strings are parsed together at
 * the first request and cached under a lock, while menus, accelerators and toolbars are read
 * afresh on each load. The parsers share small helpers for trimming, escapes and "text = id"
 * lines.
 */
#include "platform/afx/resource.h"

#include "platform/afx/cstring.h"

#include <QByteArray>
#include <QFile>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/win/debug.h"

namespace {

HINSTANCE resourceHandle = nullptr;
std::mutex stringsLock;
std::map<UINT, std::string> strings;
bool stringsLoaded = false;

bool ReadResourceFile(const std::string& path, QByteArray* data) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *data = f.readAll();
    return true;
}

// Turns \n, \t and \r into control characters. Any other escaped character stands for itself, so a
// doubled backslash gives one, and a lone backslash at the end is kept.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits "text = id" at the last " = "; false when there is none.
bool SplitAssignment(const std::string& line, std::string* left, UINT* id) {
    // Searching from the end lets the text itself contain " = ": "a = b = 12" splits into "a = b"
    // and 12.
    auto eq = line.rfind(" = ");
    if (eq == std::string::npos)
        return false;
    std::string number = Trim(line.substr(eq + 3));
    // std::stoul would throw on text without a number and accept "12abc" or "-1", so only digits
    // pass. Both outputs are still untouched when this fails.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *left = Trim(line.substr(0, eq));
    *id = UINT(std::stoul(number));
    return true;
}

}  // namespace

void AfxSetResourceHandle(HINSTANCE module) {
    std::lock_guard<std::mutex> g(stringsLock);
    resourceHandle = module;
    // Drops the cached strings, so the next lookup reads the table again.
    strings.clear();
    stringsLoaded = false;
}

HINSTANCE AfxGetResourceHandle() {
    return resourceHandle;
}

namespace win {

std::string ResourcePath(const char* kind, UINT id, const char* extension) {
    if (!resourceHandle)
        return "";
    std::string path = std::string(":/kestrix/") + kind + "/" + std::to_string(id) + extension;
    // A missing file gives the same empty path as a missing handle, so callers need one test.
    return QFile::exists(QString::fromStdString(path)) ? path : "";
}

bool ParseStringTable(const std::string& text, std::vector<std::pair<UINT, std::string>>* out) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        auto tab = line.find('\t');
        std::string number = line.substr(0, tab);
        // Without a tab, `number` holds the whole line, so the tab is tested separately. One bad
        // line fails the whole parse, though entries before it are already in `out`.
        if (tab == std::string::npos || number.empty() ||
            number.find_first_not_of("0123456789") != std::string::npos) {
            DebugPrintf("strings.txt line %d: expected \"<id>\\t<text>\"", lineNo);
            return false;
        }
        out->emplace_back(UINT(std::stoul(number)), Unescape(line.substr(tab + 1)));
    }
    return true;
}

bool ParseMenu(const std::string& text, std::vector<MenuItem>* out) {
    // Stack of the item lists being filled, by indent depth.
    std::vector<std::vector<MenuItem>*> stack{out};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        size_t indent = line.find_first_not_of(' ');
        // Two spaces make one level: 4 spaces give depth 2, which is valid only if a popup at
        // depth 1 is still open.
        size_t depth = indent / 2;
        if (depth >= stack.size())
            return false;  // indented below an item that is no popup
        // Closes deeper popups. It also keeps the stack's pointers valid: adding to a list may
        // move its items, and by then no pointer into those items' own lists is left.
        stack.resize(depth + 1);
        MenuItem item;
        std::string body = Trim(line);
        if (body == "-") {
            item.separator = true;
        } else if (!SplitAssignment(body, &item.text, &item.id)) {
            // SplitAssignment has left the id at 0, which marks the item as a popup below.
            item.text = body;  // a popup
        }
        item.text = Unescape(item.text);
        auto* list = stack.back();
        list->push_back(std::move(item));
        MenuItem& added = list->back();
        // Lines indented one level further now go into this item's list. An id written as 0 has
        // the same effect.
        if (!added.separator && added.id == 0)
            stack.push_back(&added.items);
    }
    return true;
}

bool LoadResourceString(UINT id, std::string* text) {
    if (text)
        text->clear();
    std::lock_guard<std::mutex> g(stringsLock);
    if (!resourceHandle)
        return false;
    if (!stringsLoaded) {
        // Set before reading, so a missing or malformed table is not read again at each lookup;
        // AfxSetResourceHandle clears it.
        stringsLoaded = true;
        QByteArray data;
        // Filled aside, so that a table failing halfway adds no strings at all.
        std::vector<std::pair<UINT, std::string>> table;
        if (ReadResourceFile(":/kestrix/strings.txt", &data) &&
            ParseStringTable(data.toStdString(), &table)) {
            for (auto& [k, v] : table)
                strings[k] = v;
        }
    }
    auto it = strings.find(id);
    if (it == strings.end())
        return false;
    if (text)
        *text = it->second;
    return true;
}

bool LoadResourceData(const char* kind, UINT id, const char* extension, QByteArray* data) {
    std::string path = ResourcePath(kind, id, extension);
    return !path.empty() && ReadResourceFile(path, data);
}

bool LoadMenuResource(UINT id, std::vector<MenuItem>* menu) {
    QByteArray data;
    if (!menu || !LoadResourceData("menus", id, ".menu", &data))
        return false;
    menu->clear();
    return ParseMenu(data.toStdString(), menu);
}

bool LoadAcceleratorResource(UINT id, std::vector<Accelerator>* accelerators) {
    QByteArray data;
    if (!accelerators || !LoadResourceData("accelerators", id, ".acc", &data))
        return false;
    std::istringstream in(data.toStdString());
    std::string line;
    while (std::getline(in, line)) {
        Accelerator a;
        // Lines without a valid id are skipped, which covers blank lines and headings. Entries are
        // added to what the caller's list already holds.
        if (SplitAssignment(Trim(line), &a.keys, &a.id))
            accelerators->push_back(a);
    }
    return true;
}

bool LoadToolbarResource(UINT id, std::vector<UINT>* buttons) {
    QByteArray data;
    if (!buttons || !LoadResourceData("toolbars", id, ".toolbar", &data))
        return false;
    std::istringstream in(data.toStdString());
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "-") {
            // The lines "101", "-" and "102" give 101, 0, 102. A line that is neither a number nor
            // "-" is skipped.
            buttons->push_back(0);
        } else if (line.find_first_not_of("0123456789") == std::string::npos) {
            buttons->push_back(UINT(std::stoul(line)));
        }
    }
    return true;
}

}  // namespace win

BOOL CString::LoadString(UINT id) {
    std::string text;
    bool ok = win::LoadResourceString(id, &text);
    *this = CString(std::move(text));
    return ok ? TRUE : FALSE;
}
