// The "credits" content kind: the page layout it enforces, its source form,
// and its reports as file:line.
#include "content/content.h"
#include "support/support.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Finds the kind by its name, so the tests do not depend on its place in the table. ADD_FAILURE is
// used because the fatal assertions return void and cannot stand in a function with a result; the
// first kind is then returned just to have a valid reference.
const ContentKind& creditsKind()
{
    for (int i = 0; i < contentKindCount; ++i)
        if (std::strcmp(contentKinds[i].name, "credits") == 0) return contentKinds[i];
    ADD_FAILURE() << "no credits kind";
    return contentKinds[0];
}

// Takes a page index from 0, while the files count from 1: index 0 reads page1.txt. A failed read
// is recorded as a test failure, but the test goes on with whatever text there is.
std::string sourceOf(int page)
{
    std::string text;
    EXPECT_TRUE(readWholeFile(sourcePath("content/credits/page" + std::to_string(page + 1) + ".txt"), &text));
    return text;
}

// Cuts at each line feed and leaves it out of the line; text after the last line feed is dropped.
// joinLines puts one back after each line, so a file that ends with a line feed survives the round
// trip unchanged.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// 1-based source line of the page line `index` (the index-th bar line).
int sourceLineOf(const std::vector<std::string>& lines, int index)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '|' && index-- == 0) return int(i) + 1;
    return -1;
}

struct Compiled {
    bool ok;
    std::string cpp;
    std::vector<std::string> messages;
};

// Writes both pages into dir, replacing those of an earlier call, and runs the credits kind on
// them. Calls that share a dir thus also share the paths seen in messages.
Compiled compile(const std::string& dir, const std::string& first, const std::string& second)
{
    const std::string paths[2] = {dir + "/page1.txt", dir + "/page2.txt"};
    const std::string texts[2] = {first, second};
    // Binary mode keeps CR LF and LF exactly as the test wrote them. The temporary stream closes
    // at the end of the statement, so the text is on disk before the compiler opens it.
    for (int i = 0; i < 2; ++i) std::ofstream(paths[i], std::ios::binary) << texts[i];
    KindJob job;
    job.sources = {paths[0], paths[1]};
    Diagnostics diag;
    diag.echo = false;
    Compiled result;
    // Success needs both a true result and no recorded error, so a compiler that reports a fault
    // but still returns true counts as failed.
    result.ok = creditsKind().compile(job, &result.cpp, diag) && !diag.failed();
    result.messages = diag.messages;
    return result;
}

}

TEST(CreditsCompiler, TheAuthoredPagesCompileToTheLinkedTables)
{
    const Compiled result = compile(makeScratchDir(), sourceOf(0), sourceOf(1));
    ASSERT_TRUE(result.ok) << (result.messages.empty() ? "" : result.messages[0]);
    EXPECT_NE(result.cpp.find("creditsPageSizes[2] = {" + std::to_string(creditsPageSizes[0]) + ", " +
                              std::to_string(creditsPageSizes[1]) + "}"),
              std::string::npos);
    // The string is built with its stored size, so the comparison covers exactly that many bytes
    // and does not stop at a zero byte.
    EXPECT_NE(result.cpp.find(cppStringLiteral(std::string(creditsPages[1], size_t(creditsPageSizes[1])))),
              std::string::npos);
}

