// The perspective and flying boards in the real program: the 3-D setting shows the rendered
// board, pieces move on it by mouse against the engine, every size and several flying
// viewpoints show, and a set that cannot be shown leaves the flat board.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board_sets.h"
#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;
using e2e::At;
using e2e::kStart;
using e2e::Squares;

std::string BoardRead(e2e::StagedProgram& program) {
    return program.Command("board");
}

// Polls the board until its squares satisfy `done`. An answer under 64 characters is not passed
// on, so a predicate may index all 64 squares. Tests check the returned board again, since the
// wait can also end by time-out.
template <typename Pred>
std::string WaitForBoard(e2e::StagedProgram& program, Pred done, double seconds = 60) {
    return e2e::WaitForAnswer(
        program, "board", [&](const std::string& b) { return b.size() >= 64 && done(Squares(b)); },
        seconds);
}

// Waits until the "boardset" answer begins with `start`. The flat board answers "1 " and a
// rendered one "2 " with size, archive, bitmap and depth, so callers pass as much of the front as
// they need to tell the sets apart.
std::string WaitForSet(e2e::StagedProgram& program, const std::string& start) {
    return e2e::WaitForAnswer(
        program, "boardset", [&](const std::string& s) { return s.rfind(start, 0) == 0; }, 60);
}

// Puts a board choice where the program reads it, without going through the properties sheet. It
// must run before the command that shows the 3-D board.
void WriteRecord(e2e::StagedProgram& program, const board_sets::Choice& choice) {
    const board_sets::Built built = board_sets::BuildConfig(choice, "3d custom board");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the program is told to load it.
    std::ofstream(program.InstallFolder() + "/quick3d.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&built.record), sizeof built.record);
    if (choice.kind != 2)
        return;
    // What the board view's properties command copies for a flying set.
    std::string folder = built.record.setFolder;
    // The record holds a Windows path, while the copy below works on host paths. Folder and file
    // name are joined as they are, so the folder has to end with its separator.
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    // Overwriting is allowed because several flying sets may be written into one installation, and
    // copy_file would otherwise fail on a name already there.
    for (const char* name : {built.record.dataFile, built.record.archive, built.record.offsetFile})
        fs::copy_file(program.Root() + "/disc1/" + folder + name,
                      program.InstallFolder() + "/" + name, fs::copy_options::overwrite_existing);
}

// Saves a picture of the board and checks that it loads. A missing or unreadable picture has width
// 0 and fails. The bound is capped at 400, so boards of 480, 640 and 800 all need at least 400
// pixels. A failed ASSERT here leaves only this helper; the calling test goes on.
void Grab(e2e::StagedProgram& program, const std::string& name, int width) {
    const std::string shot = e2e::StagedProgram::OutputFolder() + "/" + name;
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    const QImage image(QString::fromStdString(shot));
    EXPECT_GE(image.width(), std::min(width, 400)) << name;
}

TEST(Board3D, TheThreeDSettingShowsThePerspectiveBoardAndPiecesMoveByMouse) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    // The engine plays White and moves first, so the view is switched only when its move shows and
    // it is the user's turn.
    std::string shown = WaitForBoard(program, [](const std::string& b) { return b != kStart; });
    ASSERT_NE(Squares(shown), kStart) << "the engine's first move never showed";

    // View 3-D: "quick3d.cfg" as installed, the preset "First Look".
    ASSERT_EQ(program.Command("command 32902"), "ok");
    const std::string set = WaitForSet(program, "2 480x360 MS05CW.bag");
    ASSERT_EQ(set.rfind("2 480x360 MS05CW.bag MS05CWC", 0), 0u) << set;
    shown = BoardRead(program);
    EXPECT_NE(shown.find("flipped"), std::string::npos) << "the side seen from was lost";
    Grab(program, "board3d_small.png", 480);

    // A knight and a pawn by drags; the engine answers each.
    const std::string before = Squares(shown);
    ASSERT_TRUE(e2e::Play(program, "b8", "c6", 'n', 30)) << BoardRead(program);
    // Makes a predicate that is true once a white piece stands where `was` had something else.
    // After e2-e4, e4 holds 'P' instead of '.', which counts; the emptied e2 does not, nor does a
    // move by Black. The inner lambda holds its own copy of `was`, because it outlives the call
    // that made it.
    auto whiteMoved = [](const std::string& was) {
        return [was](const std::string& b) {
            int changed = 0;
            for (int i = 0; i < 64; ++i)
                if (std::isupper(static_cast<unsigned char>(b[i])) && b[i] != was[i])
                    ++changed;
            return changed > 0;
        };
    };
    // The long limit leaves the engine time to think about its answer.
    shown = WaitForBoard(program, whiteMoved(before), 150);
    ASSERT_EQ(At(shown, "c6"), 'n') << shown;
    const std::string afterKnight = Squares(shown);
    // The engine's reply is not known beforehand: e7-e5 needs e5 empty, so if a white piece has
    // come to e5 the pawn move is d7-d6 instead.
    const std::string pawnTo = At(afterKnight, "e5") == '.' ? "e5" : "d6";
    ASSERT_TRUE(e2e::Play(program, pawnTo == "e5" ? "e7" : "d7", pawnTo, 'p', 30))
        << BoardRead(program);
    shown = WaitForBoard(program, whiteMoved(afterKnight), 150);
    EXPECT_EQ(At(shown, pawnTo), 'p') << shown;
    Grab(program, "board3d_small_played.png", 480);

    // Flipped to White's side: the frame lettered from White, the pieces where they were.
    const std::string played = Squares(BoardRead(program));
    ASSERT_EQ(program.Command("command 32815"), "ok");
    // The bitmap name is waited for in full, because the prefix up to "MS05CWC" already matched
    // before the flip and would end the wait too early.
    EXPECT_EQ(WaitForSet(program, "2 480x360 MS05CW.bag MS05CWC1.bmp"),
              "2 480x360 MS05CW.bag MS05CWC1.bmp depth 0");
    shown = BoardRead(program);
    EXPECT_EQ(shown.find("flipped"), std::string::npos) << shown;
    // The squares are reported in the same order from either side, so a flip must leave them
    // alone. It is the user's turn, so no engine move can come in between.
    EXPECT_EQ(Squares(shown), played);
    Grab(program, "board3d_small_white.png", 480);

    // Back to 2-D.
    ASSERT_EQ(program.Command("command 32903"), "ok");
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u);
    e2e::CloseProgram(program, pid);
}

