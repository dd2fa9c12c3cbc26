/*
 * Describes to a Generator the files of the data tree, as jobs with a name, output paths, a key
 * made from their inputs and a function that writes them. The text sources for openings,
 * variables, opponents, presentations, clips and help are read and parsed while the jobs are
 * added, so a mistake in them is reported before any of these jobs runs. The parsed data then
 * lives on in the jobs' lambdas, by copy or shared pointer. AddAllJobs calls the adders in order,
 * with the openings first because they fill the set of tree paths that later adders take. The jobs
 * gather in a Generator of their own and reach the caller's only at the end.
 */
#include "content/jobs.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "content/clips.h"
#include "content/font.h"
#include "content/help.h"
#include "content/lineup.h"
#include "content/openings.h"
#include "content/opponents.h"
#include "content/presentations.h"
#include "content/scene.h"
#include "content/screens.h"
#include "content/script_vars.h"
#include "content/sets2d.h"
#include "content/sets3d.h"
#include "content/talk.h"
#include "core/user_settings.h"
#include "media/bag_archive.h"

namespace fs = std::filesystem;

namespace content {

namespace {

// Slashes become '_' so that a job name gives one folder, not a nested path: "a/b" ends in
// "/scratch/a_b". Only the path is made here, not the folder.
std::string Scratch(const Paths& p, const std::string& job) {
    std::string name = job;
    std::replace(name.begin(), name.end(), '/', '_');
    return p.work + "/scratch/" + name;
}

// `text` is called once for the key and again for the file, so it must give the same result for
// the same paths.
void AddFixedFile(Generator& g, const std::string& name, const std::string& path,
                  std::function<std::string(const Paths&)> text) {
    Job job;
    job.name = name;
    job.outputs = {{Root::kStage, path}};
    // The key covers the finished text, so whatever changes the content changes the key, even the
    // stage's own path in the ini. `text` is captured by value because the job outlives this call.
    job.key = [text](const Paths& p) { return HashParts({"text 1", text(p)}); };
    job.run = [text, path](const Paths& p, std::string* error) {
        if (WriteFileAtomic(p.stage + "/" + path, text(p)))
            return true;
        *error = "cannot write " + path;
        return false;
    };
    g.Add(std::move(job));
}

// Adds a job per opening source; `trees` gets every stage path they write.
bool AddOpeningJobs(Generator& g, std::set<std::string>* trees, std::string* error) {
    const std::string folder = g.GetPaths().source + "/openings";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            files.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified; sorting adds the jobs in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    // The variables the book scripts may count with.
    std::string countersText;
    // One set of counters is shared by the run functions of all the opening jobs, which keep it
    // alive after this function returns.
    auto counters = std::make_shared<ScriptCounters>();
    if (!ReadFile(g.GetPaths().source + "/scripts/counters.txt", &countersText) ||
        !ParseScriptCounters(countersText, "scripts/counters.txt", counters.get(), error)) {
        // A parse failure has its own message, which must not be overwritten. This relies on
        // *error being empty on entry.
        if (error->empty())
            *error = "cannot read scripts/counters.txt";
        return false;
    }
    for (const auto& file : files) {
        std::string text;
        // A new object for each file, since each job's run function holds on to its own source.
        auto source = std::make_shared<OpeningSource>();
        if (!ReadFile(folder + "/" + file, &text) ||
            !ParseOpenings(text, file, source.get(), error))
            return false;
        Job job;
        job.name = "openings/" + file;
        // The stage-relative path goes into `trees` exactly as the job writes it; AddOpponentJobs
        // later looks for the same spelling.
        for (const auto& o : source->outputs) {
            job.outputs.push_back({Root::kStage, o});
            trees->insert(o);
        }
        // The counters are part of the key because CompileOpenings takes them too: an edit to
        // counters.txt changes the keys of all the opening jobs.
        job.key = [text, countersText](const Paths&) {
            return HashParts({"openings 2", text, countersText});
        };
        job.run = [source, counters](const Paths& p, std::string* err) {
            std::vector<std::string> outs;
            // Outputs are relative to the stage in the job but full paths for the compiler, in the
            // source's own order.
            for (const auto& o : source->outputs)
                outs.push_back(p.stage + "/" + o);
            return CompileOpenings(*source, Scratch(p, "trees") + "/" + source->name + ".pool",
                                   outs, err, *counters);
        };
        g.Add(std::move(job));
    }
    return true;
}

// "kestrix/vars.txt" from vars/vars.txt; every opening source's conditions must name a variable
// it lists.
bool AddScriptVarsJob(Generator& g, std::string* error) {
    const std::string source = g.GetPaths().source;
    std::string text;
    auto vars = std::make_shared<std::vector<ScriptVar>>();
    if (!ReadFile(source + "/vars/vars.txt", &text)) {
        *error = "cannot read vars/vars.txt";
        return false;
    }
    if (!ParseScriptVars(text, "vars/vars.txt", vars.get(), error))
        return false;
    // The openings are parsed again here only to check their conditions. The list is left
    // unsorted, which affects no more than which of several errors is reported first.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(source + "/openings"))
        if (e.is_regular_file() && e.path().extension() == ".txt")
            files.push_back(e.path().filename().string());
    for (const auto& file : files) {
        std::string openings;
        OpeningSource parsed;
        // The check gets the number of variables, not their names, so a variable is valid by its
        // place in vars.txt's list.
        if (!ReadFile(source + "/openings/" + file, &openings) ||
            !ParseOpenings(openings, file, &parsed, error) ||
            !CheckConditionVariables(parsed, int(vars->size()), error))
            return false;
    }
    Job job;
    job.name = "vars";
    job.outputs = {{Root::kStage, "kestrix/vars.txt"}};
    // The openings are left out of the key: they are checked above but add nothing to the file
    // that is written.
    job.key = [text](const Paths&) { return HashParts({"vars 1", text}); };
    job.run = [vars](const Paths& p, std::string* err) {
        if (WriteFileAtomic(p.stage + "/kestrix/vars.txt", ScriptVarsText(*vars)))
            return true;
        *err = "cannot write kestrix/vars.txt";
        return false;
    };
    g.Add(std::move(job));
    return true;
}

// The great games' presentations "disc1/game1.pre" .. "game7.pre" from presentations/, each
// move checked.
bool AddGamePresentationJobs(Generator& g, std::string* error) {
    for (int n = 1; n <= 7; ++n) {
        const std::string file = "game" + std::to_string(n) + ".txt";
        std::string text, bytes;
        if (!ReadFile(g.GetPaths().source + "/presentations/" + file, &text)) {
            *error = "cannot read presentations/" + file;
            return false;
        }
        // Compiled while the job is added, so the run function only has to write the finished
        // bytes.
        if (!CompileGamePresentation(text, "presentations/" + file, &bytes, error))
            return false;
        const std::string path = "disc1/game" + std::to_string(n) + ".pre";
        Job job;
        job.name = "game" + std::to_string(n);
        job.outputs = {{Root::kStage, path}};
        // Keyed on the compiled bytes and not on the text: an edit that compiles to the same bytes
        // leaves the key as it was.
        job.key = [bytes](const Paths&) { return HashParts({"game presentation 1", bytes}); };
        job.run = [bytes, path](const Paths& p, std::string* err) {
            if (WriteFileAtomic(p.stage + "/" + path, bytes))
                return true;
            *err = "cannot write " + path;
            return false;
        };
        g.Add(std::move(job));
    }
    return true;
}

// The characters' opponent files, one job for all of them. Every tree a record names must be
// one that an opening source makes.
bool AddOpponentJobs(Generator& g, const std::set<std::string>& trees, std::string* error) {
    const std::string file = "characters.txt";
    std::string text;
    // Shared with the run function, which writes the records after this function has returned.
    auto characters = std::make_shared<std::vector<Character>>();
    if (!ReadFile(g.GetPaths().source + "/opponents/" + file, &text)) {
        *error = "cannot read opponents/" + file;
        return false;
    }
    if (!ParseCharacters(text, file, characters.get(), error))
        return false;
    Job job;
    job.name = "opponents";
    for (const auto& c : *characters) {
        // A character needs a tree for each side, 0 and 1. With one missing, no opponents job is
        // added at all.
        for (int side : {0, 1})
            if (!trees.count(CharacterTreePath(c.stem, side))) {
                *error = file + ": no opening source makes " + CharacterTreePath(c.stem, side);
                return false;
            }
        job.outputs.push_back({Root::kStage, OpponentFilePath(c.stem)});
    }
    job.key = [text](const Paths&) { return HashParts({"opponents 1", text}); };
    job.run = [characters](const Paths& p, std::string* err) {
        for (const auto& c : *characters) {
            // The record is written through a buffer of its fixed size, and the string is built
            // with an explicit length so that zero bytes inside it don't end it early.
            uint8_t bytes[OpponentRecord::kBytes];
            c.record.Write(bytes);
            const std::string path = OpponentFilePath(c.stem);
            if (!WriteFileAtomic(p.stage + "/" + path,
                                 std::string(reinterpret_cast<const char*>(bytes), sizeof bytes))) {
                *err = "cannot write " + path;
                return false;
            }
        }
        return true;
    };
    g.Add(std::move(job));
    return true;
}

// Makes two layers of jobs: one per clip, which writes a wave into the work folder, and one per
// archive, which depends on its clips' jobs and packs their waves into the stage.
bool AddClipJobs(Generator& g, std::string* error) {
    auto catalogue = std::make_shared<ClipCatalogue>();
    if (!LoadClipCatalogue(g.GetPaths().source + "/clips", catalogue.get(), error))
        return false;
    for (const auto& clip : catalogue->clips) {
        Job job;
        job.name = "clip/" + clip.id;
        const std::string path = "clips/" + clip.archive + "/" + clip.id + ".wav";
        job.outputs = {{Root::kWork, path}};
        // "synth" stands for itself; another voice must be in the catalogue's table, as at()
        // throws for a missing entry. Hashing just the voice in use means that a change to one
        // voice alters only the keys of the clips spoken with it.
        const std::string voice =
            clip.voice == "synth" ? "synth" : HashParts(catalogue->voices.at(clip.voice));
        // The tools' version and the sample rate belong in the key because the same words give a
        // different wave when either changes.
        job.key = [clip, voice](const Paths&) {
            return HashParts({"clip 1", clip.id, voice, clip.words, ClipToolsVersion(),
                              std::to_string(kClipRate)});
        };
        // The clip is copied, and the catalogue is held by shared pointer, since MakeClip needs
        // both long after this loop has ended.
        job.run = [catalogue, clip, path](const Paths& p, std::string* err) {
            return MakeClip(*catalogue, clip, p.work + "/" + path, Scratch(p, "clips"), err);
        };
        g.Add(std::move(job));
    }
    // Each sound archive packs its clips once they are made; the members are "<id>.wav".
    std::map<std::string, std::vector<Clip>> archives;
    // The map gives the archives in name order, while the clips within an archive keep the
    // catalogue's order, which is also the order they are packed in.
    for (const auto& clip : catalogue->clips)
        archives[clip.archive].push_back(clip);
    for (const auto& [archive, clips] : archives) {
        Job job;
        job.name = "archive/" + archive;
        const std::string path = "disc1/" + archive + ".bag";
        job.outputs = {{Root::kStage, path}};
        // These names must match the "clip/" job names above. The key needs the clips' recorded
        // hashes and the run function needs their waves, so the clip jobs have to come first.
        for (const auto& c : clips)
            job.deps.push_back("clip/" + c.id);
        // Keyed on the clips' hashes as the manifest records them: no wave is read again.
        job.key = [clips](const Paths& p) {
            // Ids and hashes go in by turns, so renaming, adding, removing or reordering clips
            // changes the key as well as a changed wave does.
            std::vector<std::string> parts = {"bag 1"};
            for (const auto& c : clips) {
                parts.push_back(c.id);
                parts.push_back(
                    p.RecordedHash({Root::kWork, "clips/" + c.archive + "/" + c.id + ".wav"}));
            }
            return HashParts(parts);
        };
        job.run = [clips, path](const Paths& p, std::string* err) {
            BagPacker packer;
            for (const auto& c : clips) {
                std::string wave;
                if (!ReadFile(p.work + "/clips/" + c.archive + "/" + c.id + ".wav", &wave) ||
                    !packer.Add(c.id + ".wav", std::vector<BYTE>(wave.begin(), wave.end()))) {
                    *err = "cannot pack clip " + c.id;
                    return false;
                }
            }
            // An empty image counts as a failure and is reported like a failed write.
            const std::vector<BYTE> image = packer.Build();
            if (image.empty() ||
                !WriteFileAtomic(p.stage + "/" + path, std::string(image.begin(), image.end()))) {
                *err = "cannot write " + path;
                return false;
            }
            return true;
        };
        g.Add(std::move(job));
    }
    return true;
}

// The help file, on both discs: the program looks for it in the data folder, which is the disc
// on which a marker was found last. Made from the main menu as it is when the generator runs.
bool AddHelpJob(Generator& g, std::string* error) {
    const std::string menuPath = MainMenuSourcePath(g.GetPaths().source);
    const std::string textsPath = HelpTextsSourcePath(g.GetPaths().source);
    std::string menuText, textsText;
    // Both are parsed now and shared with the run function, so the job works from the texts that
    // its key was made from, even if the files change in between.
    auto menu = std::make_shared<std::vector<win::MenuItem>>();
    auto texts = std::make_shared<HelpTexts>();
    if (!ReadFile(menuPath, &menuText) || !win::ParseMenu(menuText, menu.get())) {
        *error = "cannot read the main menu " + menuPath;
        return false;
    }
    if (!ReadFile(textsPath, &textsText)) {
        *error = "cannot read help/topics.txt";
        return false;
    }
    if (!ParseHelpTexts(textsText, "help/topics.txt", texts.get(), error))
        return false;
    Job job;
    job.name = "help";
    // The same two prefixes appear in the run function's loop; the lists must stay alike, or the
    // job would declare files that it doesn't write.
    for (const char* disc : {"disc1/", "disc2/"})
        job.outputs.push_back({Root::kStage, disc + std::string(kHelpFile)});
    // The key covers the two texts but not the code of HelpDocument: a change to the page's layout
    // alone leaves it the same unless "help 1" is changed too.
    job.key = [menuText, textsText](const Paths&) {
        return HashParts({"help 1", menuText, textsText});
    };
    job.run = [menu, texts](const Paths& p, std::string* err) {
        // Built once and written twice, so both discs hold the same document.
        const std::string document = HelpDocument(*menu, *texts);
        for (const char* disc : {"disc1/", "disc2/"}) {
            const std::string path = disc + std::string(kHelpFile);
            if (!WriteFileAtomic(p.stage + "/" + path, document)) {
                *err = "cannot write " + path;
                return false;
            }
        }
        return true;
    };
    g.Add(std::move(job));
    return true;
}

}  // namespace

constexpr int kShowNormal = 1;  // the show command of a window in its normal place

core::UserSettings DefaultUserSettings() {
    core::UserSettings s;
    for (int i : {core::kSetSoundEffects, core::kSetMusic, core::kSetSpeech,
                  core::kSetFlagFallSound, core::kSetClockRunning, core::kSetAnimateMoves,
                  core::kSetCheckNotice, core::kSetExplanations, core::kSetTimeExpiredBox})
        s[i] = 1;
    // The clock of each new game is chosen by the kind of game until the user sets one: the
    // first game against the engine gives the user thirty minutes and the engine three (the
    // engine then moves in a few seconds), later ones three minutes and three seconds a move
    // each, two players here thirty minutes and thirty seconds. The values below stand for a
    // sudden-death clock of three minutes for White and thirty for Black until then.
    s[core::kSetClockSource] = 1;
    s[core::kSetClockMode] = 1;
    // The times are in seconds: 180 is three minutes and 1800 is thirty.
    s[core::kSetWhiteStartTime] = 180;
    s[core::kSetBlackStartTime] = 1800;
    s[core::kSetPeriod1Time] = 180;
    // Our screens are never palette displays: the 256-colour warning would come every time.
    s[core::kSetPaletteWarning] = 0;
    // Takes the edges of a window, not its width and height, and gives it the normal show state.
    auto place = [&s](int index, int l, int t, int r, int b) {
        core::WindowRecord& w = s.windows[index];
        w.left = l;
        w.top = t;
        w.right = r;
        w.bottom = b;
        w.showCmd = kShowNormal;
    };
    // The windows form three columns with gaps of 10: the board ends at 560 and the lists start at
    // 570, end at 850 and leave the third column to start at 860. The clock's edges make it 260
    // wide and 80 high. A window that is made larger has to leave its neighbours their place.
    place(core::kRecordBoard, 0, 0, 560, 580);
    place(core::kRecordMoveList, 570, 0, 850, 380);
    place(core::kRecordVarList, 570, 390, 850, 580);
    place(core::kRecordClock, 860, 0, 1120, 80);  // within the clock's 140 x 56 to 640 x 100
    place(core::kRecordCaptures, 860, 180, 1120, 380);
    return s;
}

std::string DefaultProfileText() {
    // The profile the program keeps under its registry key: the status bar is shown (the
    // main frame creates it hidden and shows what the stored bar state says).
    return "[KestrixBarSettings]\r\nBar59393Visible=1\r\n";
}

// The stage path is put in as given, so the "ini" job's key differs from one stage folder to
// another.
std::string StageIniText(const std::string& stage) {
    return "[Kestrix]\r\nInstallPath=" + stage + "/kestrix\r\nCDPath=" + stage +
           "/disc1\r\nCD2Path=" + stage + "/disc2\r\nInternetReady=1\r\n";
}

// Writes the file directly, without a Generator, but from the same StageIniText as the "ini" job,
// so the two can't drift apart.
bool WriteStageIni(const std::string& stage, std::string* error) {
    if (WriteFileAtomic(stage + "/windows/orvane.ini", StageIniText(stage)))
        return true;
    *error = "cannot write " + stage + "/windows/orvane.ini";
    return false;
}

bool AddAllJobs(Generator& g, std::string* error) {
    Generator staged(g.GetPaths());  // collects the jobs; handed over only when all are sound
    AddFixedFile(staged, "ini", "windows/orvane.ini",
                 [](const Paths& p) { return StageIniText(p.stage); });
    const core::UserSettings settings = DefaultUserSettings();
    // One settings object feeds two files: its settings go to user.cfg and its window records to
    // winpos.cfg.
    const auto userBytes = settings.SettingsBytes();
    const auto windowBytes = settings.WindowBytes();
    // Strings built from a range keep zero bytes, so binary data can go through AddFixedFile like
    // text.
    const std::string user(userBytes.begin(), userBytes.end());
    const std::string windows(windowBytes.begin(), windowBytes.end());
    AddFixedFile(staged, "user.cfg", "kestrix/user.cfg", [user](const Paths&) { return user; });
    AddFixedFile(staged, "profile", "windows/Kestrix/Kestrix.ini",
                 [](const Paths&) { return DefaultProfileText(); });
    AddFixedFile(staged, "winpos.cfg", "kestrix/winpos.cfg",
                 [windows](const Paths&) { return windows; });
    // The clock settings sheet's help texts, on the data disc.
    for (const char* name : kClockHelpTexts) {
        const std::string file = name;
        // Checked now because the text function below returns only a string and can't report an
        // error.
        if (!fs::is_regular_file(g.GetPaths().source + "/clock_help/" + file)) {
            *error = "cannot read clock_help/" + file;
            return false;
        }
        // The file is read when the key is made and again when the job runs, from the source
        // folder of the paths passed in.
        AddFixedFile(staged, "clock help " + file, "disc1/" + file, [file](const Paths& p) {
            std::string text;
            ReadFile(p.source + "/clock_help/" + file, &text);
            return text;
        });
    }
    // For disc 1 this makes "disc1/disc1.id".
    for (int d : {1, 2}) {
        const std::string n = std::to_string(d);
        AddFixedFile(staged, "disc" + n, "disc" + n + "/disc" + n + ".id",
                     [n](const Paths&) { return "Kestrix data disc " + n + "\r\n"; });
    }
    {
        Job job;
        job.name = "font";
        job.outputs = {{Root::kStage, std::string("kestrix/") + kFontFile},
                       {Root::kStage, std::string("kestrix/") + kFontLicenceFile}};
        // Key and run ask DefaultFontInputs for the same source folder, so the key describes what
        // MakeFont really reads.
        job.key = [](const Paths& p) { return FontKey(DefaultFontInputs(p.source)); };
        job.run = [](const Paths& p, std::string* err) {
            return MakeFont(DefaultFontInputs(p.source), p.stage + "/kestrix", Scratch(p, "font"),
                            err);
        };
        staged.Add(std::move(job));
    }
    // Filled by AddOpeningJobs and then read by the opponents and the screens. The || chain runs
    // from left to right and stops at the first failure, so the openings must stay in front.
    std::set<std::string> trees;
    if (!AddOpeningJobs(staged, &trees, error) || !AddScriptVarsJob(staged, error) ||
        !AddOpponentJobs(staged, trees, error) || !AddClipJobs(staged, error) ||
        !AddHelpJob(staged, error) || !AddScreenJobs(staged, trees, error) ||
        !AddGamePresentationJobs(staged, error))
        return false;
    // These return nothing, so trouble with their sources can't stop the adding here. The lineup
    // jobs, for one, read their sources only when they run.
    AddSet2DJobs(staged);
    AddSet3DJobs(staged);
    AddLineupJobs(staged);
    AddTalkJobs(staged);
    AddSceneJobs(staged);
    // After the last step that can fail: an earlier return leaves `g` without any of the new jobs.
    g.TakeJobs(staged);
    return true;
}

}  // namespace content
