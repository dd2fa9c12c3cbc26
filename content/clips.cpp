/*
 * Turns a folder of text catalogues into a checked list of clips, and a clip of that list into a
 * wave file by running espeak-ng and sox. Loading takes the voices first, because the clip lines
 * are checked against them, and stops at the first bad line. MakeClip relies on those checks when
 * it looks up the clip's voice. It has the tools leave headerless samples in a scratch folder and
 * puts the wave header on in memory before writing the result.
 */
#include "content/clips.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>

#include "content/generator.h"
#include "content/run_program.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Splits at white space with no quoting, so an option or effect argument cannot hold a blank. A
// blank line gives an empty list, so callers test empty() before they look at w[0].
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Appends the low `bytes` bytes of `v`, lowest first: 22050 is 0x5622, so two bytes give 22 56 and
// four give 22 56 00 00.
void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}

// sox writes the samples raw; the wave header is ours.
std::vector<std::string> RawOut(const std::string& path) {
    // A raw file carries no format of its own, so rate, width, channel count and byte order here
    // must agree with the header that WaveImage writes.
    return {"-t", "raw", "-r", std::to_string(kClipRate), "-b", "16", "-e", "signed", "-c",
            "1",  "-L",  path};
}

}  // namespace

std::string ArchiveForClip(const std::string& id) {
    const char c = id.empty() ? 'x' : id[0];
    // "512" gives "snd5", while "1204" and "6001" give "snd1". An empty id was turned into 'x'
    // above and so ends at "snd1" too.
    if (c >= '0' && c <= '9' && c != '1' && c != '6')
        return std::string("snd") + c;
    return "snd1";
}

bool LoadClipCatalogue(const std::string& folder, ClipCatalogue* catalogue, std::string* error) {
    std::string text;
    if (!ReadFile(folder + "/voices.txt", &text)) {
        *error = folder + "/voices.txt: missing";
        return false;
    }
    std::istringstream vin(text);
    std::string line;
    int n = 0;
    while (std::getline(vin, line)) {
        ++n;
        auto w = Words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        // "synth" is reserved: MakeClip takes it as the sign to run sox alone, so a voice of that
        // name could not be reached.
        if (w.size() < 2 || w[0] == "synth") {
            *error = "voices.txt:" + std::to_string(n) + ": write a name and espeak-ng options";
            return false;
        }
        catalogue->voices[w[0]] = std::vector<std::string>(w.begin() + 1, w.end());
    }
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && e.path().extension() == ".txt" && name != "voices.txt")
            files.push_back(name);
    }
    // Directory order is unspecified; sorting fixes which error is met first and which of two
    // equal ids is reported as the second.
    std::sort(files.begin(), files.end());
    // Shared by the whole file loop, so an id repeated in another file is caught as well.
    std::set<std::string> seen;
    for (const auto& file : files) {
        if (!ReadFile(folder + "/" + file, &text)) {
            *error = file + ": unreadable";
            return false;
        }
        std::istringstream in(text);
        n = 0;
        while (std::getline(in, line)) {
            ++n;
            const std::string where = file + ":" + std::to_string(n);
            auto w = Words(line);
            if (w.empty() || w[0][0] == '#')
                continue;
            if (w.size() < 4) {
                *error = where + ": write id, voice, archive and words";
                return false;
            }
            Clip c{w[0], w[1], w[2], "", where};
            // The id stays text and keeps its leading zeros, so "012" and "12" are two ids. Six
            // digits or more are refused.
            if (!std::all_of(c.id.begin(), c.id.end(),
                             [](unsigned char ch) { return std::isdigit(ch); }) ||
                c.id.size() > 5) {
                *error = where + ": clip id \"" + c.id + "\" is not a decimal number";
                return false;
            }
            if (c.voice != "synth" && !catalogue->voices.count(c.voice)) {
                *error = where + ": unknown voice \"" + c.voice + "\"";
                return false;
            }
            if (c.archive != ArchiveForClip(c.id)) {
                *error = where + ": clip " + c.id + " is read from " + ArchiveForClip(c.id) +
                         ", not " + c.archive;
                return false;
            }
            if (!seen.insert(c.id).second) {
                *error = where + ": clip " + c.id + " is given twice";
                return false;
            }
            // The words are joined again with one blank each, whatever spacing the line had.
            for (size_t i = 3; i < w.size(); ++i)
                c.words += (i > 3 ? " " : "") + w[i];
            catalogue->clips.push_back(c);
        }
    }
    // The ids compare as text, not as numbers: "1000" comes before "200".
    std::sort(catalogue->clips.begin(), catalogue->clips.end(),
              [](const Clip& a, const Clip& b) { return a.id < b.id; });
    return true;
}

