/*
 * Keeps a context menu as a tree of items and builds a fresh Qt menu from it each time it is
 * shown. LoadMenu or AppendMenu creates the tree; TrackPopupMenu then copies it into a QMenu, runs
 * that in a nested loop, and returns or posts the id that a triggered action wrote into its local
 * variable. While the loop runs, three file-level pointers describe the popup, so code called from
 * inside the loop can inspect it or end it with a choice.
 */
#include "platform/afx/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <functional>

#include "platform/afx/cstring.h"

namespace {

win::PopupMenuResponder responder;  // GUI thread

// The popup shown now, its Qt menu and where its choice goes (GUI thread).
const CMenu* shownMenu = nullptr;
QMenu* shownQMenu = nullptr;
UINT* shownChoice = nullptr;

bool HasEnabledCommand(const CMenu& menu, UINT id) {
    for (const CMenu::Item& i : menu.Items()) {
        if (i.popup ? HasEnabledCommand(*i.popup, id) : (!i.separator && i.id == id && !i.grayed))
            return true;
    }
    return false;
}

QString MenuText(const std::string& text) {
    // "&Open\tCtrl+O": the mnemonic stays, the shortcut text is shown after a tab.
    return win::ToQString(text);
}

}  // namespace

namespace win {
void SetPopupMenuResponder(PopupMenuResponder r) {
    responder = std::move(r);
}

const CMenu* ShownPopupMenu() {
    return shownMenu;
}

bool EndShownPopupMenu(UINT id) {
    if (!shownMenu || !shownQMenu || (id && !HasEnabledCommand(*shownMenu, id)))
        return false;
    *shownChoice = id;
    // Closing makes exec() in TrackPopupMenu return. No action is triggered on this path, so the
    // id stored above is the whole result.
    shownQMenu->close();
    return true;
}
}  // namespace win

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

void CMenu::AddItems(const std::vector<win::MenuItem>& items) {
    for (const win::MenuItem& m : items) {
        Item item;
        item.id = m.id;
        item.text = m.text;
        item.separator = m.separator;
        // In a resource, a non-separator with id 0 is a popup. The recursion hands m_resourceId
        // down, so LoadMenu has to set it before calling this.
        if (!m.separator && m.id == 0) {
            item.popup = std::make_unique<CMenu>();
            item.popup->m_bCreated = true;
            item.popup->m_resourceId = m_resourceId;
            item.popup->AddItems(m.items);
        }
        m_items.push_back(std::move(item));
    }
}

BOOL CMenu::LoadMenu(UINT resourceId) {
    std::vector<win::MenuItem> items;
    if (m_bCreated || !win::LoadMenuResource(resourceId, &items))
        return FALSE;
    m_bCreated = true;
    m_resourceId = resourceId;
    AddItems(items);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_bCreated)
        return FALSE;
    m_items.clear();
    m_bCreated = false;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    if (!m_bCreated)
        return FALSE;
    Item item;
    // A separator keeps id 0, whatever idOrPopup holds.
    item.separator = (flags & MF_SEPARATOR) != 0;
    item.grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    item.checked = (flags & MF_CHECKED) != 0;
    item.text = text ? text : "";
    // With MF_POPUP, idOrPopup is a CMenu pointer cast to an integer; otherwise it is a command
    // id. The caller's CMenu stays created but loses its items.
    if (flags & MF_POPUP) {
        auto* popup = reinterpret_cast<CMenu*>(idOrPopup);
        if (!popup)
            return FALSE;
        // The popup's items move into this menu, which owns them from now on.
        item.popup = std::make_unique<CMenu>();
        item.popup->m_bCreated = true;
        item.popup->m_items = std::move(popup->m_items);
    } else if (!item.separator) {
        item.id = UINT(idOrPopup);
    }
    m_items.push_back(std::move(item));
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int position) const {
    if (position < 0 || size_t(position) >= m_items.size())
        return nullptr;
    return m_items[size_t(position)].popup.get();
}

int CMenu::GetMenuItemCount() const {
    // An empty created menu gives 0, one not yet created gives -1.
    return m_bCreated ? int(m_items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || size_t(position) >= m_items.size())
        return UINT(-1);
    const Item& i = m_items[size_t(position)];
    return i.popup ? UINT(-1) : i.id;
}

