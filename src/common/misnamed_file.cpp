// Spotting the settings or cookie file saved under a near name, so that the not-found message can
// say which file to rename.
#include "common/misnamed_file.hpp"

#include <algorithm>
#include <string_view>

#include "common/text/ascii.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

// Blanks a name may pick up when typed: ASCII ones, the no-break space and the ideographic space
// of a Chinese input method.
constexpr std::string_view blanks[] = {" ", "\t", "\xC2\xA0", "\xE3\x80\x80"};

std::string withoutBlanks(std::string name) {
    for (std::string_view blank : blanks)
        for (std::size_t at = name.find(blank); at != std::string::npos; at = name.find(blank, at))
            name.erase(at, blank.size());
    return name;
}

// The name in lower case and without blanks.
std::string folded(const std::string& name) {
    return toLowerAscii(withoutBlanks(name));
}

// The folded name without any trailing ".txt": what two near names have in common.
std::string stem(const std::string& name) {
    std::string key = folded(name);
    constexpr std::string_view txt = ".txt";
    while (key.ends_with(txt))
        key.erase(key.size() - txt.size());
    return key;
}

} // namespace

std::optional<MisnamedFile> findMisnamedFile(std::vector<std::string> fileNames,
                                             const std::vector<std::string>& acceptedNames) {
    std::sort(fileNames.begin(), fileNames.end());
    for (const std::string& meant : acceptedNames)
        for (const std::string& found : fileNames)
            if (found != meant && stem(found) == stem(meant))
                return MisnamedFile{found, meant};
    return std::nullopt;
}

std::string renameAdvice(const MisnamedFile& file) {
    std::string line = "找到了文件\"" + file.found + "\"，请把它改名为\"" + file.meant + "\"";
    // Only a ".txt" more or less is hidden by the Explorer; blanks and letter case show.
    if (folded(file.found) != folded(file.meant))
        line += "(Windows默认隐藏文件扩展名，资源管理器里看不到文件名末尾的.txt)";
    return line;
}

std::optional<std::string> misnamedFileAdvice(const std::string& directory,
                                              const std::vector<std::string>& acceptedNames) {
    const std::optional<MisnamedFile> file =
        findMisnamedFile(platform::fileNamesIn(directory), acceptedNames);
    if (!file)
        return std::nullopt;
    return renameAdvice(*file);
}

} // namespace skinledger
