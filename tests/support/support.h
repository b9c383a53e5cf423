// Helpers that the tests of every kind share: texts, patterns of reports,
// exit statuses, the monotonic clock.
#pragma once
#include <stdint.h>
#include <sys/wait.h>
#include <time.h>

#include <regex>
#include <string>

#include "runtime/runtime.h"

namespace support {

// A run-time text over the bytes of a string, which must outlive it.
inline rt::Text text(const std::string& s) {
    return rt::text_of(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()));
}

inline std::string rep(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// How many times `part` stands in `text`, overlapping ones counted.
inline int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// True when the pattern (a regular expression) matches the whole text.
inline bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// The address a report names, segment:offset.
inline const std::string ADDRESS = "[0-9A-F]{4}:[0-9A-F]{4}";

// The pattern of a report's line; the module name is blank-padded to eight
// ("TEST    " is that of the bodies sim::run_body runs).
inline std::string report_pattern(const std::string& message,
                                  const std::string& module = "TEST    ") {
    return message + " in module " + module + " at address " + ADDRESS;
}

// The exit code in a status that waitpid gave, or -1000 - status when the
// program did not exit.
inline int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - status;
}

// Milliseconds on the monotonic clock, for timeouts.
inline long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

}  // namespace support
