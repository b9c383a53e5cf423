// Redirected output for Linux tools, on its own: which locales ask for
// UTF-8, and what a stream of code page 437 bytes becomes under one.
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
    }
}

}  // namespace
