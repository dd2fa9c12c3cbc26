// The engine driver: one engine program ("king" or "queen") running as a child process, spoken
// to over anonymous pipes in the engines' text protocol.
//
// `Engine` creates the pipes, starts the engine and its companion ("tavrel"), writes commands,
// peeks and classifies the replies and shuts the process down. `KingEngine` plays the rated
// opponents; `QueenEngine` is the start-up, referee and analysis engine and also searches with
// scores and principal variations for the commentary and measures the engine's speed.
//
// Byte forms on the engine's input: a line is the text, CR, LF and a zero byte (SendCommand,
// SendCommandAwait); everything else goes through WriteRaw, which adds only the zero byte: raw
// commands are passed with their CR LF ("g\r\n", 4 bytes), moves as four characters ("e2e4",
// 5 bytes), a promotion letter alone ("q", 2 bytes).
//
// Replies are taken off the output in the protocol's fixed shape: peek, discard what stands
// before the awaited word (ReadUpTo), classify (FindReply), take the counted bytes (ReadBytes);
// the prompt ')' after a reply stays in the pipe until the next drain.
//
// A dead engine never hangs the caller. Every wait here notices that the engine has ended (its
// output closed or its process gone) and returns; HasEnded() then stays true. Results callers
// act on:
//   - construction: IsStarted() false after a failed start. The reason was shown (61506 to
//     61509) and no engine or companion process is left. The application then shows the kind's
//     own message (kTextKingEngineFailed, kTextQueenEngineFailed) and ends the program.
//   - ReadUntilChar / SendCommandAwait: false when the engine ended (or the deadline passed).
//   - HasEnded(): the engine can write nothing more. Every polling loop of the callers reads it
//     just before its Peek (then that peek holds the engine's last word) and, when the reply is
//     still incomplete, takes its failure path: a user move is refused (kMoveEngineStopped) with
//     ShowMessage(ResourceText(kTextEngineStopped)); on the engine's turn the game ends with
//     that message. WaitForWord does this itself and returns kEngineGone.
//   - QueenEngine::Search throws EngineEscape (see there).
//   - QueenEngine::MeasureSpeed returns false and leaves the speed 0.
// A live engine that is slow is waited for without limit wherever the protocol says so.
//
// Threads: an engine is driven by one thread at a time (the game thread, or the GUI thread while
// the game thread is idle; the analysis engine by the commentary thread). Nothing here locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/afx/object.h"
#include "platform/win/process.h"
#include "resources/string_ids.h"

class EngineDevice;
struct MoveRecord;

// What the application hands the engine driver once at start-up, before the first engine is
// made (CChessApp::InitInstance, after the folders, the main frame's class name and the memory
// figure are known):
//   EngineSettings s;
//   s.installFolder = m_installFolder; s.dataFolder = m_dataFolder;
//   s.mainWindowClass = m_mainWndClassName; s.physicalMemory = m_physicalMemory;
//   Engine::SetSettings(s);
struct EngineSettings {
    // Where run386, king, queen and tavrel live; the engines' current folder, so the files they
    // read and write ("zuzuza.epd", PGN files) are named relative to it.
    std::string installFolder;
    // The process's current folder after an engine start. Empty: the current folder is left
    // alone (tools and tests).
    std::string dataFolder;
    // The main frame's window class name: the companion's window is titled "<class> e<n>".
    std::string mainWindowClass;
    // Total physical memory in bytes as start-up measured it; chooses queen's memory option.
    std::int64_t physicalMemory = 0;
    // The engine-strength option of the engine-options dialog (0 "ln1", 1 "ld1", 2+ "lu1").
    int strengthOption = 0;
};

// The engine's timing, in milliseconds.
constexpr DWORD kEnginePollMs = 100;           // the step of every reply wait and drain
constexpr DWORD kSpeedPollMs = 250;            // the step of the benchmark's wait
constexpr DWORD kEngineSettleMs = 500;         // pause after both programs were started
constexpr DWORD kEngineStartPromptMs = 30000;  // the first prompt must come within this
constexpr DWORD kEngineQuitMs = 500;           // "q" to the end of the process, then a kill
constexpr DWORD kCompanionQuitMs = 500;        // WM_CLOSE to the companion's end, then a kill
constexpr DWORD kSearchTimeoutMs = 600000;     // QueenEngine::Search gives up (10 minutes)

constexpr int kReplyBufferSize = 16384;
constexpr int kMaxCommandChars = 33;  // the longest line any caller sends
constexpr int kEngineGone = -1;       // WaitForWord: the engine ended while waited for

class Engine : public CObject {
    DECLARE_DYNCREATE(Engine)

