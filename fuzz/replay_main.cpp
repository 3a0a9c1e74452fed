// Runs a fuzz target over stored inputs without the fuzzing engine: for regression runs of the
// corpus in ordinary builds, under the sanitizers of the test suite or under valgrind.
//
//   <target>_replay PATH...      each PATH a file or a directory of files (not recursive)
//
// An input that runs longer than NR_FUZZ_INPUT_TIMEOUT seconds (default 30) is reported as a
// hang. Exit status 0 when every input ran; a failed check aborts, as under the fuzzing engine.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

const char* g_input = "";  // the input running, for the hang report

extern "C" void reportHang(int) {
    const char prefix[] = "\n*** replay: input ran past its time limit (a hang): ";
    (void)!write(2, prefix, sizeof prefix - 1);
    std::size_t n = 0;
    while (g_input[n] != '\0') ++n;
    (void)!write(2, g_input, n);
    (void)!write(2, "\n", 1);
    _exit(3);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> inputsOf(const std::string& path) {
    if (!isDirectory(path)) return {path};
    std::vector<std::string> files;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.empty() || name[0] == '.') continue;
            const std::string full = path + "/" + name;
            if (!isDirectory(full)) files.push_back(full);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    const char* limitText = std::getenv("NR_FUZZ_INPUT_TIMEOUT");
    const unsigned limit = limitText != nullptr ? static_cast<unsigned>(std::atoi(limitText)) : 30u;
    signal(SIGALRM, reportHang);
    std::size_t count = 0;
    for (int a = 1; a < argc; ++a) {
        for (const std::string& file : inputsOf(argv[a])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 2;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
            g_input = file.c_str();
            alarm(limit);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            alarm(0);
            ++count;
        }
    }
    std::printf("%zu inputs ran\n", count);
    return count > 0 ? 0 : 1;
}
