// Shared pieces of the dialog tests: the Qt application with the GUI thread attached, the
// folder of the test templates, a recorder of message boxes, and running a modal dialog under a
// script that plays the user.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/afx/dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"

namespace dlgtest {

class GuiEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dialog_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        win::AttachGuiThread();
        win::InitMessageBoxes();
        const char* source = std::getenv("KESTRIX_SOURCE");
        win::SetDialogTemplateFolder(std::string(source ? source : ".") +
                                     "/tests/platform/dialogs");
    }
    void TearDown() override {
        win::SetDialogTemplateFolder("");
        app_.reset();
    }

  private:
    std::unique_ptr<QApplication> app_;
};

// Answers every message box with `answer` and keeps what was asked.
class BoxRecorder {
  public:
    struct Box {
        std::string text;
        UINT type;
    };
    explicit BoxRecorder(int answer = IDOK) {
        win::SetMessageBoxResponder([this, answer](const std::string& text, UINT type) {
            std::lock_guard<std::mutex> g(lock_);
            boxes_.push_back({text, type});
            return answer;
        });
    }
    ~BoxRecorder() { win::SetMessageBoxResponder(nullptr); }
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> g(lock_);
        return boxes_;
    }

  private:
    std::mutex lock_;
    std::vector<Box> boxes_;
};

// Runs `run` (a DoModal) while `script` plays the user once the nested loop runs. A script that
// fails to end the dialog has it ended with -2 after 10 s, so a fault cannot hang the test.
template <class Run>
auto RunModal(Run run, std::function<void()> script, std::function<void()> rescue) {
    QTimer::singleShot(0, script);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, rescue);
    guard.start(10000);
    return run();
}

inline INT_PTR RunModal(CDialog& dlg, std::function<void()> script) {
    return RunModal([&] { return dlg.DoModal(); }, std::move(script), [&] { dlg.EndDialog(-2); });
}

}  // namespace dlgtest
