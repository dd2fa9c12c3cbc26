// The presentation player: a byte-coded presentation held in the script memory, run one
// instruction a tick of the step timer while no speech plays; its steps for the replay
// controls; its spoken clips, squares and moves; and the post-game review's hand-over.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/board.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/move_record.h"
#include "core/presentation_code.h"
#include "core/spoken_numbers.h"
#include "core/weighted_pick.h"
#include "platform/afx/file_dialog.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"
#include "platform/win/time.h"

// Loading a script fills m_scriptMemory and lists its step markers; Play then starts the timer,
// and each tick that is not held up by a wait, speech or a pause executes one instruction. The
// replay controls share m_scriptPosition with the timer and work by moving it to a marker or by
// changing the pause flags. Reaching the end, or closing the replay, makes the timer stop playback
// and call OnPresentationDone, where m_presentationKind decides what follows. A script must be
// loaded before each start, since stopping discards it.
int g_userPaused = 0;

namespace {

// Playback waits for this channel, and the replay controls pause, resume and stop it.
constexpr int kSpeechChannel = 5;
constexpr WPARAM kReviewFailed = 1;  // the spool thread's mark on 0x423: no review file

bool IsFile(char c) {
    return c >= 'a' && c <= 'h';
}
bool IsRank(char c) {
    return c >= '1' && c <= '8';
}
bool IsPieceCode(int code) {
    // Taking out the white offset turns a white code into its black counterpart, so one list of
    // six serves both colours.
    const int black = code & ~kWhiteOffset;
    return code >= 0 && code < 32 &&
           (black == kBlackKing || black == kBlackQueen || black == kBlackKnight ||
            black == kBlackRook || black == kBlackBishop || black == kBlackPawn);
}

std::string InstallFile(const std::string& name) {
    // The name is joined on without a separator, so the folder has to end with one. A null folder
    // leaves the bare name.
    const char* folder = TheApp().m_installFolder;
    return std::string(folder ? folder : "") + name;
}

void StubBox(const std::string& text) {
    AfxMessageBox(text.c_str());
}

}  // namespace

// ---- Readers ------------------------------------------------------------------------------------

BYTE CChessBdView::ReadScriptByte() {
    // Counts every read, including those past the data, where the position itself no longer moves.
    ++m_bytesRead;
    if (m_scriptPosition >= m_scriptMemory.size())
        return pcode::kEnd;  // past the data the script has ended
    return m_scriptMemory[m_scriptPosition++];
}

WORD CChessBdView::ReadScriptWord() {
    // The low byte comes first: 0x2C, 0x01 is 300. It is read in its own statement because C++
    // does not fix which side of the | is evaluated first.
    const WORD low = ReadScriptByte();
    return WORD(low | (ReadScriptByte() << 8));
}

short CChessBdView::ReadScriptSignedWordBE() {
    // The high byte comes first here, and the result is signed: 0xFF, 0xFE is -2.
    const WORD high = ReadScriptByte();
    return short(WORD((high << 8) | ReadScriptByte()));
}

int CChessBdView::ReadScriptString() {
    // The buffer holds 254 characters and the 0; the rest of a longer string is consumed.
    int taken = 0, kept = 0;
    for (;;) {
        const BYTE c = ReadScriptByte();
        ++taken;
        // The end of the data ends the string too (its 237 is not text).
        if (c == 0 || (c == pcode::kEnd && m_scriptPosition >= m_scriptMemory.size()))
            break;
        // An underscore in the script stands for a space.
        if (kept < int(sizeof m_scriptText) - 1)
            m_scriptText[kept++] = c == '_' ? ' ' : char(c);
    }
    m_scriptText[kept] = '\0';
    // The count covers the terminator and any characters that did not fit, so it can exceed the
    // length of m_scriptText.
    return taken;
}

void CChessBdView::ReadScriptBoard() {
    for (int i = 0; i < 64; ++i) {
        // All 64 bytes are read whatever they hold, so the next instruction starts in the right
        // place.
        const int code = ReadScriptByte();
        // A byte that is no piece code is an empty square.
        g_setupBoard[i] = IsPieceCode(code) ? std::int8_t(code) : kEmpty;
    }
}

void CChessBdView::ReadScriptSquare(char* square) {
    // Squares are stored file first, while most board calls take the rank first.
    square[0] = char(ReadScriptByte());
    square[1] = char(ReadScriptByte());
}

// Must consume exactly as many bytes as ExecuteOpcode would. Otherwise operand bytes would be
// taken for instructions, both in skipped blocks and while the step table is built.
void CChessBdView::SkipOpcode(BYTE opcode) {
    switch (pcode::OperandOf(opcode)) {
        case pcode::Operand::kString:
            ReadScriptString();
            break;
        case pcode::Operand::kNone:
            break;
        default:
            for (std::size_t n = pcode::FixedOperandBytes(opcode, false); n > 0; --n)
                ReadScriptByte();
            break;
    }
}

