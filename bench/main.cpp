// main.cpp: kestrel-bench; the context names the build type the figures come from.
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::AddCustomContext("build type", KESTREL_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