std::string ClipToolsVersion() {
    return ToolVersion({"espeak-ng", "--version"}) + "|" + ToolVersion({"sox", "--version"});
}

bool MakeClip(const ClipCatalogue& catalogue, const Clip& clip, const std::string& path,
              const std::string& scratch, std::string* error) {
    fs::create_directories(scratch);
    // Archive and id are part of the name, so clips with different ids can share one scratch
    // folder.
    const std::string base = scratch + "/" + clip.archive + "-" + clip.id;
    const std::string raw = base + ".raw";
    // -R: sox seeds its noise and dither the same way every time; -D: no dither at all.
    std::vector<std::string> sox = {"sox", "-R", "-D", "-V1"};
    bool ok;
    if (clip.voice == "synth") {
        // With -n sox reads no input file. The clip's words go after the output path, where sox
        // expects its effects.
        sox.push_back("-n");
        for (auto& a : RawOut(raw))
            sox.push_back(a);
        for (auto& w : Words(clip.words))
            sox.push_back(w);
        ok = RunProgram(sox, "", error);
    } else {
        // The text reaches espeak-ng through a file, so words that begin with a dash are not taken
        // for options.
        const std::string textFile = base + ".txt", spoken = base + ".wav";
        ok = WriteFileAtomic(textFile, clip.words);
        std::vector<std::string> espeak = {"espeak-ng"};
        for (const auto& o : catalogue.voices.at(clip.voice))
            espeak.push_back(o);
        for (const char* a : {"-w", spoken.c_str(), "-f", textFile.c_str()})
            espeak.push_back(a);
        // Each later step runs only if the earlier ones succeeded, but the removals below run
        // either way; removing a file that does not exist is no error.
        ok = ok && RunProgram(espeak, "", error);
        sox.push_back(spoken);
        for (auto& a : RawOut(raw))
            sox.push_back(a);
        for (const char* a : {"norm", "-3"})
            sox.push_back(a);
        ok = ok && RunProgram(sox, "", error);
        fs::remove(textFile);
        fs::remove(spoken);
    }
    std::string pcm;
    ok = ok && ReadFile(raw, &pcm) && !pcm.empty();
    fs::remove(raw);
    if (!ok) {
        *error = clip.where + ": clip " + clip.id + ": " + *error;
        return false;
    }
    if (!WriteFileAtomic(path, WaveImage(pcm, kClipRate))) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string WaveImage(const std::string& pcm16, int rate) {
    std::string s;
    // An odd last byte is half a sample and is dropped: 5 bytes give a data size of 4.
    const std::uint32_t data = std::uint32_t(pcm16.size() & ~size_t(1));
    s += "RIFF";
    // Counts what follows this field: "WAVE", the fmt chunk and the data chunk. For 1000 data
    // bytes that is 4 + 26 + 1008 = 1038, in a file of 1046 bytes.
    PutLe(s, 4 + (8 + 18) + (8 + data), 4);
    s += "WAVEfmt ";
    PutLe(s, 18, 4);
    PutLe(s, 1, 2);                    // PCM
    PutLe(s, 1, 2);                    // mono
    PutLe(s, std::uint32_t(rate), 4);  // samples per second
    PutLe(s, std::uint32_t(rate) * 2, 4);
    PutLe(s, 2, 2);   // block align
    PutLe(s, 16, 2);  // bits
    PutLe(s, 0, 2);   // cbSize
    s += "data";
    PutLe(s, data, 4);
    s.append(pcm16, 0, data);
    return s;
}

}  // namespace content
