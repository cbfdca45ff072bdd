#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tasklume"));
    QLabel placeholder(QStringLiteral("Tasklume is being built. The main window arrives soon."));
    placeholder.setTextFormat(Qt::PlainText);
    placeholder.setMargin(24);
    placeholder.setWindowTitle(QStringLiteral("Tasklume"));
    placeholder.show();
    return app.exec();
}
