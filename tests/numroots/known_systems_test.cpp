// The systems with known zeros and gain through the phases, on both paths where their data
// allow, and through the plug-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "known_systems_table.hpp"

namespace {

using nrtest::Case;
using nrtest::KnownCase;
using nrtest::PhaseRun;

template <class T>
void checkThroughThePhases(const KnownCase& c, const std::vector<cplx>& m, bool ownPath,
                           double tol = nrtest::kKnownTol) {
    PhaseRun<T> r(nrtest::asPath<T>(m), tol);
    r.run();
    EXPECT_EQ(nrtest::zerosAndGainProblem(r.zeroList(), r.gain(), c.sys), "");
    if (ownPath && c.expected != Case::any) {
        EXPECT_EQ(nrtest::caseTaken(r), c.expected);
    }
    if constexpr (std::is_same_v<T, double>) {
        EXPECT_EQ(nrtest::realPathPairsProblem(r.zr, r.zi), "");
    }
}

TEST(KnownSystems, ThroughThePhases) {
    for (const KnownCase& c : nrtest::kKnownCases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(c.what + ", seed " + std::to_string(seed));
            const std::vector<cplx> m = nrtest::systemMatrix(c, seed);
            if (!c.complexData) {
                SCOPED_TRACE("real path");
                checkThroughThePhases<double>(c, m, true);
            }
            SCOPED_TRACE("complex path");
            checkThroughThePhases<cplx>(c, m, c.complexData);
        }
    }
}

// At tol 0 only an exactly zero or a rounding-level feedthrough is deflated: the relative
// degree hidden behind the similarities (feedthroughs of about eps*||c|| after the reflector
// steps) must still be found, with no spurious zeros from the noise.
TEST(KnownSystems, AtToleranceZero) {
    for (const KnownCase& c : nrtest::kKnownCases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(c.what + ", seed " + std::to_string(seed) + ", tol 0");
            const std::vector<cplx> m = nrtest::systemMatrix(c, seed);
            if (!c.complexData) checkThroughThePhases<double>(c, m, false, 0.0);
            checkThroughThePhases<cplx>(c, m, false, 0.0);
        }
    }
}

// The same through the blocked deflation: blocks from every window on (1) and blocks that leave
// the last steps to the one-step form (3).
TEST(KnownSystems, ThroughThePhasesBlocked) {
    for (int crossover : {1, 3}) {
        setBlockedDeflationCrossover(crossover);
        for (const KnownCase& c : nrtest::kKnownCases) {
            for (unsigned seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(c.what + ", seed " + std::to_string(seed) + ", crossover " +
                             std::to_string(crossover));
                const std::vector<cplx> m = nrtest::systemMatrix(c, seed);
                for (double tol : {nrtest::kKnownTol, 0.0}) {
                    if (!c.complexData) checkThroughThePhases<double>(c, m, tol != 0.0, tol);
                    checkThroughThePhases<cplx>(c, m, tol != 0.0 && c.complexData, tol);
                }
            }
        }
    }
    setBlockedDeflationCrossover(-1);
}

TEST(KnownSystems, ThroughThePlugin) {
    for (const KnownCase& c : nrtest::kKnownCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nrtest::pluginRunProblem(c, 7u), "");
    }
}

}  // namespace
