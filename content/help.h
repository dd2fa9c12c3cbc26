// The help file "kestrix.hlp": one HTML document in the help window's form
// (platform/help/help.h), made from the main menu and the texts of content/help/topics.txt.
//
// The contents page (anchor "contents") opens with the texts' paragraphs and links to one topic
// per menu of the main menu, in the menu's order; a topic (anchor "menu-<title>", e.g.
// "menu-game"; a second menu of the same title gets "-2") lists the menu's items with their
// shortcuts and what each does, a sub-menu's items nested under it, and links back to the contents.
// The menu is read when the file is made, so the topics follow whatever menus the resource library
// has.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/afx/resource.h"

namespace content {

constexpr const char* kHelpFile = "kestrix.hlp";
constexpr const char* kHelpTitle = "Kestrix Help";

struct HelpTexts {
    std::vector<std::string> contents;  // the contents page's paragraphs
    std::map<UINT, std::string> items;  // by command id
};

// Parses topics.txt's form: "contents<TAB>text" and "<command id><TAB>text" lines; blank lines
// and "#" comments are skipped. False with "name:line: reason" for another line, an empty text
// or an id given twice.
bool ParseHelpTexts(const std::string& text, const std::string& name, HelpTexts* texts,
                    std::string* error);

// The help document for `menu` (the resource library's menu form, win::ParseMenu).
std::string HelpDocument(const std::vector<win::MenuItem>& menu, const HelpTexts& texts);

// A menu title as the help names it, and its topic's anchor: "&Game" -> "Game", "menu-game".
std::string MenuTitle(const std::string& menuText);
std::string TopicAnchor(const std::string& menuText);

// The sources the help file is made from: the main menu of the resource library and the texts.
std::string MainMenuSourcePath(const std::string& contentSource);
std::string HelpTextsSourcePath(const std::string& contentSource);

}  // namespace content
