// The game information and game graph views as a document template makes them: each in a title
// frame with the staged resource library, over a game line of 20 plies. The graph's bars at
// their pixels through the real chart, its buttons, scroll bars and 'e', and a click on a bar that
// shows the ply's position; the information view's picture from the archive or a bitmap, with
// sprites over it.
#include "frames/game_info_views.h"
#include "resources/string_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "frames/child_frames.h"
#include "media/charts.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/afx/controls.h"
#include "platform/afx/cstring.h"
#include "platform/afx/document.h"
#include "platform/afx/resource.h"
#include "platform/gdi/system_palette.h"
#include "platform/win/crt.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "support/gui_start.h"

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;
using frames_test::Text;

// Stands at the board view's handle and keeps what it is sent.
class BoardStandIn : public CWnd {
  public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    // A shown position is recorded and then still passed on to CWnd, like other messages, so the
    // window lives and dies as an ordinary one.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_SHOW_POSITION)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// State shared by both view suites. The application, Qt and the resource library are static and
// outlive a test; the install folder, the main frame and the board window are made anew for each
// test.
class GameViewsTest : public ::testing::Test {
  protected:
    static constexpr int kPlies = 20;
    static constexpr unsigned kSeed = 4711;

    // GoogleTest runs this once for each derived suite, so a full run calls the helper twice with
    // the same three statics.
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("game_info_views_gui_test", qapp, app, library);
    }

    // An ASSERT that fails here leaves only this function. The derived SetUp methods therefore
    // check HasFatalFailure before they open a view.
    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the staged resource library";
        ASSERT_TRUE(fs::exists(Stage() + "/disc1/gfx.bag")) << "run kestrix-data first";
        media::SetDataFolder(Stage() + "/disc1/");
        // The palette is one object for the whole process, so what an earlier test left in it is
        // cleared first.
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        install = std::make_unique<testing_support::TempTree>();
        // The folder is new for each test, so the working tree's file cannot meet one of the same
        // name from an earlier test.
        app->m_trees.SetInstallFolder(install->Root() + "/");
        app->m_trees.Activate();
        ASSERT_TRUE(app->m_trees.CreateWorkingTree("unnamed.tre"));
        // Knights out and back, five times: 20 plies after the root.
        const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        // Ply p plays moves[(p - 1) % 4], so ply 6 is g8f6. The position repeats after four plies,
        // which keeps each move playable. The loop relies on PushLineNode making the new record
        // the current node for the next pass.
        for (int i = 0; i < kPlies; ++i) {
            MoveRecord* previous = GetCurrentNode();
            MoveRecord* node = AllocMoveRecord();
            ASSERT_TRUE(node->InitFromMove(moves[i % 4], *previous, kCodeNone));
            node->LinkToParent(*previous);
            app->m_trees.PushLineNode(node);
        }
        // The root counts as well: 21 nodes, with ply p at index p.
        ASSERT_EQ(app->m_trees.Line().line.Count(), kPlies + 1);

        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->LoadFrame(0, WS_OVERLAPPEDWINDOW));
        app->m_pMainWnd = main;
        main->MoveWindow(0, 0, 800, 600);
        main->ShowWindow(SW_SHOW);
        ASSERT_TRUE(board.Create(nullptr, "board", 0, RECT{0, 0, 10, 10}, nullptr, 0));
        g_hBoardView = board.m_hWnd;
    }

    // The handle is cleared before its window goes, so nothing can be sent to a dead window. The
    // main frame, with the views in it, goes before the tree is closed, because the views look up
    // nodes of its line.
    void TearDown() override {
        g_hBoardView = nullptr;
        board.DestroyWindow();
        // Null when SetUp stopped before the frame was made.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        QApplication::processEvents();
        app->m_trees.CloseTree();
    }

    // Opens a document of a template of the test's own for `viewClass` in a title frame.
    template <class View>
    View* Open(const CRuntimeClass* viewClass) {
        // Each call registers one more template with the application, and the fixture does not
        // take it out again.
        auto* docTemplate = new CMultiDocTemplate(0, RUNTIME_CLASS(CChessDoc),
                                                  RUNTIME_CLASS(CTitleChildWnd), viewClass);
        app->AddDocTemplate(docTemplate);
        CDocument* doc = docTemplate->OpenDocumentFile(nullptr);
        // ASSERT needs a function returning void, so a failure is reported here and null is
        // returned; the callers assert on the result. A view of another class also comes back as
        // null, through the cast.
        EXPECT_NE(doc, nullptr);
        if (!doc || doc->Views().size() != 1)
            return nullptr;
        QApplication::processEvents();
        return dynamic_cast<View*>(doc->Views().front());
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    std::unique_ptr<testing_support::TempTree> install;
    CMDIFrameWnd* main = nullptr;
    BoardStandIn board;
};

