// NR_FUZZ_TOLERATE, when set, names message prefixes (separated by ';') that are reported
// once and otherwise let pass, so that a long run can look past a finding not yet fixed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// True when msg starts with one of the prefixes. The first time a message is let pass it is
// reported on stderr as "<who>: tolerated: <msg>", followed by " (first seen: <where>)" when
// where is not empty.
inline bool tolerated(const std::string& msg, const char* who, const std::string& where) {
    static const std::string list =
        std::getenv("NR_FUZZ_TOLERATE") ? std::getenv("NR_FUZZ_TOLERATE") : "";
    static std::vector<std::string> seen;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string prefix = list.substr(start, end - start);
        if (!prefix.empty() && msg.rfind(prefix, 0) == 0) {
            if (std::find(seen.begin(), seen.end(), msg) == seen.end()) {
                seen.push_back(msg);
                if (where.empty())
                    std::fprintf(stderr, "%s: tolerated: %s\n", who, msg.c_str());
                else
                    std::fprintf(stderr, "%s: tolerated: %s (first seen: %s)\n", who, msg.c_str(),
                                 where.c_str());
            }
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace fuzz
