/*
 * Runs a chess engine as a child process and turns its text output into moves, scores and speed
 * figures. A start goes through Launch: pipes, engine and companion, then the first prompt;
 * AbandonStart undoes a start that fails on the way. After that a command is written and its reply
 * peeked, classified and taken off the pipe, through the one buffer m_reply, which the next peek
 * or read overwrites. A reply left from an earlier command could pass for the new answer, so
 * output is drained between commands. The parsing functions at the end keep no state.
 */
#include "core/engine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/engine_device.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"
#include "platform/win/pipe.h"
#include "platform/win/time.h"
#include "platform/win/window.h"

IMPLEMENT_DYNCREATE(Engine, CObject)

namespace {

constexpr DWORD kPipeBytes = 16384;
// One byte less than the buffer, which leaves room for the terminating zero.
constexpr int kPeekMax = kReplyBufferSize - 1;
// Dropped from the front when a full peek lacks the awaited text: a peek shows the oldest bytes
// each time, so later output comes into view once these are gone. Of 16383 bytes 14335 stay, so a
// text cut off at the window's end is not lost.
constexpr int kOverflowDiscard = 2048;
// After a kill the process is reaped by the platform's thread; this bounds the wait for it.
constexpr DWORD kReapMs = 2000;
// Queen's memory option by total physical memory (the engine sizes its hash table by it).
constexpr std::int64_t kSmallMemory = 0xF00000;    // up to 15 MiB: "-h0"
constexpr std::int64_t kMediumMemory = 0x1200000;  // up to 18 MiB: "-h100000"

// Incremented before use, so the first engine is number 1; a default-constructed engine is not
// counted and keeps number 0.
std::atomic<int> instanceCounter{0};

EngineSettings& SettingsStore() {
    static EngineSettings settings;
    return settings;
}

void Show(unsigned int id) {
    std::string text = core::ResourceText(id);
    core::ShowMessage(text.c_str());
}

// The engine start changes the process's current folder to the install folder and, once it is
// done, to the data folder, so files named by the user stay relative to the data folder.
class StartFolders {
  public:
    // Constructor and destructor both test dataFolder, so with unchanged settings either both
    // switches happen or neither does.
    StartFolders() {
        const EngineSettings& s = Engine::Settings();
        if (!s.dataFolder.empty())
            SetCurrentDirectory(s.installFolder.c_str());
    }
    // Runs on every way out of the engine constructors, the early returns of a failed start
    // included.
    ~StartFolders() {
        const EngineSettings& s = Engine::Settings();
        if (!s.dataFolder.empty())
            SetCurrentDirectory(s.dataFolder.c_str());
    }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
// The terminating zero is no word character, so the skip functions below stop at the end of the
// text.
bool IsWordChar(char c) {
    return c && !IsBlank(c) && c != '\n' && c != '\r';
}
const char* SkipBlanks(const char* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}
const char* SkipWord(const char* p) {
    while (IsWordChar(*p))
        ++p;
    return p;
}
const char* SkipDigits(const char* p) {
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

}  // namespace

// ---- Construction and shutdown -----------------------------------------------------------------

Engine::Engine() = default;

Engine::Engine(int mode) : m_mode(mode), m_instanceNumber(++instanceCounter) {}

Engine::Engine(int mode, std::unique_ptr<EngineDevice> device, const char* name) : Engine(mode) {
    m_device = std::move(device);
    m_name = name;
}

Engine::~Engine() {
    Shutdown();
}

void Engine::SetSettings(const EngineSettings& settings) {
    SettingsStore() = settings;
}

const EngineSettings& Engine::Settings() {
    return SettingsStore();
}

int Engine::InstanceCount() {
    return instanceCounter.load();
}

// An engine without a device counts as ended, which lets the polling loops finish after a failed
// start.
bool Engine::HasEnded() {
    return !m_device || m_device->HasEnded();
}

// The companion gets this title on its command line, and shutdown finds its window by the same
// string, so both must be built here.
std::string Engine::CompanionTitle() const {
    return Settings().mainWindowClass + " e" + std::to_string(m_instanceNumber);
}

// The order of the array matters: indexes 0 to 2 are the engine's pipes and choose the engine's
// message, 3 and 4 the companion's. Pipes made before a failure stay open until Launch calls
// AbandonStart.
bool Engine::CreatePipes() {
    HANDLE* pipes[5] = {m_engineOutput, m_engineError, m_engineInput, m_companionInput,
                        m_companionError};
    for (int i = 0; i < 5; ++i) {
        if (!CreatePipe(&pipes[i][0], &pipes[i][1], nullptr, kPipeBytes)) {
            win::DebugPrintf("%s(%d): pipe %d failed (%lu)", m_name.c_str(), m_instanceNumber, i,
                             static_cast<unsigned long>(GetLastError()));
            Show(i < 3 ? kTextEnginePipesFailed : kTextCompanionPipesFailed);
            return false;
        }
    }
    return true;
}

bool Engine::StartProcess(const char* commandLine) {
    const std::string& install = Settings().installFolder;
    const char* folder = install.empty() ? nullptr : install.c_str();

    m_startupInfo = STARTUPINFO{};
    m_startupInfo.cb = 68;
    m_startupInfo.dwFlags = STARTF_USESTDHANDLES;
    m_startupInfo.hStdInput = m_engineInput[0];
    m_startupInfo.hStdOutput = m_engineOutput[1];
    m_startupInfo.hStdError = m_engineError[1];
    // CreateProcess takes a writable command line, hence the copy.
    std::string line = commandLine;
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, TRUE,
                       DETACHED_PROCESS | CREATE_SEPARATE_WOW_VDM, nullptr, folder, &m_startupInfo,
                       &m_processInfo)) {
        win::DebugPrintf("%s(%d): cannot start \"%s\" (%lu)", m_name.c_str(), m_instanceNumber,
                         commandLine, static_cast<unsigned long>(GetLastError()));
        // Cleared so that no later close or id query works on values from the failed call.
        m_processInfo = PROCESS_INFORMATION{};
        Show(kTextEngineStartFailed);
        return false;
    }
    CloseOne(m_processInfo.hThread);
    // Our copies of the engine's ends go at once: only then does the engine's end show as the
    // end of its output, and its input lose its last reader.
    CloseOne(m_engineInput[0]);
    CloseOne(m_engineOutput[1]);
    CloseOne(m_engineError[1]);
    // The device exists before the companion is started, so if that start fails AbandonStart can
    // still kill the engine that is already running.
    m_device = std::make_unique<PipeEngineDevice>(m_engineInput[1], m_engineOutput[0],
                                                  m_processInfo.hProcess);

