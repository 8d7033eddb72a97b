// velmora: the trading client. Qt takes its own arguments first; the rest
// are the program's (see StartUp.h).
#include "app/StartUp.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    StartUpOptions options;
    std::string error;
    if (!ParseStartUpArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "velmora: " << error << "\n" << StartUpUsage();
        return kExitBadArguments;
    }
    StartUp startUp(options);
    return startUp.Run();
}