TEST(Board3D, EverySizeAndSixFlyingViewpointsShow) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    struct Case {
        board_sets::Choice choice;
        std::string expect, shot;
        int width;
    };
    // Makes a fixed-view choice. As the cases show, sizes 0, 1 and 2 give 480x360, 640x480 and
    // 800x600.
    auto fixed = [](int size, int board, int pieces) {
        board_sets::Choice c;
        c.kind = 1;
        c.size = size;
        c.board = board;
        c.pieces = pieces;
        return c;
    };
    // Makes a flying choice. No size is set, as the flying cases all expect 640x480. `viewpoint`
    // counts from 0 while the archive names count from 1: viewpoint 13 with pieces 9 expects
    // STF14.bag.
    auto flying = [](int viewpoint, int pieces) {
        board_sets::Choice c;
        c.kind = 2;
        c.board = 10;
        c.pieces = pieces;
        c.viewpoint = viewpoint;
        return c;
    };
    const Case cases[] = {
        {fixed(0, 10, 9), "2 480x360 ST05OW.bag", "board3d_small_oak.png", 480},
        {fixed(1, 5, 3), "2 640x480 MS09CM.bag", "board3d_large.png", 640},
        {fixed(2, 7, 7), "2 800x600 SA12GM.bag", "board3d_super.png", 800},
        {flying(0, 9), "2 640x480 STF01.bag", "board3d_flying01.png", 640},
        {flying(4, 1), "2 640x480 BYF05.bag", "board3d_flying05.png", 640},
        {flying(8, 6), "2 640x480 REF09.bag", "board3d_flying09.png", 640},
        {flying(13, 9), "2 640x480 STF14.bag", "board3d_flying14.png", 640},
        {flying(20, 1), "2 640x480 BYF21.bag", "board3d_flying21.png", 640},
        {flying(26, 6), "2 640x480 REF27.bag", "board3d_flying27.png", 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // The program keeps running through all the cases, so this relies on the command reading
        // the new record even while a 3-D board is up.
        WriteRecord(program, c.choice);
        ASSERT_EQ(program.Command("command 32902"), "ok");
        const std::string expect = c.expect.substr(0, c.expect.find(".bag") + 4);
        const std::string set = WaitForSet(program, expect);
        ASSERT_EQ(set.rfind(expect, 0), 0u) << set;
        // The function takes the viewpoint counted from 1, so index 4 is passed as 5. The result
        // is compared for flying sets only.
        const int mode = board_sets::DepthModeOfViewpoint(c.choice.viewpoint + 1);
        if (c.choice.kind == 2) {
            EXPECT_NE(set.find("depth " + std::to_string(mode)), std::string::npos) << set;
        }
        Grab(program, c.shot, c.width);
    }
    e2e::CloseProgram(program, pid);
}