// ---- The game graph ----------------------------------------------------------------------------

// The values the view makes from the generator seeded with `seed`, index = ply.
std::vector<float> ExpectedValues(unsigned seed, int plies) {
    // Reseeds the one generator the view also draws from. Call it only after the view has made its
    // values, or the view would continue this sequence instead of its own.
    win::srand(seed);
    std::vector<float> values(std::size_t(plies + 1), 0.0f);
    for (int ply = 1; ply <= plies; ++ply) {
        // The order of the three draws must match the view's: sign, whole part, tenths. Separate
        // statements fix it; within one expression C++ would leave the order of the calls open.
        const int sign = win::rand() % 2 ? -1 : 1;
        const int whole = win::rand() % 100;
        const int tenths = win::rand() % 100;
        // The sign applies to the whole part only. Draws of 3, 142 and 57 give -1, 42 and 57, so
        // -42 + 5.7 + 1 = -35.3. The values run from -98 to 109.9, and index 0, the root, stays 0.
        values[std::size_t(ply)] = float(whole * sign + tenths * 0.1 + 1.0);
    }
    return values;
}

class GameGraphTest : public GameViewsTest {
  protected:
    void SetUp() override {
        GameViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        // Seeded directly before opening, because the view draws its values while it is being
        // made.
        win::srand(kSeed);
        view = Open<CGameGraphView>(RUNTIME_CLASS(CGameGraphView));
        ASSERT_NE(view, nullptr);
    }

    // A QRgb has red in the high colour byte and a COLORREF has it in the low one, so the channels
    // are repacked before a comparison with the view's colour constants.
    COLORREF At(int x, int y) {
        const QRgb c = view->ScreenImage()->pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    // Clicks through the widget instead of a mouse position, so it does not matter whether the
    // frame, 400 by 300 on opening, shows the button. A failed ASSERT ends this helper, not the
    // test that called it.
    void Press(UINT id) {
        auto* button = qobject_cast<QPushButton*>(view->GetDlgItem(id)->GetWidget());
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Goes through the slider's own action, as a user's click on an arrow or the trough does, so
    // the bar moves its thumb and reports the step to the view.
    void Scroll(UINT id, QAbstractSlider::SliderAction action) {
        auto* bar = qobject_cast<QScrollBar*>(view->GetDlgItem(id)->GetWidget());
        ASSERT_NE(bar, nullptr) << id;
        bar->triggerAction(action);
    }
    int Thumb(UINT id) { return static_cast<CScrollBar*>(view->GetDlgItem(id))->GetScrollPos(); }
    void Click(int x, int y) {
        QTest::mouseClick(view->GetWidget(), Qt::LeftButton, {}, QPoint(x, y));
    }
    // The chart the view draws with: viewport (50, 50)-(300, 250) on the view's world window.
    void Configure(WorldPlot& plot) const {
        // At the opening scales, x 0 to 10 covers 250 pixels, 25 for each ply. Sign() is -1, so y0
        // = -3 becomes +3 at the top edge and larger values lie higher on the screen. With V3 the
        // edges are +75 and -75, or 4/3 pixel for each unit.
        plot.SetViewport(50, 50, 300, 250);
        const float y = float(view->Sign()) * view->VScale();
        plot.SetWorld(view->WorldX0() * view->HScale(), view->WorldY0() * y,
                      view->WorldX1() * view->HScale(), view->WorldY1() * y);
        plot.UpdateScale();
    }

    CGameGraphView* view = nullptr;
};

TEST_F(GameGraphTest, OpensWithItsTitleControlsWorldAndOneValuePerPly) {
    EXPECT_EQ(g_hGameGraphView.load(), view->m_hWnd);
    EXPECT_TRUE(app->IsViewOpen(kViewGameGraph));
    const std::string title = Text(kTextGameGraphTitle);
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(std::string(LPCSTR(view->GetWindowText())), title);
    CFrameWnd* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(std::string(LPCSTR(frame->GetWindowText())), title);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    const RECT& r = placement.rcNormalPosition;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);

    // Rectangles are left, top, right, bottom in the view. A null text marks a scroll bar, whose
    // range is checked instead of a caption.
    struct Control {
        UINT id;
        RECT rect;
        const char* text;
    };
    const Control controls[] = {
        {127, {50, 250, 350, 265}, nullptr}, {128, {350, 50, 365, 250}, nullptr},
        {129, {380, 50, 430, 100}, "V1"},    {130, {380, 120, 430, 170}, "V2"},
        {131, {380, 190, 430, 240}, "V3"},   {132, {50, 280, 100, 330}, "H1"},
        {133, {120, 280, 170, 330}, "H2"},   {134, {190, 280, 240, 330}, "H3"},
        {135, {0, 0, 50, 50}, "*"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        CWnd* control = view->GetDlgItem(c.id);
        ASSERT_NE(control, nullptr);
        const QRect g = control->GetWidget()->geometry();
        // QRect takes a width and a height, so the horizontal bar {50, 250, 350, 265} is compared
        // as 300 by 15 at (50, 250).
        EXPECT_EQ(g, QRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                           c.rect.bottom - c.rect.top));
        if (c.text) {
            EXPECT_EQ(std::string(LPCSTR(control->GetWindowText())), c.text);
        } else {
            // Starts at values outside the expected range, so a call that fills in nothing fails
            // the checks.
            int low = -1, high = -1;
            static_cast<CScrollBar*>(control)->GetScrollRange(&low, &high);
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, 100);
        }
    }

