// The terminal's bytes decoded as PC keys, on their own: each case feeds its
// pieces of input to a decoder, the short wait running out after each piece,
// and compares the keys that come out (as the enhanced service gives them).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix/posix_keys.h"
#include "platform/posix/posix_terminal.h"

namespace {

struct KeyCase {
    const char* name;
    std::vector<std::string> pieces;  // nothing more comes for a while after each
    std::vector<uint16_t> keys;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

std::string hex(const std::vector<uint16_t>& keys) {
    std::string s;
    for (uint16_t k : keys) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X ", k);
        s += buf;
    }
    return s.empty() ? "(none)" : s;
}

class Decoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Decoding, GivesThePcKeys) {
    const KeyCase& c = GetParam();
    posix_host::KeyDecoder d;
    std::vector<uint16_t> got;
    for (const std::string& piece : c.pieces) {
        for (char b : piece) d.feed(static_cast<uint8_t>(b));
        d.time_out();
        while (d.has_key()) got.push_back(d.take_key());
    }
    EXPECT_FALSE(d.in_sequence());
    EXPECT_EQ(hex(got), hex(c.keys));
}

std::string name_of(const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    ControlBytes, Decoding,
    ::testing::Values(
        KeyCase{"enter", {"\r"}, {0x1C0D}}, KeyCase{"ctrl_j", {"\n"}, {0x240A}},
        KeyCase{"backspace_8", {"\b"}, {0x0E08}}, KeyCase{"backspace_7f", {"\x7f"}, {0x0E08}},
        KeyCase{"tab", {"\t"}, {0x0F09}}, KeyCase{"ctrl_c", {"\x03"}, {0x2E03}},
        KeyCase{"ctrl_letters",
                {"\x01\x02\x0b\x0e\x15\x1a"},
                {0x1E01, 0x3002, 0x250B, 0x310E, 0x1615, 0x2C1A}},
        KeyCase{"ctrl_punctuation", {"\x1c\x1d\x1e\x1f"}, {0x2B1C, 0x1B1D, 0x071E, 0x0C1F}},
        KeyCase{"ctrl_at", {std::string(1, '\0')}, {0x0300}},
        KeyCase{"lone_esc", {"\x1b"}, {0x011B}},
        KeyCase{"two_lone_escs", {"\x1b\x1b"}, {0x011B, 0x011B}},
        KeyCase{"esc_then_enter", {"\x1b\r"}, {0x011B, 0x1C0D}},
        KeyCase{"printable", {"aZ1 ~"}, {0x1E61, 0x2C5A, 0x0231, 0x3920, 0x297E}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Csi, Decoding,
    ::testing::Values(
        KeyCase{"arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {0x48E0, 0x50E0, 0x4DE0, 0x4BE0}},
        KeyCase{"home_end_xterm", {"\x1b[H\x1b[F"}, {0x47E0, 0x4FE0}},
        KeyCase{"home_end_tmux", {"\x1b[1~\x1b[4~"}, {0x47E0, 0x4FE0}},
        KeyCase{"home_end_rxvt", {"\x1b[7~\x1b[8~"}, {0x47E0, 0x4FE0}},
        KeyCase{"ins_del_pgup_pgdn",
                {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
                {0x52E0, 0x53E0, 0x49E0, 0x51E0}},
        KeyCase{"f5_to_f12",
                {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
                {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600}},
        KeyCase{"f1_to_f4_numbered", {"\x1b[11~\x1b[14~"}, {0x3B00, 0x3E00}},
        KeyCase{"linux_console_f1_to_f5",
                {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
                {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
        KeyCase{"shift_tab", {"\x1b[Z"}, {0x0F00}},
        KeyCase{"keys_typed_ahead",
                {"\x1b[A\xc3\xa9\x03\x1b[6~x"},
                {0x48E0, 0x0082, 0x2E03, 0x51E0, 0x2D78}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Ss3, Decoding,
    ::testing::Values(
        KeyCase{"home_end", {"\x1bOH\x1bOF"}, {0x47E0, 0x4FE0}},
        KeyCase{"f1_to_f4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        KeyCase{"arrows", {"\x1bOA\x1bOD"}, {0x48E0, 0x4BE0}},
        KeyCase{"rxvt_ctrl_arrows", {"\x1bOd\x1bOc\x1bOa"}, {0x73E0, 0x74E0, 0x8DE0}},
        KeyCase{"old_xterm_modifier", {"\x1bO5D\x1bO2P"}, {0x73E0, 0x5400}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Modifiers, Decoding,
    ::testing::Values(KeyCase{"ctrl_left_right", {"\x1b[1;5D\x1b[1;5C"}, {0x73E0, 0x74E0}},
                      KeyCase{"ctrl_home_end", {"\x1b[1;5H\x1b[1;5F"}, {0x77E0, 0x75E0}},
                      KeyCase{"ctrl_pgdn_pgup", {"\x1b[6;5~\x1b[5;5~"}, {0x76E0, 0x84E0}},
                      KeyCase{"ctrl_up_down", {"\x1b[1;5A\x1b[1;5B"}, {0x8DE0, 0x91E0}},
                      KeyCase{"shift_arrow_is_the_arrow", {"\x1b[1;2A\x1b[a"}, {0x48E0, 0x48E0}},
                      // Alt gives character 0 even on the cursor block, and wins over Ctrl
                      KeyCase{"alt_arrows", {"\x1b[1;3A\x1b[1;7D"}, {0x9800, 0x9B00}},
                      KeyCase{"function_keys",
                              {"\x1b[1;2P\x1b[15;5~\x1b[24;3~\x1b[1;5S"},
                              {0x5400, 0x6200, 0x8C00, 0x6100}},
                      KeyCase{"rxvt_ctrl_marks", {"\x1b[5^\x1b[3@"}, {0x84E0, 0x93E0}},
                      KeyCase{"alt_letters_and_digits",
                              {"\x1bx\x1bX\x1b"
                               "1\x1b"
                               "0\x1b-\x1b "},
                              {0x2D00, 0x2D00, 0x7800, 0x8100, 0x8200, 0x3920}},
                      KeyCase{"esc_o_alone_is_alt_o", {"\x1bO"}, {0x1800}},
                      KeyCase{"esc_before_other_punctuation", {"\x1b,"}, {0x011B, 0x332C}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Utf8, Decoding,
    ::testing::Values(
        KeyCase{"accented_letters", {"\xc3\xa9\xc3\xa0\xc3\x87"}, {0x0082, 0x0085, 0x0080}},
        KeyCase{"greek_and_german", {"\xce\xb1\xc3\x9f"}, {0x00E0, 0x00E1}},
        KeyCase{"three_byte_glyphs", {"\xe2\x96\x88\xe2\x8c\x82"}, {0x00DB, 0x007F}},
        // the glyphs of the control codes (here 03h, 0Dh, 15h, 1Bh, 08h, 01h,
        // 1Fh, 14h) are no keys: pasted, they would act as Ctrl-C, Enter, ...
        KeyCase{"glyphs_of_control_codes_dropped",
                {"a\xe2\x99\xa5\xe2\x99\xaa\xc2\xa7\xe2\x86\x90\xe2\x97\x98"
                 "b\xe2\x98\xba\xe2\x96\xbc\xc2\xb6"
                 "c"},
                {0x1E61, 0x3062, 0x2E63}},
        KeyCase{"no_break_space", {"\xc2\xa0"}, {0x00FF}},
        KeyCase{"no_cp437_glyph_dropped",
                {"\xe2\x82\xac"
                 "a\xf0\x9f\x98\x80"
                 "b"},
                {0x1E61, 0x3062}}),
    name_of);

INSTANTIATE_TEST_SUITE_P(
    Unusual, Decoding,
    ::testing::Values(
        KeyCase{"stray_continuation",
                {"\xa9"
                 "a"},
                {0x1E61}},
        KeyCase{"lead_then_ascii",
                {"\xc3"
                 "a"},
                {0x1E61}},
        KeyCase{"lead_cut_by_timeout", {"\xc3", "\xa9"}, {}},
        KeyCase{"overlong_forms", {"\xc0\xaf\xe0\x80\x80\xf0\x80\x80\x80"}, {}},
        KeyCase{"surrogate_and_past_unicode", {"\xed\xa0\x80\xf4\x90\x80\x80\xff"}, {}},
        KeyCase{"lead_then_sequence", {"\xc3\x1b[A"}, {0x48E0}},
        KeyCase{"unknown_numbered", {"\x1b[99~x"}, {0x2D78}},
        KeyCase{"bracketed_paste_marks", {"\x1b[200~a\x1b[201~"}, {0x1E61}},
        KeyCase{"terminal_replies", {"\x1b[?1;2c\x1b[24;1R\x1b[>0;95;0c"}, {}},
        KeyCase{"too_many_parameters", {"\x1b[27;5;13~"}, {}},
        KeyCase{"too_long", {"\x1b[" + std::string(40, '1') + "Ab"}, {0x3062}},
        KeyCase{"csi_cut_by_timeout", {"\x1b[1;5", "A"}, {0x1E41}},
        KeyCase{"csi_bare_cut_by_timeout", {"\x1b["}, {}},
        KeyCase{"csi_broken_by_enter", {"\x1b[1\r"}, {0x1C0D}},
        KeyCase{"csi_broken_by_esc", {"\x1b[1\x1b[B"}, {0x50E0}},
        KeyCase{"ss3_unknown", {"\x1bOz"}, {}}),
    name_of);

// A key whose bytes are not all there gives nothing yet: the decoder holds
// them, whole keys before them stay waiting, and forgetting drops both.
TEST(Decoder, HoldsAHalfSequenceUntilItIsWhole) {
    posix_host::KeyDecoder d;
    for (char b : std::string("a\x1b[1;")) d.feed(static_cast<uint8_t>(b));
    EXPECT_TRUE(d.in_sequence());
    EXPECT_EQ(d.peek_key(), 0x1E61);
    EXPECT_EQ(d.take_key(), 0x1E61);
    EXPECT_FALSE(d.has_key());
    for (char b : std::string("5D")) d.feed(static_cast<uint8_t>(b));
    EXPECT_FALSE(d.in_sequence());
    EXPECT_EQ(d.take_key(), 0x73E0);

    d.feed('b');
    d.feed(0x1B);
    d.clear();
    EXPECT_FALSE(d.has_key());
    EXPECT_FALSE(d.in_sequence());
    d.feed('A');
    EXPECT_EQ(d.take_key(), 0x1E41);
}

// With the stop key on, Ctrl-Z outside a paste is no key but a stop asked
// for, where it comes among the keys; inside the marks of a paste it is the
// key, as every control byte there is; forgetting drops a paste begun.
TEST(Decoder, TakesCtrlZOutsideAPasteAsAStop) {
    struct Case {
        const char* name;
        bool stop_key;
        std::string bytes;
        std::vector<uint16_t> keys;
        int stops;
    };
    const Case cases[] = {
        {"stop key off", false, "a\x1a", {0x1E61, 0x2C1A}, 0},
        {"typed",
         true,
         "a\x1a"
         "b",
         {0x1E61, 0x3062},
         1},
        {"typed twice", true, "\x1a\x1a", {}, 2},
        {"pasted",
         true,
         "\x1b[200~1\x1a"
         "2\x1b[201~",
         {0x0231, 0x2C1A, 0x0332},
         0},
        {"pasted controls",
         true,
         "\x1b[200~\x03\x1c\x1b\r\x1b[201~",
         {0x2E03, 0x2B1C, 0x011B, 0x1C0D},
         0},
        {"after the paste", true, "\x1b[200~\x1a\x1b[201~\x1a", {0x2C1A}, 1},
        {"a mark with modifiers is none", true, "\x1b[200;5~\x1a", {}, 1},
        {"after an esc", true, "\x1b\x1a", {0x011B}, 1},
        {"breaking a sequence off", true, "\x1b[1\x1a", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posix_host::KeyDecoder d;
        d.set_stop_key(c.stop_key);
        std::vector<uint16_t> got;
        int stops = 0;
        for (char b : c.bytes) {
            d.feed(static_cast<uint8_t>(b));
            while (d.take_stop()) ++stops;
        }
        d.time_out();
        while (d.has_key()) got.push_back(d.take_key());
        EXPECT_EQ(hex(got), hex(c.keys));
        EXPECT_EQ(stops, c.stops);
        EXPECT_FALSE(d.in_paste());
    }
    posix_host::KeyDecoder d;
    d.set_stop_key(true);
    for (char b : std::string("\x1b[200~x")) d.feed(static_cast<uint8_t>(b));
    EXPECT_TRUE(d.in_paste());
    d.clear();
    d.feed(0x1A);
    EXPECT_TRUE(d.take_stop()) << "the paste was not forgotten";
    EXPECT_FALSE(d.has_key());
}

// The plain service: the cursor block as its keypad twins, the keys only the
// enhanced service knows passed over, everything else as it is.
TEST(PlainService, SeesTheKeypadTwinsAndNoEnhancedOnlyKeys) {
    struct Case {
        uint16_t key;
        bool seen;
        uint16_t plain;
        bool extended;  // what the console's character input splits in two
    };
    const Case cases[] = {
        {0x48E0, true, 0x4800, true},  {0x73E0, true, 0x7300, true},  {0x84E0, true, 0x8400, true},
        {0x3B00, true, 0x3B00, true},  {0x0F00, true, 0x0F00, true},  {0x0300, true, 0x0300, true},
        {0x8500, false, 0, true},      {0x8600, false, 0, true},      {0x8DE0, false, 0, true},
        {0x9800, false, 0, true},      {0x0082, true, 0x0082, false}, {0x00E0, true, 0x00E0, false},
        {0x1C0D, true, 0x1C0D, false}, {0x3920, true, 0x3920, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex({c.key}));
        uint16_t plain = 0;
        EXPECT_EQ(posix_host::plain_form(c.key, &plain), c.seen);
        if (c.seen) {
            EXPECT_EQ(hex({plain}), hex({c.plain}));
        }
        EXPECT_EQ(posix_host::is_extended(c.key), c.extended);
    }
}

// The answer to a cursor query among typed keys: where it lies and what it
// says; numbers too long for any terminal come as 0, never as a wrapped
// number; a half or malformed answer is none.
TEST(CursorReply, IsFoundAmongKeysAndNeverOverflows) {
    struct Case {
        const char* name;
        std::string bytes;
        bool found;
        size_t start, end;
        uint16_t row, column;
    };
    const Case cases[] = {
        {"alone", "\x1b[24;1R", true, 0, 7, 24, 1},
        {"among_keys", "ab\x1b[3;70Rcd", true, 2, 9, 3, 70},
        {"after_a_key_sequence", "\x1b[A\x1b[5;6R", true, 3, 9, 5, 6},
        {"largest", "\x1b[9999;9999R", true, 0, 12, 9999, 9999},
        {"row_too_long", "\x1b[99999999999999999999;9R", true, 0, 25, 0, 9},
        {"column_too_long", "\x1b[9;4294967297R", true, 0, 15, 9, 0},
        {"just_past_largest", "\x1b[10000;1R", true, 0, 10, 0, 1},
        {"half", "\x1b[24;1", false, 0, 0, 0, 0},
        {"no_row", "\x1b[;1R", false, 0, 0, 0, 0},
        {"one_number", "\x1b[24R", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t start = 0, end = 0;
        uint16_t row = 0, column = 0;
        bool found = posix_host::find_cursor_reply(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                   c.bytes.size(), &start, &end, &row, &column);
        EXPECT_EQ(found, c.found);
        if (!found || !c.found) continue;
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

// The bytes read ahead keep their order across the ring's end, a Ctrl-C
// goes in where it was typed, and what does not fit is left out.
TEST(TypedAhead, KeepsOrderAcrossTheRingsEndAndTakesABreakInPlace) {
    static posix_host::ByteQueue q;  // 64 KiB: not on the stack
    std::vector<uint8_t> filler(posix_host::ByteQueue::CAPACITY - 3, 'x');
    q.append(filler.data(), filler.size());
    for (size_t i = 0; i < filler.size(); ++i) q.pop_front();
    const uint8_t typed[] = {'1', '9', '9', '6', '\r'};
    q.append(typed, sizeof typed);  // runs over the end of the ring
    q.insert(2, 3);
    std::string got;
    while (!q.empty()) {
        got += static_cast<char>(q.front());
        q.pop_front();
    }
    EXPECT_EQ(got,
              "19\x03"
              "96\r");
    q.append(filler.data(), filler.size());
    q.append(typed, sizeof typed);
    EXPECT_EQ(q.size(), posix_host::ByteQueue::CAPACITY);
    EXPECT_EQ(q.room(), 0u);
}

}  // namespace
