// The regression runner of a fuzz target: feeds LLVMFuzzerTestOneInput every file of the
// folders (or the files) it is given, in a stable order, and says how many it ran. A reader
// that crashes, trips a check or leaks an exception fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        fs::path given = argv[i];
        std::error_code error;
        if (fs::is_directory(given, error)) {
            for (fs::recursive_directory_iterator it(given, error), end; !error && it != end; it.increment(error))
                if (it->is_regular_file(error) && it->path().filename() != ".gitkeep") inputs.push_back(it->path());
        } else if (fs::is_regular_file(given, error)) {
            inputs.push_back(given);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    // The empty input always runs: it is the edge every reader meets first.
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs ran\n", inputs.size() + 1);
    return 0;
}
