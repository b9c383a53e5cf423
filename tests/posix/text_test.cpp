// Redirected output and input for Linux tools, on their own: which locales
// ask for UTF-8, what a stream of code page 437 bytes becomes under one, and
// what a UTF-8 standard input gives the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/posix_text.h"

namespace {

struct LocaleCase {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
};

TEST(Locale, TheFirstOfLcAllLcCtypeAndLangThatIsSetDecides) {
    const LocaleCase cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "fr_FR.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "fr_FR.ISO-8859-1", false},
        {nullptr, nullptr, "fr_FR", false},
        {nullptr, nullptr, "UTF-8", false},  // no code set part
        {nullptr, nullptr, "fr_FR.UTF-16", false},
        {nullptr, "C.UTF-8", "C", true},
        {nullptr, "C", "C.UTF-8", false},
        {"C", "C.UTF-8", "C.UTF-8", false},
        {"C.UTF-8", "C", "C", true},
        {"", "", "C.UTF-8", true},  // set but empty counts as unset
        {"", "POSIX", "C.UTF-8", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(posix_host::utf8_locale(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << "LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
            << " LC_CTYPE=" << (c.lc_ctype ? c.lc_ctype : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

// The bytes fed one at a time, as the stream's writes feed them.
std::string encode(bool utf8, const std::string& bytes) {
    posix_host::StreamEncoder encoder(utf8);
    std::string out;
    for (char b : bytes) {
        char buf[3];
        out.append(buf, encoder.encode(static_cast<uint8_t>(b), buf));
    }
    return out;
}

// The bytes fed as two runs, cut at `cut`, as the stream's writes of whole
// texts feed them.
std::string encode_runs(bool utf8, const std::string& bytes, size_t cut) {
    posix_host::StreamEncoder encoder(utf8);
    std::string out(bytes.size() * 3, '\0');
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t n = encoder.encode(p, cut, out.data());
    n += encoder.encode(p + cut, bytes.size() - cut, out.data() + n);
    out.resize(n);
    return out;
}

struct StreamCase {
    const char* name;
    std::string dos;
    std::string utf8;
};

TEST(StreamEncoder, UnderUtf8GlyphsBecomeUtf8AndEveryLineEndOneLf) {
    const StreamCase cases[] = {
        {"ascii", "abc", "abc"},
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"empty_rows", "\r\n\r\n", "\n\n"},
        {"lone_lf", "a\nb", "a\nb"},
        {"lone_cr", "a\rb", "a\nb"},
        {"cr_at_end", "a\r", "a\n"},
        {"cr_cr_lf", "a\r\r\nb", "a\n\nb"},
        {"lf_cr", "a\n\rb", "a\n\nb"},
        {"accents",
         "ann\x82"
         "e \x85 syst\x8A"
         "me",
         "année à système"},
        {"box_and_greek", "\xC9\xCD\xBB\xE0\xFF", "╔═╗α\xC2\xA0"},
        {"controls_stay", std::string("\x00\x07\x09\x1B\x7F", 5),
         std::string("\x00\x07\x09\x1B\x7F", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(true, c.dos), c.utf8);
        EXPECT_EQ(encode(false, c.dos), c.dos) << "other locales get the DOS bytes";
        for (size_t cut = 0; cut <= c.dos.size(); ++cut) {
            EXPECT_EQ(encode_runs(true, c.dos, cut), c.utf8) << "runs cut at " << cut;
            EXPECT_EQ(encode_runs(false, c.dos, cut), c.dos) << "runs cut at " << cut;
        }
    }
}

// The input fed one byte at a time, as the reads of standard input feed
// it, each byte decoded taken at once; then the end of the input.
std::string decode(const std::string& input) {
    posix_host::InputDecoder decoder;
    std::string out;
    uint8_t b = 0;
    for (char c : input) {
        decoder.feed(static_cast<uint8_t>(c));
        while (decoder.take(&b)) out += static_cast<char>(b);
    }
    decoder.end();
    while (decoder.take(&b)) out += static_cast<char>(b);
    return out;
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::string dos;
};

TEST(InputDecoder, Utf8BecomesCodePage437AndWhatIsNoUtf8StaysAsItIs) {
    const DecodeCase cases[] = {
        {"ascii_and_controls", std::string("1996\r\n\x03\x1a\x00", 9),
         std::string("1996\r\n\x03\x1a\x00", 9)},
        {"two_bytes", "1996 \xC3\xA9t\xC3\xA9", "1996 \x82t\x82"},            // "été"
        {"three_bytes", "\xE2\x95\x94\xE2\x95\x90\xCE\xB1", "\xC9\xCD\xE0"},  // "╔═α"
        {"no_break_space", "\xC2\xA0", "\xFF"},
        {"not_in_the_code_page", "a\xE2\x82\xAC\xF0\x9F\x98\x80z", "az"},  // "€", an emoji
        {"glyph_of_a_control_code", "a\xE2\x99\xA5z", "az"},               // the heart is no Ctrl-C
        {"lone_continuation", "a\xA9z", "a\xA9z"},
        {"latin1_e_acute", "\xE9t\xE9", "\xE9t\xE9"},
        {"lead_cut_by_ascii",
         "\xC3"
         "A",
         "\xC3"
         "A"},
        {"lead_cut_by_a_lead", "\xE2\x95\xC3\xA9", "\xE2\x95\x82"},
        {"invalid_leads", "\xC0\xAF\xF5\xFF", "\xC0\xAF\xF5\xFF"},
        {"overlong", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"past_10ffff", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"cut_by_the_end", "1996\xE2\x95", "1996\xE2\x95"},
        {"mark_at_the_start",
         "\xEF\xBB\xBF"
         "1996",
         "1996"},
        {"mark_twice",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "1",
         "1"},  // the second: no glyph
        {"mark_after_a_byte",
         "1\xEF\xBB\xBF"
         "2",
         "12"},
        {"half_mark_at_the_start",
         "\xEF\xBB"
         "1",
         "\xEF\xBB"
         "1"},
        {"invalid_byte_then_mark", "\xFF\xEF\xBB\xBF", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.input), c.dos);
    }
}

// A character begun waits for its last byte; what an invalid byte breaks
// off comes out whole, that byte behind it.
TEST(InputDecoder, ACharacterBegunWaitsForItsRest) {
    posix_host::InputDecoder decoder;
    uint8_t b = 0;
    decoder.feed(0xE2);
    EXPECT_EQ(decoder.missing(), 2u);
    decoder.feed(0x95);
    EXPECT_EQ(decoder.missing(), 1u);
    EXPECT_FALSE(decoder.take(&b));
    decoder.feed('x');
    EXPECT_EQ(decoder.missing(), 0u);
    std::string out;
    while (decoder.take(&b)) out += static_cast<char>(b);
    EXPECT_EQ(out, "\xE2\x95x");
}

}  // namespace
