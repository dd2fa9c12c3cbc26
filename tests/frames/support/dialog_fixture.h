// Fixtures shared by the frames' dialog tests: the Qt application on this thread with the real
// resource library (once per suite), and per test an install and a data folder with the message
// boxes caught.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"

namespace frames_test {

class GuiSuite : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "frames_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        win::AttachGuiThread();
        resources_ = new testing_support::RealResources;
    }
    static void TearDownTestSuite() {
        delete resources_;
        resources_ = nullptr;
        delete app_;
        app_ = nullptr;
    }

    static inline QApplication* app_ = nullptr;
    static inline testing_support::RealResources* resources_ = nullptr;
};

class DialogTest : public GuiSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(resources_->Loaded()) << "the resource library did not load";
        tree.MakeFolder("install");
        tree.MakeFolder("data");
        chess.m_paths.installFolder = tree.Path("install/");
        chess.m_paths.dataFolder = tree.Path("data/");
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return boxAnswer;
        });
    }
    void TearDown() override { win::SetMessageBoxResponder(nullptr); }

    testing_support::TempTree tree;
    CChessApp chess;
    std::vector<std::string> boxes;  // every message box shown, answered with boxAnswer
    int boxAnswer = IDOK;
};

}  // namespace frames_test
