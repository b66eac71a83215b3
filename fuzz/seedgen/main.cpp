// velmora-fuzz-seeds: makes the generated seeds of the fuzz corpus with the
// project's own code (watchdog simulator, record packing, JSON writer, update
// archive signer), so the fuzzers start from real samples.
//   velmora-fuzz-seeds CORPUS_FOLDER      (fuzz/corpus)
#include <cstdio>
#include <exception>

#include "seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-fuzz-seeds CORPUS_FOLDER\n");
        return 2;
    }
    try {
        fuzzSeeds::SeedWriter out(argv[1]);
        fuzzSeeds::WriteWatchdogSeeds(out);
        fuzzSeeds::WriteTextSeeds(out);
        fuzzSeeds::WriteRecordSeeds(out);
        fuzzSeeds::WriteZipSeeds(out);
        std::printf("%zu seeds written below %s\n", out.Written(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