// By position, looks at this level only. By command, searches depth first through the popups and
// the first match wins. The pointer goes into m_items, so appending to that menu can invalidate
// it.
CMenu::Item* CMenu::Find(UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < m_items.size() ? &m_items[item] : nullptr;
    for (Item& i : m_items) {
        if (!i.popup && !i.separator && i.id == item)
            return &i;
        if (i.popup)
            if (Item* found = i.popup->Find(item, flags))
                return found;
    }
    return nullptr;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    Item* i = const_cast<CMenu*>(this)->Find(item, flags);
    if (!i)
        return UINT(-1);
    // A grayed, checked item gives 0x0001 | 0x0008 = 0x0009, and a plain enabled one gives 0.
    return (i->grayed ? MF_GRAYED : 0) | (i->checked ? MF_CHECKED : 0) |
           (i->separator ? MF_SEPARATOR : 0) | (i->popup ? MF_POPUP : 0);
}

// `flags` carries both the addressing and the new state: MF_BYPOSITION | MF_GRAYED (0x0401) grays
// the item at index `item`. MF_ENABLED is 0, so leaving out both gray bits enables.
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    Item* i = Find(item, flags);
    if (!i)
        return UINT(-1);
    UINT old = i->grayed ? MF_GRAYED : MF_ENABLED;
    i->grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    return old;
}

UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    Item* i = Find(item, flags);
    if (!i)
        return UINT(-1);
    UINT old = i->checked ? MF_CHECKED : MF_UNCHECKED;
    i->checked = (flags & MF_CHECKED) != 0;
    return old;
}

// The recursion passes the same `chosen` on, so a command at any depth reports to one variable,
// which must outlive `menu`.
void CMenu::Fill(QMenu* menu, UINT* chosen) const {
    for (const Item& i : m_items) {
        if (i.separator) {
            menu->addSeparator();
        } else if (i.popup) {
            QMenu* sub = menu->addMenu(MenuText(i.text));
            sub->setEnabled(!i.grayed);
            i.popup->Fill(sub, chosen);
        } else {
            QAction* a = menu->addAction(MenuText(i.text));
            a->setEnabled(!i.grayed);
            // Only checked items are checkable, so the others get no check box. A click toggles
            // the Qt action alone; the CMenu item keeps its state.
            a->setCheckable(i.checked);
            a->setChecked(i.checked);
            UINT id = i.id;
            a->setData(id);
            QObject::connect(a, &QAction::triggered, menu, [chosen, id] { *chosen = id; });
        }
    }
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
    UINT chosen = 0;
    // A responder replaces only the showing; its answer is still returned or posted below.
    if (responder) {
        chosen = responder(*this);
    } else {
        QMenu menu(owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr);
        Fill(&menu, &chosen);
        QPoint at(x, y);
        // The size is known only after Fill. For x = 500 and a width of 120, right alignment
        // starts the menu at 380 and centering at 440.
        QSize size = menu.sizeHint();
        if (flags & TPM_RIGHTALIGN)
            at.rx() -= size.width();
        else if (flags & TPM_CENTERALIGN)
            at.rx() -= size.width() / 2;
        if (flags & TPM_BOTTOMALIGN)
            at.ry() -= size.height();
        else if (flags & TPM_VCENTERALIGN)
            at.ry() -= size.height() / 2;
        // Another popup may be tracked from inside exec(). Saving and restoring the pointers,
        // rather than clearing them, makes the outer popup the current one again afterwards.
        const CMenu* outer = shownMenu;
        QMenu* outerQ = shownQMenu;
        UINT* outerChoice = shownChoice;
        shownMenu = this;
        shownQMenu = &menu;
        shownChoice = &chosen;
        menu.exec(at);
        shownMenu = outer;
        shownQMenu = outerQ;
        shownChoice = outerChoice;
    }
    if (flags & TPM_RETURNCMD)
        return BOOL(chosen);
    if (chosen && owner && !(flags & TPM_NONOTIFY))
        ::PostMessage(owner->GetSafeHwnd(), WM_COMMAND, WPARAM(chosen), 0);
    return chosen ? TRUE : FALSE;
}
