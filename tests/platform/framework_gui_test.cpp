// The document/view framework on a real (offscreen) Qt application: templates creating
// documents, frames and views by run-time class, command routing view -> document -> frame ->
// application with update rules, menus from the resource library, and windows going away.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/resource.h"
#include "platform/afx/view.h"
#include "platform/afx/win_app.h"
#include "platform/win/window.h"

namespace {

// Log of the handlers that ran, in order. SetUp clears it, and tests that send several commands
// clear it between them so one entry means one handler.
std::vector<std::string> calls;

constexpr UINT kViewCommand = 40001;    // the view handles it
constexpr UINT kDocCommand = 40002;     // the document handles it
constexpr UINT kFrameCommand = 40003;   // the main frame handles it
constexpr UINT kAppCommand = 40004;     // the application handles it
constexpr UINT kSharedCommand = 40005;  // view and frame both: the view wins
// Appears in no command table below, so it travels the whole route without an answer.
constexpr UINT kNobody = 40006;
constexpr UINT kFrameRuled = 40007;  // the view handles it, the frame's rule says when

// Read by TestMainFrame::OnUpdateRuled. SetUp does not reset it, so a test that depends on
// kFrameRuled sets it first.
bool frameAllows = true;

// Last stop of the command route. One instance serves the whole suite, so a test that changes
// `appEnabled` must put it back to true.
class TestApp : public CWinApp {
  public:
    bool appEnabled = true;
    void OnApp() { calls.push_back("app"); }
    void OnUpdateApp(CCmdUI* ui) { ui->Enable(appEnabled); }

  protected:
    // The class's own table is asked first, and the base class only when that finds nothing;
    // dropping the base call would lose the commands the framework handles itself. The entry is
    // written out in full because it carries both a handler and an update rule.
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        static const win::CommandEntry<TestApp> table[] = {
            {kAppCommand, kAppCommand, &TestApp::OnApp, nullptr, &TestApp::OnUpdateApp}};
        return win::DispatchCommand<TestApp>(this, table, id, code, ui) ||
               CWinApp::OnCommandTable(id, code, ui);
    }
};

// Created by the template through its run-time class, which is why it needs DECLARE_DYNCREATE and
// a constructor without arguments. The constructor and destructor keep `alive` equal to the number
// of existing documents, so a test can see a deletion it has no pointer to check.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
  public:
    static int alive;
    TestDoc() { ++alive; }
    ~TestDoc() override { --alive; }
    void OnDoc() { calls.push_back("doc"); }

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        static const win::CommandEntry<TestDoc> table[] = {
            win::OnCommand(kDocCommand, &TestDoc::OnDoc)};
        return win::DispatchCommand<TestDoc>(this, table, id, code, ui) ||
               CDocument::OnCommandTable(id, code, ui);
    }
};
int TestDoc::alive = 0;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
  public:
    static int alive;
    // Grows for the whole run and is not reset between tests, so tests compare it with a value
    // read beforehand.
    static int initialUpdates;
    TestView() { ++alive; }
    ~TestView() override { --alive; }
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnView() { calls.push_back("view"); }
    void OnShared() { calls.push_back("view-shared"); }
    void OnRuled() { calls.push_back("view-ruled"); }
    // Sets the check mark and the text but leaves enabling alone.
    void OnUpdateView(CCmdUI* ui) {
        ui->SetCheck(1);
        ui->SetText("Checked by the view");
    }

  protected:
    // Three kinds of entry meet here: kViewCommand with its own rule, kSharedCommand that the
    // frame also handles, and kFrameRuled whose rule sits in the frame's table. The view comes
    // first on the route, so its handlers win.
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        static const win::CommandEntry<TestView> table[] = {
            {kViewCommand, kViewCommand, &TestView::OnView, nullptr, &TestView::OnUpdateView},
            win::OnCommand(kSharedCommand, &TestView::OnShared),
            win::OnCommand(kFrameRuled, &TestView::OnRuled),
        };
        return win::DispatchCommand<TestView>(this, table, id, code, ui) ||
               CView::OnCommandTable(id, code, ui);
    }
};
int TestView::alive = 0;
int TestView::initialUpdates = 0;
IMPLEMENT_DYNCREATE(TestView, CView)

class TestMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(TestMainFrame)
  public:
    void OnFrame() { calls.push_back("frame"); }
    void OnShared() { calls.push_back("frame-shared"); }
    void OnUpdateRuled(CCmdUI* ui) { ui->Enable(frameAllows); }

  protected:
    // kFrameRuled has a rule here but no handler, while the view has the handler but no rule. An
    // update therefore has to look past the view, and running the command has to combine both
    // answers.
    BOOL OnCommandTable(UINT id, int code, CCmdUI* ui) override {
        static const win::CommandEntry<TestMainFrame> table[] = {
            win::OnCommand(kFrameCommand, &TestMainFrame::OnFrame),
            win::OnCommand(kSharedCommand, &TestMainFrame::OnShared),
            win::OnUpdate(kFrameRuled, &TestMainFrame::OnUpdateRuled),
        };
        return win::DispatchCommand<TestMainFrame>(this, table, id, code, ui) ||
               CMDIFrameWnd::OnCommandTable(id, code, ui);
    }
};
IMPLEMENT_DYNCREATE(TestMainFrame, CMDIFrameWnd)