TEST(Board3D, ASetWithoutItsGeometryFileLeavesTheFlatBoard) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    board_sets::Choice c;
    c.kind = 1;
    // The record is valid but for its data file name, so the refusal can be put down to that one
    // file.
    board_sets::Built built = board_sets::BuildConfig(c, "3d custom board");
    std::snprintf(built.record.dataFile, sizeof built.record.dataFile, "%s", "absent.dat");
    std::ofstream(program.InstallFolder() + "/quick3d.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(&built.record), sizeof built.record);
    ASSERT_EQ(program.Command("command 32902"), "ok");
    // The expected message comes from the resource library, so the test follows the program's own
    // text.
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextNoSetGeometry)));
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u) << "the flat board is not back";
    // The game goes on on the flat board.
    std::string shown = WaitForBoard(program, [](const std::string& b) { return b != kStart; });
    EXPECT_NE(Squares(shown), kStart);
    e2e::CloseProgram(program, pid);
}

}  // namespace

namespace {

// Reads in binary so that the record's bytes arrive unchanged. A file that cannot be opened gives
// an empty string, which then fails the comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record as raw bytes, for comparing with the file on disk; the description is part of what is
// compared.
std::string RecordBytes(const board_sets::Choice& c, const std::string& description) {
    const board_sets::Built b = board_sets::BuildConfig(c, description);
    return std::string(reinterpret_cast<const char*>(&b.record), sizeof b.record);
}

// Waits until the modal dialog that is up has control `id`; the description.
std::string WaitForDialogWith(e2e::StagedProgram& program, int id) {
    // The semicolon and comma make the id match as a whole: ";116," is not found in ";1166,".
    const std::string mark = ";" + std::to_string(id) + ",";
    return e2e::WaitForAnswer(
        program, "dialog", [&](const std::string& d) { return d.find(mark) != std::string::npos; },
        30);
}

// The value field of control `id` in a "dialog" answer.
std::string ControlValue(const std::string& dialog, int id) {
    const std::string mark = ";" + std::to_string(id) + ",";
    std::size_t at = dialog.find(mark);
    // A missing control gives an empty value, which equals no number, so a wait for a value goes
    // on until the control is there.
    if (at == std::string::npos)
        return "";
    // id,kind,flags,rect,check,value,text
    for (int field = 0; field < 5; ++field)
        at = dialog.find(',', at + 1);
    // `at` is now on the fifth comma, just before the value: in ";7,k,v,r,0,9,t" the result is
    // "9". This holds as long as the fields before it have no commas of their own.
    const std::size_t end = dialog.find(',', at + 1);
    return dialog.substr(at + 1, end - at - 1);
}

// Gives the third field, the flags, or an empty string when the control is missing. Callers look
// for 'v', which is there while the control is visible.
std::string ControlFlags(const std::string& dialog, int id) {
    const std::string mark = ";" + std::to_string(id) + ",";
    std::size_t at = dialog.find(mark);
    if (at == std::string::npos)
        return "";
    // The inner search finds the comma after the id and the outer one the comma after the kind:
    // ";7,k,v,r,0,9,t" gives "v".
    at = dialog.find(',', dialog.find(',', at + 1) + 1);
    return dialog.substr(at + 1, dialog.find(',', at + 1) - at - 1);
}

TEST(BoardProperties, TheSheetBuildsTheRecordTheBoardLoadsAndFlyingFilesComeAndGo) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    const std::string install = program.InstallFolder() + "/";

