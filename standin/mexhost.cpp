// mexhost: loads one plug-in file and calls it once, the way the host does, with arguments
// written as literals; prints the console text and the filled result slots as literals.
// The usage text below, printed by --help, documents the options, the literals and the exit
// statuses.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/mex.hpp"
#include "standin/literal.hpp"
#include "standin/standin.hpp"

namespace {

constexpr int kMaxNargout = 1000;

const char kSynopsis[] =
    "usage: mexhost [--nargout N] PLUGIN [ARG ...]\n"
    "       mexhost --version PLUGIN\n"
    "       mexhost -h | --help\n";

const char kUsage[] =
    "\n"
    "Loads the plug-in file PLUGIN, calls its mexFunction once with the arguments ARG, and\n"
    "prints what the call wrote to the console, then each filled result slot K (counted from\n"
    "0) as \"outK = LITERAL\". A PLUGIN without '/' is a file in the current folder.\n"
    "\n"
    "  --nargout N  the number of results requested, 0 to 1000 (default 1); slot 0 exists\n"
    "               and is printed when filled even for --nargout 0\n"
    "  --version    print the plug-in's mexVersion string instead of calling it\n"
    "  -h, --help   print this text and exit\n"
    "  --           ends the options (for a PLUGIN whose name starts with '-')\n"
    "\n"
    "ARG is a literal, or @FILE to read one from FILE:\n"
    "  numbers   2  -1.5e-3  .5  Inf  NaN  1-2i  3i  (no blanks inside a number)\n"
    "  matrices  [1 2; 3 4]  [1, 2; 3, 4]  []  zeros(R,C)\n"
    "  others    true  false  'text' ('' for a quote)\n"
    "  classes   double(...) single(...) int8(...) ... uint64(...) logical(...) char(...)\n"
    "            complex(...) sparse(...) around a literal\n"
    "Results are printed in the same grammar; every double reads back exactly.\n"
    "\n"
    "Exit status:\n"
    "  0  the call succeeded (or --version, --help)\n"
    "  1  the call raised a host error; \"error: MESSAGE\" is printed on stderr\n"
    "  2  bad usage, an unreadable or malformed argument, or a plug-in that does not load\n"
    "  3  the call succeeded but left work memory outstanding (a failed call's work memory\n"
    "     is released by the host, as after any error)\n";

// A failure of mexhost itself (exit status 2); usage() failures also print the usage text.
struct Failure : std::runtime_error {
    Failure(const std::string& what, bool showUsage)
        : std::runtime_error(what), showUsage(showUsage) {}
    bool showUsage;
};

[[noreturn]] void usage(const std::string& problem) { throw Failure(problem, true); }
[[noreturn]] void fail(const std::string& problem) { throw Failure(problem, false); }

int parseNargout(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > kMaxNargout)
        usage("--nargout needs an integer from 0 to " + std::to_string(kMaxNargout));
    return static_cast<int>(value);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return text;
}

using standin::ArrayPtr;

int run(int argc, char** argv) {
    int nargout = 1;
    bool version = false;
    int k = 1;
    for (; k < argc; ++k) {
        const std::string opt = argv[k];
        if (opt == "--nargout") {
            if (k + 1 >= argc) usage("--nargout needs a value");
            nargout = parseNargout(argv[++k]);
        } else if (opt == "--version") {
            version = true;
        } else if (opt == "-h" || opt == "--help") {
            std::fputs(kSynopsis, stdout);
            std::fputs(kUsage, stdout);
            return 0;
        } else if (opt == "--") {
            ++k;
            break;
        } else if (opt.size() > 1 && opt[0] == '-') {
            usage("unknown option " + opt);
        } else {
            break;
        }
    }
    if (k >= argc) usage("no plug-in given");
    const std::string pluginPath = argv[k++];
    if (version && k < argc) usage("--version takes no arguments after the plug-in");

    std::unique_ptr<standin::Plugin> plugin;
    try {
        plugin = std::make_unique<standin::Plugin>(pluginPath);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    if (version) {
        std::printf("%s\n", plugin->version());
        return 0;
    }

    // Arguments live until the call has returned; results until they are printed.
    std::vector<ArrayPtr> args;
    for (int a = k; a < argc; ++a) {
        try {
            std::string text = argv[a];
            if (!text.empty() && text[0] == '@') text = readFile(text.substr(1));
            args.emplace_back(standin::parseLiteral(text));
        } catch (const std::exception& e) {
            fail("argument " + std::to_string(a - k + 1) + ": " + e.what());
        }
    }
    std::vector<const mxArray*> prhs;
    for (const ArrayPtr& a : args) prhs.push_back(a.get());

    standin::CallResult result = standin::call(plugin->function(), nargout, prhs);
    args.clear();

    std::fwrite(result.console.data(), 1, result.console.size(), stdout);
    int status = 0;
    if (result.ok) {
        const std::size_t slots = static_cast<std::size_t>(nargout > 1 ? nargout : 1);
        for (std::size_t s = 0; s < slots && s < result.outputs.size(); ++s) {
            if (result.outputs[s] == nullptr) continue;
            std::string text;
            try {
                text = standin::formatLiteral(result.outputs[s]);
            } catch (const std::exception& e) {
                fail("out" + std::to_string(s) + ": " + e.what());
            }
            std::printf("out%zu = %s\n", s, text.c_str());
        }
    } else {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", result.error.c_str());
        status = 1;
    }
    if (result.leakedBlocks > 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "mexhost: %zu work-memory block(s) left outstanding\n",
                     result.leakedBlocks);
        status = 3;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    int status;
    try {
        status = run(argc, argv);
    } catch (const Failure& f) {
        std::fflush(stdout);
        std::fprintf(stderr, "mexhost: %s\n", f.what());
        if (f.showUsage) std::fprintf(stderr, "%sRun mexhost --help for more.\n", kSynopsis);
        status = 2;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "mexhost: %s\n", e.what());
        status = 2;
    }
    std::fflush(stdout);
    return status;
}
