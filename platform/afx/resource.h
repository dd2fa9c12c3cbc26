// The resource library: strings, menus, accelerators, toolbars, dialog templates, bitmaps,
// icons and cursors by number. The library (kestrix.so, loaded as "kestrix.dll") carries them
// as Qt resources under ":/kestrix/"; they can be read only while it is the resource handle.
//
// Forms inside the library (ours):
//   strings.txt              "<id>\t<text>" per line; \n, \t and \\ escapes
//   menus/<id>.menu          one item a line, nested by two-blank indents; "text = id",
//                            "-" a separator, a line without "= id" opens a popup
//   accelerators/<id>.acc    "Ctrl+N = id" per line
//   toolbars/<id>.toolbar    one command id a line, "-" a separator; bitmaps/<id>.png holds
//                            the buttons' images side by side
//   dialogs/<id>.ui          Qt Designer forms; a control's id is its "ctrlId" property
//   bitmaps/<id>.bmp|.png, icons/<id>.png, cursors/<id>.cursor|.png (cursor.h)
#pragma once

#include <string>
#include <vector>

#include "platform/win/library.h"
#include "platform/win/types.h"

class QByteArray;

void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetResourceHandle();

namespace win {

struct MenuItem {
    UINT id = 0;
    std::string text;  // with '&' marking the mnemonic and "\t" before a shortcut text
    bool separator = false;
    std::vector<MenuItem> items;  // a popup's items
};

struct Accelerator {
    std::string keys;  // a QKeySequence text: "Ctrl+N", "F1"
    UINT id = 0;
};

// Each returns false (and leaves the output empty) when the resource handle is not set or the
// resource does not exist.
bool LoadResourceString(UINT id, std::string* text);
bool LoadResourceData(const char* kind, UINT id, const char* extension, QByteArray* data);
bool LoadMenuResource(UINT id, std::vector<MenuItem>* menu);
bool LoadAcceleratorResource(UINT id, std::vector<Accelerator>* accelerators);
bool LoadToolbarResource(UINT id, std::vector<UINT>* buttons);  // 0 stands for a separator
// The Qt resource path of a resource, or "" when it does not exist.
std::string ResourcePath(const char* kind, UINT id, const char* extension);

// Parsers of the forms above, for the loaders and for tests.
bool ParseStringTable(const std::string& text, std::vector<std::pair<UINT, std::string>>* out);
bool ParseMenu(const std::string& text, std::vector<MenuItem>* out);

}  // namespace win
