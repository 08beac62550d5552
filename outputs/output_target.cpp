#include "output_target.h"

#include <cstdio>
#include <cstring>

namespace morux {

std::string urlScheme(const std::string &target)
{
    const size_t colon = target.find("://");
    if (colon == std::string::npos || colon == 0) return {};
    // A path such as "takes/a://b" is a file: a scheme has no '/'.
    if (target.find('/') < colon) return {};
    return target.substr(0, colon);
}

void recordTakeName(const std::string &base, int take, std::time_t at, char *out, size_t size)
{
    if (base.empty()) {
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        if (take <= 1)
            std::snprintf(out, size, "morux-%s.mkv", stamp);
        else
            std::snprintf(out, size, "morux-%s-%d.mkv", stamp, take);
        return;
    }
    if (take <= 1) {
        std::snprintf(out, size, "%s", base.c_str());
        return;
    }
    // The extension is the last '.' after the last '/', not a leading one.
    const size_t slash = base.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) dot = base.size();
    std::snprintf(out, size, "%.*s-%d%s", static_cast<int>(dot), base.c_str(), take, base.c_str() + dot);
}

}  // namespace morux
