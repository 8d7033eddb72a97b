// velmora-demo-setup: points a demo directory's client settings at the test
// exchange (see DemoSetup.h).
#include "DemoSetup.h"

#include <iostream>

int main(int argc, char** argv)
{
    demosetup::DemoSetupOptions options;
    std::string error;
    if (!demosetup::ParseDemoSetupArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "velmora-demo-setup: " << error << "\n" << demosetup::DemoSetupUsage();
        return 2;
    }
    if (!demosetup::RunDemoSetup(options, &error)) {
        std::cerr << "velmora-demo-setup: " << error << "\n";
        return 1;
    }
    return 0;
}
