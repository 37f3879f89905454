#include "core/net/APIClient.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESK"));
    QApplication::setOrganizationDomain(QStringLiteral("vesk.app"));
    QApplication::setDesktopFileName(QStringLiteral("app.vesk.Vesk"));
    QApplication::setApplicationVersion(QStringLiteral(VESK_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("VESK"));
    window.setMinimumSize(860, 600);
    window.resize(1100, 760);
    window.show();

    return app.exec();
}