// Returns true only when a conditional test fails, which tells RunScriptStep to skip the block.
// Operands are read before the gate is applied, so an instruction that is held back still moves
// the position past itself.
bool CChessBdView::ExecuteOpcode(BYTE opcode) {
    using namespace pcode;
    const int detail = PresentationDetail.load();
    const bool passes = PassesGate(opcode, detail);
    // 200-217 act as the first of their three.
    const int base = opcode >= 200 && opcode <= 217 ? 200 + (opcode - 200) / 3 * 3 : opcode;
    // Opcode 205, for example, runs the case for 203, since (205 - 200) / 3 * 3 is 3. The gate was
    // tested with 205 itself.
    switch (base) {
        case kAddVar: {
            // The operands differ in byte order: the amount has its high byte first, the index its
            // low byte.
            const short delta = ReadScriptSignedWordBE();
            const WORD index = ReadScriptWord();
            // An index beyond the variables is ignored. The sum wraps at 16 bits, so 32767 plus 1
            // becomes -32768.
            if (index < m_scriptVars.size())
                m_scriptVars[index] = short(WORD(m_scriptVars[index] + delta));
            return false;
        }
        case kBackup:
            StubBox("backup not implemented" + std::to_string(ReadScriptWord()));
            return false;
        case kMovePiece:
        case kMove:
        case kMoveGated: {
            char move[4];
            for (char& c : move)
                c = char(ReadScriptByte());
            if (passes)
                PresentationMove(move);
            return false;
        }
        case kLower:
        case kRaise:
        case kMarkOn:
        case kTakeOff:
        case kMarkOff: {
            char sq[2];
            ReadScriptSquare(sq);
            const char file = sq[0], rank = sq[1];
            // Both bytes have been read by now, so a bad square just makes the instruction do
            // nothing.
            if (!IsFile(file) || !IsRank(rank))
                return false;
            if (opcode == kMarkOn || opcode == kMarkOff) {
                if (m_pGeometry) {
                    if (opcode == kMarkOn)
                        m_pGeometry->AddMarker(rank, file);
                    else
                        m_pGeometry->RemoveMarker(rank, file);
                }
            } else if (CChessPiece* piece = FindPieceOn(rank, file)) {
                if (opcode == kLower)
                    piece->ShowNormal();
                else if (opcode == kRaise)
                    piece->ShowRaised();
                else
                    piece->TakeOffBoard();
            }
            FlushDirtyRects();
            return false;
        }
        case kFirstMove:
            StubBox("firstmove not implemented");
            return false;
        case kIfGreater:
        case kIfLess: {
            const WORD index = ReadScriptWord();
            // The variable is signed but this value runs from 0 to 65535, so a negative variable
            // is never greater than it.
            const int value = ReadScriptWord();  // unsigned
            if (index >= m_scriptVars.size())
                return true;  // no such variable: the test fails
            const int variable = m_scriptVars[index];
            // The result is the opposite of the test, because true means skip. With variable 3 and
            // value 5, kIfGreater skips its block and kIfLess runs it; equal values also run the
            // kIfLess block.
            return opcode == kIfGreater ? !(variable > value) : !(variable <= value);
        }
        case kPause:
        case kPauseGated: {
            const WORD value = ReadScriptWord();
            if (passes) {
                // The wait is in milliseconds and held in 16 bits, so value times speed must stay
                // below 65536 to last its full time. OnStepTimer lets it run out.
                m_waitLength = WORD(value * PresentationSpeed.load());
                m_waitStart = timeGetTime();
            }
            return false;
        }
        case kBoardBefore:
        case kBoardAfter:
        case kBoardBeforeGated:
        case kBoardAfterGated:
            ReadScriptBoard();
            if (passes) {
                SyncPieces(g_setupBoard);
                FlushDirtyRects();
                // Reverse and Forward clear m_paused but leave g_userPaused set. Playback
                // therefore runs on to the first board it shows and halts again here, so a user
                // who has paused can step from position to position.
                if (g_userPaused)
                    m_paused = TRUE;
            }
            return false;
        case kSpeak:
        case kSpeakGated: {
            const WORD clip = ReadScriptWord();
            if (passes)
                SayClip(clip);
            return false;
        }
        case kTreeMove:
            // The four operand bytes are passed over, and nothing else happens.
            for (int i = 0; i < 4; ++i)
                ReadScriptByte();
            return false;
        case kExternal:
            StubBox("external not implemented -- " + std::to_string(ReadScriptByte()));
            return false;
        case kSayMove:
        case kSayMoveGated:
            ReadScriptString();
            if (passes)
                SpeakMove(m_scriptText);
            return false;
        case kAnnotate:
            ReadScriptString();
            StubBox(std::string("annotate-- ") + m_scriptText);
            return false;
        case kPutPiece: {
            char sq[2];
            ReadScriptSquare(sq);
            // The code is read before anything is checked, so a bad square or code still leaves
            // the position at the next instruction.
            const int code = ReadScriptWord();
            if (IsFile(sq[0]) && IsRank(sq[1]) && IsPieceCode(code))
                PresentationPutPiece(sq[1], sq[0], code);
            return false;
        }
        case kNumber: {
            const WORD number = ReadScriptWord();
            // The number is spoken in parts from thousands down to units; a clip of 0 means that
            // part has nothing to say.
            for (UINT clip :
                 {ThousandsClip(number), HundredsClip(number), TensClip(number), UnitsClip(number)})
                if (clip)
                    SayClip(int(clip));
            return false;
        }
        case kStep:
            NoteStepReached();
            return false;
        case kEnPassant:
            // Applies to a later move: PresentationMove clears it once it has a valid move and a
            // piece to make it with.
            m_enPassant = TRUE;
            return false;
        default:
            return false;  // 125, 237 and the opcodes outside the table
    }
}

