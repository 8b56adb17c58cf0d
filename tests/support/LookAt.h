#pragma once
// Looking at the window as a person would, inside a test function: saves a PNG of it for a
// person to look at, and fails the test when any text on it does not fit its frame.
#include "platform/ui/Application.h"
#include "support/AppHarness.h"
#include "support/TextFit.h"

#include <QTest>

#define LOOK_AT(name)                                                                                      \
    do {                                                                                                   \
        harness::saveScreenshot(name);                                                                     \
        const QStringList faults = harness::textThatDoesNotFit(platform::Application::shared().window());  \
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral(name ": ") + faults.join(QStringLiteral("; ")))); \
    } while (false)
