/*
 * Runs the registered cases and returns the harness's result as exit code.
 */
#include "bench/Harness.h"

int main(int argc, char** argv) {
    return bench::RunAll(argc, argv);
}
