// What the media engine takes from the application object: the install and data folders, the
// picture archive every bitmap load goes through, whether the display is a palette device,
// and the message box for the few texts the engine shows. The application registers its own
// at start-up; until then the engine uses defaults of its own (the executable's folder for
// both folders, a picture archive of its own, a palette display, boxes written to the
// debugger output). GUI thread.
#pragma once

#include <string>

#include "platform/win/types.h"

class BagArchive;

namespace media {

// Folders end with a separator, as the system's folder names do.
void SetInstallFolder(std::string folder);
std::string InstallFolder();
void SetDataFolder(std::string folder);
std::string DataFolder();

// The archive that picture loads open and close (not owned; null restores the default).
void SetPictureArchive(BagArchive* archive);
BagArchive& PictureArchive();

// On when the display is a 256-entry palette device (bitmaps are then remapped to palettes).
void SetPaletteDisplay(bool on);
bool PaletteDisplay();

// Shows a message of the engine to the user (null restores the default).
void SetMessageBox(void (*show)(LPCSTR text));
void ShowMessage(LPCSTR text);

}  // namespace media
