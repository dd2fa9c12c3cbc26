// The speech sheets: every clip with its archive, length and words (clips.txt), and every
// remark the commentary can join from its clips (remarks.txt), to be read and heard.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "commentary/remark_tables.h"
#include "content/clips.h"
#include "content/generator.h"
#include "content/jobs.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "media/sound_archive.h"
#include "media/wave_data.h"

namespace content {

namespace {

using Words = std::map<unsigned, std::string>;
using remarks::BandRule;
using remarks::List;

// Indexed by band number for the kGeneral, kUserBest and kComputerBest tables; the score falls as
// the index grows.
const char* const kBands[9] = {"s > 4.0",         "2.0 < s <= 4.0",   "T2 < s <= 2.0",
                               "T1 < s <= T2",    "-T1 < s < T1",     "-T2 < s <= -T1, or s = T1",
                               "-2.0 < s <= -T2", "-4.0 < s <= -2.0", "s <= -4.0"};
// Indexed by the band of kBetterLine. Here the score rises with the index, the reverse of kBands.
const char* const kLineBands[9] = {"b < -4.0",       "-4.0 <= b < -2.0", "-2.0 <= b < -T2",
                                   "-T2 <= b < -T1", "-T1 < b < T1",     "b = -T1, or T1 <= b < T2",
                                   "T2 <= b < 2.0",  "2.0 <= b < 4.0",   "b >= 4.0"};

// The distinct ids in order of first appearance, without zeros: 5, 0, 5, 7 gives 5, 7. A caller
// for whom zero means "say nothing here" has to put it back.
std::vector<unsigned> Ids(const List& list) {
    std::vector<unsigned> out;
    for (int i = 0; i < list.count; ++i)
        if (list.entries[i].id &&
            std::find(out.begin(), out.end(), list.entries[i].id) == out.end())
            out.push_back(list.entries[i].id);
    return out;
}

// Joins clips into a sentence, its first letter capitalised.
std::string Sentence(const Words& words, const std::vector<unsigned>& clips) {
    std::string s;
    for (unsigned c : clips) {
        // Zero marks an empty slot in a joining, such as a rule without a "before" clip, and adds
        // neither word nor space.
        if (!c)
            continue;
        // A clip without words in the catalogue shows as its number in angle brackets, so the gap
        // can be seen in the sheet.
        auto it = words.find(c);
        s += (s.empty() ? "" : " ") +
             (it == words.end() ? "<" + std::to_string(c) + ">" : it->second);
    }
    // Also capitalises a letter that follows a full stop or exclamation mark and a space, as one
    // clip may end a sentence inside a joining: "good. now" becomes "Good. Now".
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || (i >= 2 && s[i - 1] == ' ' && (s[i - 2] == '.' || s[i - 2] == '!')))
            s[i] = char(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
}

// The joinings from one clip of the list a rule expands.
std::vector<std::vector<unsigned>> Expansions(const BandRule& r, unsigned clip) {
    std::vector<std::vector<unsigned>> out;
    // Tested before the list clip, so a clip in this range with a side set is followed by the side
    // and a degree even if it is the list clip too. An empty degree list gives no joining at all.
    if (clip >= 5799 && clip <= 5802 && r.side) {
        for (unsigned d : Ids(r.degree))
            out.push_back({clip, r.side, d});
    } else if (clip == r.listClip) {
        for (unsigned l : Ids(r.list))
            out.push_back({clip, l});
    } else {
        out.push_back({clip});
    }
    return out;
}

// Writes one line for each combination: an opening clip, what may follow it, and an optional
// extra. The remarks for a computer playing White or Black come last.
void BandRemarks(std::ostream& out, const Words& words,
                 const std::map<unsigned, std::string>& texts, const char* procedure, int band,
                 const BandRule& r) {
    const std::string head = std::string(procedure) + ", " + kBands[band] + ": ";
    for (unsigned first : Ids(r.first)) {
        // This opening clip stands for silence. It is listed, so that the sheet shows the case,
        // but nothing is joined to it.
        if (first == r.endClip) {
            out << head << "(" << first << ": nothing is said)\n";
            continue;
        }
        std::vector<std::vector<unsigned>> joined;
        // With a "then" list the opening clip stays as it is and the following clip is expanded;
        // without one the opening clip is expanded itself.
        if (r.then.count) {
            for (unsigned t : Ids(r.then))
                for (auto& e : Expansions(r, t)) {
                    e.insert(e.begin(), {first, r.before});
                    joined.push_back(e);
                }
        } else {
            joined = Expansions(r, first);
        }
        std::vector<unsigned> extras = Ids(r.extra);
        // The zero stands for no extra, so each joining is also written bare. Two joinings and
        // three extras make 2 * (3 + 1) = 8 lines.
        extras.insert(extras.begin(), 0);
        for (const auto& j : joined)
            for (unsigned x : extras) {
                auto clips = j;
                clips.push_back(x);
                out << head << Sentence(words, clips);
                // at() throws for an id that strings.txt lacks, so texts must hold the comments
                // the rules name.
                if (r.textOnPick)
                    out << "  [comment: " << texts.at(r.textOnPick) << "]";
                out << "\n";
            }
    }
    for (int side = 0; side < 2; ++side) {
        const List& none = side ? r.noneBlack : r.noneWhite;
        const unsigned text = side ? r.textBlack : r.textWhite;
        for (unsigned c : Ids(none)) {
            out << head << "(computer " << (side ? "Black" : "White") << ") "
                << Sentence(words, {c});
            if (text)
                out << "  [comment: " << texts.at(text) << "]";
            out << "\n";
        }
    }
}

void BetterLineRemarks(std::ostream& out, const Words& words, int band,
                       const remarks::BetterLineRule& r) {
    // Starts from one empty joining, which each step multiplies by its choices: steps of two and
    // three choices end in six lines.
    std::vector<std::vector<unsigned>> joined = {{}};
    for (const List& step : r.steps) {
        // Without this an unused step would multiply by zero choices and wipe out the joinings
        // made so far.
        if (!step.count)
            continue;
        std::vector<unsigned> choices = Ids(step);
        bool optional = false;
        // A zero entry means the step may be left out. Ids drops it, so it is looked for here and
        // added back as a choice of its own.
        for (int i = 0; i < step.count; ++i)
            optional = optional || step.entries[i].id == 0;
        if (optional)
            choices.insert(choices.begin(), 0);
        std::vector<std::vector<unsigned>> next;
        for (const auto& j : joined)
            for (unsigned c : choices) {
                // These two clips need a degree after them, so they branch once more, over the
                // degree list.
                if (c == 5907 || c == 5806) {
                    for (unsigned d : Ids(r.degree)) {
                        auto k = j;
                        k.insert(k.end(), {c, d});
                        next.push_back(k);
                    }
                } else {
                    auto k = j;
                    k.push_back(c);
                    next.push_back(k);
                }
            }
        joined = next;
    }
    for (const auto& j : joined)
        out << "better line, " << kLineBands[band] << ": " << Sentence(words, j) << "\n";
}

// Reads lines of a number, a tab and a text; lines that do not begin with a digit are passed over.
// An unreadable file gives an empty map.
std::map<unsigned, std::string> ResourceTexts(const Paths& paths) {
    std::map<unsigned, std::string> texts;
    std::string all;
    ReadFile(paths.source + "/../resources/data/strings.txt", &all);
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos && tab > 0 &&
            std::isdigit(static_cast<unsigned char>(line[0])))
            texts[unsigned(std::stoul(line.substr(0, tab)))] = line.substr(tab + 1);
    }
    return texts;
}

}  // namespace

