// The date correction program and its two date operations.
#include "quorvel/quorvel.h"

#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace quorvel {

namespace {

bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
bool is_separator(uint8_t b) { return b == '-' || b == '/'; }

void put_two_digits(uint8_t* at, uint8_t value) {
    at[0] = static_cast<uint8_t>('0' + value / 10 % 10);
    at[1] = static_cast<uint8_t>('0' + value % 10);
}

// A month or a day: one digit, and a second one when the next byte is a
// digit. Never more than two, so the value lies between 0 and 99.
bool read_number(rt::Text text, uint16_t* at, uint8_t* value) {
    if (*at >= text.length || !is_digit(text.bytes[*at])) return false;
    uint8_t v = static_cast<uint8_t>(text.bytes[(*at)++] - '0');
    if (*at < text.length && is_digit(text.bytes[*at]))
        v = static_cast<uint8_t>(v * 10 + (text.bytes[(*at)++] - '0'));
    *value = v;
    return true;
}

bool read_separator(rt::Text text, uint16_t* at) {
    if (*at >= text.length || !is_separator(text.bytes[*at])) return false;
    ++*at;
    return true;
}

// What follows the second separator: nothing, one or two digits up to the
// end of the text (years of the 1900s), or four digits, behind which
// anything may follow.
bool read_year(rt::Text text, uint16_t at, uint16_t* year) {
    uint16_t digits = 0;
    uint16_t value = 0;
    while (digits < 4 && at + digits < text.length && is_digit(text.bytes[at + digits])) {
        value = static_cast<uint16_t>(value * 10 + (text.bytes[at + digits] - '0'));
        ++digits;
    }
    bool at_end = at + digits == text.length;
    switch (digits) {
    case 0:
    case 1:
    case 2:
        if (!at_end) return false;
        *year = static_cast<uint16_t>(1900 + value);
        return true;
    case 4:
        *year = value;
        return true;
    default:
        return false;
    }
}

bool parse_date(rt::Text text, uint16_t* year, uint8_t* month, uint8_t* day) {
    uint16_t at = 0;
    return read_number(text, &at, month) && read_separator(text, &at) &&
           read_number(text, &at, day) && read_separator(text, &at) && read_year(text, at, year);
}

// A text of at most N bytes that owns them.
template <int N>
struct ShortText {
    uint8_t bytes[N];
    uint16_t length = 0;

    void assign_left(rt::Text t, uint16_t count) {
        length = 0;
        while (length < N && length < count && length < t.length) {
            bytes[length] = t.bytes[length];
            ++length;
        }
    }
    void append(rt::Text t) {
        for (uint16_t i = 0; i < t.length && length < N; ++i) bytes[length++] = t.bytes[i];
    }
    rt::Text text() const { return rt::text_of(bytes, length); }
};

constexpr char empty[] = "";
constexpr char banner[] = "--=={ Quorvel " QUORVEL_VERSION " }==--";
constexpr char credits[] =
    "Correction de l'ann\x82"
    "e de l'horloge syst\x8A"
    "me";
constexpr char format_note[] =
    "Les dates indiqu\x82"
    "es dans ce programme sont sous la forme mm-jj-aaaa";
constexpr char before_label[] =
    "Date indiqu\x82"
    "e par votre ordinateur:  ";
constexpr char after_label[] =
    "La date corrig\x82"
    "e est:  ";
constexpr char year_advice[] =
    "Si l'ann\x82"
    "e est incorrecte, ex\x82"
    "cutez le programme ZOVEZ.EXE";
constexpr char day_advice[] =
    "Pour corriger le jour et le mois, il suffit de taper DATE \x85 l'invite MS-DOS";
constexpr char year_file[] = "c:\\quorvel\\zovez.txt";

void body() {
    rt::FixedText<4> year_field;  // four NUL bytes until the year file is read
    ShortText<6> month_day;

    rt::clear_screen();
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(banner));
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(credits));
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(format_note));
    rt::print_line(rt::T(empty));
    rt::print_text(rt::T(before_label));
    rt::print_line(date_text());

    // A reading of its own: should the clock pass midnight after the row
    // above, the new day is the one that is kept.
    month_day.assign_left(date_text(), 6);

    rt::open_binary(rt::T(year_file), 1);
    rt::get_field(1, 1, year_field);
    rt::close_channel(1);

    ShortText<10> new_date;
    new_date.assign_left(month_day.text(), 6);
    new_date.append(year_field.text());
    set_date_text(new_date.text());

    rt::print_text(rt::T(after_label));
    rt::print_line(date_text());
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(year_advice));
    rt::print_line(rt::T(day_advice));
    rt::print_line(rt::T(empty));
    rt::print_line(rt::T(empty));
    rt::end_program();
}

uint8_t date_buffer[10];

}  // namespace

const rt::Program program = {"QUORVEL ", body, false};

RT_PUBLIC rt::Text date_text() {
    RT_ENTER();
    uint16_t year = 0;
    uint8_t month = 0, day = 0;
    rt::get_system_date(&year, &month, &day);
    put_two_digits(date_buffer, month);
    date_buffer[2] = '-';
    put_two_digits(date_buffer + 3, day);
    date_buffer[5] = '-';
    // 19 or 20, then the last two digits: the year's four digits for every
    // year the clock gives (1980 to 2099). Other years give those of the
    // year modulo 10000.
    put_two_digits(date_buffer + 6, static_cast<uint8_t>(year / 100 % 100));
    put_two_digits(date_buffer + 8, static_cast<uint8_t>(year % 100));
    return rt::text_of(date_buffer, 10);
}

RT_PUBLIC void set_date_text(rt::Text text) {
    RT_ENTER();
    uint16_t year = 0;
    uint8_t month = 0, day = 0;
    if (!parse_date(text, &year, &month, &day) || !rt::set_system_date(year, month, day))
        rt::detail::raise(rt::detail::RTE_ILLEGAL_FUNCTION_CALL);
}

}  // namespace quorvel
