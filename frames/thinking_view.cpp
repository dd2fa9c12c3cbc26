#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/ui_hooks.h"
#include "frames/developer_views.h"
#include "frames/view_broadcast.h"
#include "platform/afx/frame_wnd.h"
#include "platform/gdi/dc.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/pipe.h"
#include "platform/win/window.h"

IMPLEMENT_DYNCREATE(CThinkingView, CView)

std::atomic<HWND> g_hThinkingView{nullptr};

namespace {

// The reader's stop flag: set by the view's WM_DESTROY, or by the reader itself when the pipe
// fails or holds a line too long for its window.
std::atomic<bool> g_stopReading{false};
// The fields of the last line read, shared with the GUI thread under the command lock.
ThinkingFields g_fields;

// The progress commands, each written with its zero byte (5 bytes).
constexpr char kProgressOn[] = "p3\r\n";
constexpr char kProgressOff[] = "p0\r\n";

// What the reader started with: the view to post to and the main engine's pipe handles.
struct ReaderStart {
    HWND view;
    HANDLE input;
    HANDLE error;
};

class CommandLock {
  public:
    CommandLock() : m_lock(&TheApp().m_commandLock) { EnterCriticalSection(m_lock); }
    ~CommandLock() { LeaveCriticalSection(m_lock); }
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

  private:
    CRITICAL_SECTION* m_lock;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next blank-separated token of `line` from `*at` on (blanks before it skipped); empty at
// the end of the line.
std::string_view NextToken(std::string_view line, size_t* at) {
    size_t from = *at;
    while (from < line.size() && IsBlank(line[from]))
        ++from;
    size_t to = from;
    while (to < line.size() && !IsBlank(line[to]))
        ++to;
    *at = to;
    return line.substr(from, to - from);
}

bool AllDigits(std::string_view token) {
    return !token.empty() && token.find_first_not_of("0123456789") == std::string_view::npos;
}

bool WriteCommand(HANDLE input, const char* command) {
    DWORD written = 0;
    return WriteFile(input, command, DWORD(std::strlen(command) + 1), &written, nullptr) != FALSE;
}

// Takes `count` bytes (already peeked, so they wait) off the pipe into `buffer`.
bool TakeBytes(HANDLE pipe, char* buffer, DWORD count) {
    DWORD got = 0;
    while (got < count) {
        DWORD n = 0;
        if (!ReadFile(pipe, buffer + got, count - got, &n, nullptr) || n == 0)
            return false;
        got += n;
    }
    return true;
}

// Waits for the next whole line on the error pipe and takes it, line end included, into
// `buffer` (zero-terminated). Peeks every kPeekPollMs: a line end among the peeked bytes means
// a line to take, however much else waits behind it; a full window without one is a line
// longer than the reader can hold, and reading stops. A failed peek or read stops it too.
bool ReadProgressLine(HANDLE pipe, char (&buffer)[CThinkingView::kLineBufferSize + 1]) {
    while (!g_stopReading) {
        std::memset(buffer, 0, sizeof buffer);
        DWORD peeked = 0;
        if (!PeekNamedPipe(pipe, buffer, CThinkingView::kLineBufferSize, &peeked, nullptr,
                           nullptr)) {
            g_stopReading = true;
            break;
        }
        if (const void* end = std::memchr(buffer, '\n', peeked)) {
            const DWORD length = DWORD(static_cast<const char*>(end) - buffer + 1);
            std::memset(buffer, 0, sizeof buffer);
            if (TakeBytes(pipe, buffer, length))
                return true;
            g_stopReading = true;
            break;
        }
        if (peeked >= DWORD(CThinkingView::kLineBufferSize)) {
            win::DebugPrintf("thinking view: a progress line longer than %d bytes; reading stops",
                             CThinkingView::kLineBufferSize);
            g_stopReading = true;
            break;
        }
        Sleep(CThinkingView::kPeekPollMs);
    }
    return false;
}

UINT ThinkingReaderThread(LPVOID param) {
    const ReaderStart start = *static_cast<ReaderStart*>(param);
    delete static_cast<ReaderStart*>(param);
    WriteCommand(start.input, kProgressOn);
    char buffer[CThinkingView::kLineBufferSize + 1];
    while (!g_stopReading) {
        if (!ReadProgressLine(start.error, buffer))
            break;
        ThinkingFields fields = ParseThinkingLine(buffer);
        {
            CommandLock lock;
            g_fields = std::move(fields);
        }
        PostMessage(start.view, UM_THINKING_LINE, 0, 0);
        Sleep(CThinkingView::kLinePauseMs);
    }
    WriteCommand(start.input, kProgressOff);
    return 1;
}

}  // namespace

ThinkingFields ParseThinkingLine(const char* text) {
    std::string_view line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.size() < 3)
        return {};
    size_t at = 3;
    ThinkingFields f;
    const std::string_view score = NextToken(line, &at);
    const std::string_view count = NextToken(line, &at);
    const std::string_view depth = NextToken(line, &at);
    const std::string_view skipped1 = NextToken(line, &at);
    const std::string_view skipped2 = NextToken(line, &at);
    if (score.empty() || !AllDigits(count) || !AllDigits(depth) || skipped1.empty() ||
        skipped2.empty())
        return {};
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    f.score = score;
    f.count = count;
    f.depth = depth;
    f.line = line.substr(at);
    return f;
}