// ---- Instruction effects ------------------------------------------------------------------------

void CChessBdView::PresentationMove(const char* move) {
    const char fromFile = move[0], fromRank = move[1], toFile = move[2], toRank = move[3];
    // A move with any bad character is dropped whole, before the board is touched.
    if (!IsFile(fromFile) || !IsRank(fromRank) || !IsFile(toFile) || !IsRank(toRank))
        return;
    CChessPiece* mover = FindPieceOn(fromRank, fromFile);
    if (!mover)
        return;
    // Looked up before the mover arrives, because afterwards two pieces would stand on the square
    // and either could be found.
    CChessPiece* target = FindPieceOn(toRank, toFile);
    const char text[5] = {fromFile, fromRank, toFile, toRank, '\0'};
    if (m_enPassant) {
        m_enPassant = FALSE;
        // Only a pawn changing file onto an empty square counts as taking en passant; anything
        // else goes on as an ordinary move.
        if (mover->GetKind() == kPawnKind && fromFile != toFile && !target) {
            // The taken pawn stands beside the start square, not on the target. For e5d6 the
            // target rank is 6, so the pawn on d5 is removed.
            const char takenRank = toRank == '3' ? '4' : toRank == '6' ? '5' : 0;
            if (takenRank)
                if (CChessPiece* taken = FindPieceOn(takenRank, toFile))
                    taken->TakeOffBoard();
            mover->SlideFromTo(fromRank, fromFile, toRank, toFile);
            FlushDirtyRects();
            return;
        }
    }
    if (target)
        target->TakeOffBoard();
    // The colour is not tested, and promotion is to a queen whatever the script intends.
    if (mover->GetKind() == kPawnKind &&
        ((fromRank == '7' && toRank == '8') || (fromRank == '2' && toRank == '1'))) {
        mover->SlideFromTo(fromRank, fromFile, toRank, toFile);
        // The pawn has already slid to the last rank, so PresentationPutPiece finds it there and
        // turns that same sprite into a queen.
        PresentationPutPiece(toRank, toFile, PieceFromIndex(mover->GetColour() == 1, kQueenKind));
        return;
    }
    mover->SlideFromTo(fromRank, fromFile, toRank, toFile);
    if (mover->GetKind() == kKingKind) {
        // Each entry holds the king's move and then the rook's: for e1g1 the piece on h1 slides to
        // f1. Just the first four characters are compared, and an empty rook square is passed
        // over.
        for (const char* castle : {"e1g1h1f1", "e1c1a1d1", "e8g8h8f8", "e8c8a8d8"}) {
            if (std::strncmp(castle, text, 4) != 0)
                continue;
            if (CChessPiece* rook = FindPieceOn(castle[5], castle[4]))
                rook->SlideFromTo(castle[5], castle[4], castle[7], castle[6]);
            break;
        }
    }
    FlushDirtyRects();
}

void CChessBdView::PresentationPutPiece(char rank, char file, int code) {
    CChessPiece* piece = FindPieceOn(rank, file);
    // A piece already on the square is changed where it stands; otherwise a spare is brought in.
    // With neither to be had, nothing is shown.
    if (!piece)
        piece = FindSparePiece();
    if (!piece)
        return;
    piece->Setup(WORD(IsBlackPiece(code)), WORD(IndexFromPiece(code)), rank, file, TRUE, FALSE);
    FlushDirtyRects();
}

// ---- Loading and the step table -----------------------------------------------------------------

bool CChessBdView::ReadScriptMemory(const char* path) {
    // Cleared before the file is opened, so a failed open leaves an empty script, which
    // OnReplayPlay reports and does not start.
    m_scriptMemory.clear();
    m_scriptPosition = 0;
    std::FILE* f = std::fopen(win::MapPath(path).c_str(), "rb");
    if (!f)
        return false;
    BYTE buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        m_scriptMemory.insert(m_scriptMemory.end(), buffer, buffer + n);
    // Tells a read error from the end of the file, and has to be asked before the file is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool CChessBdView::LoadPresentation(const char* path) {
    // This first look at the file keeps the script already loaded when the new file is missing or
    // counts as empty.
    std::FILE* probe = std::fopen(win::MapPath(path).c_str(), "rb");
    if (!probe) {
        AfxMessageBox(path);
        return false;
    }
    std::fseek(probe, 0, SEEK_END);
    const long size = std::ftell(probe);
    std::fclose(probe);
    if (size == 1)
        return false;  // one byte counts as empty
    // Makes the next Play go through the full start instead of merely moving on a step.
    m_scriptStarted = FALSE;
    if (!ReadScriptMemory(path)) {
        m_scriptMemory.clear();
        AfxMessageBox(path);
        return false;
    }
    BuildStepTable();
    RewindScript();
    return true;
}

