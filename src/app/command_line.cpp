// Help, the version and refused arguments, decided before start-up so that none of them creates
// a file; and the one argument that changes how the run reads.
#include "app/command_line.hpp"

#include "app/banner.hpp"

namespace skinledger {

namespace {

const char* const usage =
    "用法: skinledger [--help | --version | --refresh]\n"
    "不带参数运行时，读取你的 BUFF 出售记录和 Steam 交易、购买记录，\n"
    "算出每笔 BUFF 出售的成本、利润和利润率，在当前目录写出一个 .xlsx 利润表。\n"
    "它从当前目录读取三个文件:\n"
    "  config.txt          设置: 卡价、翻页间隔、Steam 代理、日期范围\n"
    "  cookies_buff.txt    在浏览器登录 BUFF 后导出的 cookies\n"
    "  cookies_steam.txt   在浏览器登录 Steam 社区后导出的 cookies\n"
    "选项:\n"
    "  -h, --help, /?      显示本说明\n"
    "  --version           显示程序名称和版本\n"
    "  --refresh           重新读取全部历史记录，替换本地历史记录文件中保存的内容\n"
    "                      (config.txt 中 historyCache: true 时；未开启时与不带参数运行相同)\n"
    "使用说明: 压缩包里的 使用说明.txt，内容同 README.zh-CN.md(源代码中在项目根目录；\n"
    "英文版 README.md)。\n";

bool asksForHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h" || argument == "/?";
}

constexpr const char* refreshArgument = "--refresh";

bool isKnown(const std::string& argument) {
    return asksForHelp(argument) || argument == "--version" || argument == refreshArgument;
}

// Control characters would break the one line that names the argument.
std::string shown(std::string argument) {
    for (char& c : argument)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return '"' + argument + '"';
}

CommandLineExit refused(const std::string& line) {
    return {line + "\n" + usage, 2};
}

} // namespace

std::optional<CommandLineExit> commandLineExit(const std::vector<std::string>& commandLine) {
    if (commandLine.size() <= 1)
        return std::nullopt;
    for (std::size_t i = 1; i < commandLine.size(); ++i)
        if (!isKnown(commandLine[i]))
            return refused("无法识别的参数: " + shown(commandLine[i]));
    // Each option stands alone.
    if (commandLine.size() > 2)
        return refused("多余的参数: " + shown(commandLine[2]));
    if (commandLine[1] == refreshArgument)
        return std::nullopt;
    if (asksForHelp(commandLine[1]))
        return CommandLineExit{usage, 0};
    return CommandLineExit{nameAndVersion() + "\n", 0};
}

bool asksForRefresh(const std::vector<std::string>& commandLine) {
    return commandLine.size() == 2 && commandLine[1] == refreshArgument;
}

} // namespace skinledger