    EXPECT_EQ(view->WorldX0(), 0.0f);
    EXPECT_EQ(view->WorldX1(), 10.0f);
    EXPECT_EQ(view->WorldY0(), -3.0f);
    EXPECT_EQ(view->WorldY1(), 3.0f);
    EXPECT_EQ(view->Sign(), -1);
    // Exact equality of floats holds because both sides do the same arithmetic on the same draws.
    EXPECT_EQ(view->Values(), ExpectedValues(kSeed, kPlies));
    EXPECT_EQ(view->Chart(), nullptr) << "nothing is drawn before the first change";
}

TEST_F(GameGraphTest, BarsFillTheirColumnsInTheColourOfTheirDirection) {
    Press(131);  // V3: 25 times the vertical range, so every value fits
    EXPECT_EQ(view->VScale(), 25.0f);
    WorldPlot plot;
    Configure(plot);
    const int axis = plot.WorldToPixelY(0.0f);
    // Zero is the middle of -75 to 75, so the axis lies halfway between pixels 50 and 250.
    ASSERT_EQ(axis, 150);
    // Plies 1 to 9 lie inside the viewport, 25 pixels each from x 75.
    for (int ply = 1; ply <= 9; ++ply) {
        SCOPED_TRACE(ply);
        const float value = view->Values()[std::size_t(ply)];
        const int left = plot.WorldToPixelX(float(ply)), right = plot.WorldToPixelX(ply + 1.0f);
        const int top = plot.WorldToPixelY(value);
        // Ply 1 covers x 75 to 100 and ply 9 covers 275 to 300, so ply 10 would begin on the
        // viewport's right edge.
        ASSERT_EQ(left, 50 + 25 * ply);
        const int x = (left + right) / 2;
        // The colour follows the direction on the screen. It can be taken from the value's sign
        // here only because Sign() is still -1; the sign button's test shows a positive value in
        // the other colour.
        const COLORREF expected =
            value > 0 ? CGameGraphView::kUpBarColor : CGameGraphView::kDownBarColor;
        // A value of 2 is under 3 pixels high. At 70 the bar ends 93 pixels from the axis, which
        // still leaves room for the pixel tested beyond its end.
        if (std::abs(top - axis) < 3 || std::abs(value) > 70.0f)
            continue;  // too flat to have an inside, or reaching past the viewport
        EXPECT_EQ(At(x, (top + axis) / 2), expected);
        // One pixel in from the outline on both sides: below the end of a bar that rises, above
        // the end of one that falls.
        EXPECT_EQ(At(left + 1, top + (top < axis ? 1 : -1)), expected) << "the inside's corner";
        EXPECT_EQ(At(left, (top + axis) / 2), 0x000000) << "the outline";
        EXPECT_EQ(At(x, top < axis ? top - 1 : top + 1), 0xFFFFFF) << "above the bar's end";
    }
    // Ply 10 and later lie right of the viewport and its frame.
    for (int x = 302; x < 350; x += 7)
        EXPECT_EQ(At(x, 150), 0xFFFFFF) << x;
    // The frame and the x axis.
    EXPECT_EQ(At(50, 50), 0x000000);
    EXPECT_EQ(At(300, 250), 0x000000);
    // x 60 is in the root's column, left of the first bar at 75, so this black is the axis and not
    // the outline of a bar.
    EXPECT_EQ(At(60, 150), 0x000000);
}

