// The generator run whole into a fresh stage, and the stage read as the program reads it: the
// ini through the install paths, the discs by their markers, the settings records, the trees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

#include "content/generator.h"
#include "content/jobs.h"
#include "content/opponents.h"
#include "content/sets2d.h"
#include "core/discs.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/install_paths.h"
#include "core/opponent_record.h"
#include "core/user_settings.h"
#include "media/bag_archive.h"
#include "media/dib.h"
#include "media/media_host.h"
#include "media/wave_data.h"
#include "platform/win/paths.h"

namespace fs = std::filesystem;

namespace {

// The outcome of one generator run. The status is what pclose returns, a wait status and not a
// bare exit code: 0 means a normal exit with code 0, and -1 remains if the pipe could not be
// opened.
struct GenRun {
    int status = -1;
    std::string out;
};

// Runs the generator through the shell and waits for it. KESTRIX_BUILD must be set, and args must
// already be in the form the shell expects. Error output is merged into the same text, so a
// failing assertion can print it.
GenRun Generate(const std::string& args) {
    const std::string exe = std::string(std::getenv("KESTRIX_BUILD")) + "/content/kestrix-data";
    GenRun r;
    FILE* p = ::popen((exe + " " + args + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    // Lines longer than the buffer arrive in pieces and are joined again. Reading to the end
    // before pclose keeps the generator from blocking on a full pipe.
    while (std::fgets(buf, sizeof buf, p))
        r.out += buf;
    r.status = ::pclose(p);
    return r;
}

// Returns the first capture group of the first match, so the pattern needs a group: for "(12 made"
// the made pattern gives "12". No match gives an empty string, which a caller must rule out before
// comparing two results.
std::string Field(const std::string& out, const char* pattern) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(pattern)) ? m[1].str() : "";
}

// The tests share one stage, made once before the first of them. The suite set-up does not judge
// that run, so each test begins by asserting first_->status, and a test must leave the stage
// usable for the others.
class StageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() /
                             ("kestrix-stage-" + std::to_string(::getpid())));
        // Process ids are reused, so a folder left by an earlier run could have this name; without
        // the removal the first run might not start from nothing.
        fs::remove_all(*root_);
        first_ = new GenRun(Generate("--out " + Stage() + " --work " + (*root_ / "work").string()));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
        delete first_;
    }
    static std::string Stage() { return (*root_ / "stage").string(); }
    static fs::path* root_;
    static GenRun* first_;
};
fs::path* StageTest::root_ = nullptr;
GenRun* StageTest::first_ = nullptr;

TEST_F(StageTest, ASecondRunMakesNothingAndAForcedOneTheSameBytes) {
    ASSERT_EQ(first_->status, 0) << first_->out;
    const std::string work = " --work " + (*root_ / "work").string();
    const GenRun again = Generate("--out " + Stage() + work);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(Field(again.out, R"(\((\d+) made)"), "0") << again.out;
    const std::string sum = Field(first_->out, "checksum ([0-9a-f]{64})");
    // Two missing checksums would compare equal as empty strings, so the first must be present
    // before the others are held against it.
    ASSERT_FALSE(sum.empty()) << first_->out;
    EXPECT_EQ(Field(again.out, "checksum ([0-9a-f]{64})"), sum);
    // The forced run keeps the stage and work folders but sets a job count, so an equal checksum
    // shows that neither making the data again nor that count changes the bytes.
    const GenRun forced = Generate("--out " + Stage() + work + " --force --jobs 3");
    ASSERT_EQ(forced.status, 0) << forced.out;
    EXPECT_NE(Field(forced.out, R"(\((\d+) made)"), "0");
    EXPECT_EQ(Field(forced.out, "checksum ([0-9a-f]{64})"), sum) << "the data is not deterministic";
}

