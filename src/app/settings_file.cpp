// The settings file: which name is read, how its bytes become text, and how YAML becomes values.
#include "app/settings_file.hpp"

#include <cstdio>
#include <yaml-cpp/yaml.h>

#include "app/settings_encoding.hpp"
#include "common/misnamed_file.hpp"
#include "common/text/ascii.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr const char* settingsFileName = "config.txt";

// Between double quotes, with backslashes and quotes escaped and control characters written as
// escapes, so an odd directory name still shows on one line.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

Error parseFailure(std::string what) {
    return Error{.context = "While parsing config", .reason = std::move(what)};
}

Error faultAt(const YAML::Mark& mark, const std::string& what) {
    if (mark.is_null())
        return parseFailure(what);
    return parseFailure("line " + std::to_string(mark.line + 1) + ", column " +
                        std::to_string(mark.column + 1) + ": " + what);
}

Error yamlFault(const YAML::Exception& fault) {
    return faultAt(fault.mark, fault.msg);
}

// YAML takes a carriage return, alone or before a line feed, as a line break; yaml-cpp knows only
// the pair and fails on a file saved with lone carriage returns.
std::string withLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r') {
            out += text[at];
            continue;
        }
        out += '\n';
        if (at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
    }
    return out;
}

// yaml-cpp lets two faults of the file pass. A quoted value never closed runs on to the end of a
// file that ends in a line break, swallowing the settings below it; without the final line breaks
// yaml-cpp reports it.
MaybeError unclosedQuote(const std::string& text) {
    try {
        (void)YAML::Load(text.substr(0, text.find_last_not_of(" \t\n") + 1));
    } catch (const YAML::Exception& fault) {
        if (fault.msg == YAML::ErrorMsg::EOF_IN_SCALAR)
            return yamlFault(fault);
    }
    return std::nullopt;
}

// The other: a last line without ":" becomes a key whose null value stands where the key does.
// The walk goes in the order of the text; a collection met again through an alias lies behind it
// and is passed over, so a value that holds itself ("a: &x [*x]") cannot make the walk endless.
MaybeError keyWithoutColon(const YAML::Node& node, int& reached) {
    for (const auto& item : node) {
        const bool entry = node.IsMap();
        if (entry && item.second.IsNull() && item.second.Mark().pos == item.first.Mark().pos)
            return faultAt(item.first.Mark(), "could not find expected ':'");
        const YAML::Node child = entry ? item.second : static_cast<YAML::Node>(item);
        if (!(child.IsMap() || child.IsSequence()) || child.Mark().pos <= reached)
            continue;
        reached = child.Mark().pos;
        if (MaybeError fault = keyWithoutColon(child, reached))
            return fault;
    }
    return std::nullopt;
}

// A quoted scalar, or one with an explicit tag, is text; only plain ones are typed.
YamlValue valueOf(const YAML::Node& node) {
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        if (node.Tag() == "?")
            return plainScalar(node.Scalar());
        return node.Scalar();
    case YAML::NodeType::Sequence:
    case YAML::NodeType::Map:
        return YamlCollection{};
    default:
        return std::monostate{};
    }
}

const char* topLevelKind(const YAML::Node& root) {
    return root.IsSequence() ? "a list" : "a single value";
}

// The first candidate that is a file.
std::optional<std::string> settingsFilePath(const std::string& directory) {
    for (const std::string& name : settingsFileCandidates()) {
        std::string path = platform::joinPath(directory, name);
        if (platform::pathKind(path) == platform::PathKind::file)
            return path;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::string> settingsFileCandidates() {
    std::vector<std::string> names;
    for (const char* extension : {"json", "toml", "yaml", "yml", "properties", "props", "prop",
                                  "hcl", "tfvars", "dotenv", "env", "ini"})
        names.push_back(std::string(settingsFileName) + "." + extension);
    names.push_back(settingsFileName);
    return names;
}

std::string settingsNotFoundText(const std::string& directory) {
    return "Config File " + quoted(settingsFileName) + " Not Found in " +
           quoted("[" + directory + "]");
}

OrError<SettingValues> parseSettingsText(std::string_view bytes) {
    const OrError<std::string> decoded = decodeSettingsText(bytes);
    if (const Error* failed = errorOf(decoded))
        return parseFailure(failed->reason);
    const std::string text = withLineFeeds(std::get<std::string>(decoded));
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& fault) {
        return yamlFault(fault);
    }
    if (MaybeError fault = unclosedQuote(text))
        return *fault;
    int reached = root.Mark().pos;
    if (MaybeError fault = keyWithoutColon(root, reached))
        return *fault;
    SettingValues values;
    if (root.IsNull())
        return values;
    if (!root.IsMap())
        return parseFailure(std::string("the top level is ") + topLevelKind(root) +
                            ", not a mapping of keys to values");
    // Nested mappings are never read, so lowering the top level's keys lowers every key read.
    for (const auto& entry : root)
        if (entry.first.IsScalar())
            values.emplace(toLowerAscii(entry.first.Scalar()), valueOf(entry.second));
    return values;
}

OrError<SettingValues> loadSettingsFile(const std::string& directory) {
    const std::optional<std::string> path = settingsFilePath(directory);
    if (!path)
        return Error{.reason = settingsNotFoundText(directory)};
    const OrError<std::string> read = platform::readWholeFile(*path);
    if (const Error* failed = errorOf(read))
        return *failed;
    return parseSettingsText(std::get<std::string>(read));
}

std::optional<std::string> settingsRenameAdvice(const std::string& directory) {
    if (settingsFilePath(directory))
        return std::nullopt;
    return misnamedFileAdvice(directory, settingsFileCandidates());
}

} // namespace skinledger