    // 3D, small, fixed, "Oak Wood", "Classic Staunton", OK.
    ASSERT_EQ(program.Command("command 32816"), "ok");
    std::string sheet = WaitForDialogWith(program, 1166);
    ASSERT_NE(sheet.find(";1166,"), std::string::npos) << sheet;
    // Each step is a control id and the index to select. 1166 is the board list and 1167 the piece
    // list, matching `board` 10 and `pieces` 9 in the choice compared below.
    for (const char* step : {"1168 1", "1185 0", "1186 0", "1166 10", "1167 9"}) {
        ASSERT_EQ(program.Command(std::string("dialogselect ") + step), "ok") << step;
    }
    // OK is pressed only after the sheet reports both selections.
    sheet = e2e::WaitForAnswer(program, "dialog", [](const std::string& d) {
        return ControlValue(d, 1167) == "9" && ControlValue(d, 1166) == "10";
    });
    ASSERT_EQ(program.Command("grabdialog " + e2e::StagedProgram::OutputFolder() +
                              "/board_properties_sheet.png"),
              "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_EQ(WaitForSet(program, "2 480x360 ST05OW.bag").rfind("2 480x360 ST05OW.bag", 0), 0u);
    board_sets::Choice fixed;
    fixed.kind = 1;
    fixed.size = 0;
    fixed.board = 10;
    fixed.pieces = 9;
    // The file the sheet wrote must equal, byte for byte, the record built directly from the same
    // choice.
    EXPECT_EQ(ReadFile(install + "quick3d.cfg"),
              RecordBytes(fixed, library.Text(kTextDescription3D)));

    // "variable": the scroll bars at 2 and 5; moved to (1, 9) they give viewpoint 5, depth 2.
    ASSERT_EQ(program.Command("command 32816"), "ok");
    WaitForDialogWith(program, 1186);
    ASSERT_EQ(program.Command("dialogselect 1186 1"), "ok");
    // The scroll bars appear only for a variable view, so a visible 1008 shows that the sheet has
    // switched over.
    sheet = e2e::WaitForAnswer(program, "dialog", [](const std::string& d) {
        return ControlFlags(d, 1008).find('v') != std::string::npos;
    });
    EXPECT_EQ(ControlValue(sheet, 1008), "2") << sheet;
    EXPECT_EQ(ControlValue(sheet, 1195), "5") << sheet;
    EXPECT_EQ(ControlValue(sheet, 1191), "9") << sheet;
    EXPECT_EQ(ControlFlags(sheet, 1185).find('v'), std::string::npos) << "the size list shows";
    // The two bars go to opposite ends, 1 and 9, and together they pick the entry in the viewpoint
    // list 1191.
    ASSERT_EQ(program.Command("dialogscroll 1008 top"), "ok");
    ASSERT_EQ(program.Command("dialogscroll 1195 bottom"), "ok");
    // The list counts from 0, so "4" is viewpoint 5, and the files expected below carry 05 in
    // their names.
    sheet = e2e::WaitForAnswer(program, "dialog",
                               [](const std::string& d) { return ControlValue(d, 1191) == "4"; });
    EXPECT_EQ(ControlValue(sheet, 1191), "4") << sheet;
    ASSERT_EQ(program.Command("dialogok"), "ok");
    const std::string set = WaitForSet(program, "2 640x480 BYF05.bag");
    EXPECT_EQ(set, "2 640x480 BYF05.bag BYFW05C2.bmp depth 2");
    // OK on the sheet must have copied the set's files into the install folder, the work
    // WriteRecord does by hand in the other tests.
    for (const char* name : {"05.dat", "BYF05.bag", "BYF05.flt"})
        EXPECT_TRUE(fs::exists(install + name)) << name;
    Grab(program, "board3d_sheet_flying05.png", 640);

    // Back to 2D through the sheet: the copies go.
    ASSERT_EQ(program.Command("command 32816"), "ok");
    WaitForDialogWith(program, 1168);
    ASSERT_EQ(program.Command("dialogselect 1168 0"), "ok");
    // Only the waiting matters here, so the answer is dropped; a choice that never took effect
    // shows in the checks after OK.
    e2e::WaitForAnswer(program, "dialog",
                       [](const std::string& d) { return ControlValue(d, 1168) == "0"; });
    ASSERT_EQ(program.Command("dialogok"), "ok");
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u);
    for (const char* name : {"05.dat", "BYF05.bag", "BYF05.flt"})
        EXPECT_FALSE(fs::exists(install + name)) << name;
    e2e::CloseProgram(program, pid);
}

}  // namespace