TEST_F(StageTest, TheProgramFindsItsFoldersDiscsAndSettings) {
    ASSERT_EQ(first_->status, 0) << first_->out;
    setenv("KESTRIX_WINDOWS_DIR", (fs::path(Stage()) / "windows").c_str(), 1);
    core::AppPaths paths;
    core::ReadIniPaths(&paths);
    EXPECT_EQ(win::MapPath(paths.installFolder), Stage() + "/kestrix/");
    EXPECT_EQ(win::MapPath(paths.disc1Folder), Stage() + "/disc1/");
    EXPECT_EQ(win::MapPath(paths.disc2Folder), Stage() + "/disc2/");
    EXPECT_EQ(paths.internetReady, 1);
    EXPECT_TRUE(core::LocateDisc(&paths, 1));
    EXPECT_TRUE(core::LocateDisc(&paths, 2));
    // Disc 2 was located last, so the data folder must now be the folder of disc 2.
    EXPECT_EQ(win::MapPath(paths.dataFolder), Stage() + "/disc2/");

    core::UserSettings s;
    s.Load(paths.installFolder);
    EXPECT_EQ(s.SettingsBytes(), content::DefaultUserSettings().SettingsBytes());
    // The comparison above would accept whatever defaults the content library holds; these lines
    // pin the values themselves.
    EXPECT_EQ(s[core::kSetSoundEffects], 1);
    EXPECT_EQ(s[core::kSetSpeech], 1);
    EXPECT_EQ(s[core::kSetClockSource], 1) << "each new game's clock follows the kind of game";
    EXPECT_GT(s[core::kSetWhiteStartTime], 0);
    EXPECT_EQ(s.windows[core::kRecordBoard].showCmd, 1);
    EXPECT_GT(s.windows[core::kRecordBoard].right, s.windows[core::kRecordBoard].left);

    // Books and the default trees where the program opens them, through the tree checker.
    for (const char* f : {"/kestrix/wopen.bk", "/kestrix/bopen.bk", "/disc1/redizuzu/acew.gam",
                          "/disc1/redizuzu/aceb.gam", "/disc1/commoner/robotb.gam"}) {
        GameTreeFile tree;
        std::string why;
        EXPECT_TRUE(tree.OpenReadOnly((Stage() + f).c_str(), &why)) << f << ": " << why;
    }
    // Clips through the program's own sound archives and wave reader: the four preloaded ones
    // (without any of them all sound stops), the board's check and game-end clips, speech.
    media::SetDataFolder(Stage() + "/disc1/");
    for (const char* clip :
         {"9200", "9000", "9001", "9003", "8014", "8023", "8015", "5894", "2241", "3054"}) {
        CWaveData wave;
        // LoadFromBag gets only a member name such as "9200.wav", so it depends on the data folder
        // set before the loop.
        ASSERT_TRUE(wave.LoadFromBag((std::string(clip) + ".wav").c_str())) << clip;
        WAVEFORMATEX format{};
        ASSERT_TRUE(wave.ReadFormat(&format)) << clip;
        // Format tag 1 is PCM. With one channel of 16 bits a sample takes two bytes, so the size
        // check asks for more than 200 samples.
        EXPECT_EQ(format.wFormatTag, 1) << clip;
        EXPECT_EQ(format.nChannels, 1) << clip;
        EXPECT_EQ(format.wBitsPerSample, 16) << clip;
        EXPECT_GT(wave.GetDataSize(), 400u) << clip;
    }
    unsetenv("KESTRIX_WINDOWS_DIR");
}

