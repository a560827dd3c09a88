// The baseline of the start-up benchmark: a QApplication with one 500 x 650 QQuickWidget on an
// empty Item, in a window named as the benchmark asks (first argument).
#include <QApplication>
#include <QQuickWidget>
#include <QUrl>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QQuickWidget view;
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/empty.qml")));
    view.resize(500, 650);
    view.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("baseline"));
    view.show();
    return app.exec();
}
