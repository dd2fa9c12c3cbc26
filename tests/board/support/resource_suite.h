// A test suite with the Qt application on the GUI thread and the staged resource library
// loaded as the program's resources.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace board_test {

class ResourceSuite : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "board_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        win::AttachGuiThread();
        const char* stage = std::getenv("KESTRIX_STAGE");
        lib_ = LoadLibrary((std::string(stage ? stage : "") + "/kestrix/kestrix.so").c_str());
        AfxSetResourceHandle(lib_);
    }
    static void TearDownTestSuite() {
        AfxSetResourceHandle(nullptr);
        if (lib_)
            FreeLibrary(lib_);
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(lib_, nullptr) << "the resource library did not load"; }

    static inline QApplication* app_ = nullptr;
    static inline HINSTANCE lib_ = nullptr;
};

}  // namespace board_test
