// velmora: the trading client. Qt takes its own arguments first; the rest
// are the program's (see CTransactionApp.h).
#include "app/CTransactionApp.h"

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
    // Destroyed before the QApplication: the controller and every window go
    // while Qt still runs.
    CTransactionApp transactionApp(options);
    return transactionApp.Run();
}
