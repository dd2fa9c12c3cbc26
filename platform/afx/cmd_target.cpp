/*
 * By default a command is looked up in the target's own table, which knows none.
 */
#include "platform/afx/cmd_target.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    return OnCommandTable(id, code, cmdUI);
}

BOOL CCmdTarget::OnCommandTable(UINT, int, CCmdUI*) {
    return FALSE;
}
