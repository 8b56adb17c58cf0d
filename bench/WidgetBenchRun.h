#pragma once
// The run of a benchmark of widgets: offscreen unless a platform is named, under the one
// application object widgets need, every registered benchmark reported into the table's
// recorder.
#include "BenchTable.h"

#include <QApplication>
#include <optional>

namespace benchtable {

inline void runWidgetBenchmarks(int argc, char **argv, RecordingReporter &reporter)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A benchmark whose helpers need the application first (a server thread's event loop) makes it.
    std::optional<QApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace benchtable