    STARTUPINFO companion{};
    companion.cb = 68;
    companion.dwFlags = STARTF_USESTDHANDLES;
    companion.hStdInput = m_companionInput[1];
    companion.hStdOutput = m_engineInput[1];  // what the companion prints reaches the engine
    companion.hStdError = m_companionError[1];
    std::string companionLine = "tavrel.exe " + CompanionTitle();
    PROCESS_INFORMATION companionInfo{};
    if (!CreateProcess(nullptr, companionLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, folder, &companion, &companionInfo)) {
        win::DebugPrintf("%s(%d): cannot start the companion (%lu)", m_name.c_str(),
                         m_instanceNumber, static_cast<unsigned long>(GetLastError()));
        Show(kTextCompanionStartFailed);
        return false;
    }
    ::CloseHandle(companionInfo.hThread);
    m_companionProcess = companionInfo.hProcess;
    CloseOne(m_companionInput[1]);
    CloseOne(m_companionError[1]);

    Sleep(kEngineSettleMs);
    return true;
}

bool Engine::Launch(const char* commandLine) {
    win::DebugPrintf("%s(%d): start \"%s\"", m_name.c_str(), m_instanceNumber, commandLine);
    if (!CreatePipes()) {
        AbandonStart();
        return false;
    }
    if (!StartProcess(commandLine)) {
        Show(kTextEngineStartFailed);
        AbandonStart();
        return false;
    }
    // Waits for the first prompt under a deadline; an engine that ends earlier makes the wait
    // return before the 30 seconds are over.
    if (!ReadUntilChar(')', kEngineStartPromptMs)) {
        win::DebugPrintf("%s(%d): no prompt at start", m_name.c_str(), m_instanceNumber);
        Show(kTextEngineStartFailed);
        AbandonStart();
        return false;
    }
    return true;
}

