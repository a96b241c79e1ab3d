// Replays files through a fuzz target's entry point without libFuzzer, so
// that the committed corpus and every regression input run in the normal
// build. Arguments are files or folders (read one level deep, in name
// order); a folder that does not exist is skipped, as git keeps no empty
// regressions/ folder. Fails when no input at all was found.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Named on a crash, which otherwise would not say which input caused it.
char currentInput[4096];

void nameCurrentInput()
{
    const char prefix[] = "fuzz replay: failed on input ";
    [[maybe_unused]] auto a = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    [[maybe_unused]] auto b = write(STDERR_FILENO, currentInput, std::strlen(currentInput));
    [[maybe_unused]] auto c = write(STDERR_FILENO, "\n", 1);
}

void onFatalSignal(int signal)
{
    nameCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path &argument)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    if (fs::is_directory(argument)) {
        for (const auto &entry : fs::directory_iterator(argument)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else if (fs::exists(argument)) {
        files.push_back(argument);
    }
    return files;
}

} // namespace

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

int main(int argc, char **argv)
{
    for (int s : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, onFatalSignal);
    // Sanitizer reports end the process without a signal; name the input there too.
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(nameCurrentInput);

    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto &path : inputsOf(argv[i])) {
            std::ifstream in(path, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
            if (!in.good() && !in.eof()) {
                std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
                return 1;
            }
            std::snprintf(currentInput, sizeof currentInput, "%s", path.c_str());
            try {
                LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()),
                                       bytes.size());
            } catch (const std::exception &e) {
                std::fprintf(stderr, "fuzz replay: %s threw: %s\n", path.c_str(), e.what());
                return 1;
            } catch (...) {
                std::fprintf(stderr, "fuzz replay: %s threw a non-standard exception\n",
                             path.c_str());
                return 1;
            }
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "fuzz replay: no input found\n");
        return 1;
    }
    std::printf("fuzz replay: %zu inputs passed\n", replayed);
    return 0;
}
