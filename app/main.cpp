// Mervane: prepares photographs for publishing.
#include <QApplication>

#include "Form1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mervane"));
    TForm1 Form1(QApplication::arguments().mid(1));
    Form1.show();
    return app.exec();
}