// Each step tests for what it ends, so this works from any stage of a start. No "q" is sent here:
// the engine is killed at once, while the companion still gets WM_CLOSE and its grace time.
void Engine::AbandonStart() {
    if (m_device) {
        m_device->Kill();
        m_device->WaitForExit(kReapMs);
        m_device.reset();
    }
    if (m_companionProcess) {
        HWND window = FindWindow("Tavrel", CompanionTitle().c_str());
        if (window)
            SendMessage(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_companionProcess, kCompanionQuitMs) != WAIT_OBJECT_0)
            TerminateProcess(m_companionProcess, 0);
        WaitForSingleObject(m_companionProcess, kReapMs);
    }
    CloseHandles();
}

// Without a device, as after AbandonStart, just the handles are left to close. Otherwise both
// programs are asked to end before either is waited for, so the companion can close while the
// engine is given its time. If neither reacts, the waits add up to 500 + 2000 + 500 + 2000 ms, 5
// seconds.
void Engine::Shutdown() {
    if (!m_device) {
        CloseHandles();
        return;
    }
    WriteRaw("q\r\n");
    HWND window = FindWindow("Tavrel", CompanionTitle().c_str());
    if (window)
        SendMessage(window, WM_CLOSE, 0, 0);
    if (!m_device->WaitForExit(kEngineQuitMs)) {
        win::DebugPrintf("%s(%d): no end after \"q\", killed", m_name.c_str(), m_instanceNumber);
        m_device->Kill();
        m_device->WaitForExit(kReapMs);
    }
    if (m_companionProcess) {
        if (WaitForSingleObject(m_companionProcess, kCompanionQuitMs) != WAIT_OBJECT_0)
            TerminateProcess(m_companionProcess, 0);
        WaitForSingleObject(m_companionProcess, kReapMs);
    }
    // The device was built on these pipe and process handles, so it goes before they are closed.
    m_device.reset();
    CloseHandles();
}

// Setting the handle to null keeps a later CloseHandles from closing it twice; a non-null handle
// in the members is one still to be closed.
void Engine::CloseOne(HANDLE& h) {
    if (h)
        ::CloseHandle(h);
    h = nullptr;
}

void Engine::CloseHandles() {
    for (HANDLE* pipe :
         {m_engineInput, m_engineOutput, m_engineError, m_companionInput, m_companionError}) {
        CloseOne(pipe[0]);
        CloseOne(pipe[1]);
    }
    CloseOne(m_processInfo.hProcess);
    CloseOne(m_processInfo.hThread);
    CloseOne(m_companionProcess);
}

void Engine::Log(bool toEngine, const char* bytes, size_t count) const {
    if (!win::DebugOutputEnabled())
        return;
    size_t start = 0;
    // Runs one step past the last byte so that a final line without a newline is printed too; `i <
    // count` is tested first, so bytes[count] is not read. "ab\r\n" prints "ab", and the empty
    // piece after the newline is dropped.
    for (size_t i = 0; i <= count; ++i) {
        if (i < count && bytes[i] != '\n' && bytes[i] != '\0')
            continue;
        std::string line(bytes + start, i - start);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (!line.empty())
            win::DebugPrintf("%c%s(%d): %s", toEngine ? '>' : '<', m_name.c_str(), m_instanceNumber,
                             line.c_str());
        start = i + 1;
    }
}

// ---- Writing ----------------------------------------------------------------------------------

BOOL Engine::WriteRaw(const char* text) {
    // Counts the terminating zero, which is part of what the engine receives; the log gets the
    // text without it.
    size_t n = std::strlen(text) + 1;
    Log(true, text, n - 1);
    return m_device && m_device->Write(text, DWORD(n)) ? TRUE : FALSE;
}

// The reply is thrown away: the drain ends on an empty peek, so m_reply is empty afterwards. Each
// call takes at least one poll step of 100 ms.
void Engine::SendCommand(const char* text) {
    std::string line = std::string(text) + "\r\n";
    WriteRaw(line.c_str());
    DrainOutput();
}

// Has no deadline, and a matching character left over from an earlier reply would end the wait too
// soon, so drain the output before calling. What follows the awaited character stays in the pipe.
bool Engine::SendCommandAwait(const char* text, char await) {
    std::string line = std::string(text) + "\r\n";
    WriteRaw(line.c_str());
    return ReadUntilChar(await);
}

void Engine::SendClockLine(long whiteSeconds, long blackSeconds) {
    char line[kMaxCommandChars + 1];
    // The buffer holds 33 characters and the zero; snprintf would cut a longer line instead of
    // writing past it.
    std::snprintf(line, sizeof line, "w %ld %ld", whiteSeconds, blackSeconds);
    SendCommand(line);
}

