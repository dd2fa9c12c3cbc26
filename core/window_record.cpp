// Kept apart from the settings files so that code using only the settings does not link the
// window layer.
#include "core/user_settings.h"
#include "platform/afx/wnd.h"

namespace core {

BOOL GetWindowRecord(const CWnd* window, WindowRecord* record) {
    WINDOWPLACEMENT placement;
    if (!window || !record || !window->GetWindowPlacement(&placement))
        return FALSE;
    record->left = placement.rcNormalPosition.left;
    record->top = placement.rcNormalPosition.top;
    record->right = placement.rcNormalPosition.right;
    record->bottom = placement.rcNormalPosition.bottom;
    record->showCmd = int32_t(placement.showCmd);
    return TRUE;
}

}  // namespace core
