// The figurine font "Kestrix__.fon": a TrueType font of the family "Kestrix" (the program adds
// it by file and selects it by that face name), built by fontforge from DejaVu Sans with the
// chess glyphs at the figurine codes (font/make_font.py). Its licence, DejaVu's, lies beside
// it as "Kestrix__-licence.txt"; the Bitstream Vera terms ask a changed font to be renamed,
// which the family name does.
#pragma once

#include <string>
#include <vector>

namespace content {

constexpr const char* kFontFile = "Kestrix__.fon";
constexpr const char* kFontLicenceFile = "Kestrix__-licence.txt";

struct FontInputs {
    std::string script;   // make_font.py
    std::string source;   // DejaVuSans.ttf
    std::string licence;  // DejaVu's copyright file
};
FontInputs DefaultFontInputs(const std::string& contentSource);

std::string FontKey(const FontInputs& in);
// Writes the font and the licence file into `folder`; `scratch` holds the tool's output.
bool MakeFont(const FontInputs& in, const std::string& folder, const std::string& scratch,
              std::string* error);

}  // namespace content