// ---- Reading ----------------------------------------------------------------------------------

int Engine::Peek() {
    // Emptied first, so that without a device callers see no text instead of the previous reply.
    m_reply[0] = '\0';
    if (!m_device)
        return 0;
    // What was copied, not what the pipe counts: under a busy writer the count can run ahead of
    // the copy, and the bytes past the copy would be an earlier reply's.
    DWORD copied = m_device->Peek(m_reply, kPeekMax);
    int n = static_cast<int>(std::min<DWORD>(copied, kPeekMax));
    m_reply[n] = '\0';
    return n;
}

// Loops because a read may deliver less than asked. The reads block without limit, so ask for no
// more than a peek has just shown, or the call waits for further output.
void Engine::ReadBytes(int n) {
    n = std::clamp(n, 0, kPeekMax);
    int got = 0;
    while (m_device && got < n) {
        DWORD r = m_device->Read(m_reply + got, DWORD(n - got), INFINITE);
        if (r == 0)
            break;  // the engine ended
        got += int(r);
    }
    m_reply[got] = '\0';
    Log(false, m_reply, size_t(got));
}

// With "xy COMP" in the buffer and "COMP" wanted, 3 bytes are taken. Taking them overwrites the
// buffer, hence the new peek, after which the wanted text stands first. If the text is absent
// nothing is taken.
void Engine::ReadUpTo(const char* text) {
    const char* at = std::strstr(m_reply, text);
    if (at && at > m_reply)
        ReadBytes(int(at - m_reply));
    Peek();
}

bool Engine::HasTextAfterStart(const char* text) const {
    const char* at = std::strstr(m_reply, text);
    return at && at != m_reply;
}

// The count for a word runs from the word, not from the start of the buffer, so it fits ReadBytes
// only after ReadUpTo has put the word first. "COMP e2-e4 3)" gives 12: the ')' is at index 12 and
// stays in the pipe.
int Engine::FindReply(const char* word) const {
    int length = int(std::strlen(m_reply));
    if (std::strstr(m_reply, "No more alt"))
        return length;
    const char* at = std::strstr(m_reply, word);
    if (!at)
        at = std::strstr(m_reply, "Illegal");
    if (at) {
        // Steps over the first four characters, stopping at the text's end, so a ')' among them is
        // not taken for the prompt.
        const char* from = at;
        for (int i = 0; i < 4 && *from; ++i)
            ++from;
        const char* prompt = std::strchr(from, ')');
        return prompt ? int(prompt - at) : 0;
    }
    if (std::strstr(m_reply, "Promote"))
        return length;
    return 0;
}

bool Engine::ReadUntilChar(char c, DWORD timeoutMs) {
    // The unsigned difference of two tick counts stays right when the counter wraps to 0. The
    // deadline covers the whole wait, not each byte.
    const DWORD start = GetTickCount();
    int i = 0;
    m_reply[0] = '\0';
    while (m_device) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs)
                break;
            left = timeoutMs - spent;
        }
        char byte;
        // One byte per read, so nothing behind the awaited character is taken from the pipe.
        if (m_device->Read(&byte, 1, left) == 0)
            break;  // ended, or the deadline passed
        m_reply[i] = byte;
        // The 16384th byte goes to the last index, then writing restarts at 0 and the zero below
        // empties the text. After a wrap the buffer thus holds just what came since, still
        // terminated.
        if (++i == kReplyBufferSize)
            i = 0;
        m_reply[i] = '\0';
        if (byte == c) {
            Log(false, m_reply, size_t(i));
            return true;
        }
    }
    Log(false, m_reply, size_t(i));
    return false;
}

int Engine::TakeWaiting() {
    // Peeking first gives the number of bytes the blocking reads below can take without waiting
    // for new output.
    const int waiting = Peek();
    if (waiting == 0)
        return 0;
    // The peeked count, not the text's length: output that begins with a zero byte has a text
    // length of 0 and would never be taken.
    int got = 0;
    while (m_device && got < waiting) {
        DWORD r = m_device->Read(m_reply + got, DWORD(waiting - got), INFINITE);
        if (r == 0)
            break;
        got += int(r);
    }
    m_reply[got] = '\0';
    Log(false, m_reply, size_t(got));
    return got;
}