  public:
    // An empty engine with no process (creation by class name only).
    Engine();
    // Sets the mode, takes the next instance number; nodes per second 0. Starts nothing.
    explicit Engine(int mode);
    // An engine over a device that is already talking (tests). Takes ownership.
    Engine(int mode, std::unique_ptr<EngineDevice> device, const char* name = "engine");
    // Shutdown: "q", WM_CLOSE to the companion's window, up to kEngineQuitMs for the engine to
    // end, then a kill; the companion likewise; then every handle is closed. Without delay when
    // the engine has already ended.
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static void SetSettings(const EngineSettings& settings);
    static const EngineSettings& Settings();
    // How many engines have been constructed with a mode so far in this process.
    static int InstanceCount();

    // ---- State ----

    bool IsStarted() const { return m_device != nullptr; }
    // True once the engine can write nothing more (see the top of this file).
    bool HasEnded();
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    int GetNodesPerSecond() const { return m_nodesPerSecond; }
    int GetInstanceNumber() const { return m_instanceNumber; }
    // The engine process's id (0 without one).
    DWORD GetProcessId() const { return m_processInfo.dwProcessId; }
    // The last text peeked or read, always zero-terminated.
    const char* GetReply() const { return m_reply; }
    // The read end of the engine's error pipe, for the thinking view's reader (progress lines
    // between "p3" and "p0"); nothing else reads it.
    HANDLE GetErrorPipe() const { return m_engineError[0]; }
    // The write end of the engine's input pipe, for the thinking view's reader ("p3", "p0").
    // Like the error pipe's handle it is closed when the engine goes; a write then fails.
    HANDLE GetInputPipe() const { return m_engineInput[1]; }

    // ---- Writing ----

    // Writes the text and its zero byte, nothing else. FALSE when the engine no longer reads.
    BOOL WriteRaw(const char* text);
    // Writes the text (at most kMaxCommandChars), CR, LF and a zero byte, then DrainOutput.
    void SendCommand(const char* text);
    // The same line, then ReadUntilChar(await). False when the engine ended first.
    bool SendCommandAwait(const char* text, char await);
    // The line "w <white> <black>" (whole seconds), drained.
    void SendClockLine(long whiteSeconds, long blackSeconds);

    // ---- Reading ----

    // Clears the buffer, copies what waits (at most 16383 bytes) without taking it; returns the
    // count copied (the buffer holds exactly those bytes, then a zero).
    int Peek();
    // Takes n bytes into the buffer and terminates them; stops early if the engine ends.
    void ReadBytes(int n);
    // Takes off everything before the first occurrence of `text` in the buffer, then peeks.
    void ReadUpTo(const char* text);
    // `text` occurs in the buffer, but not at its first byte.
    bool HasTextAfterStart(const char* text) const;
    // Classifies the buffer as last peeked for the awaited word: the length of the whole buffer
    // for "No more alt"; else from the first occurrence of the word (failing that of "Illegal")
    // up to the first ')' from its fifth character on, 0 while that prompt has not come; else
    // the whole length for "Promote"; else 0 (keep waiting).
    int FindReply(const char* word) const;
    // Takes bytes one at a time into the buffer (the index wraps after 16384) until the byte
    // taken is `c`. Blocks until then; false when the engine ended or `timeoutMs` passed.
    bool ReadUntilChar(char c, DWORD timeoutMs = INFINITE);
    // Waits kEnginePollMs, then as long as output waits takes all of it and waits again. Zero
    // bytes in the output are taken like any other; an engine that has ended is drained of what
    // it left without further waits.
    void DrainOutput();
    // Clears the buffer, takes everything waiting, waiting kEnginePollMs after each read, until
    // nothing waits; clears the buffer again. Ends like DrainOutput.
    void Drain();
    // Waits kEnginePollMs, then polls: nothing waiting returns false at once; `text` in the
    // output takes everything up to and including it and returns true; 16383 bytes without it
    // discard 2048; else waits and polls again.
    bool ReadUntilText(const char* text);
    // Every kEnginePollMs peeks and classifies for `word` until the count is non-zero, discards
    // the text before the word and takes the reply; returns the count, or kEngineGone.
    int WaitForWord(const char* word);

  protected:
    // Makes the five pipes; on failure shows 61508 or 61509 and returns false.
    bool CreatePipes();
    // Starts the engine with `commandLine` and the companion; on failure shows 61506 or 61507,
    // leaves no process behind and returns false.
    bool StartProcess(const char* commandLine);
    // The common start: pipes, process, first prompt.
    bool Launch(const char* commandLine);
    // Ends what a failed start left running and forgets the device; IsStarted() is then false.
    void AbandonStart();
    void SetName(const char* name) { m_name = name; }
    void SetNodesPerSecond(int n) { m_nodesPerSecond = n; }

    char m_reply[kReplyBufferSize] = {};

  private:
    void Shutdown();
    void CloseHandles();
    static void CloseOne(HANDLE& h);
    // Debug output of text going to (`toEngine`) or coming from the engine, line by line.
    void Log(bool toEngine, const char* bytes, size_t count) const;
    // Takes whatever waits (up to the buffer, zero bytes included) off the pipe; the count taken.
    int TakeWaiting();
    // The loop of Drain and DrainOutput: takes what waits every kEnginePollMs until nothing does.
    void TakeAllWaiting();
    std::string CompanionTitle() const;

