// The settings file: which name is read, how its bytes become text, and how YAML becomes values.
#include "app/settings_file.hpp"

#include <cstdio>
#include <yaml-cpp/yaml.h>

#include "app/settings_encoding.hpp"
#include "common/ascii.hpp"
#include "platform/platform.hpp"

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

std::string parseFailure(const std::string& what) {
    return "While parsing config: " + what;
}

std::string yamlFault(const YAML::Exception& fault) {
    if (fault.mark.is_null())
        return fault.msg;
    return "line " + std::to_string(fault.mark.line + 1) + ", column " +
           std::to_string(fault.mark.column + 1) + ": " + fault.msg;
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

SettingsFile parseSettingsText(std::string_view bytes) {
    const DecodedText decoded = decodeSettingsText(bytes);
    if (!decoded.error.empty())
        return {{}, parseFailure(decoded.error)};
    YAML::Node root;
    try {
        root = YAML::Load(decoded.text);
    } catch (const YAML::Exception& fault) {
        return {{}, parseFailure(yamlFault(fault))};
    }
    SettingsFile file;
    if (root.IsNull())
        return file;
    if (!root.IsMap())
        return {{},
                parseFailure(std::string("the top level is ") + topLevelKind(root) +
                             ", not a mapping of keys to values")};
    // Nested mappings are never read, so lowering the top level's keys lowers every key read.
    for (const auto& entry : root)
        if (entry.first.IsScalar())
            file.values.emplace(toLowerAscii(entry.first.Scalar()), valueOf(entry.second));
    return file;
}

SettingsFile loadSettingsFile(const std::string& directory) {
    for (const std::string& name : settingsFileCandidates()) {
        const std::string path = platform::joinPath(directory, name);
        if (platform::pathKind(path) != platform::PathKind::file)
            continue;
        const platform::ReadResult read = platform::readWholeFile(path);
        if (!read.ok)
            return {{}, "open " + path + ": " + read.error};
        return parseSettingsText(read.bytes);
    }
    return {{}, settingsNotFoundText(directory)};
}
