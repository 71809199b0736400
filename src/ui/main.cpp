#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Trimora");
  window.setCentralWidget(new QLabel("v 5.13"));
  window.show();
  return app.exec();
}
