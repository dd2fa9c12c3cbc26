/*
 * Builds the figurine font by running a fontforge script and stores it together with its licence.
 * The same FontInputs serve both FontKey, which hashes the input files and the tool's version, and
 * MakeFont, which builds into a scratch file and then writes the two results.
 */
#include "content/font.h"

#include <filesystem>

#include "content/generator.h"
#include "content/run_program.h"

namespace fs = std::filesystem;

namespace content {

FontInputs DefaultFontInputs(const std::string& contentSource) {
    return {contentSource + "/font/make_font.py", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/doc/fonts-dejavu-core/copyright"};
}

// The texts and settings inside MakeFont are not hashed; after changing them, change the "font 1"
// part too, or the key stays the same.
std::string FontKey(const FontInputs& in) {
    return HashParts({"font 1", HashFile(in.script), HashFile(in.source), HashFile(in.licence),
                      ToolVersion({"fontforge", "-quiet", "-lang=py", "-c",
                                   "import fontforge; print(fontforge.version())"})});
}

bool MakeFont(const FontInputs& in, const std::string& folder, const std::string& scratch,
              std::string* error) {
    std::string licence;
    // The licence is read before anything is built, so a font is not written without it.
    if (!ReadFile(in.licence, &licence) || !fs::exists(in.source)) {
        *error = "DejaVu Sans is missing (" + in.source + "): install fonts-dejavu-core";
        return false;
    }
    fs::create_directories(scratch);
    const std::string ttf = scratch + "/Kestrix.ttf";
    // A fixed date: fontforge stamps the font's creation time from it.
    ProgramEnv env{{"SOURCE_DATE_EPOCH=946684800"}};
    std::string log;
    if (!RunProgram({"fontforge", "-quiet", "-lang=py", "-script", in.script, in.source, ttf}, "",
                    &log, env)) {
        *error = "fontforge failed: " + log;
        return false;
    }
    std::string bytes;
    if (!ReadFile(ttf, &bytes) || bytes.empty()) {
        *error = "fontforge made no font";
        return false;
    }
    fs::remove(ttf);
    const std::string header =
        "The figurine font Kestrix__.fon (family \"Kestrix\") is derived from DejaVu Sans:\n"
        "its Latin glyphs and its chess glyphs, the latter placed at the codes the program\n"
        "uses for figurines. It is distributed under DejaVu's licence, below.\n\n";
    // The font goes first; if that write fails, the licence file is not attempted.
    if (!WriteFileAtomic(folder + "/" + kFontFile, bytes) ||
        !WriteFileAtomic(folder + "/" + kFontLicenceFile, header + licence)) {
        *error = "cannot write the font into " + folder;
        return false;
    }
    return true;
}

}  // namespace content
