// ZIP reading over libdeflate and XML reading over libxml2's tree, kept apart from the writer's
// own code so that the check does not share the writer's mistakes.
#include "support/package_reader.hpp"

#include <charconv>
#include <cstring>
#include <libdeflate.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace skinledger {

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::size_t localHeaderSize = 30;
constexpr std::size_t centralHeaderSize = 46;
constexpr std::size_t endRecordSize = 22;

std::uint32_t little(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The end record is the last 22 bytes unless a comment follows it.
std::optional<std::size_t> endRecordAt(std::string_view archive) {
    if (archive.size() < endRecordSize)
        return std::nullopt;
    for (std::size_t at = archive.size() - endRecordSize;; --at) {
        if (little(archive, at, 4) == endSignature &&
            at + endRecordSize + little(archive, at + 20, 2) == archive.size())
            return at;
        if (at == 0)
            return std::nullopt;
    }
}

struct CentralRecord {
    std::uint32_t method = 0, crc = 0, compressed = 0, size = 0, localOffset = 0, flags = 0;
    std::string name;
    std::size_t length = 0; // of the whole record
};

std::optional<CentralRecord> centralRecord(std::string_view archive, std::size_t at) {
    if (archive.size() - at < centralHeaderSize || little(archive, at, 4) != centralHeaderSignature)
        return std::nullopt;
    CentralRecord record;
    record.flags = little(archive, at + 8, 2);
    record.method = little(archive, at + 10, 2);
    record.crc = little(archive, at + 16, 4);
    record.compressed = little(archive, at + 20, 4);
    record.size = little(archive, at + 24, 4);
    const std::size_t nameLength = little(archive, at + 28, 2);
    record.length =
        centralHeaderSize + nameLength + little(archive, at + 30, 2) + little(archive, at + 32, 2);
    record.localOffset = little(archive, at + 42, 4);
    if (archive.size() - at < record.length)
        return std::nullopt;
    record.name = std::string(archive.substr(at + centralHeaderSize, nameLength));
    return record;
}

std::optional<std::string> inflated(std::string_view data, const CentralRecord& record) {
    std::string bytes(record.size, '\0');
    if (record.method == 0) {
        if (data.size() != record.size)
            return std::nullopt;
        bytes.assign(data);
    } else {
        std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
            decompressor(libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
        if (libdeflate_deflate_decompress(decompressor.get(), data.data(), data.size(),
                                          bytes.data(), bytes.size(),
                                          nullptr) != LIBDEFLATE_SUCCESS)
            return std::nullopt;
    }
    if (libdeflate_crc32(0, bytes.data(), bytes.size()) != record.crc)
        return std::nullopt;
    return bytes;
}

std::optional<PackageEntry> entryOf(std::string_view archive, const CentralRecord& record) {
    const bool encrypted = record.flags & 1;
    if (encrypted || (record.method != 0 && record.method != 8) || record.size == 0xFFFFFFFF ||
        record.compressed == 0xFFFFFFFF || record.localOffset == 0xFFFFFFFF)
        return std::nullopt;
    const std::size_t at = record.localOffset;
    if (archive.size() < localHeaderSize || at > archive.size() - localHeaderSize ||
        little(archive, at, 4) != localHeaderSignature)
        return std::nullopt;
    const std::size_t nameLength = little(archive, at + 26, 2);
    const std::size_t dataAt = at + localHeaderSize + nameLength + little(archive, at + 28, 2);
    if (dataAt > archive.size() || archive.size() - dataAt < record.compressed ||
        archive.substr(at + localHeaderSize, nameLength) != record.name)
        return std::nullopt;
    auto bytes = inflated(archive.substr(dataAt, record.compressed), record);
    if (!bytes)
        return std::nullopt;
    return PackageEntry{record.name, std::move(*bytes)};
}

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

Document parsed(std::string_view xml) {
    return Document(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// The first child element of that name, or null.
xmlNode* child(xmlNode* parent, const char* name) {
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next)
        if (named(node, name))
            return node;
    return nullptr;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::optional<std::vector<PackageEntry>> unzipPackage(std::string_view archive) {
    const auto end = endRecordAt(archive);
    if (!end)
        return std::nullopt;
    const std::size_t count = little(archive, *end + 10, 2);
    std::size_t at = little(archive, *end + 16, 4);
    std::vector<PackageEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        if (at > *end)
            return std::nullopt;
        const auto record = centralRecord(archive.substr(0, *end), at);
        if (!record)
            return std::nullopt;
        auto entry = entryOf(archive, *record);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
        at += record->length;
    }
    if (at != *end)
        return std::nullopt;
    return entries;
}

std::string xmlFault(std::string_view xml) {
    if (parsed(xml))
        return {};
    const xmlError* error = xmlGetLastError();
    return error && error->message ? error->message : "not well-formed";
}

std::string unescapeCellText(std::string_view stored) {
    std::string text;
    for (std::size_t at = 0; at < stored.size();) {
        std::uint32_t code = 0;
        const bool escape = stored[at] == '_' && stored.size() - at >= 7 && stored[at + 1] == 'x' &&
                            stored[at + 6] == '_' && isHexDigit(stored[at + 2]) &&
                            isHexDigit(stored[at + 3]) && isHexDigit(stored[at + 4]) &&
                            isHexDigit(stored[at + 5]);
        if (escape) {
            std::from_chars(stored.data() + at + 2, stored.data() + at + 6, code, 16);
            appendUtf8(text, code);
            at += 7;
        } else {
            text += stored[at++];
        }
    }
    return text;
}

SharedStringTable readSharedStrings(std::string_view xml) {
    SharedStringTable table;
    Document document = parsed(xml);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root)
        return table;
    table.count = attribute(root, "count");
    table.uniqueCount = attribute(root, "uniqueCount");
    for (xmlNode* item = root->children; item; item = item->next) {
        xmlNode* text = named(item, "si") ? child(item, "t") : nullptr;
        if (!text)
            continue;
        table.items.push_back(
            {unescapeCellText(content(text)), xmlNodeGetSpacePreserve(text) == 1});
    }
    return table;
}

std::vector<SheetCell> readSheetCells(std::string_view xml) {
    std::vector<SheetCell> cells;
    Document document = parsed(xml);
    xmlNode* data = document ? child(xmlDocGetRootElement(document.get()), "sheetData") : nullptr;
    for (xmlNode* row = data ? data->children : nullptr; row; row = row->next) {
        if (!named(row, "row"))
            continue;
        for (xmlNode* cell = row->children; cell; cell = cell->next)
            if (named(cell, "c"))
                cells.push_back({attribute(row, "r"), attribute(cell, "r"), attribute(cell, "t"),
                                 content(child(cell, "v")), attribute(cell, "s")});
    }
    return cells;
}

std::vector<std::string> relationshipTargets(std::string_view xml) {
    std::vector<std::string> targets;
    Document document = parsed(xml);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    for (xmlNode* rel = root ? root->children : nullptr; rel; rel = rel->next)
        if (named(rel, "Relationship"))
            targets.push_back(attribute(rel, "Target"));
    return targets;
}

} // namespace skinledger
