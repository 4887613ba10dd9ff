// Writes the sample film (700 MB, sparse) for the shell tests of the program.
#include "tests/support/sample_avi.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: vexlor_write_sample_avi PATH\n", stderr);
        return 2;
    }
    return vexlor::test::write_sample_avi(argv[1], vexlor::test::SampleAvi{}) ? 0 : 1;
}
