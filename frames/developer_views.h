// The two developer views. No document template names them and no command opens them; their
// run-time classes are registered, so a template of one's own can.
//
// CThinkingView shows what the main engine is thinking: score, depth and current line, taken
// from the progress lines that the engine writes on its error pipe between "p3" and "p0" (their
// shape is in engine/protocol.h). A reader thread of the view's own asks for them, reads them
// one at a time and posts UM_THINKING_LINE for each.
//
// The reader keeps the pipe handles it started with, not the engine object: the game deletes
// and remakes the main engine (at the end of a game in modes 1 and 3), and a handle the engine
// has closed then fails cleanly and ends the reader, as a dead engine's empty pipe does.
//
// CDebugView lets a developer type a four-character move ("e2e4") into an edit; every 200 ms
// a complete, well-formed text goes to the board view as UM_ENTER_MOVE, anything else shows
// "illegal move.".
#pragma once

#include <atomic>
#include <string>

#include "platform/afx/view.h"

class CEdit;

// Thinking view messages: a line was parsed (posted by the reader) / close the frame.
constexpr UINT UM_THINKING_LINE = 0x422;
constexpr UINT UM_CLOSE_THINKING = 0x430;
// Debug view message: render the view again.
constexpr UINT UM_DEBUG_RENDER = 0x424;

// The views' window handles while they exist.
extern std::atomic<HWND> g_hThinkingView;
extern std::atomic<HWND> g_hDebugView;

// The fields of one progress line: three characters, then blank-separated the score, a count
// (nodes; kept, not shown), the depth (digits), two tokens skipped, and the rest of the line
// without its line end. A line of any other shape (or shorter than three characters) gives
// empty fields.
struct ThinkingFields {
    std::string score;
    std::string count;
    std::string depth;
    std::string line;
};
ThinkingFields ParseThinkingLine(const char* text);

class CThinkingView : public CView {
    DECLARE_DYNCREATE(CThinkingView)

  public:
    // The reader's window on the pipe: a line must end within this many bytes.
    static constexpr int kLineBufferSize = 384;
    static constexpr DWORD kPeekPollMs = 100;
    static constexpr DWORD kLinePauseMs = 500;  // after each posted line
    static constexpr int kFrameSize = 200;

    CThinkingView();
    ~CThinkingView() override;

    // Takes the main engine's input and error pipes, starts the reader, then the base.
    void OnInitialUpdate() override;
    // "Score: %s", "Depth: %s" and "Current: %s" at (0, 0), (0, 50) and (0, 100).
    void OnDraw(CDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The three texts as drawn, formatted under the command lock.
    static std::string ShownText(int row);
    // The reader thread (signalled when it has ended; its exit code is 1), or 0 before the
    // initial update and after the view's window is gone.
    HANDLE ReaderThread() const { return m_pReaderThread; }

  protected:
    void OnSize(UINT type, int cx, int cy) override;
    // Stops the reader and waits for it to end (handling messages sent to this thread
    // meanwhile), then the base.
    void OnDestroy() override;
    void OnTimer(UINT_PTR) override {}
    void OnLButtonDown(UINT, POINT) override {}

  private:
    HANDLE m_pReaderThread = nullptr;
    int m_firstSize = 1;
};

class CDebugView : public CView {
    DECLARE_DYNCREATE(CDebugView)

  public:
    static constexpr UINT kMoveEditId = 100;
    static constexpr UINT_PTR kMoveTimerId = 3;
    static constexpr UINT kMoveTimerMs = 200;

    CDebugView();
    ~CDebugView() override;

    // Titles the view "Debug View", places its frame at (0, 525) sized 640 x 125, makes the
    // four-character move edit and starts the move timer.
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    // Takes a complete four-character text out of the edit and hands it on (see the top).
    void OnTimer(UINT_PTR id) override;

  private:
    UINT_PTR m_nTimerId = 0;
    CEdit* m_pMoveEdit = nullptr;
    char m_moveText[5] = {};
};
