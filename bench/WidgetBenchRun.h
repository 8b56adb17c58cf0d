#pragma once
// The run of a benchmark of widgets: offscreen unless a platform is named, under the one
// application object widgets need, every registered benchmark reported into the table's
// recorder.
#include "BenchTable.h"

#include <QApplication>

namespace benchtable {

inline void runWidgetBenchmarks(int argc, char **argv, RecordingReporter &reporter)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

} // namespace benchtable
