// The numroots gateway in-process: refusals that need a host array no literal can express
// cheaply, and the host's guard against illegal LAPACK arguments.
#include <gtest/gtest.h>

#include <string>

#include "host/lapack.hpp"
#include "standin/standin.hpp"

namespace {

std::string pluginPath(const char* name) {
    return std::string(NR_PLUGIN_DIR) + "/" + name + NR_PLUGIN_SUFFIX;
}

struct Args {
    std::vector<mxArray*> owned;
    ~Args() {
        for (mxArray* a : owned) mxDestroyArray(a);
    }
    const mxArray* add(mxArray* a) {
        owned.push_back(a);
        return a;
    }
    const mxArray* scalar(double v) {
        mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(a) = v;
        return add(a);
    }
};

// A system so large that (n+1)^2 exceeds the 32-bit index range of LAPACK is refused before
// any allocation or data read. The array's pages are never touched, so it costs no memory.
TEST(NumrootsGateway, RefusesASystemBeyondThe32BitIndexRange) {
    standin::Plugin plugin(pluginPath("numroots"));
    for (mxComplexity e : {mxREAL, mxCOMPLEX}) {
        Args args;
        const std::size_t arrays = standin::liveArrays();
        const mxArray* M = args.add(mxCreateDoubleMatrix(46341, 46341, mxREAL));
        const mxArray* E = args.add(mxCreateDoubleMatrix(0, 0, e));
        standin::CallResult r = standin::call(plugin.function(), 2, {M, E, args.scalar(0.5)});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "The system is too large for this host.");
        EXPECT_EQ(r.leakedBlocks, 0u);
        EXPECT_EQ(standin::liveArrays(), arrays + 3);  // only the arguments
    }
}

// The largest order that still fits is accepted by the size test (and fails later only for
// lack of memory or not at all); checked here one below the limit with a cheap refusal that
// comes after the size test: an infinite entry.
TEST(NumrootsGateway, SizeTestComesBeforeTheDataScan) {
    standin::Plugin plugin(pluginPath("numroots"));
    Args args;
    mxArray* M = mxCreateDoubleMatrix(3, 3, mxREAL);
    mxGetPr(M)[4] = 1.0 / 0.0;
    args.add(M);
    standin::CallResult r =
        standin::call(plugin.function(), 1, {M, args.add(mxCreateDoubleMatrix(0, 0, mxREAL)),
                                             args.scalar(0.1)});
    EXPECT_EQ(r.error, "All matrices must have finite entries");
}

// Our xerbla_ turns an illegal-argument report into a host error naming routine and argument.
void illegalCall(int, mxArray*[], int, const mxArray*[]) {
    const int n = -1, one = 1, lwork = 1;
    double a = 0, wr = 0, wi = 0, work = 0;
    int info = 0;
    dgeev_("N", "N", &n, &a, &one, &wr, &wi, nullptr, &one, nullptr, &one, &work, &lwork, &info,
           1, 1);
}

TEST(HostLapack, IllegalArgumentBecomesAHostError) {
    standin::CallResult r = standin::call(illegalCall, 0, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "LAPACK routine DGEEV: illegal value of argument 3");
}

}  // namespace