// A pause with nothing new counts as the end of the output. While the engine lives, each take is
// followed by a pause and another look; once it has ended the rest is taken without pauses.
void Engine::TakeAllWaiting() {
    for (;;) {
        const bool ended = HasEnded();  // before the take: then it takes the last of the output
        if (TakeWaiting() == 0)
            return;
        if (!ended)
            Sleep(kEnginePollMs);
    }
}

// The first pause gives the engine time to begin its answer to a command just written. Drain has
// none, as it clears away old output before a command.
void Engine::DrainOutput() {
    Sleep(kEnginePollMs);
    TakeAllWaiting();
}

void Engine::Drain() {
    m_reply[0] = '\0';
    TakeAllWaiting();
    m_reply[0] = '\0';
}

bool Engine::ReadUntilText(const char* text) {
    Sleep(kEnginePollMs);
    for (;;) {
        bool ended = HasEnded();
        int waiting = Peek();
        if (waiting == 0)
            return false;
        // Tested before `ended`, so a text in the engine's last output is still found. At offset
        // 10 and 3 characters long, it takes 13 bytes.
        if (const char* at = std::strstr(m_reply, text)) {
            ReadBytes(int(at - m_reply + std::strlen(text)));
            return true;
        }
        if (ended)
            return false;
        // A full peek would show the same bytes again, so waiting alone could not bring the text
        // into view.
        if (waiting >= kPeekMax)
            ReadBytes(kOverflowDiscard);
        else
            Sleep(kEnginePollMs);
    }
}

int Engine::WaitForWord(const char* word) {
    for (;;) {
        bool ended = HasEnded();  // before the peek: then the peek holds its last word
        Peek();
        // The word has precedence: "Illegal" is moved to the front just when the word does not
        // occur at all. Both calls peek again, so the classification below works on the new
        // buffer.
        if (HasTextAfterStart(word))
            ReadUpTo(word);
        else if (!std::strstr(m_reply, word) && HasTextAfterStart("Illegal"))
            ReadUpTo("Illegal");
        if (int n = FindReply(word)) {
            ReadBytes(n);
            return n;
        }
        if (ended)
            return kEngineGone;
        Sleep(kEnginePollMs);
    }
}

// ---- KingEngine --------------------------------------------------------------------------------

KingEngine::KingEngine(int mode) : Engine(mode) {
    SetName("king");
    StartFolders folders;
    // Launch has already shown the reason and cleaned up when it fails.
    if (!Launch("run386 king.exe -h0"))
        return;
    bool ok = true;
    if (mode == 1) {
        WriteRaw("r\r\n");
        ok = ReadUntilChar(')', kEngineStartPromptMs);
    }
    if (ok) {
        // Drained, not awaited: this removes the prompt after "b", so that the wait below ends on
        // the strength line's own prompt.
        WriteRaw("b\r\n");
        DrainOutput();
        // Read once at construction, so a later change of the setting does not reach a running
        // engine.
        int option = Settings().strengthOption;
        ok = SendCommandAwait(option == 0 ? "ln1" : option == 1 ? "ld1" : "lu1", ')');
    }
    // Launch succeeded, so a failure after it has to be shown and undone here.
    if (!ok) {
        Show(kTextEngineStartFailed);
        AbandonStart();
    }
}

// ---- QueenEngine -------------------------------------------------------------------------------

QueenEngine::QueenEngine() : QueenEngine(4) {}

QueenEngine::QueenEngine(int mode) : Engine(mode) {
    SetName("queen");
    StartFolders folders;
    std::string line = "run386 queen.exe";
    const char* option = MemoryOption(Settings().physicalMemory);
    if (*option)
        line += std::string(" ") + option;
    if (!Launch(line.c_str()))
        return;
    if (mode == 2) {
        DrainOutput();
        SendCommand("r");
    }
    WriteRaw("b\r\n");
    DrainOutput();
    // The drained commands above report no failure, so an engine that died on one of them is
    // noticed here.
    if (HasEnded()) {
        Show(kTextEngineStartFailed);
        AbandonStart();
    }
}

QueenEngine::QueenEngine(int mode, std::unique_ptr<EngineDevice> device)
    : Engine(mode, std::move(device), "queen") {}

// The limits are inclusive. 16 MiB is 0x1000000, above 0xF00000 but not above 0x1200000, and gives
// "-h100000"; a figure left at 0 gives "-h0".
const char* QueenEngine::MemoryOption(std::int64_t physicalMemory) {
    if (physicalMemory <= kSmallMemory)
        return "-h0";
    if (physicalMemory <= kMediumMemory)
        return "-h100000";
    return "";
}