TEST(CreditsCompiler, SourceFormSurvivesCrLfCheckoutsAndKeepsBarsAndHashes)
{
    const std::string dir = makeScratchDir();
    const Compiled plain = compile(dir, sourceOf(0), sourceOf(1));
    std::string crlf;
    for (char c : sourceOf(0)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(compile(dir, crlf, sourceOf(1)).cpp, plain.cpp);

    // Text is everything between the first and the last bar, # and | included.
    std::vector<std::string> lines = splitLines(sourceOf(0));
    // Line numbers start at 1 and the vector at 0, hence the minus one. The middle bar belongs to
    // the text, and the blanks after the last bar must be ignored.
    lines[size_t(sourceLineOf(lines, 19) - 1)] = "|A | B, # C|   ";
    const Compiled edited = compile(dir, joinLines(lines), sourceOf(1));
    ASSERT_TRUE(edited.ok) << (edited.messages.empty() ? "" : edited.messages[0]);
    // The search runs over generated C++ source, so the CR LF that ends the page line appears
    // there as the octal escapes \015\012 and not as two raw bytes.
    EXPECT_NE(edited.cpp.find("A | B, # C\\015\\012"), std::string::npos);
}

TEST(CreditsCompiler, ReportsLayoutAndTextErrorsAtTheirLine)
{
    struct Case {
        int page;
        int index;                 // page line to replace
        std::string replacement;   // the new source line
        std::string message;       // part of the report
    } cases[] = {
        {0, 3, "|We  made|", "page line 3 must be \"We made\""},
        {0, 14, "|                   - tolmek|", "20 spaces"},
        {0, 0, "||lf", "ended by CR LF"},
        {0, 2, "|not empty|", "page line 2 must be empty"},
        {0, 9, "||", "page line 9 must be the note on the making"},
        {1, 8, "|the ones we missed|", "ending with 'forgot!'"},
        {1, 18, "|That was all, thanks for|", "\"That was all, thanks for \""},
        {1, 26, "||", "a bare line feed"},
        {0, 19, "|Velvet Lathe", "ends with '|'"},
        {0, 19, " |Velvet Lathe|", "first column"},
        {0, 19, "|Velvet Lathe|crlf", "only 'lf' may follow"},
        {0, 19, "|\xCE\xA9mega|", "U+03A9 is not in code page 1252"},
        {0, 19, "|Bad \xFF byte|", "invalid UTF-8"},
        {0, 19, "|Tab\there|", "control character"},
        {0, 19, "|" + std::string(255, 'x') + "|", "255 characters, at most 254"},
    };
    const std::string dir = makeScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement.substr(0, 40));
        std::string sources[2] = {sourceOf(0), sourceOf(1)};
        std::vector<std::string> lines = splitLines(sources[c.page]);
        const int line = sourceLineOf(lines, c.index);
        // This must stop the test: sourceLineOf gives -1 when the page has too few bar lines, and
        // the next statement uses the number as an index.
        ASSERT_GT(line, 0);
        lines[size_t(line - 1)] = c.replacement;
        sources[c.page] = joinLines(lines);
        const Compiled result = compile(dir, sources[0], sources[1]);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cpp.empty());
        // One bad line must give one report, with no follow-on errors from the lines after it.
        ASSERT_EQ(result.messages.size(), 1u) << (result.messages.empty() ? "" : result.messages[0]);
        const std::string where = dir + "/page" + std::to_string(c.page + 1) + ".txt:" + std::to_string(line) + ": ";
        EXPECT_EQ(result.messages[0].substr(0, where.size()), where) << result.messages[0];
        EXPECT_NE(result.messages[0].find(c.message), std::string::npos) << result.messages[0];
    }
}

TEST(CreditsCompiler, ReportsShortPagesAndWrongSourceCounts)
{
    const std::string dir = makeScratchDir();
    std::vector<std::string> lines = splitLines(sourceOf(1));
    const int last = sourceLineOf(lines, 26);
    // Cutting at last - 1 keeps the lines before the 27th bar line and drops that line with
    // everything after it.
    lines.resize(size_t(last - 1));   // the bare line feed gone: 26 lines
    const Compiled shortPage = compile(dir, sourceOf(0), joinLines(lines));
    ASSERT_EQ(shortPage.messages.size(), 1u);
    EXPECT_NE(shortPage.messages[0].find("page2.txt:"), std::string::npos);
    EXPECT_NE(shortPage.messages[0].find("has 26 lines, the show reads 27"), std::string::npos);

    KindJob job;
    // page1.txt is still there from the compile above, so the refusal is about the number of
    // sources and not about a missing file. The kind is called directly because compile() always
    // passes two.
    job.sources = {dir + "/page1.txt"};
    Diagnostics diag;
    diag.echo = false;
    std::string cpp;
    EXPECT_FALSE(creditsKind().compile(job, &cpp, diag));
    ASSERT_EQ(diag.messages.size(), 1u);
    EXPECT_NE(diag.messages[0].find("exactly two sources"), std::string::npos);
}
