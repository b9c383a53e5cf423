// set_date_text on the simulated PC against a model of its grammar: a month
// and a day of one or two digits, each followed by "-" or "/", then a year
// of nothing, one or two digits up to the end (1900 and them) or four digits
// followed by anything. The date is set exactly when the text has that form
// and the calendar has the date between 1980 and 2099; otherwise the program
// ends with error 5 and the clock keeps its date.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sim/sim.h"
#include "quorvel/quorvel.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool separator(char c) { return c == '-' || c == '/'; }

struct Date {
    int year, month, day;
};

// The fields of the text, before the calendar looks at them.
std::optional<Date> parse(const std::string& s) {
    size_t i = 0;
    int fields[2];
    for (int& f : fields) {
        size_t digits = 0;
        while (digits < 2 && i + digits < s.size() && digit(s[i + digits])) ++digits;
        if (digits == 0) return std::nullopt;
        f = std::stoi(s.substr(i, digits));
        i += digits;
        if (i >= s.size() || !separator(s[i])) return std::nullopt;
        ++i;
    }
    std::string year = s.substr(i);
    auto all_digits = [](const std::string& t) {
        for (char c : t)
            if (!digit(c)) return false;
        return true;
    };
    int y;
    if (year.size() <= 2 && all_digits(year)) {
        y = 1900 + (year.empty() ? 0 : std::stoi(year));
    } else if (year.size() >= 4 && all_digits(year.substr(0, 4))) {
        y = std::stoi(year.substr(0, 4));
    } else {
        return std::nullopt;
    }
    return Date{y, fields[0], fields[1]};
}

bool on_the_calendar(const Date& d) {
    using namespace std::chrono;
    if (d.year < 1980 || d.year > 2099) return false;
    return year_month_day{year{d.year}, month{static_cast<unsigned>(d.month)},
                          day{static_cast<unsigned>(d.day)}}
        .ok();
}

std::string text;

}  // namespace

// The first byte: bit 0 makes the platform refuse every date. The rest is the
// text, at most 40 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool refuse = data[0] & 1;
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    if (text.size() > 40) text.resize(40);

    sim::reset();
    sim::PC& pc = sim::pc();
    pc.stdout_redirected = true;  // the report goes to the bytes; no key prompt
    pc.refuse_set_date = refuse;
    uint8_t code = sim::run_body([] {
        quorvel::set_date_text(rt::text_of(reinterpret_cast<const uint8_t*>(text.data()),
                                           static_cast<uint16_t>(text.size())));
    });

    std::optional<Date> d = parse(text);
    bool set = d && on_the_calendar(*d) && !refuse;
    std::string want;
    if (set) {
        char b[16];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", d->year, d->month, d->day);
        want = b;
    }
    std::string got = pc.dates_set.empty() ? "" : pc.dates_set.back();
    bool reported = pc.stdout_bytes.find("Illegal function call") != std::string::npos;
    if (got != want || pc.dates_set.size() > 1 || code != (set ? 0 : 255) || reported == set) {
        std::fprintf(stderr, "text \"%s\"%s: set \"%s\", want \"%s\", exit %d\n%s\n", text.c_str(),
                     refuse ? " (every date refused)" : "", got.c_str(), want.c_str(), code,
                     pc.stdout_bytes.c_str());
        std::abort();
    }
    return 0;
}
