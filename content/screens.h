// The opponent screens' archive (its name is resource string 61653) and "sprite.bmp" of
// "gfx.bag", drawn by code.
//
// Every picture is an 8-bit BMP on one shared palette (ScreenPalette): index 0 is the
// transparent key, which only sprites use, then a 6 x 6 x 6 colour cube and a ramp of greys.
// Sprites have the key at their top-left pixel. Buttons are two equal cells, released above and
// pressed below. Pictures and hot areas both come from resources/opponent_screens.h; the texts
// from content/screens/cards.txt.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/generator.h"
#include "content/sets2d.h"
#include "core/opponent_record.h"

namespace content {

constexpr BYTE kScreenKey = 0;

// The shared palette (0x00RRGGBB).
std::array<DWORD, 256> ScreenPalette();

// The texts of the screens by stem (cards.txt). False with "file:line: reason" for a malformed
// line, a stem given twice, or a character or category of the table left without a text.
bool ParseScreenTexts(const std::string& text, const std::string& name,
                      std::map<std::string, std::string>* texts, std::string* error);

// The archive's member name -> picture, in member order.
std::map<std::string, Picture> DrawScreens(const std::map<std::string, std::string>& texts);
// The members a character's card needs: its card and its three buttons ("tqueen.bmp",
// "1queen.bmp", "2queen.bmp", "3queen.bmp").
std::vector<std::string> CardMembers(const std::string& stem);
// The archive image of every screen.
std::vector<BYTE> BuildScreenArchive(const std::map<std::string, std::string>& texts);
// "sprite.bmp": the test sprite of the off-screen dialogs.
Picture DrawTestSprite();

// The portrait of a display name, w x h, on the shared palette (no key pixel).
Picture DrawPortrait(const std::string& name, int width, int height);

// String `id` of resources/data/strings.txt, "" when it has none.
std::string ResourceString(const std::string& contentSource, unsigned id);
// The archive's name (string 61653 of resources/data/strings.txt), "" when it has none.
std::string ScreenArchiveName(const std::string& contentSource);

// The Nobles' opponent files: "<title> <six levels> <white tree stem> <black tree stem>" per
// line of content/opponents/nobles.txt, written to "kestrix/<title>.opp".
struct Noble {
    std::string title;
    OpponentRecord record;
};
bool ParseNobles(const std::string& text, const std::string& name, std::vector<Noble>* nobles,
                 std::string* error);

// Adds the screens' archive job, the Nobles' job and "sprite.bmp" (in the gfx job's archive).
bool AddScreenJobs(Generator& generator, const std::set<std::string>& trees, std::string* error);

// The contact sheet "screens.png": every picture of the staged archive, read back through the
// program's readers.
bool MakeScreenSheets(const Paths& paths, const std::string& folder, std::string* error);

}  // namespace content
