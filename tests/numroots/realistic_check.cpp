// Models as engineers build them (sampled-data, mechanical, companion forms, connections,
// systems in extreme units) through the plug-in, against the exact zeros and gain of their
// data as given (computed in high precision when the table was made). A plain driver, so that
// every flavour, the 32-bit one included, runs it.
//
// Table format (realistic_models.txt), one block per case:
//   == NAME
//   tol TOL
//   bound B          |z - z_exact| <= B*(1 + |z_exact|) for every zero, gain within B relative
//   M LITERAL        the system matrix, as the stand-in host reads it
//   k RE IM          the exact gain
//   z RE IM          one line per exact zero
// Exit status 1 when a case fails: a wrong count, a zero or the gain beyond its bound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numroots_test_support.hpp"
#include "standin/literal.hpp"

namespace {

struct RealisticCase {
    std::string name, literal;
    double tol = 0.0, bound = 0.0;
    cplx gain;
    std::vector<cplx> zeros;
};

std::vector<RealisticCase> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<RealisticCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("== ", 0) == 0) {
            cases.emplace_back();
            cases.back().name = line.substr(3);
            continue;
        }
        if (cases.empty()) throw std::runtime_error("entry before the first case: " + line);
        RealisticCase& c = cases.back();
        std::istringstream s(line);
        std::string key;
        s >> key;
        double re = 0.0, im = 0.0;
        if (key == "tol") {
            s >> c.tol;
        } else if (key == "bound") {
            s >> c.bound;
        } else if (key == "M") {
            c.literal = line.substr(2);
        } else if (key == "k" && s >> re >> im) {
            c.gain = cplx(re, im);
        } else if (key == "z" && s >> re >> im) {
            c.zeros.emplace_back(re, im);
        } else {
            throw std::runtime_error("bad line: " + line);
        }
    }
    return cases;
}

// What is wrong with the plug-in's answer, or "".
std::string problemOf(const RealisticCase& c) {
    standin::ArrayPtr M(standin::parseLiteral(c.literal));
    nrtest::HostArray E = nrtest::hostMatrix(0, 0, {});
    nrtest::HostArray tol = nrtest::hostScalar(c.tol);
    standin::CallResult res =
        standin::call(nrtest::numrootsPlugin().function(), 2, {M.get(), E.get(), tol.get()});
    if (!res.ok) return "host error: " + res.error;
    const std::vector<cplx> z = nrtest::readArray(res.outputs[0]).values;
    const cplx k = nrtest::readArray(res.outputs[1]).values.at(0);
    char buf[256];
    if (z.size() != c.zeros.size()) {
        std::snprintf(buf, sizeof buf, "%zu zeros instead of %zu (gain %.17g%+.17gi)", z.size(),
                      c.zeros.size(), k.real(), k.imag());
        return buf;
    }
    // each exact zero takes the closest computed one left, the exact ones smallest first
    std::vector<cplx> left = z;
    std::vector<cplx> exact = c.zeros;
    std::sort(exact.begin(), exact.end(),
              [](const cplx& a, const cplx& b) { return std::abs(a) < std::abs(b); });
    double worst = 0.0;
    for (const cplx& e : exact) {
        auto it = std::min_element(left.begin(), left.end(), [&e](const cplx& a, const cplx& b) {
            return std::abs(a - e) < std::abs(b - e);
        });
        const double err = std::abs(*it - e) / (1.0 + std::abs(e));
        if (!(err <= c.bound)) {
            std::snprintf(buf, sizeof buf, "zero %.17g%+.17gi off by %.2e (bound %.0e)", e.real(),
                          e.imag(), err, c.bound);
            return buf;
        }
        worst = std::max(worst, err);
        left.erase(it);
    }
    const double kerr = std::abs(k - c.gain) / std::abs(c.gain);
    if (!(kerr <= c.bound)) {
        std::snprintf(buf, sizeof buf, "gain %.17g%+.17gi off by %.2e relative", k.real(), k.imag(),
                      kerr);
        return buf;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: realistic_check TABLE\n");
        return 2;
    }
    int failed = 0;
    try {
        for (const RealisticCase& c : readTable(argv[1])) {
            const std::string problem = problemOf(c);
            std::printf("%s %s%s%s\n", problem.empty() ? "ok  " : "FAIL", c.name.c_str(),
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
