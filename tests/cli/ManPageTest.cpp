// The manual page and --help describe the same options and exit statuses.
#include "CliFixture.h"

#include <regex>
#include <set>

namespace twinlace {
namespace {

using namespace test;

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern); match != std::sregex_iterator(); ++match)
        found.insert((*match)[1].str());
    return found;
}

// The page's text with roff's escaped hyphens plain.
std::string ManPageText() {
    std::string page = ReadBytes(TWINLACE_MAN_PAGE);
    for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
    return page;
}

const std::regex LongOption(R"((--[a-z][a-z0-9-]*))");
const std::regex ShortOption(R"((?:^|[ ,])(-[a-z])(?=[ ,]|$))");

TEST_F(CliFixture, ManualPageAndHelpAgree) {
    const TRun help = Run({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string page = ManPageText();
    const std::string options = page.substr(page.find(".SH OPTIONS"), page.find(".SH EXIT STATUS") - page.find(".SH OPTIONS"));
    // The examples may run other programs with options of their own (sbatch --array).
    const std::string described = page.substr(0, page.find(".SH EXAMPLES"));
    EXPECT_EQ(Matches(help.out, LongOption), Matches(described, LongOption));
    std::string shortOptions;  // the page's option headings, as the help lists them: "-f, --force"
    for (const auto& line : Matches(options, std::regex(R"(\.BR (-[a-z]) ",)"))) shortOptions += line + ", ";
    EXPECT_EQ(Matches(help.out, std::regex(R"(^  (-[a-z]),)", std::regex::multiline)),
              Matches(shortOptions, ShortOption));

    const std::string statuses = page.substr(page.find(".SH EXIT STATUS"));
    const std::string helpStatuses = help.out.substr(help.out.find("Exit status:"));
    EXPECT_EQ(Matches(statuses.substr(0, statuses.find(".SH ", 4)), std::regex(R"(\.B ([0-9+N]+)\n)")),
              Matches(helpStatuses, std::regex(R"((?:: |, )([0-9+N]+) )")));
}

}  // namespace
}  // namespace twinlace
