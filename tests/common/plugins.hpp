// Where the built plug-ins are: NR_PLUGIN_DIR from the environment when set (so a runner can
// point a binary at another build), else the directory the build passed in.
#pragma once

#include <cstdlib>
#include <string>

namespace testkit {

inline std::string pluginPath(const char* name) {
    const char* dir = std::getenv("NR_PLUGIN_DIR");
    return std::string(dir != nullptr ? dir : NR_PLUGIN_DIR) + "/" + name + NR_PLUGIN_SUFFIX;
}

}  // namespace testkit