TEST_F(GameGraphTest, TheSignButtonTurnsTheBarsOverAndTheScalesChangeTheWorld) {
    Press(131);
    int ply = 1;
    // The seed is fixed, so the same ply is found on each run. The limit of 9 keeps its column
    // inside the viewport.
    while (view->Values()[std::size_t(ply)] < 10.0f)
        ++ply;
    ASSERT_LE(ply, 9) << "a clearly positive value among the shown plies";
    const float value = view->Values()[std::size_t(ply)];
    const int x = 50 + 25 * ply + 12;
    // The viewport is 200 pixels for 150 units. A value of 30 is 40 pixels high and gives 20; the
    // least accepted value, 10, gives 6, still clear of the axis and the outline. Even 109.9 gives
    // 73, which is inside the viewport.
    const int offset = int(value * 200 / 150 / 2);  // half the bar's height
    EXPECT_EQ(At(x, 150 - offset), CGameGraphView::kUpBarColor);
    EXPECT_EQ(At(x, 150 + offset), 0xFFFFFF);

    Press(135);  // the world's y runs down the screen now
    EXPECT_EQ(view->Sign(), 1);
    EXPECT_EQ(At(x, 150 - offset), 0xFFFFFF);
    EXPECT_EQ(At(x, 150 + offset), CGameGraphView::kDownBarColor);
    Press(135);
    EXPECT_EQ(view->Sign(), -1);

    struct Case {
        UINT id;
        float vScale, hScale;
    };
    // The rows build on each other: a V button changes only the vertical scale and an H button
    // only the horizontal one. The 5.0 set by button 130 must therefore survive the three H rows.
    for (const Case& c : {Case{129, 1.0f, 1.0f}, Case{130, 5.0f, 1.0f}, Case{134, 5.0f, 3.0f},
                          Case{133, 5.0f, 2.0f}, Case{132, 5.0f, 1.0f}}) {
        SCOPED_TRACE(c.id);
        Press(c.id);
        EXPECT_EQ(view->VScale(), c.vScale);
        EXPECT_EQ(view->HScale(), c.hScale);
        ASSERT_NE(view->Chart(), nullptr);
        // The viewport's right edge shows the world's x1: 30 for H3, 20 for H2. The top edge shows
        // 3 times the vertical scale, so 15 for V2.
        EXPECT_FLOAT_EQ(view->Chart()->PixelToWorldX(300), 10.0f * c.hScale) << "redrawn";
        EXPECT_FLOAT_EQ(view->Chart()->PixelToWorldY(50), 3.0f * c.vScale);
    }
}