// ---- CThinkingView -----------------------------------------------------------------------------

CThinkingView::CThinkingView() {
    TheApp().SetViewOpen(kViewThinking);
}

CThinkingView::~CThinkingView() {
    TheApp().ClearViewOpen(kViewThinking);
    g_hThinkingView = nullptr;
}

void CThinkingView::OnInitialUpdate() {
    g_hThinkingView = m_hWnd;
    char title[64];
    std::snprintf(title, sizeof title, "%s", core::ResourceText(kTextThinking).c_str());
    SetWindowText(title);
    Engine* engine = TheApp().m_pEngine;
    auto* start = new ReaderStart{m_hWnd, engine ? engine->GetInputPipe() : nullptr,
                                  engine ? engine->GetErrorPipe() : nullptr};
    {
        CommandLock lock;
        g_fields = ThinkingFields{};
    }
    g_stopReading = false;
    m_pReaderThread = CreateThread(nullptr, 0, &ThinkingReaderThread, start, 0, nullptr);
    if (!m_pReaderThread)
        delete start;
    CView::OnInitialUpdate();
}

std::string CThinkingView::ShownText(int row) {
    static const char* const kFormats[3] = {"Score: %s", "Depth: %s", "Current: %s"};
    CommandLock lock;
    const std::string* field[3] = {&g_fields.score, &g_fields.depth, &g_fields.line};
    char text[CThinkingView::kLineBufferSize + 16];
    std::snprintf(text, sizeof text, kFormats[row], field[row]->c_str());
    return text;
}

void CThinkingView::OnDraw(CDC* dc) {
    for (int row = 0; row < 3; ++row)
        dc->TextOut(0, row * 50, ShownText(row).c_str());
}

LRESULT CThinkingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case UM_THINKING_LINE:
            Invalidate();
            return 0;
        case UM_SHOW_VIEW:
        case UM_HIDE_VIEW:
            // The open-views bit stays as it is: the view still exists.
            if (CFrameWnd* frame = GetParentFrame())
                frame->ShowWindow(message == UM_SHOW_VIEW ? SW_SHOW : SW_HIDE);
            return 0;
        case UM_CLOSE_THINKING:
            // The frame's close destroys this view: nothing of it may be touched afterwards.
            if (CFrameWnd* frame = GetParentFrame())
                frame->SendMessage(WM_CLOSE);
            return 0;
        default:
            return CView::WindowProc(message, wParam, lParam);
    }
}

void CThinkingView::OnSize(UINT type, int cx, int cy) {
    if (m_firstSize) {
        m_firstSize = 0;
        if (CFrameWnd* frame = GetParentFrame())
            frame->MoveWindow(0, 0, kFrameSize, kFrameSize);
    }
    CView::OnSize(type, cx, cy);
}

void CThinkingView::OnDestroy() {
    g_stopReading = true;
    if (m_pReaderThread) {
        // Without limit: the reader ends within a peek step, or a line pause after a post.
        // Messages sent to this thread meanwhile are handled, so a thread that sends to the
        // GUI while holding the command lock cannot keep the reader from it.
        MsgWaitForMultipleObjects(1, &m_pReaderThread, FALSE, INFINITE, 0);
        CloseHandle(m_pReaderThread);
        m_pReaderThread = nullptr;
    }
    CView::OnDestroy();
}
