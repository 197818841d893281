// The host program: creates the application object with the process's arguments and
// runs the application module.
#include "main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    QApplication app(argc, argv);
    return brovan::appMain(app);
}