bool MakeSpeechSheets(const Paths& paths, const std::string& folder, std::string* error) {
    ClipCatalogue catalogue;
    if (!LoadClipCatalogue(paths.source + "/clips", &catalogue, error))
        return false;
    Words words;
    BagArchive waves;
    // Registers a pointer to a local archive with the media code, which the wave loading below
    // reads from. It has to be cleared before this function returns.
    media::SetSoundArchive(&waves);
    media::SetDataFolder(paths.stage + "/disc1/");
    std::ofstream clips(folder + "/clips.txt");
    clips << "# id\tarchive\tseconds\twords (read back from the staged archives)\n";
    for (const Clip& c : catalogue.clips) {
        words[unsigned(std::stoul(c.id))] = c.words;
        CWaveData wave;
        WAVEFORMATEX format{};
        // Stays negative when the clip cannot be read back, which the sheet then shows as
        // "missing".
        double seconds = -1;
        const std::string member = c.id + ".wav";
        // Seconds are data bytes over bytes per second: 44100 bytes at 22050 a second print as
        // 2.00. The last test keeps a zero rate out of the division.
        if (wave.LoadFromBag(member.c_str()) && wave.ReadFormat(&format) && format.nAvgBytesPerSec)
            seconds = double(wave.GetDataSize()) / format.nAvgBytesPerSec;
        char length[16];
        std::snprintf(length, sizeof length, "%.2f", seconds);
        clips << c.id << '\t' << c.archive << '\t' << (seconds < 0 ? "missing" : length) << '\t'
              << c.words << '\n';
    }
    // Cleared as soon as the clips are read, so no pointer to the local archive outlives it.
    media::SetSoundArchive(nullptr);

    const auto texts = ResourceTexts(paths);
    std::ofstream out(folder + "/remarks.txt");
    out << "# Every remark the commentary can join from its clips, by procedure and band (s or b "
           "the score in pawns; T1 and T2 the judge's thresholds).\n";
    // Pairs each opening with each ending; the bracketed words stand for the parts that depend on
    // the game.
    for (unsigned look : Ids(remarks::L(remarks::kLook)))
        for (unsigned end : Ids(remarks::L(remarks::kLookEnd)))
            out << "general remark, a look at the computer's move: " << Sentence(words, {look})
                << " (the position, the move) " << Sentence(words, {end}) << "\n";
    for (int b = 0; b < 9; ++b)
        BandRemarks(out, words, texts, "general remark", b, remarks::kGeneral[b]);
    for (int b = 0; b < 9; ++b)
        BandRemarks(out, words, texts, "after the user's best move", b, remarks::kUserBest[b]);
    for (int b = 0; b < 9; ++b)
        BandRemarks(out, words, texts, "after the computer's best move", b,
                    remarks::kComputerBest[b]);
    for (int b = 0; b < 9; ++b)
        BetterLineRemarks(out, words, b, remarks::kBetterLine[b]);
    // A stream keeps its failed state, so one test here also catches a file that could not be
    // opened at the start.
    if (!clips || !out) {
        *error = "cannot write the speech sheets in " + folder;
        return false;
    }
    return true;
}

}  // namespace content