bool CChessBdView::LoadNodeScript(const BYTE* blob, std::size_t available) {
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    // When no body is found, the script in memory and its step table are left as they were.
    if (!pcode::NodeScriptBody(blob, available, &body, &length))
        return false;
    m_scriptStarted = FALSE;
    m_scriptMemory.assign(body, body + length);
    // The end mark is added after the copied body, so the script closes with one of its own.
    m_scriptMemory.push_back(pcode::kEnd);
    BuildStepTable();
    RewindScript();
    return true;
}

void CChessBdView::BuildStepTable() {
    // The whole script to its 237: a step after a conditional block is still reachable.
    m_stepTable.clear();
    RewindScript();
    for (;;) {
        const BYTE opcode = ReadScriptByte();
        if (opcode == pcode::kEnd)
            break;
        // The position stored is the byte after the marker. Jumping there resumes without
        // executing the marker again, so the index that Reverse and Forward have just set is not
        // changed.
        if (opcode == pcode::kStep)
            m_stepTable.push_back(m_scriptPosition);
        SkipOpcode(opcode);
    }
    RewindScript();
}

void CChessBdView::NoteStepReached() {
    // The index of the marker just read, so that playing on after a skipped block keeps the
    // index that Reverse and Forward count from.
    const auto at = std::lower_bound(m_stepTable.begin(), m_stepTable.end(), m_scriptPosition);
    // The search relies on the table being in rising order, which it is because BuildStepTable
    // reads straight through. With steps at 5, 20 and 41 and the position at 20, the index becomes
    // 1.
    if (at != m_stepTable.end() && *at == m_scriptPosition)
        m_stepIndex = int(at - m_stepTable.begin());
    else
        ++m_stepIndex;
}

// ---- Playback ----------------------------------------------------------------------------------

bool CChessBdView::RunScriptStep() {
    // A replay that has been closed counts as ended, so the timer goes through its normal finish.
    if (m_scriptStopped)
        return true;
    BYTE opcode = ReadScriptByte();
    if (ExecuteOpcode(opcode)) {
        // Skips to the first end of block, so blocks cannot be nested. Going through SkipOpcode
        // keeps an operand byte that equals the end mark from being taken for it.
        do {
            opcode = ReadScriptByte();
            if (opcode != pcode::kEndBlock && opcode != pcode::kEnd)
                SkipOpcode(opcode);
        } while (opcode != pcode::kEndBlock && opcode != pcode::kEnd);
    }
    // This also holds when the end mark was met while skipping, as opcode then has that later
    // value.
    return opcode == pcode::kEnd;
}

void CChessBdView::OnStepTimer() {
    if (m_waitLength != 0) {
        // The tick count is unsigned, so the difference stays right when the clock wraps round to
        // zero after about 49 days.
        if (timeGetTime() - m_waitStart < m_waitLength)
            return;
        m_waitLength = 0;
    }
    CChessApp& app = TheApp();
    // Asked afresh on each tick that gets past the wait; the next instruction is held back until
    // the clip has finished.
    m_speechBusy = app.IsChannelPlaying(kSpeechChannel);
    if (m_speechBusy || m_paused)
        return;
    if (m_presentationPlaying) {
        // A stub's message box runs a modal loop that delivers this timer again.
        if (m_stepBusy)
            return;
        m_stepBusy = TRUE;
        const bool ended = RunScriptStep();
        m_stepBusy = FALSE;
        if (!ended)
            return;
        const bool wasRunning = g_presentationRunning != 0;
        if (wasRunning)
            StopPresentation();
        // The flags are cleared before OnPresentationDone is called, because that may start
        // another presentation, which sets them again. Clearing them afterwards would stop the new
        // one.
        m_presentationPlaying = FALSE;
        if (wasRunning) {
            g_presentationRunning = 0;
            OnPresentationDone();
        }
        return;
    }
    // The import script shares this timer and runs when no presentation is playing; a pending
    // take-back makes it wait.
    if (m_importRunning) {
        if (!m_takeBackPending)
            StepImportScript();
        return;
    }
    StopStepTimer();  // nothing runs on this timer
}

void CChessBdView::StopPresentation() {
    StopStepTimer();
    m_presentationPlaying = FALSE;
    // The script itself is discarded, so it must be loaded again before Play can start it.
    // g_presentationRunning is left for the caller to clear.
    m_scriptMemory.clear();
    m_scriptPosition = 0;
    m_stepTable.clear();
    m_scriptStarted = FALSE;
    FreeVarsFile();
}