class FrameworkTest : public ::testing::Test {
  protected:
    // The order matters: QApplication must exist before any widget is made, and the GUI thread is
    // attached before the application object and its frames. `argc` and `argv` are static because
    // QApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "framework_gui_test";
        static char* argv[] = {name, nullptr};
        qapp = new QApplication(argc, argv);
        win::AttachGuiThread();
        app = new TestApp;
    }

    // Gives each test its own main frame and template on the shared application. The frame is
    // loaded before it becomes m_pMainWnd, so a failed load leaves the application without a
    // half-made window.
    void SetUp() override {
        calls.clear();
        main = new TestMainFrame;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        docTemplate = new CMultiDocTemplate(0, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                            RUNTIME_CLASS(TestView));
        app->AddDocTemplate(docTemplate);
    }

    void TearDown() override {
        // A test may already have destroyed the main frame, which sets m_pMainWnd to null; testing
        // it here avoids a second DestroyWindow through `main`, which is not cleared.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
    }

    static inline QApplication* qapp = nullptr;
    static inline TestApp* app = nullptr;
    TestMainFrame* main = nullptr;
    CMultiDocTemplate* docTemplate = nullptr;
};

TEST_F(FrameworkTest, OpeningADocumentMakesFrameAndViewByClassAndRunsTheInitialUpdate) {
    int updates = TestView::initialUpdates;
    CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Views().size(), 1u);
    EXPECT_EQ(TestView::initialUpdates, updates + 1);
    CView* view = doc->Views().front();
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(TestView)));
    EXPECT_TRUE(IsWindow(view->m_hWnd));
    // The new child frame must also be the active one, since commands sent to the main frame find
    // the view through it.
    EXPECT_EQ(main->MDIGetActive(), view->GetParentFrame());
}

TEST_F(FrameworkTest, CommandsRouteViewDocumentFrameApplication) {
    docTemplate->OpenDocumentFile(nullptr);
    QApplication::processEvents();
    // Commands are all sent to the main frame, whatever object is to answer. kSharedCommand has
    // handlers in view and frame, so its single "view-shared" entry shows that the route stops at
    // the first handler.
    struct Row {
        UINT id;
        const char* handler;
    } rows[] = {{kViewCommand, "view"},
                {kDocCommand, "doc"},
                {kFrameCommand, "frame"},
                {kAppCommand, "app"},
                {kSharedCommand, "view-shared"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.handler);
        calls.clear();
        ::SendMessage(main->m_hWnd, WM_COMMAND, row.id, 0);
        // An assertion rather than an expectation, because the next line reads calls[0].
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], row.handler);
    }
    calls.clear();
    ::SendMessage(main->m_hWnd, WM_COMMAND, kNobody, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameworkTest, WithoutAViewTheFrameAndTheApplicationStillHandleTheirCommands) {
    ::SendMessage(main->m_hWnd, WM_COMMAND, kFrameCommand, 0);
    ::SendMessage(main->m_hWnd, WM_COMMAND, kViewCommand, 0);  // no view: nobody
    ::SendMessage(main->m_hWnd, WM_COMMAND, kAppCommand, 0);
    // Only two entries for three commands: kViewCommand left no trace, and it did not stop
    // kAppCommand after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "app"}));
}

TEST_F(FrameworkTest, UpdateRulesEnableCheckAndRename) {
    docTemplate->OpenDocumentFile(nullptr);
    QApplication::processEvents();
    QMenu menu;
    auto* viewItem = main->MakeAction(kViewCommand, "View item", &menu);
    auto* frameItem = main->MakeAction(kFrameCommand, "Frame item", &menu);
    auto* appItem = main->MakeAction(kAppCommand, "App item", &menu);
    auto* orphan = main->MakeAction(kNobody, "Nobody's item", &menu);
    // Changing the flag alone does nothing to the item; UpdateCommandUI has to run the rules
    // again, which is why it is called after each change.
    app->appEnabled = false;
    main->UpdateCommandUI();
    EXPECT_TRUE(viewItem->isChecked());
    EXPECT_EQ(viewItem->text(), "Checked by the view");
    EXPECT_TRUE(frameItem->isEnabled()) << "a handler without an update rule enables its item";
    EXPECT_FALSE(appItem->isEnabled()) << "the application's rule disables it";
    EXPECT_FALSE(orphan->isEnabled()) << "a command nobody handles is disabled";
    // Besides testing the way back to enabled, this restores the flag for later tests on the same
    // application object.
    app->appEnabled = true;
    main->UpdateCommandUI();
    EXPECT_TRUE(appItem->isEnabled());
}