TEST_F(StageTest, ACopiedStageGetsItsOwnIni) {
    ASSERT_EQ(first_->status, 0) << first_->out;
    const fs::path copy = *root_ / "moved";
    fs::copy(Stage(), copy, fs::copy_options::recursive);
    // The copied ini still holds the first stage's paths. The --ini run must replace it with the
    // text for the folder given in --out, which is why the expected text is built from the same
    // string.
    const GenRun ini = Generate("--out " + copy.string() + " --ini");
    ASSERT_EQ(ini.status, 0) << ini.out;
    std::string text;
    ASSERT_TRUE(content::ReadFile((copy / "windows/orvane.ini").string(), &text));
    EXPECT_EQ(text, content::StageIniText(copy.string()));
    // Nothing else was touched: the copy's manifest still lists the original's files.
    EXPECT_TRUE(fs::exists(copy / "kestrix/wopen.bk"));
}

// Every character of the roster, looked up as the personality opponent looks it up: its own
// opponent file, holding the table's levels, and its own trees, which open as trees. A name
// with no file of its own gets the default "ace.opp".
TEST_F(StageTest, EveryCharacterFindsItsOpponentFileAndTrees) {
    ASSERT_EQ(first_->status, 0) << first_->out;
    setenv("KESTRIX_WINDOWS_DIR", (fs::path(Stage()) / "windows").c_str(), 1);
    core::AppPaths paths;
    core::ReadIniPaths(&paths);
    // The paths have been read by now, so the lookups below work from them without the variable,
    // and later tests do not inherit it.
    unsetenv("KESTRIX_WINDOWS_DIR");
    std::string text, error;
    ASSERT_TRUE(content::ReadFile(std::string(KESTRIX_CONTENT_SOURCE) + "/opponents/characters.txt",
                                  &text));
    std::vector<content::Character> table;
    ASSERT_TRUE(content::ParseCharacters(text, "characters.txt", &table, &error)) << error;
    std::map<std::string, OpponentRecord> want;
    for (const auto& c : table)
        want[c.stem] = c.record;
    // Both ends of the range are characters.
    for (int code = kFirstCharacter; code <= kLastCharacter; ++code) {
        const std::string stem = CharacterStem(code);
        SCOPED_TRACE(stem);
        const std::string file = FindOpponentFile(paths, stem);
        EXPECT_EQ(win::MapPath(file), Stage() + "/disc1/redizuzu/" + stem + ".opp");
        OpponentRecord record;
        ASSERT_TRUE(ReadOpponentFile(file, &record));
        uint8_t got[OpponentRecord::kBytes], expected[OpponentRecord::kBytes];
        record.Write(got);
        // A character missing from the table makes at() throw, which fails the test. Comparing the
        // written bytes keeps any padding in the structs out of the result.
        want.at(stem).Write(expected);
        EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0);
        for (int32_t level : {record.vLevel, record.style, record.tempo, record.iLevel,
                              record.bookDepth, record.zLevel}) {
            EXPECT_GE(level, 1);
            EXPECT_LE(level, 9);
        }
        // The book depth is a level from 1 to 9 and not a number of moves; OpponentBookMoves
        // converts it, and the result must leave the character some book to play from.
        EXPECT_GT(OpponentBookMoves(record.bookDepth), 0);
        for (int side : {0, 1}) {
            // The path is compared as well as opened, because another character's tree would open
            // just as well.
            const std::string tree = FindOpeningTree(paths, stem, record, side);
            EXPECT_EQ(win::MapPath(tree), Stage() + "/" + content::CharacterTreePath(stem, side));
            GameTreeFile opened;
            std::string why;
            EXPECT_TRUE(opened.OpenReadOnly(win::MapPath(tree).c_str(), &why)) << why;
        }
    }
    EXPECT_EQ(win::MapPath(FindOpponentFile(paths, "nobody")), Stage() + "/disc1/redizuzu/ace.opp");
}

