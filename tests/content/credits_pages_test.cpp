// The compiled credits pages: the exact bytes the page reader depends on.
#include "content/content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct PageLine {
    std::string text;   // without its ending
    bool crlf;          // ended by CR LF, else by a bare LF
};

std::vector<PageLine> linesOf(int page)
{
    const std::string bytes(creditsPages[page], size_t(creditsPageSizes[page]));
    std::vector<PageLine> lines;
    size_t start = 0;
    for (size_t lf; (lf = bytes.find('\n', start)) != std::string::npos; start = lf + 1) {
        const bool crlf = lf > start && bytes[lf - 1] == '\r';
        lines.push_back({bytes.substr(start, lf - start - (crlf ? 1 : 0)), crlf});
    }
    EXPECT_EQ(start, bytes.size()) << "page " << page + 1 << " ends inside a line";
    return lines;
}

}

TEST(CreditsPages, LineEndsAsTheReaderExpects)
{
    const std::vector<PageLine> first = linesOf(0), second = linesOf(1);
    // The first page: 27 read lines and one more line end; the second ends
    // with its 27th line, a bare line feed.
    ASSERT_EQ(first.size(), 28u);
    ASSERT_EQ(second.size(), 27u);
    for (const PageLine& line : first) EXPECT_TRUE(line.crlf) << line.text;
    for (size_t i = 0; i < 26; ++i) EXPECT_TRUE(second[i].crlf) << i;
    EXPECT_FALSE(second[26].crlf);
    EXPECT_EQ(second[26].text, "");
    EXPECT_EQ(std::string(creditsPages[1] + creditsPageSizes[1] - 5, 5), "\r\n\r\n\n");
    for (int page = 0; page < 2; ++page) {
        // No stray carriage return or terminator inside the text, and every
        // line fits the reader's 256-byte buffer with its line end.
        EXPECT_EQ(std::strlen(creditsPages[page]), size_t(creditsPageSizes[page]));
        for (const PageLine& line : page == 0 ? first : second) {
            EXPECT_EQ(line.text.find('\r'), std::string::npos);
            EXPECT_LE(line.text.size(), 254u);
        }
    }
}

TEST(CreditsPages, OneGreetingAbove127InCodePage1252)
{
    int high = 0;
    for (int page = 0; page < 2; ++page)
        for (int i = 0; i < creditsPageSizes[page]; ++i) high += static_cast<unsigned char>(creditsPages[page][i]) > 127;
    EXPECT_EQ(high, 1);
    // o with diaeresis, one byte, in a greetings line.
    const std::vector<PageLine> first = linesOf(0);
    bool found = false;
    for (size_t i = 19; i <= 25; ++i) found = found || first[i].text.find('\xF6') != std::string::npos;
    EXPECT_TRUE(found);
}

TEST(CreditsPages, TheInvitationPointsUnderExampleOrg)
{
    const std::string address = linesOf(1)[14].text;
    const std::string domain = ".example.org";
    ASSERT_GE(address.size(), domain.size());
    EXPECT_EQ(address.substr(address.size() - domain.size()), domain);
}
