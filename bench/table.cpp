// Prints the table of every pair the benchmark programs of a run measured, from the rows they
// added to the file named on the command line (PLATEWELL_BENCH_TABLE while they ran).

#include "Interleaved.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ROWS\n", argv[0]);
        return 2;
    }
    const std::vector<bench::Result> rows = bench::readRows(argv[1]);
    if (rows.empty()) {
        std::fprintf(stderr, "no pairs in %s\n", argv[1]);
        return 1;
    }
    std::printf("\n==== Every pair of the run ====\n");
    bench::printTable(rows);
    return 0;
}
