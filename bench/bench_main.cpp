// The benchmarks' entry: one Qt application (the history benchmarks fill real list widgets)
// and the generated data file, made before the first benchmark runs.

#include "BenchData.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace bench;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students, %d history rows...\n", kStudents,
                     kHistoryRows);
        data();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
