// The two data discs: which one is present (by its marker file "disc1.id" or "disc2.id" in the
// disc's top folder, only its presence counts), asking the user to insert one, and installing
// data files from a disc into the install folder on demand.
#pragma once

#include "core/install_paths.h"
#include "platform/win/types.h"

namespace core {

// Whether disc `n` (1 or 2) is present; when it is, the data folder becomes the folder the
// marker was found in. Disc 2's marker is also looked for in the disc-1 folder (one drive
// serving both discs in turn).
BOOL LocateDisc(AppPaths* paths, int n);
// Asks for disc `n` with `buttons` (core::kBoxOk, kBoxOkCancel) and the exclamation icon;
// returns the answer.
int PromptForDisc(int n, unsigned buttons);
// TRUE when disc `n` is present or becomes present; asks until the marker is found or the user
// gives another answer than OK. FALSE only when the last answer was Cancel.
BOOL EnsureDisc(AppPaths* paths, int n);

// Makes sure `name` is in the install folder, copying it from disc 2 when it is missing or
// empty. FALSE (with a message) when it still is not there.
BOOL InstallFromDisc2(AppPaths* paths, const char* name);
// Asks for disc 1 and copies the data folder's `name` into the install folder. Uncalled.
BOOL InstallFromDisc1(AppPaths* paths, const char* name);

}  // namespace core
