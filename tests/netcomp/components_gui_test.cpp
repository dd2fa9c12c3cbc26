// The two staged component libraries with their own dialogs, in a Qt application as the program
// loads them: the lobby's "Network game" dialog and the network component's waiting window.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/temp_tree.h"
#include "netcomp/net_link.h"

namespace {

// Drives the dialogs of two shared libraries through their C entry points, found with dlsym. Each
// dialog test writes a network.ini into a temporary directory, loads a library and operates its
// widgets by their ctrlId property. The lobby call blocks in its own modal loop, so its clicks are
// scheduled beforehand with WhenModal; the waiting window has no loop and moves on only as the
// test polls and processes events. The headless test needs a process in which App has not run yet,
// and skips itself otherwise.
int argc = 1;
char name[] = "components_gui_test";
char* argv[] = {name, nullptr};

// Built on first use and never deleted, so it lasts as long as the process. QApplication keeps
// referring to argc and argv, which is why both are globals and not locals here.
QApplication& App() {
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// KESTRIX_STAGE must be set before the call. RTLD_LOCAL keeps the symbols of the two libraries
// apart, so they are reached only through the returned handle.
void* Load(const char* library) {
    const std::string path = std::string(std::getenv("KESTRIX_STAGE")) + "/system/" + library;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(lib, nullptr) << dlerror();
    return lib;
}

// Both the widget class and the id have to match. A widget without the property reads as 0, so 0
// is no useful id to search for; null means that nothing matched.
template <class W>
W* Control(QWidget* dialog, int id) {
    for (W* w : dialog->findChildren<W*>())
        if (w->property("ctrlId").toInt() == id)
            return w;
    return nullptr;
}

// Runs `step` on the modal dialog once it is up (from inside its loop).
void WhenModal(std::function<void(QWidget*)> step) {
    // The timer fires after this function has returned, so the lambda holds its own copy of the
    // step. Without a modal window it schedules itself again, every 20 ms, until one appears.
    QTimer::singleShot(20, [step] {
        if (QWidget* d = QApplication::activeModalWidget())
            step(d);
        else
            WhenModal(step);
    });
}

using Validate = int (*)(const char*, char*, int*, int*, const char*, const char*);

class Components : public ::testing::Test {
  protected:
    // The application has to exist before a library creates widgets, and the variable has to point
    // to the temporary tree before a library reads network.ini.
    void SetUp() override {
        App();
        setenv("KESTRIX_WINDOWS_DIR", windows.Root().c_str(), 1);
    }
    void TearDown() override { unsetenv("KESTRIX_WINDOWS_DIR"); }
    testing_support::TempTree windows;
};

TEST_F(Components, TheLobbyChecksItsFieldsAndKeepsThem) {
    windows.Write("network.ini", "[Network]\nName=Ann\nRole=join\nAddress=10.1.2.3\nPort=6001\n");
    void* lib = Load("ONWValid.so");
    auto validate = reinterpret_cast<Validate>(dlsym(lib, "ONWValidate"));
    ASSERT_NE(validate, nullptr);
    // 16 bytes hold the longest dotted address, 15 characters, and its terminating zero.
    char address[16] = "XXX.XXX.XXX.XXX";
    int port = 0, role = -1;
    std::string complaints;
    // Capturing by reference works because validate returns only after the dialog has ended, while
    // these locals still live.
    WhenModal([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Network game");
        // The fields start from network.ini.
        EXPECT_EQ(Control<QLineEdit>(d, 1003)->text().toStdString(), "Ann");
        EXPECT_TRUE(Control<QRadioButton>(d, 1002)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(d, 1004)->text().toStdString(), "10.1.2.3");
        Control<QLineEdit>(d, 1005)->setText("80");  // below 1024: named, the dialog stays
        // Each round repairs the field that failed before and spoils another one, so every
        // complaint has a single cause: first the port, then the address, then the name.
        Control<QPushButton>(d, 1)->click();
        complaints += Control<QLabel>(d, 1006)->text().toStdString() + "|";
        Control<QLineEdit>(d, 1005)->setText("6002");
        Control<QLineEdit>(d, 1004)->setText("10.1.2");
        Control<QPushButton>(d, 1)->click();
        complaints += Control<QLabel>(d, 1006)->text().toStdString() + "|";
        Control<QLineEdit>(d, 1004)->setText("127.0.0.1");
        Control<QLineEdit>(d, 1003)->setText("");
        Control<QPushButton>(d, 1)->click();
        complaints += Control<QLabel>(d, 1006)->text().toStdString();
        Control<QLineEdit>(d, 1003)->setText("Bea");
        // The file said join, so choosing host here proves that the returned role 0 and the saved
        // Role=host come from the dialog.
        Control<QRadioButton>(d, 1001)->setChecked(true);
        Control<QPushButton>(d, 1)->click();
    });
    EXPECT_EQ(validate("Kestrix", address, &port, &role, "/kx/", "/kx/Kestrix.exe -startnet"), 0);
    EXPECT_NE(complaints.find("port"), std::string::npos) << complaints;
    EXPECT_NE(complaints.find("address"), std::string::npos) << complaints;
    EXPECT_NE(complaints.find("name"), std::string::npos) << complaints;
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(port, 6002);
    EXPECT_EQ(role, 0);
    const std::string saved = windows.Read("network.ini");
    EXPECT_NE(saved.find("Name=Bea"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Role=host"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Port=6002"), std::string::npos) << saved;

    // Cancel: 1, nothing handed on.
    std::strcpy(address, "unchanged");
    WhenModal([](QWidget* d) { Control<QPushButton>(d, 2)->click(); });
    EXPECT_EQ(validate("Kestrix", address, &port, &role, "/kx/", ""), 1);
    EXPECT_STREQ(address, "unchanged");
    dlclose(lib);
}

TEST_F(Components, TheWaitingWindowShowsWhileConnectingAndCancels) {
    windows.Write("network.ini", "[Network]\nName=Hostess\n");
    void* lib = Load("OrvaneNW.so");
    auto init = reinterpret_cast<int (*)(char*, int, int)>(dlsym(lib, "InitializeDLL"));
    auto status = reinterpret_cast<int (*)(int)>(dlsym(lib, "CheckGameConnectStatus"));
    auto closeDll = reinterpret_cast<void (*)()>(dlsym(lib, "CloseDLL"));
    ASSERT_TRUE(init && status && closeDll);
    int port;
    {
        // The probe only finds a usable port. It is gone at the end of this block, so that init
        // can listen on the same port.
        netcomp::NetLink probe;
        netcomp::LinkConfig c;
        c.address = "127.0.0.1";
        c.name = "probe";
        ASSERT_TRUE(probe.Start(c));
        port = probe.LocalPort();
    }
    char address[16] = "127.0.0.1";
    ASSERT_EQ(init(address, port, 0), 1);
    EXPECT_EQ(status(0), 0);
    QWidget* waiting = QApplication::activeModalWidget();
    ASSERT_NE(waiting, nullptr);  // shown by the poll, without a loop of its own
    auto* text = Control<QLabel>(waiting, 1000);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(),
              "Waiting for the other player (127.0.0.1:" + std::to_string(port) + ")");
    Control<QPushButton>(waiting, 2)->click();
    int s = 0;
    // The cancel takes effect some time after the click. 200 rounds with 10 ms of sleep allow it
    // about 2 seconds, and any status other than 0 ends the wait.
    for (int i = 0; i < 200 && (s = status(0)) == 0; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(s, netcomp::kCancelled);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // closed by the poll
    closeDll();
    dlclose(lib);
}

// Without an application the lobby cannot show its dialog.
TEST(ComponentsHeadless, TheLobbyAnswersMinusOneWithoutAWindowSystem) {
    // Runs first in its own process under ctest, before any QApplication exists.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "an application exists in this process";
    void* lib = Load("ONWValid.so");
    auto validate = reinterpret_cast<Validate>(dlsym(lib, "ONWValidate"));
    char address[16] = {};
    int port = 0, role = 0;
    // -1 stays distinct from 0 for accepted fields and 1 for a cancelled dialog.
    EXPECT_EQ(validate("Kestrix", address, &port, &role, "", ""), -1);
    dlclose(lib);
}

}  // namespace
