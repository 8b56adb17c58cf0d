/*
 * Exits with code 1 and prints the reason when the backend settings fail validation. Otherwise it
 * registers the storyboard and runs the application with a new AppDelegate.
 */
#include "app/AppDelegate.h"
#include "composition/MainStoryboard.h"
#include "core/net/BackendSettings.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    const QString refusal = BackendSettings::validationError();
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "Quorvantel: %s\n", qPrintable(refusal));
        return 1;
    }
    registerMainStoryboard();
    return platform::applicationMain(argc, argv, [] { return new AppDelegate; });
}