// GetAlternatives fills at most entries 0 and 1 and leaves an entry alone when its search finds no
// move, so moves of an earlier position stay until they are cleared here.
void QueenEngine::ClearAlternatives() {
    for (EngineMove& m : m_alternatives)
        m = EngineMove{};
}

// A reply is looked at before the end, the stop flag and the time limit, so a move that is already
// complete still counts. The stop flag is read once per poll step, so a stop takes effect after
// about 100 ms.
bool QueenEngine::WaitForComputed() {
    const DWORD start = GetTickCount();
    for (;;) {
        Sleep(kEnginePollMs);
        bool ended = HasEnded();
        int waiting = Peek();
        if (std::strstr(m_reply, "No more alt")) {
            ReadBytes(waiting);
            return false;
        }
        if (std::strstr(m_reply, "Illegal"))
            throw EngineEscape("the analysis engine refused the search");
        if (HasTextAfterStart("COMP"))
            ReadUpTo("COMP");
        if (int n = FindReply("COMP")) {
            ReadBytes(n);
            return true;
        }
        if (ended)
            throw EngineEscape("the analysis engine has ended");
        if (StopAsked())
            throw EngineEscape("the search was abandoned");
        if (GetTickCount() - start >= kSearchTimeoutMs)
            throw EngineEscape("the analysis engine gave no move in time");
    }
}

bool QueenEngine::Search(const char* command, EngineMove& result) {
    // A COMP reply still in the pipe from an earlier command would be taken for this search's
    // answer.
    Drain();
    WriteRaw(command);
    if (!WaitForComputed())
        return false;
    // The count can also come from "No more alt" or another reply that arrived with the second
    // peek; without COMP there is no move to read, and `result` keeps its old value.
    const char* comp = std::strstr(m_reply, "COMP");
    if (!comp)
        return false;
    result = EngineMove{};
    ReadReplyMove(comp, result.move);
    // The score is expected on the line after the move. Without such a line score stays 0 and the
    // variation empty.
    const char* next = std::strchr(comp, '\n');
    if (next)
        ParseScoreLine(next + 1, &result.score, result.pv);
    return true;
}

void QueenEngine::GetAlternatives(const MoveRecord* node) {
    const char* played = node ? node->moveText : "";
    Search("g\r\n", m_alternatives[0]);
    // If the engine's choice is not the played move, entry 0 already is the alternative and one
    // search is enough. If it is, "m" asks for another move; when there is none, "r" alone is
    // sent. Four characters are compared, so a promotion letter would not count.
    if (std::strncmp(m_alternatives[0].move, played, 4) != 0) {
        SendCommand("r");
        SendCommand("t");
    } else if (Search("m\r\n", m_alternatives[1])) {
        SendCommand("r");
        SendCommand("t");
    } else {
        SendCommand("r");
    }
}

int QueenEngine::IndexOfMove(const MoveRecord* node) const {
    if (!node)
        return -1;
    for (int i = 0; i < 3; ++i) {
        // With "e2e4", "d2d4" and an empty entry, the node's "d2d4" gives 1, while "g1f3" stops at
        // the empty entry and gives -1.
        if (!m_alternatives[i].move[0])
            break;
        if (std::strncmp(m_alternatives[i].move, node->moveText, 4) == 0)
            return i;
    }
    return -1;
}

int QueenEngine::RankMove(const MoveRecord* node) {
    // Searches even for a null node, so alternative 0 can hold the engine's choice although the
    // rank is -1.
    GetAlternatives(node);
    return node ? IndexOfMove(node) : -1;
}

bool QueenEngine::MeasureSpeed() {
    // A speed other than 0 is kept for the life of the engine, so the benchmark is not repeated.
    if (GetNodesPerSecond() != 0)
        return true;
    for (const char* line : {"r", "n", "e", "p1", "c", "c", "v0", "lu4"})
        SendCommand(line);
    // The benchmark's "g" is not drained: a drain takes whatever arrives within its steps and
    // would swallow the answer of a fast engine.
    WriteRaw("g\r\n");
    for (;;) {
        Sleep(kSpeedPollMs);
        bool ended = HasEnded();
        int waiting = Peek();
        if (const char* at = std::strstr(m_reply, "n/s")) {
            // The 3 is the length of "n/s". The buffer then ends with it, and ParseNodesPerSecond
            // finds the digits in front.
            ReadBytes(int(at - m_reply) + 3);
            break;
        }
        // The speed stays 0, so a later call would try again.
        if (ended)
            return false;
        if (waiting >= kPeekMax)
            ReadBytes(kOverflowDiscard);
    }
    SetNodesPerSecond(ParseNodesPerSecond(m_reply));
    for (const char* line : {"p1", "n", "e", "c", "c", "lsl", "r"})
        SendCommand(line);
    Drain();
    return true;
}

