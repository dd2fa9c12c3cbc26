// The program's entry point. Until the application object is in place this shows the main
// window's shell, so that `./kestrix run` starts something a person can see and close.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestrix");
    QMainWindow window;
    window.setWindowTitle("Kestrix");
    auto* label = new QLabel("Kestrix is being built: the board arrives with the next steps.");
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