// Does one of three things: resumes after a pause, starts a newly loaded script, or, if the script
// is already running, moves on to the next step.
void CChessBdView::OnReplayPlay() {
    CChessApp& app = TheApp();
    if (m_paused) {
        m_paused = FALSE;
        g_userPaused = 0;
        // Only a clip that the pause interrupted is taken up again.
        if (m_speechWasPlaying)
            app.ReplayChannel(kSpeechChannel);
        m_speechWasPlaying = FALSE;
        return;
    }
    if (!m_scriptStarted) {
        PauseClock();
        if (m_scriptMemory.empty()) {
            AfxMessageBox(kTextNoPresentation);
            return;
        }
        m_enPassant = FALSE;
        // The board is set to the first position of the game record before any instruction runs.
        if (MoveRecord* first = GetLineNode(0))
            SyncPieces(first->board);
        FlushDirtyRects();
        EnsureScriptVars();
        m_presentationPlaying = TRUE;
        g_presentationRunning = 1;
        m_waitLength = 0;
        // OnReplayClose leaves this set, and a new run would otherwise end on its first tick.
        m_scriptStopped = FALSE;
        m_bytesRead = 0;
        m_paused = FALSE;
        g_userPaused = 0;
        StartStepTimer();
        // The jump below adds one, so playback begins at step 0. Whatever stands before the first
        // marker is passed over; a script without markers starts at its beginning.
        m_stepIndex = -1;
        m_scriptStarted = TRUE;
        app.m_presentation = 1;
    }
    JumpToStep(++m_stepIndex);
}

void CChessBdView::JumpToStep(int step) {
    if (m_scriptMemory.empty())
        return;
    m_bytesRead = 0;
    TheApp().StopChannel(kSpeechChannel);
    // Holds the timer back while the position is being changed.
    m_paused = TRUE;
    if (m_stepTable.empty()) {
        RewindScript();
    } else {
        const int last = int(m_stepTable.size()) - 1;
        // A step outside the table goes to the nearest one: with 12 steps, 12 leads to step 11 and
        // -1 to step 0.
        m_scriptPosition = m_stepTable[std::size_t(std::clamp(step, 0, last))];
    }
    // The script runs on even if the user had paused it. g_userPaused keeps its value, which halts
    // it again at the next board shown.
    m_paused = FALSE;
}

void CChessBdView::OnReplayPause() {
    CChessApp& app = TheApp();
    // The mark is set only if a clip is really playing, so resuming does not start one that had
    // already finished.
    if (app.IsChannelPlaying(kSpeechChannel)) {
        app.PauseChannel(kSpeechChannel);
        m_speechWasPlaying = TRUE;
    }
    m_paused = TRUE;
    g_userPaused = 1;
}

void CChessBdView::OnReplayStop() {
    // Stop keeps the script and its position, so Play carries on from here. OnReplayClose is what
    // ends it.
    OnReplayPause();
}

void CChessBdView::OnReplayReverse() {
    TheApp().StopChannel(kSpeechChannel);
    // The interrupted clip belongs to the step being left, so a later resume must not bring it
    // back.
    m_speechWasPlaying = FALSE;
    JumpToStep(--m_stepIndex);
}

void CChessBdView::OnReplayForward() {
    TheApp().StopChannel(kSpeechChannel);
    m_speechWasPlaying = FALSE;
    JumpToStep(++m_stepIndex);
}

void CChessBdView::OnReplayClose() {
    // Nothing is torn down here. The next tick sees this flag and ends the presentation, which is
    // why the pause and the wait are cleared below: either would keep the timer from getting that
    // far.
    m_scriptStopped = TRUE;
    TheApp().StopChannel(kSpeechChannel);
    m_paused = FALSE;
    g_userPaused = 0;
    m_waitLength = 0;
    m_sceneFinished = FALSE;
    UpdateGameStatus(0);
}

// ---- Speech ------------------------------------------------------------------------------------

void CChessBdView::SayClip(int clip) {
    if (!TheApp().m_settings.values[core::kSetSpeech])
        return;
    // The clip to play depends on the level of detail, and a result of zero or less means silence.
    const int spoken = pcode::SpokenClip(WORD(clip), pcode::PresentationDetail.load());
    if (spoken > 0)
        PlayClip(spoken);
}

void CChessBdView::PlayClip(int clip) {
    // Speech on, the 2354 repeat guard, the wait for channel 5 and the start are the spoken
    // numbers' own.
    SayClipNumber(WORD(clip));
    // The log keeps the latest kClipLogSize clips, dropping the oldest to make room.
    if (m_clipLog.size() >= kClipLogSize)
        m_clipLog.erase(m_clipLog.begin());
    m_clipLog.push_back(clip);
}

void CChessBdView::SpeakSquare(char rank, char file) {
    // Each file has eight clips in rank order: e4 is 2240 + 8 * 4 + 4 = 2276. A bad square is not
    // spoken.
    if (IsFile(file) && IsRank(rank))
        SayClip(2240 + 8 * (file - 'a') + (rank - '0'));
}

void CChessBdView::SpeakPieceLetter(WORD kind) {
    static constexpr int kClips[6] = {3064, 3066, 3054, 3065, 3062, 3063};  // P R B Q K N
    if (kind < 6)
        SayClip(kClips[kind]);
}

