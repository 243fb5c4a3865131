// SPDX-License-Identifier: MIT
// The peer of the empty window's start-up: the least a Qt Widgets program
// does to show a window of the same size with a label.
#include <QApplication>
#include <QLabel>
#include <QPalette>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Minimal"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x33, 0x66, 0x99));
    window.setPalette(palette);
    window.resize(768, 452);
    window.show();
    return app.exec();
}