TEST_F(GameGraphTest, ScrollBarsShiftTheWorldByLinesAndPagesAndThumbDragsOnlyMoveTheThumb) {
    using A = QAbstractSlider;
    Scroll(128, A::SliderSingleStepAdd);
    EXPECT_EQ(Thumb(128), 1);
    // One vertical line is 0.25 units and one page is 1.25, as five lines are. From -2.75 a page
    // down leads to -1.5.
    EXPECT_FLOAT_EQ(view->WorldY0(), -2.75f);
    EXPECT_FLOAT_EQ(view->WorldY1(), 3.25f);
    ASSERT_NE(view->Chart(), nullptr) << "a change of bounds redraws";
    EXPECT_FLOAT_EQ(view->Chart()->PixelToWorldY(50), 2.75f) << "the top is y0, turned upright";
    Scroll(128, A::SliderPageStepAdd);
    EXPECT_EQ(Thumb(128), 6);
    EXPECT_FLOAT_EQ(view->WorldY0(), -1.5f);
    Scroll(128, A::SliderPageStepSub);
    // The thumb goes from 6 to 1 and would pass 0, so it stops there. The world takes both full
    // pages: -1.5 - 2.5 = -4.
    Scroll(128, A::SliderPageStepSub);
    EXPECT_EQ(Thumb(128), 0) << "the thumb stops at the end";
    EXPECT_FLOAT_EQ(view->WorldY0(), -4.0f) << "the bounds do not";
    // The thumb is already at 0, yet the world still moves by a line, and y1 goes from 2 to 1.75.
    Scroll(128, A::SliderSingleStepSub);
    EXPECT_FLOAT_EQ(view->WorldY1(), 1.75f);

    Scroll(127, A::SliderPageStepAdd);
    EXPECT_EQ(Thumb(127), 5);
    // Horizontally a line is one unit, which is one ply at the opening scale, and a page is five.
    EXPECT_FLOAT_EQ(view->WorldX0(), 5.0f);
    EXPECT_FLOAT_EQ(view->WorldX1(), 15.0f);
    EXPECT_FLOAT_EQ(view->Chart()->PixelToWorldX(50), 5.0f);
    Scroll(127, A::SliderSingleStepSub);
    EXPECT_EQ(Thumb(127), 4);
    EXPECT_FLOAT_EQ(view->WorldX0(), 4.0f);

    // A drag: the thumb follows, the world stays.
    const WorldPlot* before = view->Chart();
    // Sent by hand as a scroll bar reports a drag: the code in the low word, the position 40 in
    // the high word and the bar's handle in lParam.
    view->SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBTRACK, 40),
                      LPARAM(view->GetDlgItem(127)->m_hWnd));
    EXPECT_EQ(Thumb(127), 40);
    EXPECT_FLOAT_EQ(view->WorldX0(), 4.0f);
    // Compared by address: the check relies on a redraw putting a new chart object in place of
    // this one.
    EXPECT_EQ(view->Chart(), before) << "no redraw";
}

TEST_F(GameGraphTest, TheLetterEMakesNewValuesAndRedraws) {
    const std::vector<float> first = view->Values();
    view->SendMessage(WM_CHAR, 'x', 0);
    EXPECT_EQ(view->Values(), first);
    EXPECT_EQ(view->Chart(), nullptr);
    // The view takes the generator's next numbers on 'e', so the seed must be set just before the
    // message, and ExpectedValues may reseed only after it.
    win::srand(99);
    view->SendMessage(WM_CHAR, 'e', 0);
    EXPECT_EQ(view->Values(), ExpectedValues(99, kPlies));
    EXPECT_NE(view->Chart(), nullptr);
}