namespace {

// The clip of a piece or file letter, 0 for any other character.
int LetterClip(char c) {
    switch (c) {
        case 'B':
            return 3054;
        case 'K':
            return 3062;
        case 'N':
            return 3063;
        case 'P':
            return 3064;
        case 'Q':
            return 3065;
        case 'R':
            return 3066;
        default:
            // Case matters: 'B' is the bishop, 3054, while 'b' is the file, 3234.
            return IsFile(c) ? 3233 + (c - 'a') : 0;
    }
}

// The square must have been checked already, since the file is used directly as an index. Apart
// from a1, the clip is the file's base plus the rank counted from zero: e4 is 3348 + 3 = 3351.
int FromSquareClip(char file, char rank) {
    static constexpr int kBase[8] = {3259, 3276, 3298, 3323, 3348, 3373, 3400, 3413};
    if (file == 'a' && rank == '1')
        return 5042;
    return kBase[file - 'a'] + (rank - '1');
}

int TakesOnClip(char file, char rank) {
    static constexpr int kBase[8] = {3586, 3616, 3645, 3680, 3716, 3742, 3776, 3799};
    // Here the rank counts from one, so each base lies one below the file's first clip: d5 is 3680
    // + 5 = 3685. The square must be valid.
    return kBase[file - 'a'] + (rank - '0');
}

}  // namespace

// Endings are taken off first, and the length of what remains tells the form of the move. Clips
// are gathered and spoken only once the text has passed its checks, so a bad move is not half
// spoken. "Nbxd7+" leaves five characters with an x in third place and gives 3063, 3234 and 3687,
// then a check phrase.
void CChessBdView::SpeakMove(const char* text) {
    const int n = int(std::strlen(text));
    if (n < 2)
        return;
    int c = n;
    int checks = 0;
    // Check signs come off before the promotion because they stand after it, as in "e8=Q+".
    if (text[c - 1] == '+') {
        --c;
        ++checks;
        if (c >= 1 && text[c - 1] == '+') {
            --c;
            ++checks;
        }
    }
    char promotion = 0;
    // "e8=Q" leaves the two characters e8 and promotes to 'Q'. It is spoken as 3064, 2280, 3159
    // and 3065.
    if (c >= 2 && text[c - 2] == '=') {
        promotion = text[c - 1];
        c -= 2;
    }
    // Every square the core names must be a square, every letter a letter; else nothing.
    auto square = [&](int at) { return at + 1 < c && IsFile(text[at]) && IsRank(text[at + 1]); };
    auto letter = [&](int at) { return LetterClip(text[at]) != 0; };
    // The second character tells apart two pieces that could make the move: the b in "Nbd2" or the
    // 1 in "R1e2".
    auto secondChar = [&](int at) { return letter(at) || IsRank(text[at]); };
    std::vector<int> clips;
    auto sayLetter = [&](int at) { clips.push_back(LetterClip(text[at])); };
    auto saySecond = [&](int at) {
        // A rank is spoken as a plain number, a file by its letter.
        if (IsRank(text[at])) {
            const WORD number = WORD(text[at] - '0');
            for (UINT clip :
                 {ThousandsClip(number), HundredsClip(number), TensClip(number), UnitsClip(number)})
                if (clip)
                    clips.push_back(int(clip));
        } else {
            sayLetter(at);
        }
    };
    auto saySquare = [&](int at) {
        clips.push_back(2240 + 8 * (text[at] - 'a') + (text[at + 1] - '0'));
    };
    auto sayFrom = [&](int at) { clips.push_back(FromSquareClip(text[at], text[at + 1])); };
    auto sayTakes = [&](int at) { clips.push_back(TakesOnClip(text[at], text[at + 1])); };
    bool ok = true;
    switch (c) {
        case 2:
            ok = square(0);
            if (ok) {
                // The piece is not written in a two-character move, so the pawn is put in.
                clips.push_back(LetterClip('P'));
                saySquare(0);
            }
            break;
        case 3:
            ok = letter(0) && square(1);
            if (ok) {
                sayLetter(0);
                saySquare(1);
            }
            break;
        case 4:
            // With an x, as in "exd5", the first letter may be a file as well as a piece, and the
            // target uses the clips for taking.
            if (text[1] == 'x') {
                ok = letter(0) && square(2);
                if (ok) {
                    sayLetter(0);
                    sayTakes(2);
                }
            } else {
                ok = letter(0) && secondChar(1) && square(2);
                if (ok) {
                    sayLetter(0);
                    saySecond(1);
                    saySquare(2);
                }
            }
            break;
        case 5:
            if (text[2] == 'x') {
                ok = letter(0) && secondChar(1) && square(3);
                if (ok) {
                    sayLetter(0);
                    saySecond(1);
                    sayTakes(3);
                }
            } else {
                // The full start square is given, as in "Ng1f3": 3063, then 3400 for g1 and 2283
                // for f3.
                ok = letter(0) && square(1) && square(3);
                if (ok) {
                    sayLetter(0);
                    sayFrom(1);
                    saySquare(3);
                }
            }
            break;
        case 6:
            // "exd6ep" is spoken as the e file, takes on d6 (3686), and then 3542.
            if (text[4] == 'e' && text[5] == 'p') {
                ok = letter(0) && square(2);
                if (ok) {
                    sayLetter(0);
                    sayTakes(2);
                    clips.push_back(3542);
                }
            } else {
                ok = letter(0) && square(1) && square(4);
                if (ok) {
                    sayLetter(0);
                    sayFrom(1);
                    sayTakes(4);
                }
            }
            break;
        default:
            break;  // no core this speaks
    }
    if (!ok)
        return;
    if (promotion) {
        // LetterClip also accepts files, so they are ruled out here: a promotion has to name a
        // piece.
        if (!LetterClip(promotion) || IsFile(promotion))
            return;
        clips.push_back(3159);
        clips.push_back(LetterClip(promotion));
    }
    for (int clip : clips)
        SayClip(clip);
    static constexpr WeightedEntry kMate[] = {{2881, 40}, {2882, 20}, {2949, 40}};
    static constexpr WeightedEntry kCheck[] = {{2648, 25}, {2880, 25}, {5903, 25}, {5904, 25}};
    // Two signs choose from the first table and one from the second. The number passed must match
    // the table's length; the weights in each add up to 100.
    if (checks == 2)
        SayClip(WeightedPick(3, kMate));
    else if (checks == 1)
        SayClip(WeightedPick(4, kCheck));
}

