// The clip catalogue (content/clips/*.txt) and the making of each clip as a wave file.
//
// voices.txt: "<voice> <espeak-ng options...>" per line. Every other file: one clip a line,
//   <id> <voice> <archive> <words...>
// the decimal clip id, a voice of voices.txt (or "synth": the words are then the sox effects
// that make the sound from silence), the sound archive the id belongs in ("snd0".."snd9", by
// the id's first character as the program looks clips up), and the words to speak. '#' starts
// a comment line.
//
// Clips are 16-bit mono PCM at 22050 Hz, written as RIFF/WAVE with an 18-byte "fmt " chunk
// (WAVEFORMATEX with cbSize 0), which is what the program's wave reader expects.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace content {

constexpr int kClipRate = 22050;

struct Clip {
    std::string id;
    std::string voice;
    std::string archive;  // "snd5"
    std::string words;
    std::string where;  // "board.txt:12" for messages
};

struct ClipCatalogue {
    std::map<std::string, std::vector<std::string>> voices;  // name -> espeak-ng options
    std::vector<Clip> clips;                                 // in id order
};

// The archive the program reads a clip id from: "snd<d>" by the id's first character, "snd1"
// for '1', '6' and anything that is not a digit.
std::string ArchiveForClip(const std::string& id);

// Reads voices.txt and the other *.txt files of `folder`. False with "file:line: reason" for a
// malformed line, an unknown voice, an id that is not decimal, an archive that does not match
// the id, or an id given twice.
bool LoadClipCatalogue(const std::string& folder, ClipCatalogue* catalogue, std::string* error);

// The tool versions that make clips (part of each clip's key).
std::string ClipToolsVersion();

// Makes one clip as a wave file at `path`, using `scratch` (a folder) for the tools' files.
bool MakeClip(const ClipCatalogue& catalogue, const Clip& clip, const std::string& path,
              const std::string& scratch, std::string* error);

// A RIFF/WAVE image of 16-bit mono samples (little-endian bytes) at `rate`.
std::string WaveImage(const std::string& pcm16, int rate);

}  // namespace content
