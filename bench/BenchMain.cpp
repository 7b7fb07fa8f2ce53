#include "bench/Harness.h"
#include "engine/formats/Startup.h"

int main(int argc, char** argv) {
    varnelo::InitializeEngine();
    const int result = bench::RunAll(argc, argv);
    varnelo::FinalizeEngine();
    return result;
}
