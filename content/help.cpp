/*
 * Turns a parsed menu and a file of descriptions into a single HTML document. ParseHelpTexts reads
 * the descriptions into a HelpTexts, and HelpDocument joins them to the menu by command id.
 * HelpDocument first settles a title and an anchor for each top-level popup, then writes the list
 * of links and the topics from that same table, so links and targets agree. Titles and anchors
 * both come from SplitItemText, which strips the menu's own notation. No state is kept between
 * calls.
 */
#include "content/help.h"

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

namespace content {

namespace {

// Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above, so they
// pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A menu text without its mnemonic marks ("&&" is a plain '&'), split at the shortcut's tab.
void SplitItemText(const std::string& text, std::string* name, std::string* shortcut) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and lets the next character through unread, so "&&" leaves one '&'. A
        // lone '&' at the very end is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        plain += text[i];
    }
    // Without a tab, find gives npos and substr(0, npos) is the whole text. "E&xit\tAlt+F4" gives
    // "Exit" and "Alt+F4".
    const std::size_t tab = plain.find('\t');
    *name = plain.substr(0, tab);
    *shortcut = tab == std::string::npos ? "" : plain.substr(tab + 1);
    // "Open..." becomes "Open"; the size test keeps a name that is nothing but the three dots.
    if (name->size() > 3 && name->compare(name->size() - 3, 3, "...") == 0)
        name->resize(name->size() - 3);
}

// Id 0 marks an item that opens a sub-menu. ParseHelpTexts refuses id 0, so a description can't be
// attached to one.
bool IsPopup(const win::MenuItem& item) {
    return !item.separator && item.id == 0;
}

// Calls itself for a sub-menu, whose list is nested inside the item's <dd>. A command without a
// description still gets its name and shortcut.
void WriteItems(std::ostringstream& out, const std::vector<win::MenuItem>& items,
                const HelpTexts& texts) {
    out << "<dl>\n";
    for (const win::MenuItem& item : items) {
        if (item.separator)
            continue;
        std::string name, shortcut;
        SplitItemText(item.text, &name, &shortcut);
        out << "<dt><b>" << Escape(name) << "</b>";
        if (!shortcut.empty())
            out << " (" << Escape(shortcut) << ")";
        out << "</dt>\n";
        if (IsPopup(item)) {
            out << "<dd>\n";
            WriteItems(out, item.items, texts);
            out << "</dd>\n";
        } else if (auto it = texts.items.find(item.id); it != texts.items.end()) {
            out << "<dd>" << Escape(it->second) << "</dd>\n";
        }
    }
    out << "</dl>\n";
}

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

bool ParseHelpTexts(const std::string& text, const std::string& name, HelpTexts* texts,
                    std::string* error) {
    // Filled apart and moved out at the end, so a failed parse leaves *texts as it was.
    HelpTexts parsed;
    std::istringstream in(text);
    std::string line;
    // The count goes up in the loop header, so skipped lines count too and the error shows the
    // line an editor would.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::size_t tab = line.find('\t');
        // The key is not trimmed: a blank before or after the id makes it an error.
        const std::string key = line.substr(0, tab);
        const std::string body = tab == std::string::npos ? "" : Trim(line.substr(tab + 1));
        if (tab == std::string::npos) {
            *error = where + "want \"contents\" or a command id, a tab and a text";
            return false;
        }
        if (body.empty()) {
            *error = where + "\"" + key + "\" has no text";
            return false;
        }
        if (key == "contents") {
            parsed.contents.push_back(body);
            continue;
        }
        // Five digits at most keep stoul within range. "70000" gets through here and is stopped by
        // the 0xFFFF test; "00012" is the same command as "12".
        const bool digits = !key.empty() && key.size() <= 5 &&
                            key.find_first_not_of("0123456789") == std::string::npos;
        const unsigned long id = digits ? std::stoul(key) : 0;
        if (id == 0 || id > 0xFFFF) {
            *error = where + "\"" + key + "\" is neither \"contents\" nor a command id";
            return false;
        }
        if (!parsed.items.emplace(UINT(id), body).second) {
            *error = where + "command " + key + " is given twice";
            return false;
        }
    }
    *texts = std::move(parsed);
    return true;
}

std::string MenuTitle(const std::string& menuText) {
    std::string name, shortcut;
    SplitItemText(menuText, &name, &shortcut);
    return name;
}

std::string TopicAnchor(const std::string& menuText) {
    // Lower-case ASCII letters and digits; every other run of characters is one '-'.
    std::string slug;
    // Remembers a separator until another letter or digit follows, so none starts or ends the
    // slug: "Set && Go!" gives "menu-set-go".
    bool gap = false;
    for (char c : MenuTitle(menuText)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The cast keeps isalnum from getting a negative value, and the 0x80 test keeps the result
        // free of the locale.
        if (u < 0x80 && std::isalnum(u)) {
            if (gap && !slug.empty())
                slug += '-';
            slug += char(std::tolower(u));
            gap = false;
        } else {
            gap = true;
        }
    }
    return slug.empty() ? "menu" : "menu-" + slug;
}

std::string HelpDocument(const std::vector<win::MenuItem>& menu, const HelpTexts& texts) {
    // Each menu's topic, with an anchor of its own even when two menus share a title.
    struct Topic {
        // Points into the caller's `menu`, which outlives this table.
        const win::MenuItem* menu;
        std::string title;
        std::string anchor;
    };
    std::vector<Topic> topics;
    std::set<std::string> anchors;
    for (const win::MenuItem& item : menu) {
        if (!IsPopup(item))
            continue;
        std::string anchor = TopicAnchor(item.text);
        // insert both tests and reserves the anchor; a third menu of the same title ends with
        // "-3".
        for (int n = 2; !anchors.insert(anchor).second; ++n)
            anchor = TopicAnchor(item.text) + "-" + std::to_string(n);
        topics.push_back({&item, MenuTitle(item.text), anchor});
    }

    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" << kHelpTitle
        << "</title>\n</head>\n<body>\n";
    out << "<h1><a name=\"contents\">Contents</a></h1>\n";
    for (const std::string& paragraph : texts.contents)
        out << "<p>" << Escape(paragraph) << "</p>\n";
    out << "<ul>\n";
    for (const Topic& t : topics)
        out << "<li><a href=\"#" << t.anchor << "\">The " << Escape(t.title) << " menu</a></li>\n";
    out << "</ul>\n";
    for (const Topic& t : topics) {
        out << "<hr>\n<h2><a name=\"" << t.anchor << "\">The " << Escape(t.title)
            << " menu</a></h2>\n";
        WriteItems(out, t.menu->items, texts);
        out << "<p><a href=\"#contents\">Back to the contents</a></p>\n";
    }
    out << "</body>\n</html>\n";
    return out.str();
}

// Goes up from the content folder: "x/content" gives "x/resources/...". A trailing slash would
// make "x/content" itself the parent.
std::string MainMenuSourcePath(const std::string& contentSource) {
    return (std::filesystem::path(contentSource).parent_path() / "resources/data/menus/128.menu")
        .string();
}

std::string HelpTextsSourcePath(const std::string& contentSource) {
    return contentSource + "/help/topics.txt";
}

}  // namespace content