// ---- Reply parsing -----------------------------------------------------------------------------

const char* FindReplyMove(const char* reply) {
    // The reply must begin with its word: a bare "e2-e4" would lose its "e" and then its "2".
    // "COMP e2-e4" leads to "e2-e4".
    const char* p = reply;
    while (std::isalpha(static_cast<unsigned char>(*p)))
        ++p;
    p = SkipBlanks(p);
    p = SkipDigits(p);
    // The dot and the two characters after it are skipped whatever they are: "COMP 7.  g1-f3",
    // with two blanks, leads to "g1-f3".
    if (*p == '.') {
        for (int i = 0; i < 3 && *p; ++i)
            ++p;
    } else {
        p = SkipBlanks(p);
    }
    return p;
}

bool ReadReplyMove(const char* reply, char move[5]) {
    const char* p = FindReplyMove(reply);
    // Makes sure index 4 exists. The move is emptied on failure, so a caller that ignores the
    // result, as Search does, sees no move.
    if (std::strlen(p) < 5) {
        move[0] = '\0';
        return false;
    }
    move[0] = p[0];
    move[1] = p[1];
    move[2] = p[3];
    move[3] = p[4];
    move[4] = '\0';
    return true;
}

bool ParseScoreLine(const char* line, float* score, char pv[128]) {
    *score = 0;
    pv[0] = '\0';
    if (std::strncmp(line, "#It", 3) != 0)
        return false;
    // Trace of "#It 6 -0.35 9 120 4/ 8 e7e5": 6 is skipped, '-' kept as the sign, 0.35 read, then
    // "9", "120" and "4/" are passed; the slash makes "8" go too, leaving "e7e5" and a score of
    // -0.35.
    const char* p = SkipBlanks(line + 3);
    p = SkipBlanks(SkipDigits(p));
    char sign = *p;
    if (IsWordChar(sign))
        ++p;
    float magnitude;
    // For a mate the word beginning with 'm' and the word after it are both skipped, so "+mate 3"
    // gives 100 whatever the distance.
    if (*p == 'm') {
        magnitude = 100.0f;
        p = SkipWord(SkipBlanks(SkipWord(p)));
    } else {
        p = SkipBlanks(p);
        magnitude = std::strtof(p, nullptr);
        p = SkipWord(p);
    }
    const char* wordStart = p;
    for (int i = 0; i < 3; ++i) {
        wordStart = SkipBlanks(p);
        p = SkipWord(wordStart);
    }
    // The first test keeps p[-1] inside the third word; at the end of a short line that word is
    // empty.
    if (p > wordStart && p[-1] == '/')
        p = SkipWord(SkipBlanks(p));
    p = SkipBlanks(p);
    int n = 0;
    // Stops at 127 characters, which leaves the last byte of `pv` for the zero.
    while (p[n] && p[n] != '\n' && p[n] != '\r' && n < 127) {
        pv[n] = p[n];
        ++n;
    }
    pv[n] = '\0';
    *score = sign == '-' ? -magnitude : magnitude;
    return true;
}

int ParseNodesPerSecond(const char* text) {
    constexpr int kFallback = 30000, kLeast = 10000;
    const char* at = std::strstr(text, "n/s");
    if (!at)
        return kFallback;
    const char* digits = at;
    // Walks back over digits that touch "n/s": "45000n/s" gives 45000, but "45000 n/s" has a blank
    // in between and gives the fallback.
    while (digits > text && std::isdigit(static_cast<unsigned char>(digits[-1])))
        --digits;
    if (digits == at)
        return kFallback;
    long long value = std::strtoll(digits, nullptr, 10);
    if (value < kLeast)
        return kFallback;
    // strtoll stops at the largest long long for too many digits, and the minimum brings that down
    // to what an int can hold.
    return int(std::min<long long>(value, INT_MAX));
}
