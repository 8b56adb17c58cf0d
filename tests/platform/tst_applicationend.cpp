// What is handed to deleteBeforeTheApplicationEnds goes while the application object still stands;
// anything else the application owns goes after it has stopped being the application. This needs
// an application object that ends inside the test, so the suite has its own main.
#include "platform/foundation/ApplicationEnd.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdio>

namespace {

// Notes whether the application object was still the application when it was deleted.
class Witness : public QObject
{
public:
    Witness(bool *sawApplication, QObject *parent = nullptr) : QObject(parent), m_sawApplication(sawApplication) {}
    ~Witness() override { *m_sawApplication = QCoreApplication::instance() != nullptr; }

private:
    bool *m_sawApplication;
};

bool check(bool condition, const char *what)
{
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    return condition;
}

} // namespace

int main(int argc, char **argv)
{
    bool handedOverSawApplication = false;
    bool plainChildSawApplication = true;
    bool deletedEarlySawApplication = false;
    {
        QCoreApplication application(argc, argv);
        platform::deleteBeforeTheApplicationEnds(new Witness(&handedOverSawApplication, &application));
        new Witness(&plainChildSawApplication, &application);
        // One deleted before the end is simply skipped.
        auto *early = new Witness(&deletedEarlySawApplication, &application);
        platform::deleteBeforeTheApplicationEnds(early);
        delete early;
    }
    bool ok = check(handedOverSawApplication, "a handed-over object goes while the application object stands");
    ok &= check(!plainChildSawApplication, "a plain child goes after (why the hand-over exists)");
    ok &= check(deletedEarlySawApplication, "an object deleted earlier is not deleted again");

    // A second application object gets its own routine.
    bool secondSawApplication = false;
    {
        QCoreApplication application(argc, argv);
        platform::deleteBeforeTheApplicationEnds(new Witness(&secondSawApplication, &application));
    }
    ok &= check(secondSawApplication, "a later application object ends the same way");
    return ok ? 0 : 1;
}