// Every 2-D set the properties sheet offers, read where the board view reads it (data folder
// + the record's set folder, archive and names, through the program's path mapping), its
// pieces on the board's palette with the transparent top-left pixel; and the shared archives.
TEST_F(StageTest, EveryTwoDimensionalSetLoadsWhereTheBoardViewLooks) {
    ASSERT_EQ(first_->status, 0) << first_->out;
    const std::string data = Stage() + "/disc1/";
    // Reads a zero-terminated string out of the record at a byte offset: 28 is the set folder, 288
    // the archive, 316 the board picture and 358 the first piece.
    auto cell = [](const std::array<BYTE, content::kBoardConfigSize>& r, std::size_t at) {
        return std::string(reinterpret_cast<const char*>(&r[at]));
    };
    for (const char* f : {"/kestrix/quick2d.cfg", "/disc2/quick2d.cfg"}) {
        std::string bytes;
        ASSERT_TRUE(content::ReadFile(Stage() + f, &bytes)) << f;
        const auto want = content::DefaultBoardConfig2D();
        // The expected string is built from the whole range, so zero bytes inside the record are
        // compared too.
        EXPECT_EQ(bytes, std::string(want.begin(), want.end())) << f;
    }
    int sets = 0;
    for (int size = 0; size < 4; ++size)
        for (int style : content::OfferedStyles2D(size))
            for (int board = 0; board < 14; ++board) {
                ++sets;
                const auto r = content::BoardConfig2D(size, style, board, true);
                // The record's folder uses backslashes, as in "sets2d\21\BA\", while the data
                // folder uses slashes. The loaders get the mixed path as it is and have to map it.
                const std::string folder = data + cell(r, 28), archive = cell(r, 288);
                SCOPED_TRACE(folder + archive);
                BagArchive bag;
                ASSERT_TRUE(bag.OpenInFolder(folder.c_str(), archive.c_str(), 2, 1));
                // Three boards, 24 pieces and the end marker.
                EXPECT_EQ(bag.GetEntryCount(), 28);
                bag.Close();
                std::string boardName = cell(r, 316);
                CDIB boardDib;
                ASSERT_TRUE(boardDib.Load(folder.c_str(), archive.c_str(), boardName.c_str()));
                // Index 7 is the variant digit: BA21AWc1.bmp becomes BA21AWc2.bmp, the board seen
                // from the other side.
                boardName[7] = '2';
                CDIB flipped;
                ASSERT_TRUE(flipped.Load(folder.c_str(), archive.c_str(), boardName.c_str()));
                // The four tables of six names follow each other without a gap, 14 bytes a name,
                // so one index covers them: i = 6 gives 442, the start of the second table, and i
                // = 23 gives 680, the last name.
                for (int i = 0; i < 24; ++i) {
                    const std::string name = cell(r, 358 + i * 14);
                    CDIB piece;
                    ASSERT_TRUE(piece.Load(folder.c_str(), archive.c_str(), name.c_str())) << name;
                    EXPECT_EQ(std::memcmp(piece.GetColorTable(), boardDib.GetColorTable(),
                                          256 * sizeof(RGBQUAD)),
                              0)
                        << name;
                    EXPECT_EQ(*piece.GetPixelAddress(0, 0), content::kIndexKey) << name;
                }
            }
    // The styles offered per size are 2 + 4 + 4 + 3 = 13, each on 14 boards. The count catches a
    // size whose list came back short, which the loops alone would pass over.
    EXPECT_EQ(sets, 182);
    // The last archive name carries its own subfolder with a backslash, so it tests the path
    // mapping too.
    for (const auto& [archive, member] :
         std::vector<std::pair<std::string, std::string>>{{"tiles.bag", "tile21.bmp"},
                                                          {"tiles.bag", "tile29.bmp"},
                                                          {"tiles.bag", "tile37.bmp"},
                                                          {"tiles.bag", "tile49.bmp"},
                                                          {"gfx.bag", "null.bmp"},
                                                          {"gfx.bag", "jazzman.bmp"},
                                                          {"browse\\2dstatmi.bag", "OW29c1.bmp"}}) {
        CDIB dib;
        EXPECT_TRUE(dib.Load(data.c_str(), archive.c_str(), member.c_str())) << member;
    }
}

}  // namespace