TEST_F(GameGraphTest, AClickOnABarShowsThatPlysPositionAndElsewhereNothing) {
    Click(100, 150);  // before anything is drawn
    EXPECT_TRUE(board.received.empty());

    Press(131);
    Press(133);  // H2: 20 world units across, 12.5 pixels each: plies 1 to 19 show
    WorldPlot plot;
    Configure(plot);
    // The middle of a bar on either side of the axis. With H2, ply 4 starts at x 100 and ply 5 at
    // 112.5, so x is about 106; a value of 30 gives y = (110 + 150) / 2 = 130. The middle stays
    // inside the viewport even for a bar that is cut off at its edge.
    auto barPoint = [&](int ply) {
        const float value = view->Values()[std::size_t(ply)];
        return QPoint((plot.WorldToPixelX(float(ply)) + plot.WorldToPixelX(ply + 1.0f)) / 2,
                      (plot.WorldToPixelY(value) + plot.WorldToPixelY(0.0f)) / 2);
    };
    std::vector<int> plies;  // bars tall enough to click inside
    for (int ply = 1; ply <= 19; ++ply)
        if (std::abs(view->Values()[std::size_t(ply)]) >= 3.0f)
            plies.push_back(ply);
    // The truncation at the end needs a clickable bar on each side of ply 8: one whose node stays
    // in the line and one whose node is gone.
    ASSERT_GE(plies.size(), 2u);
    ASSERT_LT(plies.front(), 8);
    ASSERT_GE(plies.back(), 8);
    const int first = plies.front();
    const bool firstUp = view->Values()[std::size_t(first)] > 0;
    struct Case {
        std::string name;
        QPoint point;
        int ply;  // 0: nothing is sent
    };
    std::vector<Case> cases;
    for (int ply : plies)
        cases.push_back({"the bar of ply " + std::to_string(ply), barPoint(ply), ply});
    // The same column on the other side of the axis, 2 pixels inside the viewport's edge. It shows
    // that the height of the click counts, not only its column.
    cases.push_back({"white beside the bar", QPoint(barPoint(first).x(), firstUp ? 248 : 52), 0});
    cases.push_back({"the axis", QPoint(barPoint(first).x(), 150), 0});
    cases.push_back({"outside the graph", QPoint(20, 120), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.received.clear();
        Click(c.point.x(), c.point.y());
        if (!c.ply) {
            EXPECT_TRUE(board.received.empty());
            continue;
        }
        ASSERT_EQ(board.received.size(), 1u);
        EXPECT_EQ(board.received[0].wParam, 0u);
        // The position travels as the address of the line's node. The check against 0 below is
        // needed because two null pointers would also compare equal.
        EXPECT_EQ(board.received[0].lParam, LPARAM(GetLineNode(c.ply)));
        EXPECT_NE(board.received[0].lParam, 0);
    }

    // Back to ply 7: the bars of later plies show nothing, earlier ones still do.
    app->m_trees.Line().line.Truncate(8);
    // Truncate(8) leaves the root and plies 1 to 7. The view keeps its 20 values and is not asked
    // to redraw, so the click lands on a bar whose ply has no node in the line any more.
    board.received.clear();
    Click(barPoint(plies.back()).x(), barPoint(plies.back()).y());
    EXPECT_TRUE(board.received.empty());
    Click(barPoint(first).x(), barPoint(first).y());
    ASSERT_EQ(board.received.size(), 1u);
    EXPECT_EQ(board.received[0].lParam, LPARAM(GetLineNode(first)));
}

TEST_F(GameGraphTest, ClosingClearsTheHandle) {
    // The view goes with its frame, so the test checks the global handle and does not touch `view`
    // again.
    view->GetParentFrame()->DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(g_hGameGraphView.load(), nullptr);
}

// ---- The game information view -----------------------------------------------------------------

class GameInfoTest : public GameViewsTest {
  protected:
    void SetUp() override {
        GameViewsTest::SetUp();
        if (HasFatalFailure())
            return;
        view = Open<CGameInfoView>(RUNTIME_CLASS(CGameInfoView));
        ASSERT_NE(view, nullptr);
    }
    // Drops the alpha byte, as ColorAt does, so that only the colours are compared.
    QRgb Screen(int x, int y) { return view->ScreenImage()->pixel(x, y) & 0xFFFFFF; }
    // The pixel is an index into the bitmap's own colour table, whose entries are turned into Qt's
    // channel order.
    static QRgb ColorAt(const CDIB& d, int x, int y) {
        const RGBQUAD c = d.GetColorTable()[*d.GetPixelAddress(x, y)];
        return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue) & 0xFFFFFF;
    }

    CGameInfoView* view = nullptr;
};

TEST_F(GameInfoTest, OpensWithItsTitleInAFrameSizedOnceTo200) {
    EXPECT_EQ(g_hGameInfoView.load(), view->m_hWnd);
    EXPECT_TRUE(app->IsViewOpen(kViewGameInfo));
    const std::string title = Text(kTextGameInfoTitle);
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(std::string(LPCSTR(view->GetWindowText())), title);
    CFrameWnd* frame = view->GetParentFrame();
    EXPECT_EQ(std::string(LPCSTR(frame->GetWindowText())), title);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 0);
    EXPECT_EQ(placement.rcNormalPosition.right, 200);
    EXPECT_EQ(placement.rcNormalPosition.bottom, 200);
    // Later sizes are the user's.
    frame->MoveWindow(30, 20, 320, 260);
    QApplication::processEvents();
    ASSERT_TRUE(frame->GetWindowPlacement(&placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 30);
    // MoveWindow takes a width, so the right edge is 30 + 320. A view that forced its opening size
    // again would bring back 200.
    EXPECT_EQ(placement.rcNormalPosition.right, 350);

    frame->DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(g_hGameInfoView.load(), nullptr);
}

