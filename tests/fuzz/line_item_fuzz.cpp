// The line-item splitter against a model of its rules: blanks skipped, a
// quoted item or one up to the first comma without its trailing spaces, and
// nothing but the end of the line after it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "lineinput/item.h"
#include "runtime/messages.h"

// The splitter's one way out when the item has no room: the error, taken as
// the line input's error hook takes it.
static int raised = 0;
static rt::Message raised_error{};
namespace rt::detail {
void raise(Message error) {
    ++raised;
    raised_error = error;
}
}  // namespace rt::detail

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The item, or nothing for a malformed line.
struct Split {
    std::string item;
    bool well_formed;
};

Split model(const std::string& line) {
    size_t i = line.find_first_not_of(" \t\n");
    if (i == std::string::npos) return {"", true};
    if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) return {line.substr(i + 1), true};
        std::string item = line.substr(i + 1, close - i - 1);
        std::string rest = line.substr(close + 1);
        for (char c : rest)
            if (!blank(c)) return {item, false};
        return {item, true};
    }
    size_t comma = line.find(',', i);
    std::string item = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return {item, comma == std::string::npos};
}

[[noreturn]] void fail(const std::string& line, const char* what) {
    std::fprintf(stderr, "line \"%s\" (%zu bytes): %s\n", line.c_str(), line.size(), what);
    std::abort();
}

}  // namespace

// The first byte sets the room for the item's text (the rest of the store
// can be taken by other texts); the others are the typed line, at most 255
// characters as the line editor keeps them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint16_t room = data[0] >= 0x80 ? 255 : data[0];
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    if (line.size() > 255) line.resize(255);

    lineinput::item_room = room;
    raised = 0;
    rt::Text item{nullptr, 0};
    lineinput::Taken taken = lineinput::take_item(reinterpret_cast<const uint8_t*>(line.data()),
                                                  static_cast<uint16_t>(line.size()), &item);
    Split want = model(line);
    if (want.item.size() > room) {
        if (taken != lineinput::Taken::Failed) fail(line, "a text without room is not refused");
        if (raised != 1 || raised_error != rt::detail::RTE_OUT_OF_STRING_SPACE)
            fail(line, "not one error 14 for a text without room");
        return 0;
    }
    if (raised) fail(line, "an error with room to spare");
    if (taken != (want.well_formed ? lineinput::Taken::Item : lineinput::Taken::Malformed))
        fail(line, "well-formed or malformed: wrong answer");
    if (std::string(reinterpret_cast<const char*>(item.bytes), item.length) != want.item)
        fail(line, "wrong item");
    // The text lives in a store of its own, not in the line.
    if (item.length && item.bytes >= reinterpret_cast<const uint8_t*>(line.data()) &&
        item.bytes < reinterpret_cast<const uint8_t*>(line.data()) + line.size())
        fail(line, "the item points into the line");
    return 0;
}
