// The thinking and the debug view in a child frame of their own template, over the staged
// resource library. The thinking view reads the real engine's progress lines (and, for input
// the real engine never writes, a small stand-in program started the same way); the debug
// view's moves go to a window that stands where the board view would.
#include "frames/developer_views.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/board_view.h"
#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/engine.h"
#include "core/view_handles.h"
#include "frames/child_frames.h"
#include "frames/view_broadcast.h"
#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/win/kernel.h"
#include "platform/win/pipe.h"
#include "platform/win/window.h"
#include "support/gui_start.h"

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;
using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 20000;  // generous: the engine and the reader poll in 100 ms steps

// Runs the GUI thread's loop until `done` or `ms` pass; true when done.
template <class Done>
bool WaitFor(Done done, int ms = kWaitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the loop for `ms` (for checking that something does not happen).
void Pump(int ms) {
    WaitFor([] { return false; }, ms);
}

bool IsNumber(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Blank-separated moves in coordinates ("e2e4 e7e5 e7e8q"), at least one.
bool IsMoveLine(const std::string& line) {
    std::istringstream in(line);
    int count = 0;
    for (std::string m; in >> m; ++count) {
        const bool promotion = m.size() == 5 && std::strchr("qrbn", m[4]);
        if ((m.size() != 4 && !promotion) || m[0] < 'a' || m[0] > 'h' || m[1] < '1' || m[1] > '8' ||
            m[2] < 'a' || m[2] > 'h' || m[3] < '1' || m[3] > '8')
            return false;
    }
    return count > 0;
}

bool HasEnded(HANDLE thread) {
    return thread && WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame's rectangle in its parent's client area.
RECT Placement(CWnd* w) {
    WINDOWPLACEMENT p{};
    w->GetWindowPlacement(&p);
    return p.rcNormalPosition;
}

// Stands where the board view would: keeps the move texts of UM_ENTER_MOVE.
class MoveRecorder : public CWnd {
  public:
    std::vector<std::string> moves;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_ENTER_MOVE) {
            moves.emplace_back(reinterpret_cast<const char*>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class DeveloperViews : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "developer_views_gui_test";
        static char* argv[] = {name, nullptr};
        qapp = new QApplication(argc, argv);
        win::AttachGuiThread();
        app = new CChessApp;
        InitializeCriticalSection(&app->m_commandLock);
        resources = new testing_support::RealResources;
    }

    void SetUp() override {
        ASSERT_TRUE(resources->Loaded()) << "the staged resource library";
        ::setenv("KESTRIX_RUNTIME_DIR", runtime.Path("run").c_str(), 1);
        boxes.clear();
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        main->ShowWindow(SW_SHOW);
    }

    void TearDown() override {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        QApplication::processEvents();
        delete app->m_pEngine;
        app->m_pEngine = nullptr;
        win::SetMessageBoxResponder(nullptr);
        ::unsetenv("KESTRIX_RUNTIME_DIR");
    }

    // Opens the view of run-time class `View` (found by its name, as a template would find it)
    // in a child frame through a template of the test's own.
    template <class View>
    View* Open(const char* className) {
        const CRuntimeClass* viewClass = CRuntimeClass::FromName(className);
        if (!viewClass)
            return nullptr;
        auto* t = new CMultiDocTemplate(kTextThinking, RUNTIME_CLASS(CChessDoc),
                                        RUNTIME_CLASS(CTitleChildWnd), viewClass);
        app->AddDocTemplate(t);
        CDocument* doc = t->OpenDocumentFile(nullptr);
        if (!doc || doc->Views().size() != 1)
            return nullptr;
        QApplication::processEvents();
        return dynamic_cast<View*>(doc->Views().front());
    }

    // The staged queen in a private install folder, as the program starts it.
    void StartRealEngine() {
        for (const char* p : {"run386", "king", "queen", "tavrel"})
            fs::create_symlink(Stage() + "/kestrix/" + p, folder->Path(p));
        StartEngine();
    }

    // A stand-in engine: the prompt, then `progress` on its error output; everything it is
    // sent goes to input.log (its output stays open, as a live engine's does). The loader is
    // copied, as it starts the programs beside itself.
    void StartStandIn(const std::string& progress) {
        fs::copy_file(Stage() + "/kestrix/run386", folder->Path("run386"));
        fs::create_symlink(Stage() + "/kestrix/tavrel", folder->Path("tavrel"));
        folder->Write("progress.txt", progress);
        folder->Write("queen",
                      "#!/bin/sh\nprintf ')'\ncat progress.txt >&2\nexec cat 3>&1 >input.log\n");
        fs::permissions(folder->Path("queen"), fs::perms::owner_all);
        StartEngine();
    }

    void StartEngine() {
        EngineSettings s;
        s.installFolder = folder->Root();
        s.mainWindowClass = "KestrixViewsTest";
        s.physicalMemory = 0x40000000;
        Engine::SetSettings(s);
        app->m_pEngine = new QueenEngine(4);
        ASSERT_TRUE(app->m_pEngine->IsStarted());
    }

    // One search of the real engine to its move.
    void Search() {
        Engine* e = app->m_pEngine;
        e->Drain();
        e->WriteRaw("lu1\r\n");
        e->WriteRaw("g\r\n");
        ASSERT_GT(e->WaitForWord("COMP"), 0) << "the engine did not move";
    }

    // How many bytes wait on the main engine's error pipe.
    DWORD ErrorBytesWaiting() {
        DWORD waiting = 0;
        PeekNamedPipe(app->m_pEngine->GetErrorPipe(), nullptr, 0, nullptr, &waiting, nullptr);
        return waiting;
    }
    void DiscardErrorOutput() {
        char buffer[4096];
        while (DWORD n = ErrorBytesWaiting()) {
            DWORD got = 0;
            ReadFile(app->m_pEngine->GetErrorPipe(), buffer, std::min<DWORD>(n, sizeof buffer),
                     &got, nullptr);
        }
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline testing_support::RealResources* resources = nullptr;
    testing_support::TempTree runtime;  // the companions' windows
    // The install folder of the engine (a fresh one for every engine a test starts).
    std::unique_ptr<testing_support::TempTree> folder =
        std::make_unique<testing_support::TempTree>();
    CMDIFrameWnd* main = nullptr;
    std::vector<std::string> boxes;
};

// ---- The progress line ------------------------------------------------------------------------

TEST(ThinkingLine, FieldsOfTheEnginesShapeAndNothingOfAnyOther) {
    struct Case {
        const char* name;
        const char* text;
        ThinkingFields fields;
    };
    const Case cases[] = {
        {"the engine's line",
         "#Pr +0.25 48213 6 t120 s40177 e2e4 e7e5 g1f3\n",
         {"+0.25", "48213", "6", "e2e4 e7e5 g1f3"}},
        {"CR LF and wider blanks", "#Pr  -M2  9 12  t0 s0  d1d8\r\n", {"-M2", "9", "12", "d1d8"}},
        {"no line yet", "#Pr +0.00 20 1 t0 s0\n", {"+0.00", "20", "1", ""}},
        {"any three characters", "abc+1.00 5 2 x y a2a4", {"+1.00", "5", "2", "a2a4"}},
        {"shorter than the skipped characters", "#P", {}},
        {"empty", "", {}},
        {"a depth that is not a number", "#Pr +0.25 100 six t1 s1 e2e4\n", {}},
        {"a count that is not a number", "#Pr +0.25 1e5 6 t1 s1 e2e4\n", {}},
        {"too few tokens", "#Pr +0.25 100 6 t1\n", {}},
        {"the companion's status line", "j: thinking at ply 12\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThinkingFields f = ParseThinkingLine(c.text);
        EXPECT_EQ(f.score, c.fields.score);
        EXPECT_EQ(f.count, c.fields.count);
        EXPECT_EQ(f.depth, c.fields.depth);
        EXPECT_EQ(f.line, c.fields.line);
    }
}

// ---- The thinking view on the real engine -----------------------------------------------------

TEST_F(DeveloperViews, ThinkingViewShowsTheEnginesSearchAndTurnsItsProgressOffWhenClosed) {
    StartRealEngine();
    auto* view = Open<CThinkingView>("CThinkingView");
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    EXPECT_TRUE(app->IsViewOpen(kViewThinking));
    EXPECT_EQ(g_hThinkingView.load(), view->GetSafeHwnd());
    EXPECT_EQ(std::string(view->GetWindowText()),
              testing_support::RealResources::Text(kTextThinking));
    ASSERT_TRUE(WaitFor([&] { return Placement(frame).right == 200; }));
    RECT r = Placement(frame);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 200);

    // The reader's "p3" reaches the engine at some point of the first searches.
    bool shown = false;
    for (int i = 0; i < 10 && !shown; ++i) {
        Search();
        shown = WaitFor([&] { return CThinkingView::ShownText(1) != "Depth: "; }, 2000);
    }
    ASSERT_TRUE(shown) << "no progress line was shown";
    const std::string score = CThinkingView::ShownText(0);
    EXPECT_TRUE(score.rfind("Score: +", 0) == 0 || score.rfind("Score: -", 0) == 0) << score;
    const std::string depth = CThinkingView::ShownText(1);
    EXPECT_TRUE(IsNumber(depth.substr(std::strlen("Depth: ")))) << depth;
    const std::string line = CThinkingView::ShownText(2);
    EXPECT_TRUE(IsMoveLine(line.substr(std::strlen("Current: ")))) << line;
    EXPECT_FALSE(HasEnded(view->ReaderThread()));

    // The three rows are drawn where they belong.
    view->UpdateWindow();
    QImage shot = view->GetWidget()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        bool ink = false;
        const QRgb background = shot.pixel(shot.width() - 1, row * 50 + 8);
        for (int y = row * 50; y < row * 50 + 16 && !ink; ++y)
            for (int x = 0; x < 60 && !ink; ++x)
                ink = shot.pixel(x, y) != background;
        EXPECT_TRUE(ink) << "row " << row << " is empty";
    }

    // Closing waits for the reader, which turns the progress lines off with "p0": once the
    // engine has read it (it reads in order, so a search later), no search writes any.
    view->SendMessage(UM_CLOSE_THINKING);
    EXPECT_FALSE(app->IsViewOpen(kViewThinking));
    EXPECT_EQ(g_hThinkingView.load(), nullptr);
    Search();
    DiscardErrorOutput();
    Search();
    Pump(200);
    EXPECT_EQ(ErrorBytesWaiting(), 0u) << "progress lines after the view closed";
}

TEST_F(DeveloperViews, AnEngineThatDiesOrIsDeletedEndsTheReaderAndTheViewStays) {
    for (bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "killed" : "deleted");
        StartRealEngine();
        auto* view = Open<CThinkingView>("CThinkingView");
        ASSERT_NE(view, nullptr);
        Pump(300);
        ASSERT_FALSE(HasEnded(view->ReaderThread()));
        if (kill) {
            ::kill(pid_t(app->m_pEngine->GetProcessId()), SIGKILL);
        } else {
            delete app->m_pEngine;  // as the game does when it remakes the main engine
            app->m_pEngine = nullptr;
        }
        ASSERT_TRUE(WaitFor([&] { return HasEnded(view->ReaderThread()); }));
        DWORD code = 0;
        GetExitCodeThread(view->ReaderThread(), &code);
        EXPECT_EQ(code, 1u);
        EXPECT_TRUE(app->IsViewOpen(kViewThinking));
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        EXPECT_FALSE(app->IsViewOpen(kViewThinking));
        delete app->m_pEngine;
        app->m_pEngine = nullptr;
        folder = std::make_unique<testing_support::TempTree>();
    }
}

// ---- The reader's window on the pipe (a stand-in engine writes what the real one never does) --

TEST_F(DeveloperViews, ThinkingReaderTakesLinesOneAtATimeAndStopsOnlyOnALineTooLongForItsWindow) {
    auto line = [](int depth, size_t length) {
        std::string l = "#Pr +0.10 1000 " + std::to_string(depth) + " t1 s1 ";
        l.resize(length - 1, 'x');
        return l + "\n";
    };
    std::string manyLines;
    for (int depth = 1; depth <= 20; ++depth)
        manyLines += line(depth, 60);
    struct Case {
        const char* name;
        std::string progress;
        bool stops;
        const char* depthShown;  // once the reader is past the first lines
    };
    const Case cases[] = {
        {"many lines waiting beyond the window", manyLines, false, "Depth: 3"},
        {"a line that fills the window exactly", line(7, 384), false, "Depth: 7"},
        {"384 bytes without a line end", std::string(384, 'x'), true, "Depth: "},
        {"a line longer than the window", line(9, 500), true, "Depth: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = std::make_unique<testing_support::TempTree>();
        StartStandIn(c.progress);
        auto* view = Open<CThinkingView>("CThinkingView");
        ASSERT_NE(view, nullptr);
        if (c.stops) {
            ASSERT_TRUE(WaitFor([&] { return HasEnded(view->ReaderThread()); }))
                << "the reader polls on for ever";
            // It turned the progress off again.
            EXPECT_TRUE(WaitFor([&] {
                return ReadAll(folder->Path("input.log")).find(std::string("p0\r\n\0", 5)) !=
                       std::string::npos;
            }));
        } else {
            EXPECT_TRUE(WaitFor([&] { return CThinkingView::ShownText(1) == c.depthShown; }))
                << CThinkingView::ShownText(1);
            EXPECT_FALSE(HasEnded(view->ReaderThread())) << "the reader gave up";
        }
        if (c.stops) {
            EXPECT_EQ(CThinkingView::ShownText(1), c.depthShown) << "a line was parsed";
        }
        view->GetParentFrame()->SendMessage(WM_CLOSE);
        // The stand-in logs what reaches it in its own time.
        const std::string on("p3\r\n\0", 5), off("p0\r\n\0", 5);
        std::string input;
        WaitFor([&] {
            input = ReadAll(folder->Path("input.log"));
            const size_t at = input.find(on);
            return at != std::string::npos && input.find(off, at) != std::string::npos;
        });
        ASSERT_NE(input.find(on), std::string::npos) << input;
        EXPECT_NE(input.find(off, input.find(on)), std::string::npos) << input;
        delete app->m_pEngine;
        app->m_pEngine = nullptr;
    }
}

TEST_F(DeveloperViews, ThinkingViewShowsAndHidesItsFrameAndClosesItOnItsMessages) {
    auto* view = Open<CThinkingView>("CThinkingView");  // no engine: the reader ends
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    view->SendMessage(UM_HIDE_VIEW);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(app->IsViewOpen(kViewThinking));
    view->SendMessage(UM_SHOW_VIEW);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(app->IsViewOpen(kViewThinking));
    const HWND frameHandle = frame->GetSafeHwnd();
    view->SendMessage(UM_CLOSE_THINKING);
    EXPECT_FALSE(IsWindow(frameHandle));
    EXPECT_FALSE(app->IsViewOpen(kViewThinking));
    EXPECT_EQ(g_hThinkingView.load(), nullptr);
}

// ---- The debug view ---------------------------------------------------------------------------

TEST_F(DeveloperViews, DebugViewSendsWellFormedMovesToTheBoardAndRefusesTheRest) {
    MoveRecorder board;
    ASSERT_TRUE(board.Create(nullptr, "board", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
    g_hBoardView = board.GetSafeHwnd();
    auto* view = Open<CDebugView>("CDebugView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(app->IsViewOpen(kViewDebug));
    EXPECT_EQ(g_hDebugView.load(), view->GetSafeHwnd());
    EXPECT_EQ(std::string(view->GetWindowText()), "Debug View");
    RECT r = Placement(view->GetParentFrame());
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 525);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 650);
    CWnd* edit = view->GetDlgItem(CDebugView::kMoveEditId);
    ASSERT_NE(edit, nullptr);
    RECT e = Placement(edit);
    EXPECT_EQ(e.left, 2);
    EXPECT_EQ(e.top, 2);
    EXPECT_EQ(e.right, 190);
    EXPECT_EQ(e.bottom, 27);

    struct Case {
        const char* name;
        const char* typed;
        const char* sent;  // null: "illegal move." instead
    };
    const Case cases[] = {
        {"a move", "e2e4", "e2e4"},
        {"upper-case files", "G1F3", "g1f3"},
        {"the same square", "e2e2", nullptr},
        {"a file outside a-h", "i2i4", nullptr},
        {"a rank outside 1-8", "e9e4", nullptr},
        {"typing past four characters", "b1c35", "b1c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.moves.clear();
        boxes.clear();
        QTest::keyClicks(edit->GetWidget(), c.typed);
        ASSERT_TRUE(WaitFor([&] { return !board.moves.empty() || !boxes.empty(); }));
        if (c.sent) {
            EXPECT_EQ(board.moves, std::vector<std::string>{c.sent});
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_TRUE(board.moves.empty());
            EXPECT_EQ(boxes, std::vector<std::string>{"illegal move."});
        }
        EXPECT_EQ(std::string(edit->GetWindowText()), "") << "the edit is emptied";
    }

    // Three characters wait for the fourth.
    board.moves.clear();
    QTest::keyClicks(edit->GetWidget(), "d2d");
    Pump(3 * CDebugView::kMoveTimerMs);
    EXPECT_TRUE(board.moves.empty());
    EXPECT_TRUE(boxes.empty());
    QTest::keyClicks(edit->GetWidget(), "4");
    ASSERT_TRUE(WaitFor([&] { return !board.moves.empty(); }));
    EXPECT_EQ(board.moves, std::vector<std::string>{"d2d4"});

    view->GetParentFrame()->SendMessage(WM_CLOSE);
    EXPECT_FALSE(app->IsViewOpen(kViewDebug));
    EXPECT_EQ(g_hDebugView.load(), nullptr);
    g_hBoardView = nullptr;
    board.DestroyWindow();
}

}  // namespace
