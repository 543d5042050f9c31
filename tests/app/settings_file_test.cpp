// Finding the settings file, the not-found text, and YAML read into values by lower-case key.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/settings_file.hpp"
#include "support/child_process.hpp"
#include "support/error_text.hpp"

namespace skinledger {

namespace {

using namespace std::string_literals;

TEST(SettingsFileCandidates, TriesTwelveExtensionsThenTheBareName) {
    const std::vector<std::string> expected = {
        "config.txt.json",   "config.txt.toml",       "config.txt.yaml",
        "config.txt.yml",    "config.txt.properties", "config.txt.props",
        "config.txt.prop",   "config.txt.hcl",        "config.txt.tfvars",
        "config.txt.dotenv", "config.txt.env",        "config.txt.ini",
        "config.txt"};
    EXPECT_EQ(settingsFileCandidates(), expected);
}

TEST(SettingsNotFoundText, QuotesBothValues) {
    struct Case {
        std::string directory;
        std::string text;
    };
    const Case cases[] = {
        {"D:\\tools", R"(Config File "config.txt" Not Found in "[D:\\tools]")"},
        {"/home/交易", R"(Config File "config.txt" Not Found in "[/home/交易]")"},
        {"/a \"b\"", R"(Config File "config.txt" Not Found in "[/a \"b\"]")"},
        {"/a\tb\nc\x01\x7F", R"(Config File "config.txt" Not Found in "[/a\tb\nc\x01\x7f]")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settingsNotFoundText(c.directory), c.text);
}

TEST(ParseSettingsText, LowersKeysAndTypesValues) {
    const OrError<SettingValues> file = parseSettingsText("ExchangeRate: '7.1'\n"
                                                          "INTERVAL: 2.9\n"
                                                          "httpProxy: -1\n"
                                                          "BuffStart: \"2023-01-01 00:00:00\"\n"
                                                          "buffEnd: 2023-01-01 00:00:00\n"
                                                          "steamStart: ~\n"
                                                          "nested: {InnerKey: [1, 2]}\n"
                                                          "quotedNull: 'null'\n");
    ASSERT_EQ(errorText(file), "");
    const SettingValues& values = std::get<SettingValues>(file);
    EXPECT_EQ(std::get<std::string>(values.at("exchangerate")), "7.1");
    EXPECT_EQ(std::get<double>(values.at("interval")), 2.9);
    EXPECT_EQ(std::get<std::int64_t>(values.at("httpproxy")), -1);
    EXPECT_EQ(std::get<std::string>(values.at("buffstart")), "2023-01-01 00:00:00");
    EXPECT_EQ(formatIsoTime(std::get<PointInTime>(values.at("buffend"))), "2023-01-01T00:00:00Z");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(values.at("steamstart")));
    EXPECT_TRUE(std::holds_alternative<YamlCollection>(values.at("nested")));
    EXPECT_EQ(std::get<std::string>(values.at("quotednull")), "null");
}

TEST(ParseSettingsText, ReadsUtf16WithItsMark) {
    const OrError<SettingValues> file = parseSettingsText("\xFF\xFEi\0:\0 \0\x35\0"s);
    ASSERT_EQ(errorText(file), "");
    EXPECT_EQ(std::get<std::int64_t>(std::get<SettingValues>(file).at("i")), 5);
}

TEST(ParseSettingsText, EmptyFilesAndCommentsHoldNoSetting) {
    for (const char* text : {"", "# only a comment\n", "---\n", "\xEF\xBB\xBF", "~\n"}) {
        const OrError<SettingValues> file = parseSettingsText(text);
        EXPECT_EQ(errorText(file), "") << text;
        EXPECT_TRUE(std::get<SettingValues>(file).empty()) << text;
    }
}

TEST(ParseSettingsText, FailsWhenTheTopLevelIsNoMapping) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"- 1\n- 2\n", "While parsing config: the top level is a list, not a mapping of keys to "
                       "values"},
        {"7.1\n", "While parsing config: the top level is a single value, not a mapping of keys "
                  "to values"},
        {"a: [1, 2\n", "While parsing config: line "},
        {"a: 1\n# \xD6\xD0\xCE\xC4\n", "While parsing config: line 2: invalid UTF-8 byte 0xD6"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(errorText(parseSettingsText(c.text)).starts_with(c.error))
            << errorText(parseSettingsText(c.text));
}

TEST(ParseSettingsText, ReadsEveryKindOfLineBreak) {
    for (const char* text :
         {"exchangeRate: 7\ninterval: '3'\n", "exchangeRate: 7\r\ninterval: '3'\r\n",
          "exchangeRate: 7\rinterval: '3'\r", "exchangeRate: 7\rinterval: '3'"}) {
        const OrError<SettingValues> file = parseSettingsText(text);
        ASSERT_EQ(errorText(file), "") << text;
        EXPECT_EQ(std::get<std::int64_t>(std::get<SettingValues>(file).at("exchangerate")), 7)
            << text;
        EXPECT_EQ(std::get<std::string>(std::get<SettingValues>(file).at("interval")), "3") << text;
    }
}

// Faults that the YAML library lets pass by itself.
TEST(ParseSettingsText, FailsOnAQuoteNeverClosedOrALastKeyWithoutColon) {
    struct Case {
        std::string text;
        std::string error; // empty: a valid file
    };
    const Case cases[] = {
        {"exchangeRate: 7\nbuffStart: \"2023-01-01\nbuffEnd: 2023-02-01\n",
         "While parsing config: line 3, column 20: illegal EOF in scalar"},
        {"buffStart: '2023-01-01\n# note\n\n", "While parsing config: line 2, column 7: "
                                               "illegal EOF in scalar"},
        {"a: 1\n\"b: 2\r\n", "While parsing config: line 2, column 6: illegal EOF in scalar"},
        {"exchangeRate: 7\ninterval 5\n",
         "While parsing config: line 2, column 1: could not find expected ':'"},
        {"exchangeRate: 7\ninterval 5", "While parsing config: line 2, column 1: could not find "
                                        "expected ':'"},
        {"x:\n  y: 1\n  z\n",
         "While parsing config: line 3, column 3: could not find expected ':'"},
        {"x:\n  - y: 1\n    z\n",
         "While parsing config: line 3, column 5: could not find expected ':'"},
        {"a: \"x\" \n", ""},
        {"a: 'it''s'\n\n", ""},
        {"a:\n", ""},
        {"a:", ""},
        {"? a\n", ""},
        {"x:\n  y:\n", ""},
        {"x:\n  - a:\n", ""},
        {"{a, b: 1}\n", ""},
        {"a: |+\n  kept\n\n", ""},
        // Values that hold themselves, and one met twice.
        {"a: &x [*x]\n", ""},
        {"a: &x {b: *x}\nc\n",
         "While parsing config: line 2, column 1: could not find expected ':'"},
        {"x: &a {k: [1, {j: 2}]}\ny: *a\nz: [*a, *a]\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(parseSettingsText(c.text)), c.error) << c.text;
}

// The first candidate that is a file is read, whatever its extension says, as YAML: a directory
// under a candidate's name is passed over, and JSON reads as the YAML it also is.
TEST(LoadSettingsFile, ReadsTheFirstCandidateThatIsAFileAsYaml) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> files; // name, text; no text: a directory
        std::int64_t interval;
    };
    const Case cases[] = {
        {{{"config.txt.json", ""},
          {"config.txt", "interval: 1\n"},
          {"config.txt.yaml", "interval: 2\n"},
          {"config.txt.ini", "interval: 3\n"}},
         2},
        {{{"config.txt.json", "{\"interval\": 4}"}}, 4},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& [name, text] : c.files)
            if (text.empty())
                std::filesystem::create_directory(dir.file(name));
            else
                writeTextFile(dir.file(name), text);
        const OrError<SettingValues> file = loadSettingsFile(dir.path);
        ASSERT_EQ(errorText(file), "") << c.interval;
        EXPECT_EQ(std::get<std::int64_t>(std::get<SettingValues>(file).at("interval")), c.interval);
    }
}

TEST(LoadSettingsFile, NamesTheDirectoryWhenNothingIsFound) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("config.txt"));
    EXPECT_EQ(errorText(loadSettingsFile(dir.path)),
              "Config File \"config.txt\" Not Found in \"[" + dir.path + "]\"");
}

TEST(LoadSettingsFile, GivesTheSystemsReasonWhenTheFileCannotBeRead) {
    // A socket is no directory, so it is the file found, and opening it fails even for root.
    TempDir dir;
    const std::string path = dir.file("config.txt");
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errorText(loadSettingsFile(dir.path)),
              "open " + path + ": No such device or address");
    ::close(socket);
}

} // namespace

} // namespace skinledger