TEST_F(FrameworkTest, TriggeringAMenuActionSendsItsCommand) {
    QAction* a = main->MakeAction(kFrameCommand, "Frame item", main->GetWidget());
    // No events are processed between trigger() and the check, so the command has to run
    // synchronously inside trigger().
    a->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"frame"}));
}

TEST_F(FrameworkTest, TheFirstRuleAlongTheRouteDecidesOverAHandlerBeforeIt) {
    docTemplate->OpenDocumentFile(nullptr);
    QApplication::processEvents();
    QMenu menu;
    QAction* item = main->MakeAction(kFrameRuled, "Ruled item", &menu);
    // With the rule saying no, an update that stopped at the view's handler would enable the item.
    // With the rule saying yes, the trigger must still run the view's handler, since the frame has
    // none.
    frameAllows = false;
    main->UpdateCommandUI();
    EXPECT_FALSE(item->isEnabled()) << "the view's handler must not answer for the frame's rule";
    frameAllows = true;
    main->UpdateCommandUI();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"view-ruled"}));
}

TEST_F(FrameworkTest, AStaleEnabledItemAsksItsRuleAgainAndDoesNotRun) {
    docTemplate->OpenDocumentFile(nullptr);
    QApplication::processEvents();
    QMenu menu;
    QAction* item = main->MakeAction(kFrameRuled, "Ruled item", &menu);
    frameAllows = true;
    main->UpdateCommandUI();  // the menu opened while the command was allowed
    ASSERT_TRUE(item->isEnabled());
    frameAllows = false;  // then the game changed
    // UpdateCommandUI has not run since the flag changed, so QAction still counts as enabled and
    // emits its signal. What stops the command is the rule being asked again at that moment.
    item->trigger();
    EXPECT_TRUE(calls.empty()) << "a command its rule disables ran from a stale item";
    EXPECT_FALSE(main->SendCommandIfEnabled(kFrameRuled));
    // A command without a handler reports false just as a disabled one does.
    EXPECT_FALSE(main->SendCommandIfEnabled(kNobody));
    frameAllows = true;
    EXPECT_TRUE(main->SendCommandIfEnabled(kFrameRuled));
    EXPECT_EQ(calls, (std::vector<std::string>{"view-ruled"}));
}

TEST_F(FrameworkTest, CascadeAndTileArrangeTheChildFrames) {
    main->ShowWindow(SW_SHOW);
    // Gives the MDI area a real size to divide before the children are opened and arranged.
    main->GetWidget()->resize(800, 600);
    docTemplate->OpenDocumentFile(nullptr);
    docTemplate->OpenDocumentFile(nullptr);
    QApplication::processEvents();
    const auto subs = main->MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    ::SendMessage(main->m_hWnd, WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    QApplication::processEvents();
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry())) << "tiled frames overlap";
    const QRect area = main->MdiArea()->viewport()->rect();
    // The bounding box of both frames has the viewport's size; together with the overlap check
    // this shows that tiling uses the area out to its edges.
    EXPECT_EQ(subs[0]->geometry().united(subs[1]->geometry()).size(), area.size());
    ::SendMessage(main->m_hWnd, WM_COMMAND, ID_WINDOW_CASCADE, 0);
    QApplication::processEvents();
    EXPECT_TRUE(subs[0]->geometry().intersects(subs[1]->geometry()));
    EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft())
        << "cascaded frames are offset";
}

TEST_F(FrameworkTest, ClosingTheLastFrameDeletesViewAndDocument) {
    // Counts are taken relative to the start, so objects left by another test would not disturb
    // the comparison.
    int docs = TestDoc::alive, views = TestView::alive;
    CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(TestDoc::alive, docs + 1);
    CFrameWnd* frame = doc->Views().front()->GetParentFrame();
    // Must be read before WM_CLOSE, because the close deletes the document and view these pointers
    // lead to.
    HWND viewHandle = doc->Views().front()->m_hWnd;
    ::SendMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(TestView::alive, views);
    EXPECT_EQ(TestDoc::alive, docs);
    EXPECT_FALSE(IsWindow(viewHandle));
    EXPECT_EQ(::SendMessage(viewHandle, WM_COMMAND, kViewCommand, 0), 0) << "a dead view answers 0";
}

TEST_F(FrameworkTest, DestroyingTheMainFrameClearsItAndEndsTheLoop) {
    docTemplate->OpenDocumentFile(nullptr);
    main->DestroyWindow();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    MSG msg;
    // PM_REMOVE also takes the WM_QUIT out of the queue, so it does not stay behind for a later
    // test.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

}  // namespace
