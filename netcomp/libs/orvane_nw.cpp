// OrvaneNW: the network component the program loads from the system folder. A thin C shim over
// one NetLink, with the waiting window that shows while a connection is being made.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>
#include <string>

#include "netcomp/net_ini.h"
#include "netcomp/net_link.h"

// Exports the unmangled names that the program looks up after loading the component.
#define NW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Recursive, so a thread already inside one entry point can enter another. The window's handlers
// call g_link without it and rely on the link's own lock.
std::recursive_mutex g_entry;  // one lock around every entry point
netcomp::NetLink g_link;
std::string g_waitText;
// Turns null by itself when the dialog is deleted on close, so ShowWaiting never sees a dangling
// pointer.
QPointer<QDialog> g_waiting;

bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread() &&
           qobject_cast<QApplication*>(QCoreApplication::instance());
}

// The application-modal "Waiting for the other player" window; shown without a loop of its own.
void ShowWaiting() {
    // The status is polled repeatedly, so a window already up is kept; off the GUI thread nothing
    // is shown.
    if (g_waiting || !OnGuiThread())
        return;
    auto* box = new QDialog(nullptr);
    box->setWindowTitle("Network game");
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(box);
    auto* text = new QLabel(QString::fromStdString(g_waitText), box);
    text->setProperty("ctrlId", 1000);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton("Cancel", box);
    cancel->setProperty("ctrlId", 2);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Closing a visible dialog also emits rejected, so Cancel can run twice; the second call
    // changes nothing, as the link keeps its first failure.
    QObject::connect(cancel, &QPushButton::clicked, box, [box] {
        g_link.Cancel();
        box->close();
    });
    // Escape or the close box cancel the wait as the button does.
    QObject::connect(box, &QDialog::rejected, box, [] { g_link.Cancel(); });
    g_waiting = box;
    box->show();
}

void CloseWaiting() {
    if (g_waiting && OnGuiThread()) {
        QDialog* box = g_waiting;
        g_waiting = nullptr;
        // The handlers are cut before the window goes, so taking it down cannot reach Cancel and
        // end a link that has just connected.
        box->disconnect();
        delete box;
    }
}

}  // namespace

// A 1 means that the background attempt has begun, not that a player is there; the caller learns
// that by polling CheckGameConnectStatus.
NW_EXPORT int InitializeDLL(char* address, int port, int role) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    CloseWaiting();
    if (!address || port < 1024 || port > 65535 || (role != 0 && role != 1))
        return 0;
    // Reads at most 16 bytes, so an unterminated buffer is not overrun; 16 characters are then
    // refused by CheckAddress, which allows 15.
    const std::string where(address, strnlen(address, 16));
    if (!netcomp::CheckAddress(where).empty())
        return 0;
    netcomp::LinkConfig config;
    config.address = where;
    config.port = port;
    config.role = role;
    // The name is not a parameter: it comes from the settings file that the lobby writes, and
    // Start refuses an invalid one.
    config.name = netcomp::ReadNetSettings(netcomp::NetworkIniPath()).name;
    if (!g_link.Start(config))
        return 0;
    g_waitText = "Waiting for the other player (" + where + ":" + std::to_string(port) + ")";
    return 1;
}

// Each poll also drives the waiting window: up while connecting, down on success or failure.
// CheckPlayerConnectStatus gives the same status without touching it.
NW_EXPORT int CheckGameConnectStatus(int) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    const int status = g_link.Status();
    if (status == netcomp::kConnecting)
        ShowWaiting();
    else
        CloseWaiting();
    return status;
}

NW_EXPORT int CheckPlayerConnectStatus(int) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.Status();
}

NW_EXPORT int GetMyPlayerNumber(void) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.MyNumber();
}

NW_EXPORT int GetPlayerXName(int player, char* buffer) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.PlayerName(player, buffer);
}

NW_EXPORT int SendTCPMessage(const void* record, int size) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.Send(record, size);
}

NW_EXPORT int PeekForTCPMessage(void*, int size, int) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.Peek(size);
}

// The size argument is ignored: `record` must have room for a whole record of kRecordSize bytes.
NW_EXPORT int RecvTCPMessage(void* record, int, int) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    return g_link.Recv(record);
}

// Can block for up to about 3 seconds while queued records go out, holding g_entry all that time.
NW_EXPORT void GameClose(void) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    g_link.GameClose();
}

NW_EXPORT void CloseDLL(void) {
    std::lock_guard<std::recursive_mutex> hold(g_entry);
    CloseWaiting();
    g_link.Close();
}