namespace {

TEST(BoardProperties, TheLineupOpensOnTheCurrentSetAndItsChoiceIsSelected) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 32816"), "ok");
    WaitForDialogWith(program, 1167);
    ASSERT_EQ(program.Command("dialogselect 1168 1"), "ok");
    ASSERT_EQ(program.Command("dialogselect 1167 3"), "ok");  // Golden Staunton
    e2e::WaitForAnswer(program, "dialog",
                       [](const std::string& d) { return ControlValue(d, 1167) == "3"; });
    ASSERT_EQ(program.Command("click 1178"), "ok");
    // The wait looks at the dialog number alone, so a wrong title is reported by the next check
    // instead of ending in a time-out. The title names the set selected in the sheet, entry 3.
    std::string lineup = e2e::WaitForAnswer(
        program, "dialog", [](const std::string& d) { return d.rfind("218,", 0) == 0; });
    EXPECT_EQ(lineup.rfind("218,Golden Staunton;", 0), 0u) << lineup;
    // Row 0's box: "Black Forest".
    ASSERT_EQ(program.Command("dialogmouse click 50 20"), "ok");
    lineup = e2e::WaitForAnswer(program, "dialog", [](const std::string& d) {
        return d.rfind("218,Black Forest;", 0) == 0;
    });
    EXPECT_EQ(lineup.rfind("218,Black Forest;", 0), 0u) << lineup;
    EXPECT_NE(lineup.find("woodcarver"), std::string::npos) << "no description: " << lineup;
    ASSERT_EQ(program.Command("grabdialog " + e2e::StagedProgram::OutputFolder() + "/lineup.png"),
              "ok");
    ASSERT_EQ(program.Command("click 1"), "ok");
    // The lineup has to close before the sheet is described again. Its choice, row 0, must then
    // have replaced entry 3 in the piece list.
    const std::string sheet = e2e::WaitForAnswer(program, "dialog", [](const std::string& d) {
        return d.find(";1167,") != std::string::npos && ControlValue(d, 1167) == "0";
    });
    EXPECT_EQ(ControlValue(sheet, 1167), "0") << sheet;

    // In 2-D the lineup only says why not.
    ASSERT_EQ(program.Command("dialogselect 1168 0"), "ok");
    e2e::WaitForAnswer(program, "dialog",
                       [](const std::string& d) { return ControlValue(d, 1168) == "0"; });
    ASSERT_EQ(program.Command("click 1178"), "ok");
    EXPECT_TRUE(e2e::WaitForBox(program, library.Text(kTextLineupIn2D)));
    // Cancel drops the changes made in the sheet, so the board must still be the flat one.
    ASSERT_EQ(program.Command("dialogcancel"), "ok");
    EXPECT_EQ(WaitForSet(program, "1 ").rfind("1 ", 0), 0u);
    e2e::CloseProgram(program, pid);
}

TEST(BoardProperties, ASetWhosePreviewIsMissingIsRefusedAndTheBoardStays) {
    e2e::StagedProgram program;
    // Removed before the program starts, so the file is absent for the whole run.
    fs::remove(program.Root() + "/disc1/browse/3dstatmi.bag");
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    // The whole answer is kept, so the last comparison covers more than the leading "1 ".
    const std::string before = WaitForSet(program, "1 ");
    ASSERT_EQ(program.Command("command 32816"), "ok");
    WaitForDialogWith(program, 1168);
    ASSERT_EQ(program.Command("dialogselect 1168 1"), "ok");
    e2e::WaitForAnswer(program, "dialog",
                       [](const std::string& d) { return ControlValue(d, 1168) == "1"; });
    ASSERT_EQ(program.Command("dialogok"), "ok");
    // The box is waited for before the board is checked, because the flat board would answer "1 "
    // even before OK had been dealt with.
    EXPECT_TRUE(e2e::WaitForBox(program, "Sorry, we don't have that graphic ready."));
    EXPECT_EQ(WaitForSet(program, "1 "), before);
    e2e::CloseProgram(program, pid);
}

}  // namespace
