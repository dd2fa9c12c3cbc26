// The real file dialog: the platform's filters and starting folder reach it, and its answer
// (with the default extension added) comes back.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/afx/file_dialog.h"
#include "platform/afx/msgbox.h"
#include "support/dialog_test_util.h"

namespace {

testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new dlgtest::GuiEnvironment);

// Plays the user on the next file dialog: notes its filters, types `name` and accepts.
void AnswerNextFileDialog(QString name, QStringList* filters, QString* selectedFilter) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        *filters = dlg->nameFilters();
        *selectedFilter = dlg->selectedNameFilter();
        dlg->selectFile(name);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    poll->start(5);
}

TEST(FileDialogShown, FiltersFolderAndAnswerOfTheRealDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile game(dir.filePath("opening.gam"));
    ASSERT_TRUE(game.open(QIODevice::WriteOnly));
    game.close();
    std::string folder = dir.path().toStdString();

    QStringList filters;
    QString selected;
    AnswerNextFileDialog("opening.gam", &filters, &selected);
    CFileDialog open(TRUE, "gam", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Game Files (*.gam)|*.gam|All Files (*.*)|*.*||");
    open.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(filters, (QStringList{"Game Files (*.gam)", "All Files (*)"}));
    EXPECT_EQ(selected, "Game Files (*.gam)");
    EXPECT_EQ(open.GetPathName(), folder + "/opening.gam");

    AnswerNextFileDialog("endgame", &filters, &selected);
    CFileDialog save(FALSE, "pgn", "*.pgn", OFN_HIDEREADONLY, "*.pgn");
    save.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), folder + "/endgame.pgn");
    EXPECT_EQ(filters, QStringList{"*.pgn"});
}

// A window that counts its paints.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// The caller of a file dialog goes on working without running the event loop: what the dialog
// covered must be painted again before DoModal returns, not when the loop next runs.
TEST(FileDialogShown, WhatTheDialogCoveredIsRepaintedBeforeItReturns) {
    PaintCounter below;
    below.setGeometry(0, 0, 1600, 1200);
    below.show();
    QApplication::processEvents();
    int paintsAtClose = -1;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        dlg->move(100, 100);
        QApplication::processEvents();
        paintsAtClose = below.paints;
        dlg->reject();
    });
    poll->start(5);
    CFileDialog open(TRUE, "gam", nullptr, OFN_HIDEREADONLY, "Game Files (*.gam)|*.gam||");
    ASSERT_EQ(open.DoModal(), IDCANCEL);
    ASSERT_GE(paintsAtClose, 0) << "the dialog never showed";
    EXPECT_GT(below.paints, paintsAtClose) << "the covered window was not repainted at once";
}

}  // namespace