// ---- Opening presentations and the post-game review --------------------------------------------

void CChessBdView::OnOpenPresentation() {
    CFileDialog dialog(TRUE, "pre", "*.pre", OFN_HIDEREADONLY, "*.pre", TheApp().m_pMainWnd);
    if (dialog.DoModal() != IDOK)
        return;
    // The script is loaded but not started; that waits for Play.
    if (!LoadPresentation(LPCSTR(dialog.GetPathName())))
        AfxMessageBox(kTextPresentationOpenFailed);
}

void CChessBdView::OpenReplayDialog(BOOL showSpeed, BOOL showDetail) {
    m_replayShowSpeed = showSpeed;
    m_replayShowDetail = showDetail;
    if (PresentationHooks().openReplayDialog)
        PresentationHooks().openReplayDialog(this, showSpeed, showDetail);
}

// Runs both when the review has been written and after the scene. Until m_sceneFinished is set it
// just records that the review is there; the later call goes on to play it.
void CChessBdView::OnReviewReady() {
    CChessApp& app = TheApp();
    m_reviewDeferred = TRUE;  // the review is written
    app.m_boardGameOver = 0;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(app.m_statusText);
    if (!m_sceneFinished)
        return;  // the call after the scene comes
    m_sceneFinished = FALSE;
    // No review of this game when the spool thread could not write one or the game was not
    // recorded: an earlier review of that count stays as it was.
    const int games = PlayHooks().profileGameCount ? PlayHooks().profileGameCount() : -1;
    const bool written = m_lastReviewMark != kReviewFailed;
    // A recorded game raises the count above the last one handled. With that at 4, a count of 4
    // means this game was not recorded, as does -1, which stands for a missing hook.
    const bool recorded = games > m_reviewGameCount;
    // With no review played there is no end to announce.
    if (!written || !recorded) {
        m_presentationKind = 0;
        // Marks the presentation as stopped, so that OnPresentationDone does not announce an end.
        m_scriptStopped = TRUE;
        OnPresentationDone();
        return;
    }
    m_reviewGameCount = games;
    char name[300];
    std::snprintf(name, sizeof name, "%s%s-%d.pre", app.m_installFolder ? app.m_installFolder : "",
                  app.m_userName, games);
    // FALSE lets the copy replace a file already there under that name. Loading is tried only if
    // the copy succeeded.
    const bool copied =
        CopyFile(InstallFile("spool.tmp").c_str(), name, FALSE) && LoadPresentation(name);
    m_presentationKind = 0;
    if (!copied) {
        m_scriptStopped = TRUE;
        OnPresentationDone();
        return;
    }
    ++m_reviewCopies;
    OpenReplayDialog(TRUE, TRUE);
    OnReplayPlay();
}

PresentationPlayHooks& PresentationHooks() {
    // Made on the first call, so it is ready whenever other code first asks for it. Everyone gets
    // the same object.
    static PresentationPlayHooks hooks;
    return hooks;
}

namespace {

constexpr UINT kCmdRestart = 32771;

void RestartGame() {
    if (CWnd* main = TheApp().m_pMainWnd)
        main->SendMessage(WM_COMMAND, kCmdRestart, 0);
}

UINT GreatGameCaption(int game) {
    static constexpr UINT kCaptions[7] = {kTextGreatGame1, kTextGreatGame2, kTextGreatGame3,
                                          kTextGreatGame4, kTextGreatGame5, kTextGreatGame6,
                                          kTextGreatGame7};
    // A number outside 1 to 7 gives 0, and PlayGreatGame then leaves the status text alone.
    return game >= 1 && game <= 7 ? kCaptions[game - 1] : 0;
}

}  // namespace

void CChessBdView::ShowFrameAndViews(BOOL show) {
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowWindow(show ? SW_SHOW : SW_HIDE);
    auto views = show ? BoardHooks().showGameViews : BoardHooks().hideGameViews;
    if (views)
        views();
}

void CChessBdView::PlayGreatGame(int game) {
    CChessApp& app = TheApp();
    // Remembered even if loading fails, so the chooser is given this game the next time.
    m_greatGame = game;
    if (const UINT caption = GreatGameCaption(game)) {
        CString text;
        text.LoadString(caption);
        SetStatusText(LPCSTR(text));
    }
    char path[300];
    std::snprintf(path, sizeof path, "%sgame%d.pre", app.m_dataFolder, game);
    if (!LoadPresentation(path))
        return;
    OpenReplayDialog(TRUE, FALSE);
    // A pause left over from before would make OnReplayPlay resume instead of start.
    m_paused = FALSE;
    m_scriptStarted = FALSE;
    OnReplayPlay();
}

