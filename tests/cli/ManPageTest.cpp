// The manual page and --help describe the same options and exit statuses.
#include "CliFixture.h"

#include <twinlace/ChannelLayout.h>

#include <algorithm>
#include <cstdio>

#include <regex>
#include <set>
#include <sstream>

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

// The speaker layouts the README and the manual list, "name markers mask"
// each, and the layouts both completions offer, are the core's table (and
// poly), none more or fewer; the ambisonic ones are named in both texts.
TEST(LayoutTable, EveryListOfLayoutsIsTheCoresTable) {
    std::set<std::string> rows, names, ambisonic;
    for (const auto& layout : KnownLayouts()) {
        names.insert(layout.name);
        if (layout.kind != TChannelLayout::TKind::Speakers) ambisonic.insert(layout.name);
        if (layout.name == "stereo" || layout.kind != TChannelLayout::TKind::Speakers) continue;  // listed apart
        std::string markers;
        for (const auto& marker : layout.markers) markers += (markers.empty() ? "" : " ") + marker;
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%X", static_cast<unsigned>(layout.mask));
        rows.insert(layout.name + " " + markers + " " + mask);
    }
    const std::string source = TWINLACE_SOURCE_DIR;
    const auto rowsIn = [](const std::string& text, const std::regex& row) {
        std::set<std::string> found;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), row); match != std::sregex_iterator(); ++match)
            found.insert((*match)[1].str() + " " + (*match)[2].str() + " " + (*match)[3].str());
        return found;
    };
    EXPECT_EQ(rowsIn(ReadBytes(source + "/README.md"), std::regex(R"(\| ([^ |]+) \| ([A-Za-z ]+) \| (0x[0-9A-F]+) \|)")), rows);
    EXPECT_EQ(rowsIn(ManPageText(), std::regex("\n([^\t\n]+)\t([A-Za-z ]+)\t(0x[0-9A-F]+)(?=\n)")), rows);
    for (const auto& name : ambisonic) {
        EXPECT_NE(ReadBytes(source + "/README.md").find("`" + name + "`"), std::string::npos) << name << " in the README";
        EXPECT_NE(ManPageText().find("\\fB" + name + "\\fR"), std::string::npos) << name << " in the manual";
    }

    const auto words = [](const std::string& list) {
        std::set<std::string> found;
        std::string word;
        for (std::istringstream in(list); in >> word;) {
            for (std::size_t at; (at = word.find('\\')) != std::string::npos;) word.erase(at, 1);  // zsh's \( \)
            found.insert(word);
        }
        return found;
    };
    names.insert(TracksLayout({}).name);  // a recorder's tracks, offered by name too
    std::smatch match;
    const std::string bash = ReadBytes(source + "/completions/twinlace-cli.bash");
    ASSERT_TRUE(std::regex_search(bash, match, std::regex(R"re(--layout\)\s+mapfile -t COMPREPLY < <\(compgen -W "([^"]+)")re")));
    EXPECT_EQ(words(match[1].str()), names);
    const std::string zsh = ReadBytes(source + "/completions/_twinlace-cli");
    ASSERT_TRUE(std::regex_search(zsh, match, std::regex(R"re(:layout:\((.+?)\)' )re")));
    EXPECT_EQ(words(match[1].str()), names);
    // The manual's --layout names each one too.
    const std::string page = ManPageText();
    const std::size_t from = page.find(".BR --layout");
    std::string option = page.substr(from, page.find(".TP", from) - from);
    std::replace_if(option.begin(), option.end(), [](char c) { return c == '"' || c == ','; }, ' ');
    const auto listed = words(option);
    for (const auto& name : names) EXPECT_TRUE(listed.contains(name)) << name << " in the manual's --layout";
}

}  // namespace
}  // namespace twinlace
