// zarvo_load_bench --library <folder or .zip> [--workers N] <model file>
// Loads the model with every file it references and prints, on its last line,
// "files <n> unresolved <n> ms <t>", after "peak-rss-mb <n>" and "minor-faults <n>".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "LoadBench.h"
#include "ResourceUsage.h"

namespace {

int zarvoLoadMainUsage() {
    std::fprintf(stderr, "usage: zarvo_load_bench --library <folder or .zip> [--workers N] <model file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string library;
    std::string model;
    int workers = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else if (arg == "--workers" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 0 || n > 25) {
                std::fprintf(stderr, "zarvo_load_bench: --workers takes a number from 0 to 25\n");
                return 2;
            }
            workers = int(n);
        } else if (!arg.empty() && arg[0] == '-') {
            return zarvoLoadMainUsage();
        } else if (model.empty()) {
            model = arg;
        } else {
            return zarvoLoadMainUsage();
        }
    }
    if (library.empty() || model.empty())
        return zarvoLoadMainUsage();
    const TModelLoad load = loadModel(library, model, workers);
    if (!load.ok) {
        std::fprintf(stderr, "zarvo_load_bench: %s\n", load.error.c_str());
        return 1;
    }
    std::printf("model %s\nlibrary %s\n", model.c_str(), library.c_str());
    printResourceLines(TResourceUsage::now());
    std::printf("%s\n", summaryLine(load).c_str());
    return 0;
}