TEST_F(GameInfoTest, ShowsAPictureOfTheArchiveAndKeepsItWhenAnotherIsMissing) {
    EXPECT_EQ(view->LoadBackground("jazzman.bmp"), 1);
    CDIB* picture = view->GetBackground();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(view->GetBackBuffer(), nullptr);
    EXPECT_EQ(view->GetBackBuffer()->Width(), picture->Width());
    CRect client;
    view->GetClientRect(&client);
    // Samples a grid instead of every pixel. The smaller of client area and picture bounds it, so
    // both reads stay inside their images.
    for (int y = 0; y < std::min<int>(client.bottom, picture->Height()); y += 13)
        for (int x = 0; x < std::min<int>(client.right, picture->Width()); x += 11)
            ASSERT_EQ(Screen(x, y), ColorAt(*picture, x, y)) << x << "," << y;

    EXPECT_EQ(view->LoadBackground("missing.bmp"), 0);
    // A failed load must leave the old picture object itself in place, not an equal copy, so the
    // pointers are compared.
    EXPECT_EQ(view->GetBackground(), picture);
    EXPECT_NE(view->GetBackBuffer(), nullptr);
}

TEST_F(GameInfoTest, SpritesOverABitmapBackgroundRedrawThroughTheViewsDirtyList) {
    // An RGBQUAD lists blue, green, red, so index 1 is blue, 2 is green and 3 is red, while index
    // 0 is black.
    auto colored = [](CDIB& d, int w, int h, BYTE index) {
        d.Create(w, h);
        d.GetBitmapInfo()->bmiHeader.biClrUsed = 4;
        const RGBQUAD colors[4] = {
            {0, 0, 0, 0}, {200, 40, 40, 0}, {40, 200, 40, 0}, {40, 40, 200, 0}};
        for (int i = 0; i < 4; ++i)
            d.GetColorTable()[i] = colors[i];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *d.GetPixelAddress(x, y) = index;
    };
    // Handed to the view by pointer; the test does not delete it afterwards.
    auto* background = new CDIB;
    colored(*background, 120, 90, 1);
    ASSERT_EQ(view->SetBackground(background), 1);
    EXPECT_EQ(Screen(60, 45), qRgb(40, 40, 200) & 0xFFFFFF);

    CSprite sprite;
    colored(sprite, 10, 10, 2);
    *sprite.GetPixelAddress(0, 0) = 0;  // the transparent corner
    // Follows the write to the corner, the only pixel with index 0, so the other 99 pixels of the
    // square stay opaque green.
    sprite.InitTransparency();
    sprite.MapColorsToPalette(view->GetPalette());
    sprite.SetPosition(20, 30);
    view->GetSpriteList().Insert(&sprite);
    // The sprite was placed before it joined the list, so its square, x 20 to 29 and y 30 to 39,
    // is marked by hand. The right and bottom edges of a CRect are exclusive.
    view->AddDirtyRect(CRect(20, 30, 30, 40));
    view->FlushDirtyRects();
    const QRgb green = qRgb(40, 200, 40) & 0xFFFFFF, blue = qRgb(40, 40, 200) & 0xFFFFFF;
    EXPECT_EQ(Screen(25, 35), green);
    EXPECT_EQ(Screen(20, 30), blue) << "the transparent corner";

    sprite.SetPosition(70, 50);  // reported to the view's dirty list
    view->FlushDirtyRects();
    // A move has to mark both squares: the old one gets the background back and the new one shows
    // the sprite.
    EXPECT_EQ(Screen(25, 35), blue);
    EXPECT_EQ(Screen(75, 55), green);
    // The sprite is a local and the view lives until TearDown, so it must leave the list before
    // the test body ends, or the list would keep a dangling pointer.
    view->GetSpriteList().Remove(&sprite);
}

}  // namespace