void CChessBdView::PlayReview(const char* name) {
    char path[300];
    std::snprintf(path, sizeof path, "%s.pre", InstallFile(name).c_str());
    if (!LoadPresentation(path))
        return;
    OpenReplayDialog(TRUE, TRUE);
    // The last character as a digit (else 0): odd White at the bottom, even Black.
    const std::size_t n = std::strlen(name);
    const char last = n ? name[n - 1] : '0';
    // "game-7" puts White at the bottom and "game-12" Black. A name that does not end in a digit
    // counts as 0 and so puts Black there. The cast matters because isdigit does not accept
    // negative values.
    const int digit = std::isdigit(static_cast<unsigned char>(last)) ? last - '0' : 0;
    const BOOL wantFlipped = digit % 2 == 0;
    if (m_pGeometry && m_pGeometry->IsFlipped() != wantFlipped)
        OnFlipBoard();
    m_paused = FALSE;
    m_scriptStarted = FALSE;
    OnReplayPlay();
}

void CChessBdView::OnOpenGreatGame() {
    RestartGame();
    ShowFrameAndViews(FALSE);
    m_presentationKind = 2;
    PauseClock();
    StartTwoPlayerGame();
    int game = -1;
    const int result = PresentationHooks().chooseGreatGame
                           ? PresentationHooks().chooseGreatGame(this, FALSE, m_greatGame, &game)
                           : -1;
    // The views are brought back before the choice is acted on, so the game plays on a visible
    // board. Only 100 starts one; without a chooser the result is -1.
    ShowFrameAndViews(TRUE);
    if (result == 100)
        PlayGreatGame(game);
}

void CChessBdView::OnReviewGames() {
    RestartGame();
    ShowFrameAndViews(FALSE);
    m_presentationKind = 1;
    // The kind set above brings the user back to the choice of reviews when this one ends.
    PauseClock();
    std::string name;
    const int result =
        PresentationHooks().chooseReview ? PresentationHooks().chooseReview(this, &name) : 0;
    ShowFrameAndViews(TRUE);
    if (result == 100)
        PlayReview(name.c_str());
    // The chosen name in the status bar; with none chosen it stays as it was.
    if (!name.empty())
        SetStatusBarText(name.c_str());
}

void CChessBdView::OnPresentationDone() {
    CChessApp& app = TheApp();
    // The replay dialog goes first, before any message, scene or chooser appears.
    if (PresentationHooks().closeReplayDialog)
        PresentationHooks().closeReplayDialog(this);
    app.m_presentation = 0;
    if (!m_scriptStopped)
        AfxMessageBox(kTextPresentationEnded);
    ++m_presentationsDone;
    ShowFrameAndViews(FALSE);
    // A game played for the profile goes on to the rating scene, whatever kind was set.
    if (app.m_profileGame == 1)
        m_presentationKind = 0;
    switch (m_presentationKind) {
        case 0:
            if (PresentationHooks().runRatingScene)
                PresentationHooks().runRatingScene(this);
            app.m_profileGame = 0;
            if (app.m_exiting) {
                // The close is posted, not sent, so this function and the timer call above it
                // return before the window is closed.
                if (CWnd* main = app.m_pMainWnd)
                    main->PostMessage(WM_CLOSE, 0, 0);
                return;
            }
            if (m_pGeometry && m_pGeometry->IsFlipped())
                OnFlipBoard();
            if (PresentationHooks().runFarewell)
                PresentationHooks().runFarewell(this);
            ShowFrameAndViews(TRUE);
            // The presentation has moved the sprites, so the board is set back to the current
            // position of the game record.
            JumpToNode(GetCurrentNode());
            break;
        case 1: {
            PauseClock();
            std::string name;
            const int result = PresentationHooks().chooseReview
                                   ? PresentationHooks().chooseReview(this, &name)
                                   : 0;
            if (CFrameWnd* frame = GetParentFrame())
                frame->ShowWindow(SW_SHOW);
            // 100 plays another review, whose end leads back here, so the user can go through
            // several. 101 starts a new game, and any other answer ends the round.
            if (result == 100) {
                PlayReview(name.c_str());
                if (!name.empty())
                    SetStatusBarText(name.c_str());
            } else if (result == 101) {
                RestartGame();
            }
            break;
        }
        case 2: {
            PauseClock();
            StartTwoPlayerGame();
            // Starts as the last game, so a chooser that leaves it untouched, or is missing, keeps
            // that number.
            int game = m_greatGame;
            const int result =
                PresentationHooks().chooseGreatGame
                    ? PresentationHooks().chooseGreatGame(this, TRUE, m_greatGame, &game)
                    : -1;
            m_greatGame = game;
            if (CFrameWnd* frame = GetParentFrame())
                frame->ShowWindow(SW_SHOW);
            if (result == 100)
                PlayGreatGame(game);
            else if (result == 101)
                RestartGame();
            break;
        }
        default:
            break;
    }
}
