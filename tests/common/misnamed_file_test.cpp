// Near names of the files the program reads: which file is taken for which name, and the line
// that says to rename it.
#include "common/misnamed_file.hpp"

#include <gtest/gtest.h>

namespace skinledger {

// Found by argument-dependent look-up, hence outside the unnamed namespace.
void PrintTo(const MisnamedFile& file, std::ostream* out) {
    *out << "{" << file.found << " for " << file.meant << "}";
}

namespace {

const std::vector<std::string> settingsNames = {"config.txt.json", "config.txt.yaml", "config.txt"};

TEST(MisnamedFile, FindsANameThatDiffersByATrailingTxtBlanksOrLetterCase) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> accepted;
        std::optional<MisnamedFile> expected;
    };
    const Case cases[] = {
        {{"config.txt.txt"}, settingsNames, MisnamedFile{"config.txt.txt", "config.txt"}},
        {{"config.txt.txt.txt"}, settingsNames, MisnamedFile{"config.txt.txt.txt", "config.txt"}},
        // Saved without an extension: the Explorer shows it as it shows config.txt.
        {{"config"}, settingsNames, MisnamedFile{"config", "config.txt"}},
        {{"Config.TXT"}, settingsNames, MisnamedFile{"Config.TXT", "config.txt"}},
        {{"config .txt "}, settingsNames, MisnamedFile{"config .txt ", "config.txt"}},
        {{"config\xE3\x80\x80.txt"},
         settingsNames,
         MisnamedFile{"config\xE3\x80\x80.txt", "config.txt"}},
        {{"config.txt.yaml.txt"},
         settingsNames,
         MisnamedFile{"config.txt.yaml.txt", "config.txt.yaml"}},
        {{"cookies_buff.txt.txt", "cookies_steam.txt.txt"},
         {"cookies_steam.txt"},
         MisnamedFile{"cookies_steam.txt.txt", "cookies_steam.txt"}},
        // The first accepted name wins, then the least file name.
        {{"config.txt.txt", "config.txt.json.txt"},
         settingsNames,
         MisnamedFile{"config.txt.json.txt", "config.txt.json"}},
        {{"config.txt.txt", "Config.txt"}, settingsNames, MisnamedFile{"Config.txt", "config.txt"}},
        // Other differences are other files.
        {{"config.yaml.txt", "config.json", "config1.txt", "config.txt.bak", "config_txt.txt",
          "myconfig.txt", ".txt"},
         settingsNames,
         std::nullopt},
        {{"cookies_buff.txt.txt"}, {"cookies_steam.txt"}, std::nullopt},
        {{"cookies-buff.txt"}, {"cookies_buff.txt"}, std::nullopt},
        // A file that has the name is no near name of it.
        {{"cookies_buff.txt"}, {"cookies_buff.txt"}, std::nullopt},
        {{}, settingsNames, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MisnamedFile> found = findMisnamedFile(c.files, c.accepted);
        std::string files;
        for (const std::string& name : c.files)
            files += "<" + name + ">";
        EXPECT_EQ(found, c.expected) << files;
    }
}

TEST(MisnamedFile, AdviceMentionsHiddenExtensionsOnlyWhenATxtMadeTheDifference) {
    struct Case {
        MisnamedFile file;
        std::string line;
    };
    const Case cases[] = {
        {{"config.txt.txt", "config.txt"},
         "找到了文件\"config.txt.txt\"，请把它改名为\"config.txt\""
         "(Windows默认隐藏文件扩展名，资源管理器里看不到文件名末尾的.txt)"},
        {{"cookies_buff", "cookies_buff.txt"},
         "找到了文件\"cookies_buff\"，请把它改名为\"cookies_buff.txt\""
         "(Windows默认隐藏文件扩展名，资源管理器里看不到文件名末尾的.txt)"},
        {{"Cookies_Steam .txt", "cookies_steam.txt"},
         "找到了文件\"Cookies_Steam .txt\"，请把它改名为\"cookies_steam.txt\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renameAdvice(c.file), c.line);
}

} // namespace

} // namespace skinledger
