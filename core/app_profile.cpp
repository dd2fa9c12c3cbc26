// Kept apart from the settings files so that code using only the settings does not link the
// application framework.
#include "core/user_settings.h"
#include "platform/afx/win_app.h"

namespace core {

void SetUpAppProfile(CWinApp* app) {
    app->SetRegistryKey(kRegistryKey);
    app->LoadStdProfileSettings(kRecentFileCount);
}

}  // namespace core
