// Menus for context menus: CMenu loaded from a menu resource (resource.h's form) or built with
// AppendMenu, and TrackPopupMenu, which shows a popup at a screen point in a nested loop. The
// chosen command is posted to the owner window as WM_COMMAND, or returned with TPM_RETURNCMD.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/resource.h"
#include "platform/afx/wnd.h"

class QMenu;

// Item flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
  public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT resourceId);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);

    // The popup at `position`, or null; it belongs to this menu.
    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    // The command at `position`: 0 for a separator, -1 (as UINT) for a popup or no item.
    UINT GetMenuItemID(int position) const;
    // Each returns the item's previous state (MF_GRAYED / MF_CHECKED bits), -1 when missing.
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;

    // Shows the menu at screen point (x, y). With TPM_RETURNCMD returns the chosen command (0:
    // none); otherwise posts it to `owner` and returns TRUE when something was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* ignored = nullptr);

    struct Item {
        UINT id = 0;
        std::string text;
        bool separator = false;
        bool grayed = false;
        bool checked = false;
        std::unique_ptr<CMenu> popup;
    };
    const std::vector<Item>& Items() const { return m_items; }
    // The menu resource this menu (or the menu it is a popup of) was loaded from; 0 for none.
    UINT ResourceId() const { return m_resourceId; }

  private:
    void AddItems(const std::vector<win::MenuItem>& items);
    Item* Find(UINT item, UINT flags);
    void Fill(QMenu* menu, UINT* chosen) const;

    std::vector<Item> m_items;
    bool m_bCreated = false;
    UINT m_resourceId = 0;
};

namespace win {
// Answers every popup menu from now on (null restores showing): the command chosen from `menu`,
// 0 for none. Tests only; a test may equally drive the real popup.
using PopupMenuResponder = std::function<UINT(const CMenu& menu)>;
void SetPopupMenuResponder(PopupMenuResponder responder);

// The popup menu that TrackPopupMenu shows now, or null (what automation reads).
const CMenu* ShownPopupMenu();
// Ends the shown popup as a click on its enabled command `id` would, or as Escape would for 0;
// false when none is shown or it has no such enabled command.
bool EndShownPopupMenu(UINT id);
}  // namespace win