    // Pipes: [0] read end, [1] write end.
    HANDLE m_engineInput[2] = {};
    HANDLE m_engineOutput[2] = {};
    HANDLE m_engineError[2] = {};
    HANDLE m_companionInput[2] = {};
    HANDLE m_companionError[2] = {};

    STARTUPINFO m_startupInfo{};
    PROCESS_INFORMATION m_processInfo{};
    int m_mode = 0;
    int m_nodesPerSecond = 0;
    int m_instanceNumber = 0;
    // Kept until shutdown so that no companion outlives its engine (the platform closes both
    // at once; a failed start and a lost WM_CLOSE must still end it).
    HANDLE m_companionProcess = nullptr;
    std::unique_ptr<EngineDevice> m_device;
    std::string m_name = "engine";
};

class KingEngine : public Engine {
  public:
    // Starts "run386 king.exe -h0" and, in mode 1, switches it to no-reply with "r"; then "b"
    // and the strength line awaited to its prompt. IsStarted() tells whether it worked.
    explicit KingEngine(int mode);
};

// One searched move of the analysis engine.
struct EngineMove {
    char move[5] = {};  // "e2e4", empty when none
    float score = 0;    // pawns, for the side the engine moved for; mate = 100
    char pv[128] = {};  // the principal variation, at most 127 characters
};

// QueenEngine::Search gave up: the engine answered "Illegal", gave no move within
// kSearchTimeoutMs, or ended. It leaves the search and every caller up to the start of the
// ply's analysis (the commentary's AnalysePly catches it and returns 0x1f90, which ends the
// commentary); nothing of the search is kept. Only the commentary thread searches.
class EngineEscape : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class QueenEngine : public Engine {
  public:
    // Start "run386 queen.exe" with the memory option, then "b"; mode 2 first switches it to
    // no-reply with the line "r". Mode 4 without argument.
    QueenEngine();
    explicit QueenEngine(int mode);
    // Over a device that is already talking (tests). Takes ownership.
    QueenEngine(int mode, std::unique_ptr<EngineDevice> device);

    // The memory option for a physical memory figure: "-h0", "-h100000" or "".
    static const char* MemoryOption(std::int64_t physicalMemory);

    // Drains, writes `command` with its zero byte and waits for the engine's move. True with
    // `result` filled from a COMP reply; false on "No more alt". Throws EngineEscape.
    bool Search(const char* command, EngineMove& result);
    // Searches the position before `node`'s move into alternatives 0 and (when the engine's
    // first choice is `node`'s move) 1, then restores the engine's game with "r" and "t".
    void GetAlternatives(const MoveRecord* node);
    // Index 0..2 of the first alternative with `node`'s move, stopping at an empty one; -1.
    int IndexOfMove(const MoveRecord* node) const;
    // GetAlternatives, then IndexOfMove; -1 for no node.
    int RankMove(const MoveRecord* node);
    // Once, while the speed is 0: runs the engine's benchmark and stores its nodes per second
    // (values below 10,000 count as 30,000). Waits for the answer without limit while the
    // engine lives; false, with the speed still 0, when it ended.
    bool MeasureSpeed();

    EngineMove& Alternative(int i) { return m_alternatives[i]; }
    void ClearAlternatives();

    // A flag that abandons a search when it turns true (the commentary's stop): the wait then
    // escapes as if the engine had refused. Null for none; the flag must outlive the setting.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }
    bool StopAsked() const {
        const std::atomic<bool>* stop = m_stop;
        return stop && stop->load();
    }

  private:
    // Every kEnginePollMs: "No more alt" takes all and gives false, "Illegal" escapes, a
    // complete COMP reply is taken and gives true; escapes after kSearchTimeoutMs.
    bool WaitForComputed();

    EngineMove m_alternatives[3];
    std::atomic<const std::atomic<bool>*> m_stop{nullptr};
};

// ---- Reply parsing (the same rules for every reader of replies) ----

// The move in a HUM or COMP reply: skip letters, blanks, then digits; after a '.' skip three
// characters, else blanks. Points at the five characters such as "e2-e4".
const char* FindReplyMove(const char* reply);
// Characters 0, 1, 3 and 4 of that move into `move` (zero-terminated). False when the reply is
// too short to hold one.
bool ReadReplyMove(const char* reply, char move[5]);
// The "#It" line: depth, sign, magnitude (or 'm' for mate = 100), three words (a fourth when the
// third ends in '/'), then the principal variation to the line's end. False when `line` does
// not begin with "#It" (then score 0 and an empty variation).
bool ParseScoreLine(const char* line, float* score, char pv[128]);
// The digits directly before the first "n/s"; below 10,000 (or none) gives 30,000.
int ParseNodesPerSecond(const char* text);
