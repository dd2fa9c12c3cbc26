// The jobs that make the data tree, from the sources in content/.
//
// The stage (ARCHITECTURE.md): kestrix/ the install folder, disc1/ and disc2/ the data discs,
// windows/ the Windows folder with "orvane.ini". The ini holds absolute paths to the stage it
// was written for; a copy of the stage elsewhere gets its own ini from WriteStageIni (the
// generator's --ini option), which touches nothing else.
#pragma once

#include <string>

#include "content/generator.h"
#include "core/user_settings.h"

namespace content {

// Adds every job. False with `*error` when a source is malformed (nothing is added then).
bool AddAllJobs(Generator& generator, std::string* error);

// The installed "user.cfg" and "winpos.cfg": sound, music and speech on, each new game's clock
// chosen by the kind of game (the first against the engine: thirty minutes for the user, three
// for the engine), the document windows side by side.
core::UserSettings DefaultUserSettings();

// The clock settings sheet's help texts, copied from content/clock_help/ to the data disc.
inline constexpr const char* kClockHelpTexts[] = {"clocks.txt", "sudden.txt", "fisher.txt",
                                                  "multi.txt",  "hglass.txt", "KCLOCK.txt"};

// "orvane.ini" for a stage at `stage` (absolute): section "Kestrix" with InstallPath, CDPath,
// CD2Path (the stage's kestrix, disc1 and disc2 folders) and InternetReady 1.
std::string StageIniText(const std::string& stage);
// The shipped profile ("windows/Kestrix/Kestrix.ini"): the bars' first state.
std::string DefaultProfileText();
bool WriteStageIni(const std::string& stage, std::string* error);

// Contact sheets that a person can look at, written into `folder` (PNG files); they are not
// part of the stage. Needs a QGuiApplication.
bool MakeSheets(const Paths& paths, const std::string& folder, std::string* error);
// The speech sheets: clips.txt (id, archive, seconds, words) and remarks.txt (every remark the
// commentary joins), in `folder`.
bool MakeSpeechSheets(const Paths& paths, const std::string& folder, std::string* error);
// scene.png: the King's scenes' frames read back from the stage, each fade frame under both
// halves of its morph, and the splashes.
bool MakeSceneSheets(const Paths& paths, const std::string& folder, std::string* error);

}  // namespace content
