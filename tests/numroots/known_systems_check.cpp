// The systems with known zeros and gain through the plug-in, for builds without GoogleTest
// (the 32-bit flavour): one line per case, exit status 1 when any case fails.
#include <cstdio>
#include <exception>

#include "known_systems_table.hpp"

int main() {
    int failed = 0;
    try {
        for (const nrtest::KnownCase& c : nrtest::kKnownCases) {
            const std::string problem = nrtest::pluginRunProblem(c, 7u);
            std::printf("%s %s%s%s\n", problem.empty() ? "ok  " : "FAIL", c.what.c_str(),
                        problem.empty() ? "" : ": ", problem.c_str());
            if (!problem.empty()) ++failed;
        }
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        return 1;
    }
    std::printf("%d failed\n", failed);
    return failed == 0 ? 0 : 1;
}
