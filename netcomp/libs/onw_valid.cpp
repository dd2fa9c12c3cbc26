// ONWValid: the lobby component. A modal "Network game" dialog in which the user hosts or joins
// a game; its fields are kept in "network.ini".
#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include <string>

#include "netcomp/net_ini.h"

// C linkage keeps the symbol name unmangled and default visibility keeps it exported, so the
// component's entry point can be looked up by its plain name.
#define NW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Control ids, which the automation and the tests use to find the fields.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdHost = 1001,
    kIdJoin = 1002,
    kIdName = 1003,
    kIdAddress = 1004,
    kIdPort = 1005,
    kIdComplaint = 1006,
};

// Hands back the pointer it was given, so a widget can be created, tagged and stored in one
// expression.
template <class W>
W* Control(W* w, int id) {
    w->setProperty("ctrlId", id);
    return w;
}

}  // namespace

// Shows the dialog: 0 with the address, port and role filled (OK), 1 Cancel, -1 when no dialog
// can be shown. The restart command line is never run here.
NW_EXPORT int ONWValidate(const char*, char* address, int* port, int* role, const char*,
                          const char*) {
    // Qt widgets need a QApplication and its own thread. The cast gives null for a plain
    // QCoreApplication, and that test must come before app->thread() is read.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread() || !address || !port || !role)
        return -1;
    const std::string iniPath = netcomp::NetworkIniPath();
    // `s` fills the fields at first, takes the checked input on OK, and is what the caller's
    // outputs are copied from at the end.
    netcomp::NetSettings s = netcomp::ReadNetSettings(iniPath);

    // The dialog lives on the stack and owns the widgets below as their parent, so they go with it
    // and must not be deleted separately.
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle("Network game");
    box.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&box);
    auto* hostButton = Control(new QRadioButton("&Host a game", &box), kIdHost);
    auto* joinButton = Control(new QRadioButton("&Join a game", &box), kIdJoin);
    (s.role == 1 ? joinButton : hostButton)->setChecked(true);
    layout->addWidget(hostButton);
    layout->addWidget(joinButton);
    auto* form = new QFormLayout;
    auto* nameEdit = Control(new QLineEdit(QString::fromStdString(s.name), &box), kIdName);
    nameEdit->setMaxLength(14);
    auto* addressEdit = Control(new QLineEdit(QString::fromStdString(s.address), &box), kIdAddress);
    addressEdit->setMaxLength(15);
    auto* portEdit = Control(new QLineEdit(QString::number(s.port), &box), kIdPort);
    portEdit->setMaxLength(5);
    form->addRow("Your &name:", nameEdit);
    form->addRow("&Address:", addressEdit);
    form->addRow("&Port:", portEdit);
    layout->addLayout(form);
    auto* complaint = Control(new QLabel(&box), kIdComplaint);
    layout->addWidget(complaint);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = Control(new QPushButton("OK", &box), kIdOk);
    auto* cancel = Control(new QPushButton("Cancel", &box), kIdCancel);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    nameEdit->setFocus();

    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &box, [&] {
        const std::string name = nameEdit->text().toStdString();
        const std::string where = addressEdit->text().trimmed().toStdString();
        const std::string portText = portEdit->text().toStdString();
        // All three checks run before the loop starts, and the first complaint in the order name,
        // address, port is shown. Returning without accept keeps the dialog open for another try.
        for (const std::string& why : {netcomp::CheckName(name), netcomp::CheckAddress(where),
                                       netcomp::CheckPort(portText)}) {
            if (!why.empty()) {
                complaint->setText(QString::fromStdString(why));
                return;
            }
        }
        s.name = name;
        s.address = where;
        // CheckPort allows spaces around the digits, and atoi skips the leading ones and stops at
        // the trailing ones: " 5180 " gives 5180.
        s.port = std::atoi(portText.c_str());
        s.role = joinButton->isChecked() ? 1 : 0;
        // The result is not looked at: the game goes on even when the fields could not be saved.
        netcomp::WriteNetSettings(iniPath, s);
        box.accept();
    });
    // Escape and the close box end here as Cancel does, with the caller's address, port and role
    // untouched.
    if (box.exec() != QDialog::Accepted)
        return 1;
    // The caller's buffer must hold 16 bytes. At most 15 are copied over the zeros, so the text is
    // always terminated.
    std::memset(address, 0, 16);
    std::memcpy(address, s.address.data(), std::min<std::size_t>(s.address.size(), 15));
    *port = s.port;
    *role = s.role;
    return 0;
}
