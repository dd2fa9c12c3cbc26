// Command targets and command routing.
//
// A command id (from a menu, a toolbar or code, as WM_COMMAND) is routed view -> document ->
// frame -> application. Each class keeps one table of its commands: the handler and the update
// rule (enable, check, text) of each id. Update rules run when a menu opens and on an idle timer
// for toolbars.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/afx/object.h"

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// What an update rule says about one command.
class CCmdUI {
  public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;
    void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) { m_check = check; }
    void SetRadio(BOOL on = TRUE) { m_check = on ? 1 : 0; }
    void SetText(const char* text) { m_text = text ? text : ""; }

    UINT m_nID;
    bool m_enabled = true;
    // Set while routing an update when a target has a handler for the command but no rule:
    // the route goes on, and only when no rule at all answers does the handler enable it.
    bool m_handlerFound = false;
    std::optional<int> m_check;
    std::optional<std::string> m_text;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

  public:
    // Routes command `id`. With CN_COMMAND it runs the handler; with CN_UPDATE_COMMAND_UI the
    // update rule, into `cmdUI`. TRUE when this target or one it routes to knows the command.
    virtual BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI);

  protected:
    // This class's own table only (no routing). Each class that has commands overrides it,
    // looks in its table and then asks its base class.
    virtual BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI);
};

namespace win {

// One row of a class's command table: ids firstId..lastId, the handler (plain, or taking the
// id for ranges) and the update rule. Any of the three may be null. `code` is the control
// notification the row answers (EN_CHANGE, LBN_SELCHANGE, ...); CN_COMMAND (also a button's
// BN_CLICKED) for commands.
template <class T>
struct CommandEntry {
    UINT firstId;
    UINT lastId;
    void (T::*handler)();
    void (T::*rangeHandler)(UINT);
    void (T::*update)(CCmdUI*);
    int code = CN_COMMAND;
};

template <class T>
constexpr CommandEntry<T> OnCommand(UINT id, void (T::*h)()) {
    return {id, id, h, nullptr, nullptr};
}
template <class T>
constexpr CommandEntry<T> OnUpdate(UINT id, void (T::*u)(CCmdUI*)) {
    return {id, id, nullptr, nullptr, u};
}
template <class T>
constexpr CommandEntry<T> OnCommandRange(UINT first, UINT last, void (T::*h)(UINT)) {
    return {first, last, nullptr, h, nullptr};
}
// A control's notification `code` from control `id` (or ids first..last).
template <class T>
constexpr CommandEntry<T> OnNotify(UINT id, int code, void (T::*h)()) {
    return {id, id, h, nullptr, nullptr, code};
}
template <class T>
constexpr CommandEntry<T> OnNotifyRange(UINT first, UINT last, int code, void (T::*h)(UINT)) {
    return {first, last, nullptr, h, nullptr, code};
}

// Looks `id` up in `table`. For an update, the first rule along the route decides; a row with
// a handler but no rule only notes the handler (CCmdUI::m_handlerFound) and lets the route go
// on, so a rule further along (a view's command the frame rules over) still runs.
template <class T>
BOOL DispatchCommand(T* self, std::span<const CommandEntry<T>> table, UINT id, int code,
                     CCmdUI* cmdUI) {
    for (const auto& e : table) {
        if (id < e.firstId || id > e.lastId)
            continue;
        if (code == CN_UPDATE_COMMAND_UI && cmdUI) {
            if (e.code != CN_COMMAND)
                continue;
            if (e.update) {
                (self->*e.update)(cmdUI);
                return TRUE;
            }
            if (e.handler || e.rangeHandler)
                cmdUI->m_handlerFound = true;
        } else if (code != CN_UPDATE_COMMAND_UI && code == e.code) {
            if (e.handler) {
                (self->*e.handler)();
                return TRUE;
            }
            if (e.rangeHandler) {
                (self->*e.rangeHandler)(id);
                return TRUE;
            }
        }
    }
    return FALSE;
}

}  // namespace win
